// The ad configuration of each store. nook has none.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "res/buildConfig.h"

namespace res {

struct BannerAdConfiguration {
    std::string providerName = "admob";  // "admob" or "native"
    // AdMob unit id; absent for a provider that takes none.
    std::optional<std::string> appId = std::nullopt;
    int defaultHeight = 100;  // content units, where the provider cannot tell
};

struct InterstitialAdConfiguration {
    std::string providerName = "admob";
    std::optional<std::string> appId = std::nullopt;
    int minimumTimeBetweenAdsShownInMilliseconds = 90000;
};

struct VideoAdConfiguration {
    std::string appId = "";
};

struct AdConfiguration {
    std::string appStoreId = "";
    BannerAdConfiguration bannerAd = {};
    InterstitialAdConfiguration interstitialAd = {};
    std::optional<VideoAdConfiguration> videoAd = std::nullopt;  // no store has one
};

// Keyed by store id: google, amazon, iOS (their own unit ids from the build configuration),
// androidOther (empty unit ids), windowsPhone (the native host, no unit ids).
std::map<std::string, AdConfiguration> res_adConfigurations(const BuildConfig& config);

}  // namespace res
