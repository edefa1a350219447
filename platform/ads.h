#pragma once
// Ads: the interface of an ad provider (the ad plug-in of a store's ad network, or a stand-in).
//
// A provider is started once with the network's name, the banner's unit id and a listener; it
// then reports ad events (an error while loading, an interstitial on screen, ...) to the
// listener for as long as the listener's scope lives, on the UI thread, never from inside a
// call made to it unless it says so. Positions are content units.
#include <functional>
#include <optional>
#include <string>

#include "platform/scope.h"

namespace platform {

// One event of a provider.
struct AdEvent {
    bool isError = false;    // an ad failed to load or show
    std::string phase{};     // "shown" once an interstitial is on screen; "loaded", "closed"...
    std::string response{};  // a text for the log
};

using AdListener = std::function<void(const AdEvent&)>;

struct AdShowParams {
    std::optional<float> x{};  // default: the screen's left edge
    std::optional<float> y{};  // default: the screen's top edge
    std::string appId{};       // the ad unit id
    bool testMode = false;     // ask for test ads
};

class AdProvider {
  public:
    virtual ~AdProvider() = default;

    // Starts the provider for the network `providerName` with the banner unit `appId`. Events
    // go to `listener` until `scope` ends or stop() is called. False when it cannot start.
    virtual bool start(const std::string& providerName, const std::string& appId,
                       AdListener listener, const Scope* scope) = 0;
    // Selects the network that later calls go to.
    virtual void setCurrentProvider(const std::string& providerName) = 0;
    // Shows a banner at the position (its top left corner). False when nothing is shown.
    virtual bool showBanner(const AdShowParams& params) = 0;
    // Shows an interstitial. False when nothing is shown.
    virtual bool showInterstitial(const AdShowParams& params) = 0;
    // Takes every ad of this provider off the screen.
    virtual void hide() = 0;
    // Starts loading an interstitial to show later.
    virtual bool loadInterstitial(const std::string& appId, bool testMode) = 0;
    virtual bool isInterstitialLoaded() const = 0;
    // The banner's height in content units, when the provider can tell.
    virtual std::optional<double> bannerHeight() const = 0;
    // Stops reporting events and lets go of the listener.
    virtual void stop() = 0;
};

}  // namespace platform
