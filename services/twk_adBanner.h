#pragma once
// What a screen asks of the ads manager: the banner's height in content units while one is shown
// (to lay itself out below it), and for the game screen the full-screen ad's preload and whether
// one may be shown now. The ads manager implements it; tests hand a fake.
#include <optional>

namespace services {

class twk_adBanner {
  public:
    virtual ~twk_adBanner() = default;
    // The banner's height, or none when no banner is shown or its height is not known.
    virtual std::optional<double> getAdHeight() const = 0;
    // Starts loading a full-screen ad; nothing by default.
    virtual void preloadInterstitialAd() {}
    // Whether a full-screen ad may be shown now; never by default.
    virtual bool areConstraintsMetToShowInterstitialAd() const { return false; }
};

}  // namespace services
