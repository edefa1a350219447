#pragma once
// The desktop's stand-in for the ad plug-in, visible to the player in the game's own look.
//
// The banner is a band across the whole width of the content area, `bannerHeight` content units
// high (the configuration's default banner height), with its top left corner at the position
// asked for, marked "ADVERTISEMENT" and "PLACEHOLDER" in bitmap text. The interstitial covers
// the window, says the same and how to close it, reports the phase "shown" once the frame that
// first draws it has been drawn, and closes (phase "closed") on a click or a tap, on any key, or
// after `interstitialDurationInMilliseconds` of the runtime's clock. While it is up it takes
// every touch and key, so nothing reaches the scenes beneath. An interstitial can be shown
// without being loaded first: the stand-in always has one.
//
// Both live in the runtime's top layer, above every scene; everything they schedule runs under
// the provider's scopes and ends with it.
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/display.h"
#include "platform/scope.h"

union SDL_Event;

namespace platform {
class Runtime;
class Group;
class Rect;
}  // namespace platform

namespace services {

struct desktopAdProviderOptions {
    // Required: where the ads are drawn and timed.
    platform::Runtime* runtime = nullptr;
    // The banner's height in content units.
    double bannerHeight = 100;
    double interstitialDurationInMilliseconds = 5000;
    // The bitmap font of the labels (the skin's default normal medium font). Without a
    // registered font of that id the ads are drawn unlabelled.
    std::string fontId = "defaultNormal_medium";
    // The game's colours: the skin's dark accent for the ad's ground, its light accent for the
    // band's edge and the hint, white for the labels.
    platform::Color groundColor{69 / 255.0f, 69 / 255.0f, 76 / 255.0f, 1};
    platform::Color edgeColor{88 / 255.0f, 192 / 255.0f, 181 / 255.0f, 1};
    platform::Color labelColor{1, 1, 1, 1};
};

class desktopAdProvider : public platform::AdProvider {
  public:
    // Throws std::invalid_argument without a runtime.
    explicit desktopAdProvider(desktopAdProviderOptions options);
    ~desktopAdProvider() override;
    desktopAdProvider(const desktopAdProvider&) = delete;
    desktopAdProvider& operator=(const desktopAdProvider&) = delete;

    bool start(const std::string& providerName, const std::string& appId,
               platform::AdListener listener, const platform::Scope* scope) override;
    void setCurrentProvider(const std::string&) override {}
    bool showBanner(const platform::AdShowParams& params) override;
    bool showInterstitial(const platform::AdShowParams& params) override;
    void hide() override;
    bool loadInterstitial(const std::string& appId, bool testMode) override;
    bool isInterstitialLoaded() const override { return loaded_; }
    std::optional<double> bannerHeight() const override;
    void stop() override;

    bool isBannerShown() const { return banner_ != nullptr; }
    bool isInterstitialShown() const { return interstitial_ != nullptr; }
    // The views in the top layer while shown ("adBanner", "adInterstitial"), or null.
    platform::Group* bannerView() const { return banner_.get(); }
    platform::Group* interstitialView() const { return interstitial_.get(); }

  private:
    void removeBanner();
    void closeInterstitial(bool report);
    void swallowReleaseOf(const SDL_Event& press);
    // (Re)builds the band when it is new or the content width changed.
    void layoutBanner();
    std::shared_ptr<platform::DisplayObject> label(const std::string& text, float size,
                                                   platform::Color color, float x, float y);
    void report(const platform::AdEvent& event);

    desktopAdProviderOptions options_;
    bool started_ = false;
    bool loaded_ = false;
    platform::AdListener listener_{};
    platform::ScopeToken listenerToken_{};
    std::shared_ptr<platform::Group> banner_;
    float bannerX_ = 0, bannerY_ = 0, bannerWidth_ = 0;
    std::shared_ptr<platform::Group> interstitial_;
    platform::Scope bannerScope_;
    platform::Scope interstitialScope_;
    platform::Scope releaseScope_;
};

}  // namespace services
