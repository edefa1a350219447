#pragma once
// The full-screen offer of the promoted app.
//
// Parameter `nextScene`: the scene to move to (with a 250 ms fade) when the player moves on, or
// "quit" to leave the program. The promotion's interstitial image for the screen's orientation
// fills the area below the banner band, aspect-fitted and centred; touching it plays
// "menuTransition" and accepts the offer (the controller opens the store page), and the screen
// stays. A close button ("decline", half transparent) in the image's top-right corner, or the
// back key, moves on with "menuTransition". Opened without `nextScene`, moving on logs "Can't
// continue, no next scene was specified!" and stays. The back key is always consumed.
//
// The cross-promotion controller comes from the services record; without one the screen logs an
// error and offers only the way on.
#include <memory>
#include <optional>
#include <string>

#include "platform/image.h"
#include "screens/screenBase.h"

namespace ui {
class twk_widget_actionButton;
}

namespace screens {

class scene_interstitialCrossPromotion : public screenBase {
  public:
    static constexpr double kFadeMs = 250;
    static constexpr double kCloseButtonSize = 50;
    static constexpr double kCloseButtonInset = 25;
    static constexpr float kCloseButtonAlpha = 0.5f;
    static constexpr const char* kQuit = "quit";

    explicit scene_interstitialCrossPromotion(const screenContext& context);
    ~scene_interstitialCrossPromotion() override;

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    void continueOn();
    void playMenuTransition() const;

    std::optional<std::string> nextScene_;
    std::shared_ptr<platform::Image> image_;
    std::unique_ptr<ui::twk_widget_actionButton> closeButton_;
    bool continued_ = false;
};

}  // namespace screens
