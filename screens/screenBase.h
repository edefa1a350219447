#pragma once
// What nearly every screen does the same way, once (the scene manager frees the screen it leaves,
// so a screen tears nothing down by hand that hangs off its view or runs under its scope):
// - the top offset: the banner's height when ads are enabled and the ads manager knows one,
//   else a value the screen chooses (0 for most);
// - a full-screen background of magicBackgroundWidth x magicBackgroundHeight (720 x 1140)
//   centred on the actual content centre, behind everything else in the view;
// - the back key: a screen that offers one overrides onBackKeyPressed and sets offersBackKey;
//   without it the key falls through to the platform's default;
// - the log lines "Showing overlay: <name>" when an overlay opens above the screen and "Overlay
//   removed: <name>" when it closes (the scene manager itself knows which overlays are open).
//
// Screens override the on... hooks; show and the overlay steps are the base's.
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/scenes.h"
#include "screens/screenContext.h"

namespace screens {

struct screenBaseOptions {
    // Required: what the screen is handed (std::invalid_argument without it).
    const screenContext* context = nullptr;
    // The screen handles the back key itself (onBackKeyPressed).
    bool offersBackKey = false;
};

class screenBase : public platform::Scene {
  public:
    explicit screenBase(screenBaseOptions options);

    const screenContext& context() const { return *context_; }

    // The banner's height when ads are enabled and one is known, else `withoutBanner`.
    double topOffset(double withoutBanner = 0) const;

    // Places `background` (anchored at its centre) on the actual content centre and puts it
    // behind everything in the view, named "background". Returns it.
    std::shared_ptr<platform::DisplayObject> addBackground(
        std::shared_ptr<platform::DisplayObject> background);
    // An image of that path, relative to the resource directory, at the background size.
    std::shared_ptr<platform::DisplayObject> addBackgroundImage(const std::string& path);
    // A plain rectangle of that colour at the background size.
    std::shared_ptr<platform::DisplayObject> addBackgroundColor(platform::Color color);

  protected:
    // The screen's own steps around the base's.
    virtual void onShow(const platform::SceneEvent&) {}
    virtual void onOverlayShown(const platform::SceneEvent&) {}
    virtual void onOverlayHidden(const platform::SceneEvent&) {}
    // Called for the back key when offersBackKey is set: true when the key was handled.
    virtual bool onBackKeyPressed(const platform::KeyEvent&) { return false; }

    void show(const platform::SceneEvent& event) final;
    void overlayShown(const platform::SceneEvent& event) final;
    void overlayHidden(const platform::SceneEvent& event) final;

  private:
    const screenContext* context_;
    screenBaseOptions options_;
};

}  // namespace screens
