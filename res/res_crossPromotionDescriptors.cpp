/*
 * Composes the built-in cross-promotion document as JSON. Image records and store links come from
 * two small helpers, and the finished app record is then placed under its id inside the versioned
 * outer object.
 */
#include "res/res_crossPromotionDescriptors.h"

#include <string>

namespace res {

namespace {

nlohmann::json image(const std::string& filename, int width, int height) {
    // The filename already holds the folder below the resource directory, and baseDir carries the
    // marker for that directory instead of a real path.
    return {{"remoteUrl", ""},
            {"filename", filename},
            {"baseDir", kResourceDirectoryName},
            {"width", width},
            {"height", height}};
}

// Gives an empty string for a store the configuration does not list, so each link key is present
// in the document even when it leads nowhere.
std::string link(const BuildConfig& config, const std::string& store) {
    const auto it = config.crossPromotionUpsellTargetUrls.find(store);
    return it != config.crossPromotionUpsellTargetUrls.end() ? it->second : "";
}

}  // namespace

nlohmann::json res_crossPromotionDescriptors(const BuildConfig& config) {
    const std::string folder = "assets/images/crossPromotion/";
    nlohmann::json app = {
        {"upsellTargetCrossPromotionAppId", "wordOrchard"},
        {"numberOfSecondsBeforeFirstUpsell", 1},
        {"minimumNumberOfSecondsBetweenUpsells", 1},
        {"minimumNumberOfRequestsBetweenUpsells", 1},
        {"upsellTargetUrl",
         {{"google", link(config, "google")},
          {"iOS", link(config, "iOS")},
          {"amazon", link(config, "amazon")},
          {"windowsPhone", link(config, "windowsPhone")},
          {"nook", ""}}},
        {"interstitial",
         {{"portrait",
           {{"image", image(folder + "word-orchard-interstitial-portrait-1.png", 1280, 1920)}}},
          {"landscape",
           {{"image", image(folder + "word-orchard-interstitial-landscape-1.png", 1920, 1280)}}},
          {"declineOfferButtonText", "Later..."},
          {"acceptOfferButtonText", "Get It!"}}},
        {"peek", {{"image", image(folder + "word-orchard-peek-1.png", 512, 512)}}},
    };
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with a string. The extra braces around a single pair, as under apps, are needed: without
    // them the value would be a two-element array.
    return {
        {"version", "1"},
        {"forceDataVaultReset", false},
        {"apps", {{"briskTileWords", app}}},
    };
}

}  // namespace res
