/*
 * Decides when ad requests reach the controller and keeps what the controller does not know:
 * whether a banner is believed to be up and when an interstitial was last asked for. create()
 * copies the store's configuration, builds the controller from it and hands out a manager only if
 * that controller started. showAd() then sends each type on its own path, with video falling back
 * to an interstitial when there is no video controller. The spacing rule is not enforced by
 * showAd(); callers ask areConstraintsMetToShowInterstitialAd() first.
 */
#include "services/adsManager.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"

namespace services {

namespace {
constexpr const char* kFile = "adsManager";
}

std::unique_ptr<adsManager> adsManager::create(adsManagerOptions options) {
    if (!options.adConfiguration) {
        tarnwickLib::printError("No ad configuration was given; ads are off", kFile, "new()");
        return nullptr;
    }
    // Copied before the call below moves from options: the order in which arguments are evaluated
    // is not fixed, so reading the configuration there could find it already moved.
    res::AdConfiguration configuration = *options.adConfiguration;
    std::unique_ptr<adsManager> manager(new adsManager(std::move(options), configuration));
    // The constructor ignores the result of init(), so this is where a failed start is noticed.
    // Returning null destroys the manager, and with it any video controller already made.
    if (!manager->controller_->isInit()) {
        tarnwickLib::printError("The ads controller did not start; ads are off", kFile, "new()");
        return nullptr;
    }
    return manager;
}

// The lambdas keep a reference to the runtime, so it must outlive every manager built from these
// options.
adsManagerOptions adsManagerOptionsOver(platform::Runtime& runtime) {
    return {.timers = &runtime.timers(),
            .nowInMilliseconds = [&runtime] { return runtime.getTimer(); },
            .events = &runtime.events(),
            .contentScaleY =
                [&runtime] {
                    // Turns pixels per unit into units per pixel: 0.75 gives about 1.33. A value
                    // of zero or less gives 1, which avoids a division by zero.
                    const double ppcu = runtime.pixelsPerContentUnit();
                    return ppcu > 0 ? 1.0 / ppcu : 1.0;
                }};
}

adsManager::adsManager(adsManagerOptions options, res::AdConfiguration configuration)
    : options_(std::move(options)), configuration_(std::move(configuration)) {
    if (options_.timers == nullptr || !options_.nowInMilliseconds) {
        throw std::invalid_argument("adsManager needs timers and a clock");
    }
    const std::string& provider = configuration_.bannerAd.providerName;
    // Unit ids are passed on only for "admob"; with another provider, or an id left out of the
    // configuration, the controller gets an empty one.
    const bool admob = provider == "admob";
    controller_ = std::make_unique<adsController>(adsControllerOptions{
        .adProvider = options_.adProvider,
        .nativeAdProvider = options_.nativeAdProvider,
        .timers = options_.timers,
        .events = options_.events,
        .contentScaleY = options_.contentScaleY,
    });
    controller_->init({
        .providerName = provider,
        .bannerAppId = admob ? configuration_.bannerAd.appId.value_or("") : "",
        .interstitialAppId = admob ? configuration_.interstitialAd.appId.value_or("") : "",
        .isTestMode = options_.isAdTestMode,
        .adConfiguration = configuration_,
    });
    if (configuration_.appStoreId != "windowsPhone" && configuration_.videoAd) {
        if (options_.makeVideoAdController) {
            video_ = options_.makeVideoAdController();
        }
        if (video_) {
            video_->init(configuration_.videoAd->appId);
        } else {
            tarnwickLib::printError("Video ads are configured but no video-ad controller exists",
                                    kFile, "new()");
        }
    }
}

adsManager::~adsManager() {
    destroy();
}

bool adsManager::showInterstitial(const adsShowParams& params) {
    // Stamped before the request, so a refused interstitial starts the waiting time as well.
    timeLastInterstitialAdShown_ = options_.nowInMilliseconds();
    const bool shown = controller_->showAd("interstitial", params);
    if (isIos()) {
        isBannerAdShowing_ = false;
    }
    return shown;
}

bool adsManager::showAd(const std::string& adType, const adsShowParams& params) {
    if (destroyed_) {
        tarnwickLib::printError("The ads manager was destroyed", kFile, "showAd()");
        return false;
    }
    if (adType == "banner") {
        if (isBannerAdShowing_) {
            return true;
        }
        const bool shown = controller_->showAd("banner", params);
        // Set even when the provider refused: later calls return true without asking again until
        // hideAd(), a video ad, destroy() or, on iOS, an interstitial clears the flag.
        isBannerAdShowing_ = true;
        return shown;
    }
    if (adType == "interstitial") {
        return showInterstitial(params);
    }
    if (adType == "video") {
        if (video_) {
            video_->showAd(params);
            // Unlike an interstitial, a video makes the manager forget the banner on every store,
            // so the next banner request reaches the provider.
            isBannerAdShowing_ = false;
            return true;
        }
        tarnwickLib::printInfo(
            "Cannot show video ad - video ads are not in the current configuration. Showing "
            "interstitial instead.",
            kFile, "showAd()");
        return showInterstitial(params);
    }
    tarnwickLib::printError("Unknown ad type " + adType, kFile, "showAd()");
    return false;
}

void adsManager::hideAd(const std::optional<std::string>& adType) {
    if (adType && *adType == "video") {
        tarnwickLib::printInfo("Cannot hide video ads - no support.", kFile, "hideAd()");
    } else if (!destroyed_) {
        controller_->hideAd();
    }
    isBannerAdShowing_ = false;
}

void adsManager::preloadInterstitialAd() {
    if (destroyed_) {
        return;
    }
    // An interstitial that is loaded and not yet shown is kept. On iOS with the plug-in the first
    // test is always false, so only a shown interstitial leads to a new preload.
    if (!controller_->isInterstitialAdPreloaded() ||
        controller_->hasPreloadedInterstitialAdBeenShown()) {
        controller_->preloadInterstitialAd();
    }
}

bool adsManager::areConstraintsMetToShowInterstitialAd() const {
    // The initial -1 means that none was asked for yet; a time of 0 is a real one.
    if (timeLastInterstitialAdShown_ < 0) {
        return true;
    }
    // With a spacing of 90000 ms and a request at 10000, the answer is still false at 100000 and
    // becomes true at 100001.
    return options_.nowInMilliseconds() - timeLastInterstitialAdShown_ >
           configuration_.interstitialAd.minimumTimeBetweenAdsShownInMilliseconds;
}

std::optional<double> adsManager::getAdHeight() {
    return destroyed_ ? std::nullopt : controller_->getAdHeight();
}

void adsManager::setAdListenerForInterstitialAd_onShown(std::function<void()> listener) {
    // The controller holds a single listener, so a new one replaces the last. After destroy() the
    // call only logs an error.
    controller_->addAdListener_onShown(std::move(listener));
}

void adsManager::removeAdListenerForInterstitialAd_onShown() {
    controller_->removeAdListener_onShown();
}

void adsManager::setAdViewListenerForVideoAd(
    std::function<void(const platform::AdEvent&)> listener) {
    if (!video_) {
        tarnwickLib::printInfo("No video-ad controller to listen to", kFile,
                               "setAdViewListenerForVideoAd()");
        return;
    }
    video_->setAdViewListener(std::move(listener));
}

void adsManager::removeAdViewListenerForVideoAd() {
    if (!video_) {
        tarnwickLib::printInfo("No video-ad controller to stop listening to", kFile,
                               "removeAdViewListenerForVideoAd()");
        return;
    }
    video_->removeAdViewListener();
}

void adsManager::destroy() {
    if (destroyed_) {
        return;
    }
    // The controller object is kept, only uninitialised, so later calls still have something to
    // call and the destructor finds nothing left to do.
    destroyed_ = true;
    controller_->destroy();
    if (video_) {
        video_->destroy();
    }
    isBannerAdShowing_ = false;
}

}  // namespace services
