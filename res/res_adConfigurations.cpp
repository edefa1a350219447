/*
 * Builds the table of ad settings from the build configuration. One helper fills the AdMob shape
 * that four of the stores share, and windowsPhone is written out with a provider that has no ids.
 * The table is made anew on each call and returned by value, so callers may change their copy.
 */
#include "res/res_adConfigurations.h"

namespace res {

namespace {

// The floor between two interstitials is 90000 ms, that is 90 seconds, the same as for
// windowsPhone.
AdConfiguration admob(const std::string& store, const AdUnitIds& ids) {
    return {
        .appStoreId = store,
        .bannerAd = {.providerName = "admob", .appId = ids.banner, .defaultHeight = 100},
        .interstitialAd = {.providerName = "admob",
                           .appId = ids.interstitial,
                           .minimumTimeBetweenAdsShownInMilliseconds = 90000},
        .videoAd = std::nullopt,
    };
}

}  // namespace

std::map<std::string, AdConfiguration> res_adConfigurations(const BuildConfig& config) {
    std::map<std::string, AdConfiguration> table;
    for (const char* store : {"google", "amazon", "iOS"}) {
        const auto ids = config.adUnitIds.find(store);
        // A store without an entry in adUnitIds still gets its row, filled from a default
        // AdUnitIds, so a lookup by store id does not fail for it.
        table[store] = admob(store, ids != config.adUnitIds.end() ? ids->second : AdUnitIds{});
    }
    table["androidOther"] = admob("androidOther", AdUnitIds{});
    table["windowsPhone"] = {
        .appStoreId = "windowsPhone",
        .bannerAd = {.providerName = "native", .appId = std::nullopt, .defaultHeight = 100},
        .interstitialAd = {.providerName = "native",
                           .appId = std::nullopt,
                           .minimumTimeBetweenAdsShownInMilliseconds = 90000},
        .videoAd = std::nullopt,
    };
    return table;
}

}  // namespace res
