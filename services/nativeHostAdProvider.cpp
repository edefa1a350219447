/*
 * Forwards ad requests to the native host through host_ and passes the host's interstitial events
 * back to one listener at a time. No ad state is kept here: each query asks the host again.
 */
#include "services/nativeHostAdProvider.h"

namespace services {

// host_ is built from options_, not from the moved-from parameter, so options_ must stay declared
// before host_.
nativeHostAdProvider::nativeHostAdProvider(nativeHostAdProviderOptions options)
    : options_(std::move(options)), host_({.events = options_.events}) {
    if (!options_.contentScaleY) {
        options_.contentScaleY = [] { return 1.0; };
    }
}

bool nativeHostAdProvider::start(const std::string&, const std::string&,
                                 platform::AdListener listener, const platform::Scope* scope) {
    if (!listener || host_.events() == nullptr) {
        return false;
    }
    // Drops the earlier registration, so a second start replaces the listener instead of adding
    // another.
    listening_.cancelAll();
    const platform::ScopeToken owner = platform::tokenOf(scope);
    host_.onInterstitialAdEvent(listening_, [listener = std::move(listener),
                                             owner](const lib::twk_interstitialAdEvent& event) {
        // The token expires with the caller's scope; later events are dropped rather than reaching
        // a listener whose captures may be gone.
        if (!owner.expired()) {
            listener({.isError = event.isError, .phase = event.phase, .response = event.response});
        }
    });
    return true;
}

bool nativeHostAdProvider::showBanner(const platform::AdShowParams&) {
    host_.startBannerAds();
    return true;
}

bool nativeHostAdProvider::showInterstitial(const platform::AdShowParams&) {
    host_.startInterstitialAd();
    return true;
}

void nativeHostAdProvider::hide() {
    host_.stopBannerAds();
    host_.stopInterstitialAd();
}

bool nativeHostAdProvider::loadInterstitial(const std::string&, bool) {
    host_.preloadInterstitialAd();
    return true;
}

bool nativeHostAdProvider::isInterstitialLoaded() const {
    return host_.isInterstitialAdPreloaded();
}

std::optional<double> nativeHostAdProvider::bannerHeight() const {
    // A host height of 150 device pixels at a scale of 0.5 gives 75 content units.
    return host_.getBannerAdHeight() * options_.contentScaleY();
}

void nativeHostAdProvider::stop() {
    listening_.cancelAll();
}

}  // namespace services
