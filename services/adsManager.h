#pragma once
// The ads service the screens use: one adsController over the store's ad configuration, the
// banner's state, the spacing of interstitials and the preloaded interstitial.
//
// showAd("banner") asks the provider only while the manager believes no banner is up;
// showAd("interstitial") records the time it was asked for (whether or not one is then shown)
// and, on iOS, where an interstitial takes the banner down, forgets the banner. An interstitial
// may be shown when none was shown in this run yet, or when strictly more than the configured
// spacing (90000 ms) has passed since the last was asked for. Video ads go through a video-ad
// controller when the configuration names one and a maker of one is given; otherwise an
// interstitial is shown instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "res/res_adConfigurations.h"
#include "services/adsController.h"

namespace platform {
class Timers;
}

namespace platform {
class Runtime;
}

namespace services {

// What the manager expects of a video-ad controller.
class adsVideoController {
  public:
    virtual ~adsVideoController() = default;
    virtual void init(const std::string& appId) = 0;
    virtual void showAd(const adsShowParams& params) = 0;
    virtual void setAdViewListener(std::function<void(const platform::AdEvent&)> listener) = 0;
    virtual void removeAdViewListener() = 0;
    virtual void destroy() = 0;
};

struct adsManagerOptions {
    // The selected store's entry of res_adConfigurations (required: without one the manager
    // refuses to start).
    std::optional<res::AdConfiguration> adConfiguration = std::nullopt;
    // Asks the provider for test ads.
    bool isAdTestMode = false;
    // The ad plug-in (required unless the configuration's provider is "native") and the native
    // host's provider (default: one over `events`); see adsController.
    std::shared_ptr<platform::AdProvider> adProvider{};
    std::shared_ptr<platform::AdProvider> nativeAdProvider{};
    // Required: the timers of the banner retry and the application clock in ms since start (the
    // runtime's timers and frame time).
    platform::Timers* timers = nullptr;
    std::function<double()> nowInMilliseconds{};
    // Where the default native host's provider listens, and its content units per device pixel
    // on the vertical axis; see nativeHostAdProvider.
    platform::Events* events = nullptr;
    std::function<double()> contentScaleY{};
    // Makes the video-ad controller when the configuration asks for video ads; optional.
    std::function<std::unique_ptr<adsVideoController>()> makeVideoAdController{};
};

// Options whose timers, clock, events and content scale are the runtime's; the caller adds the
// configuration and the plug-in.
adsManagerOptions adsManagerOptionsOver(platform::Runtime& runtime);

class adsManager {
  public:
    // The manager, or null with an error line when there is no configuration or its controller
    // cannot start. Throws std::invalid_argument without timers or a clock.
    static std::unique_ptr<adsManager> create(adsManagerOptions options);
    ~adsManager();
    adsManager(const adsManager&) = delete;
    adsManager& operator=(const adsManager&) = delete;

    // `adType` "banner", "interstitial" or "video". False for an unknown type or when the
    // provider refused.
    bool showAd(const std::string& adType, const adsShowParams& params = {});
    // No type, "banner" or "interstitial": hides the provider's ads; "video": a log line only.
    // The banner counts as down afterwards in every case.
    void hideAd(const std::optional<std::string>& adType = std::nullopt);
    // Asks for a new interstitial when none is loaded or the loaded one has been shown.
    void preloadInterstitialAd();
    bool areConstraintsMetToShowInterstitialAd() const;
    std::optional<double> getAdHeight();
    void setAdListenerForInterstitialAd_onShown(std::function<void()> listener);
    void removeAdListenerForInterstitialAd_onShown();
    void setAdViewListenerForVideoAd(std::function<void(const platform::AdEvent&)> listener);
    void removeAdViewListenerForVideoAd();
    // Destroys the controller and the video controller. Again: no-op.
    void destroy();

    bool isBannerAdShowing() const { return isBannerAdShowing_; }
    // -1 while no interstitial was asked for in this run.
    double timeLastInterstitialAdShown() const { return timeLastInterstitialAdShown_; }
    const res::AdConfiguration& adConfiguration() const { return configuration_; }
    bool hasVideoAdController() const { return video_ != nullptr; }

  private:
    adsManager(adsManagerOptions options, res::AdConfiguration configuration);
    bool showInterstitial(const adsShowParams& params);
    bool isIos() const { return configuration_.appStoreId == "iOS"; }

    adsManagerOptions options_;
    res::AdConfiguration configuration_;
    double timeLastInterstitialAdShown_ = -1;
    bool isBannerAdShowing_ = false;
    std::unique_ptr<adsController> controller_;
    std::unique_ptr<adsVideoController> video_;
    bool destroyed_ = false;
};

}  // namespace services
