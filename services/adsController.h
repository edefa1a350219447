#pragma once
// Talks to one ad provider: the platform's ad plug-in for an ad network (provider "admob"), or
// the app's native host (provider "native"), for the ads manager.
//
// A new controller is uninitialised; init() sets it up, and every other operation fails with
// "init() must be called before this." (a false or empty result and an error line) until then.
// An ad event with isError logs "Error loading ad!"; when the ad type last asked for was a
// banner, the same banner is asked for again 30000 ms later (one retry per error, so a failing
// retry schedules the next). An event of phase "shown" calls the interstitial-shown callback.
// Retries and events run under the controller's own scope: once it is destroyed, none of them
// reaches it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/events.h"
#include "platform/scope.h"
#include "res/res_adConfigurations.h"

namespace platform {
class Timers;
}

namespace services {

// Where and what to show; a field left empty takes the controller's default (the screen's
// left or top edge, the configured unit id, the test mode).
struct adsShowParams {
    std::optional<float> x{};
    std::optional<float> y{};
    std::optional<std::string> appId{};
    std::optional<bool> testMode{};
};

struct adsControllerOptions {
    // The ad plug-in, for every provider but "native". Required by init() for such a provider.
    std::shared_ptr<platform::AdProvider> adProvider{};
    // The native host's provider; default: a nativeHostAdProvider over `events` and
    // `contentScaleY`, made when init() needs one.
    std::shared_ptr<platform::AdProvider> nativeAdProvider{};
    // Required: the timers of the banner retry.
    platform::Timers* timers = nullptr;
    platform::Events* events = nullptr;
    std::function<double()> contentScaleY{};
    // The screen's left and top edges in content units (the defaults of a position).
    float screenOriginX = 0;
    float screenOriginY = 0;
};

struct adsControllerInitOptions {
    std::string providerName = "admob";
    std::string bannerAppId = "";
    std::string interstitialAppId = "";
    bool isTestMode = false;
    res::AdConfiguration adConfiguration = {};
};

class adsController {
  public:
    static constexpr double bannerRetryDelayInMilliseconds = 30000;

    // Throws std::invalid_argument without timers.
    explicit adsController(adsControllerOptions options = {});
    ~adsController();
    adsController(const adsController&) = delete;
    adsController& operator=(const adsController&) = delete;

    // Sets the controller up and starts listening (false with an error line when the provider
    // it needs is missing or does not start; it then stays uninitialised).
    bool init(adsControllerInitOptions options);
    bool isInit() const { return isInit_; }

    // `adType` "banner" or "interstitial".
    bool showAd(const std::string& adType, const adsShowParams& params = {});
    bool hideAd();
    bool preloadInterstitialAd();
    bool isInterstitialAdPreloaded();
    bool hasPreloadedInterstitialAdBeenShown();
    bool addAdListener_onShown(std::function<void()> listener);
    bool removeAdListener_onShown();
    // The banner's height in content units, or nothing.
    std::optional<double> getAdHeight();
    // Cancels a pending banner retry, hides the provider's ads and stops listening. Again: no-op.
    void destroy();

    const std::string& providerName() const { return init_.providerName; }

  private:
    bool requireInit(const char* operation) const;
    bool isNative() const { return init_.providerName == "native"; }
    bool isIos() const { return init_.adConfiguration.appStoreId == "iOS"; }
    // The provider the operations go to (the plug-in with its current network set).
    platform::AdProvider& provider();
    void onAdEvent(const platform::AdEvent& event);

    adsControllerOptions options_;
    adsControllerInitOptions init_{};
    bool isInit_ = false;
    bool isPluginStarted_ = false;
    std::string adType_{};
    adsShowParams adParams_{};
    bool hasPreloadedInterstitialAdBeenShown_ = false;
    std::function<void()> onShown_{};
    platform::Scope scope_;
};

}  // namespace services
