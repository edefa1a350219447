/*
 * Routes banner and interstitial requests to the ad plug-in or the native host, chosen by the
 * provider name given to init(). init() begins listening for events under one scope, and the
 * public operations check that it succeeded before they touch a provider. Requests go out through
 * provider(); events come back through onAdEvent(), which uses the ad type and parameters stored
 * by showAd() to decide on a banner retry. destroy() ends the scope and makes the controller
 * uninitialised again, after which init() may be called anew.
 */
#include "services/adsController.h"

#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "platform/timers.h"
#include "services/nativeHostAdProvider.h"

namespace services {

namespace {
constexpr const char* kFile = "adsController";
}

adsController::adsController(adsControllerOptions options) : options_(std::move(options)) {
    // Options left at the constructor's default hold no timers, so they throw here too.
    if (options_.timers == nullptr) {
        throw std::invalid_argument("adsController needs timers");
    }
}

adsController::~adsController() {
    destroy();
}

bool adsController::requireInit(const char* operation) const {
    if (!isInit_) {
        tarnwickLib::printError("init() must be called before this.", kFile, operation);
    }
    return isInit_;
}

bool adsController::init(adsControllerInitOptions options) {
    if (isInit_) {
        // Must come before init_ is replaced: destroy() picks the provider to hide and stop from
        // the old settings.
        destroy();
    }
    init_ = std::move(options);
    // The native host can be needed beside the plug-in: with provider "admob" and an interstitial
    // entry of "native", both are started.
    const bool nativeListener = init_.adConfiguration.bannerAd.providerName == "native" ||
                                init_.adConfiguration.interstitialAd.providerName == "native";
    if ((nativeListener || isNative()) && !options_.nativeAdProvider) {
        options_.nativeAdProvider =
            std::make_shared<nativeHostAdProvider>(nativeHostAdProviderOptions{
                .events = options_.events, .contentScaleY = options_.contentScaleY});
    }
    if (!isNative() && !options_.adProvider) {
        tarnwickLib::printError("No ad plug-in for the provider " + init_.providerName, kFile,
                                "init()");
        return false;
    }
    auto listener = [this](const platform::AdEvent& event) { onAdEvent(event); };
    // A failure here is only logged and init() goes on, while a plug-in that does not start makes
    // init() fail.
    if (nativeListener && !options_.nativeAdProvider->start("native", "", listener, &scope_)) {
        tarnwickLib::printError("Cannot listen for the native host's ad events", kFile, "init()");
    }
    if (isNative()) {
        tarnwickLib::printInfo("Ad handling is native. NOT initializing ads plugin.", kFile,
                               "init()");
    } else {
        isPluginStarted_ =
            options_.adProvider->start(init_.providerName, init_.bannerAppId, listener, &scope_);
        if (!isPluginStarted_) {
            tarnwickLib::printError("The ad plug-in did not start", kFile, "init()");
            // Drops a native listener registered just above; destroy() would not do it, as it
            // returns early while isInit_ is false.
            scope_.cancelAll();
            return false;
        }
    }
    isInit_ = true;
    return true;
}

platform::AdProvider& adsController::provider() {
    if (isNative()) {
        return *options_.nativeAdProvider;
    }
    // The network is set again for each request. init() fails without a plug-in, so the pointer is
    // set by the time an operation gets here.
    options_.adProvider->setCurrentProvider(init_.providerName);
    return *options_.adProvider;
}

bool adsController::showAd(const std::string& adType, const adsShowParams& params) {
    if (!requireInit("showAd()")) {
        return false;
    }
    if (adType != "banner" && adType != "interstitial") {
        tarnwickLib::printError("Unknown ad type " + adType, kFile, "showAd()");
        return false;
    }
    // Recorded first: the provider may report an error from inside the call.
    adType_ = adType;
    adParams_ = params;
    const bool banner = adType == "banner";
    const platform::AdShowParams shown{
        .x = params.x.value_or(options_.screenOriginX),
        .y = params.y.value_or(options_.screenOriginY),
        .appId = params.appId.value_or(banner ? init_.bannerAppId : init_.interstitialAppId),
        .testMode = params.testMode.value_or(init_.isTestMode),
    };
    if (banner) {
        return provider().showBanner(shown);
    }
    // Set before the provider answers, so a refused interstitial counts as used too and the
    // manager's next preload call goes through.
    hasPreloadedInterstitialAdBeenShown_ = true;
    return provider().showInterstitial(shown);
}

bool adsController::hideAd() {
    if (!requireInit("hideAd()")) {
        return false;
    }
    provider().hide();
    return true;
}

bool adsController::preloadInterstitialAd() {
    if (!requireInit("preloadInterstitialAd()")) {
        return false;
    }
    // With the iOS plug-in nothing is requested, yet the flag below is cleared and the call
    // succeeds, as for a real preload.
    if (!isNative() && isIos()) {
        tarnwickLib::printInfo("Will not preload interstitial for iOS!", kFile,
                               "preloadInterstitialAd()");
    } else {
        provider().loadInterstitial(init_.interstitialAppId, init_.isTestMode);
    }
    hasPreloadedInterstitialAdBeenShown_ = false;
    return true;
}

bool adsController::isInterstitialAdPreloaded() {
    if (!requireInit("isInterstitialAdPreloaded()")) {
        return false;
    }
    // Matches preloadInterstitialAd(): on iOS the interstitial counts as loaded, so the manager
    // looks only at whether it has been shown.
    if (!isNative() && isIos()) {
        return true;
    }
    return provider().isInterstitialLoaded();
}

bool adsController::hasPreloadedInterstitialAdBeenShown() {
    if (!requireInit("hasPreloadedInterstitialAdBeenShown()")) {
        return false;
    }
    return hasPreloadedInterstitialAdBeenShown_;
}

bool adsController::addAdListener_onShown(std::function<void()> listener) {
    if (!requireInit("addAdListener_onShown()")) {
        return false;
    }
    onShown_ = std::move(listener);
    return true;
}

bool adsController::removeAdListener_onShown() {
    if (!requireInit("removeAdListener_onShown()")) {
        return false;
    }
    onShown_ = {};
    return true;
}

std::optional<double> adsController::getAdHeight() {
    if (!requireInit("getAdHeight()")) {
        return std::nullopt;
    }
    if (isNative()) {
        return options_.nativeAdProvider->bannerHeight();
    }
    if (isIos()) {
        return init_.adConfiguration.bannerAd.defaultHeight;
    }
    if (!isPluginStarted_) {
        return std::nullopt;
    }
    return provider().bannerHeight();
}

void adsController::destroy() {
    if (!isInit_) {
        return;
    }
    scope_.cancelAll();  // the pending banner retry and the listeners
    // Hiding comes after the scope is cancelled, so events it causes no longer arrive, and before
    // the provider is stopped.
    provider().hide();
    if (!isNative() && options_.adProvider) {
        options_.adProvider->stop();
    }
    if (options_.nativeAdProvider) {
        options_.nativeAdProvider->stop();
    }
    onShown_ = {};
    isInit_ = false;
    isPluginStarted_ = false;
}

void adsController::onAdEvent(const platform::AdEvent& event) {
    if (event.isError) {
        tarnwickLib::printError("Error loading ad!", kFile, "adListener()");
        if (!event.response.empty()) {
            tarnwickLib::printInfo("Ad response: " + event.response, kFile, "adListener()");
        }
        // Looks at the last type asked for, not at the event: an error that arrives after an
        // interstitial was requested starts no banner retry.
        if (adType_ == "banner") {
            // Copied because another showAd() may overwrite adParams_ during the wait. An error at
            // 10000 ms repeats this request at 40000 ms.
            const adsShowParams params = adParams_;
            options_.timers->after(scope_, bannerRetryDelayInMilliseconds,
                                   [this, params] { showAd("banner", params); });
        }
        return;
    }
    if (event.phase == "shown" && onShown_) {
        const std::function<void()> onShown = onShown_;  // it may remove itself
        onShown();
    }
}

}  // namespace services
