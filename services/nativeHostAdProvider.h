#pragma once
// The ad provider of the windowsPhone store: the app's native host shows the ads, reached by the
// named events of twk_nativeHostEvents. A banner is "C2N_StartBannerAds", an interstitial
// "C2N_StartInterstitialAd", hiding stops both, loading is "C2N_PreloadInterstitialAd", and the
// answers of "C2N_IsInterstitialAdPreloaded" and "C2N_GetBannerAdHeight" are the queries' (the
// height arrives in device pixels and is turned into content units). The host's ad events
// ("N2C_InterstitialAdListener") reach the listener given to start().
#include <functional>
#include <optional>
#include <string>

#include "lib/twk_nativeHostEvents.h"
#include "platform/ads.h"
#include "platform/scope.h"

namespace services {

struct nativeHostAdProviderOptions {
    // The application-wide events the host listens on; without them nothing is sent or heard.
    platform::Events* events = nullptr;
    // Content units per device pixel on the vertical axis (1 / the runtime's pixels per content
    // unit), read at each height query; default: 1.
    std::function<double()> contentScaleY{};
};

class nativeHostAdProvider : public platform::AdProvider {
  public:
    explicit nativeHostAdProvider(nativeHostAdProviderOptions options = {});

    // Listens for the host's ad events; providerName and appId are not used.
    bool start(const std::string& providerName, const std::string& appId,
               platform::AdListener listener, const platform::Scope* scope) override;
    void setCurrentProvider(const std::string&) override {}
    bool showBanner(const platform::AdShowParams& params) override;
    bool showInterstitial(const platform::AdShowParams& params) override;
    void hide() override;
    bool loadInterstitial(const std::string& appId, bool testMode) override;
    bool isInterstitialLoaded() const override;
    std::optional<double> bannerHeight() const override;
    void stop() override;

  private:
    nativeHostAdProviderOptions options_;
    mutable lib::twk_nativeHostEvents host_;
    platform::Scope listening_;
};

}  // namespace services
