// Configuration supplied with the build: the identifiers the stores and services issue to the
// maker, the links and the support address. It lives in one JSON file (res/buildConfig.json in
// the source tree, copied to assets/config/buildConfig.json of the build) and is read once at
// start. The committed file holds fake example values.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace res {

// A missing, unreadable or malformed configuration file, or a missing or mistyped key. The
// message names the file and the dotted key path.
class BuildConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Keys of a game network's leaderboard ids.
inline constexpr std::array<std::string_view, 5> kLeaderboardKeys = {
    "allTimeScore", "classic", "timeTrial", "lightning", "zen"};

// Keys of a game network's achievement ids, in the order the achievements are evaluated.
inline constexpr std::array<std::string_view, 21> kAchievementKeys = {
    "oneGameCompleted",
    "earnSpeedBonusForTheFirstTime",
    "earn25PercentDictionary",
    "earn50PercentDictionary",
    "earn90PercentDictionary",
    "earn1000Score",
    "classic3Star",
    "timeTrial3Star",
    "lightning3Star",
    "zen200Score",
    "play100GamesClassicMode",
    "play500GamesClassicMode",
    "play100GamesTimeTrialMode",
    "play500GamesTimeTrialMode",
    "play100GamesLightningMode",
    "play500GamesLightningMode",
    "play30MinutesZenMode",
    "play2HoursZenMode",
    "classic120SecondGame",
    "lightning60SecondGame",
    "earn100PercentDictionary",
};

// Stores with a game service, and so with an entry in gameNetworks.
inline constexpr std::array<std::string_view, 3> kGameNetworkStores = {"google", "amazon", "iOS"};

struct AdUnitIds {
    std::string banner = "";
    std::string interstitial = "";
};

struct BuildConfig {
    std::string supportEmail = "";
    // google, amazon, iOS: {"leaderboardIds": {...}, "achievementIds": {...}}.
    std::map<std::string, nlohmann::json> gameNetworks = {};
    std::string appLandingPage = "";
    // Scheme and host of the maker's cross-promotion web service, without a trailing "/".
    std::string crossPromotionHost = "";
    // iOS, google, amazon, nook, samsung, windowsPhone.
    std::map<std::string, std::string> moreFromPublisherLinkIds = {};
    // Web sites of the stores whose more-games link is a web address: iOS, nook, windowsPhone.
    std::map<std::string, std::string> moreFromPublisherStoreHosts = {};
    // AdMob unit ids of the stores that have their own: google, amazon, iOS.
    std::map<std::string, AdUnitIds> adUnitIds = {};
    // Store links of the promoted app: google, iOS, amazon, windowsPhone.
    std::map<std::string, std::string> crossPromotionUpsellTargetUrls = {};
};

// The file's name inside the assets folder of a build.
inline constexpr std::string_view kBuildConfigRelativePath = "assets/config/buildConfig.json";

// The largest build configuration read. The real one is well under 4 KiB (store ids, hosts, ad
// unit names and a few links); a larger file is a wrong one, and refusing it keeps a device or a
// huge file from being read into memory.
inline constexpr std::size_t kMaxBuildConfigBytes = 256 * 1024;

// Reads and checks the file; throws BuildConfigError naming the file and the key (also for a
// file that is no regular file or larger than kMaxBuildConfigBytes).
BuildConfig loadBuildConfig(const std::filesystem::path& file);
// Checks a parsed document; `fileName` only names the source in error messages.
BuildConfig parseBuildConfig(const nlohmann::json& document, std::string_view fileName);

}  // namespace res
