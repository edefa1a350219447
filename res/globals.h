// GLOBALS: the record of configuration.
//
// It is built once per run, section by section in a fixed order, so that an entry that depends
// on an earlier one (the skin on the fonts, the default text options on the skin) reads the
// earlier value as it stands at that moment. Afterwards the boot may replace `selectedSkin` with
// the skin the stored options name, through the record's owner (app/appShell.h); after the boot
// nothing changes, and everything else is handed the record read only. The current game is no part
// of it: the game screen and the game over are opened with typed requests
// (screens/sceneRequests.h). The shared services are not here: they live in the typed record the
// app owns (services/appServices.h), and reach the layers below the screens through their options.
//
// Records that are stored as JSON or addressed by dotted key paths (the default options and
// statistics records, the default text options, the cross-promotion defaults) are
// nlohmann::json; everything else is typed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "res/appStoreIds.h"
#include "res/buildConfig.h"
#include "res/res_ruleDescriptors.h"
#include "res/res_tutorialDescriptors.h"

namespace res {

// A colour as (red, green, blue, alpha) on a 0 to 255 scale.
using ColorRGBA = std::array<int, 4>;

// ----- Game networks and links

struct Urls {
    std::string appLandingPage = "";
    // Host + "/api/v1.0/cross-promotion/" + "?appId=" + crossPromotionAppId.
    std::string apiCrossPromotionDescriptorsData = "";
};

struct AppRaterOptions {
    std::string appStoreId = "";
    std::string iOSAppId = "";
    std::string nookAppEAN = "";
    std::vector<std::string> supportedAndroidStores = {"google", "samsung", "amazon", "nook"};
};

struct PublisherLinkIds {
    std::string iOS, google, amazon, nook, samsung, windowsPhone;
};

// Web sites of the stores whose more-games link is a web address.
struct PublisherStoreHosts {
    std::string iOS, nook, windowsPhone;
};

// ----- Paths, relative to the resource directory

struct Paths {
    std::string assets = "assets/";
    std::string skins = "assets/skins/";
    std::string images = "assets/images/";
    std::string sounds = "assets/sounds/";
    std::string data = "assets/data/";
    std::string bitmapFonts = "assets/bitmapFonts/";
    std::string res = "res";
};

// ----- Fonts

struct Fonts {
    std::string regular = "";  // the platform's system font
    std::string bold = "";     // its bold system font
    // The app's default face; named `default` elsewhere, which C++ reserves.
    std::string default_ = "";
    std::string cicleSemi = "";
    std::string cicleGordita = "";
};

// The three forms of the font names: desktop development, the windowsPhone store, others.
Fonts makeFonts(bool isWindowsDevelopment, std::string_view selectedAppStoreId);

struct BitmapFont {
    std::string id = "";
    std::string charsetType = "";  // "GLYPH_DESIGNER"
    std::string dataFile = "";     // descriptor module under paths.bitmapFonts
    int size = 0;                  // font size at which the glyph images are drawn at scale 1
};

// ----- Skins

struct SkinFont {
    std::string name = "";
    ColorRGBA colorRGB = {0, 0, 0, 255};
    ColorRGBA accentColorRGB = {0, 0, 0, 255};
    bool enableShadow = false;
    double shadowOffset = 0;
};

struct BitmapFontIds {
    std::string medium = "";
    std::optional<std::string> large = std::nullopt;
    std::optional<std::string> extraLarge = std::nullopt;
};

struct SkinBitmapFont {
    BitmapFontIds fontId;
    ColorRGBA colorRGB = {255, 255, 255, 255};
    ColorRGBA accentColorRGB = {0, 0, 0, 255};
    double verticalAlignmentAdjustmentOffset = 0;
};

struct Skin {
    std::string id = "";
    struct {
        std::string images = "";  // the skin's own images
        std::string sounds = "";
    } paths;
    struct {
        SkinFont defaultNormal;
        SkinFont defaultBold;
    } fonts;
    struct {
        SkinBitmapFont defaultNormal;
        SkinBitmapFont defaultBold;
        SkinBitmapFont letterTile;
    } bitmapFonts;
};

// ----- Game modes

struct StarThresholds {
    int star1Score = 0;
    int star2Score = 0;
    int star3Score = 0;
};

// Asking a mode without stars (zen) for its thresholds.
class NoStarsError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

struct GameMode {
    GameMode() = default;
    GameMode(std::string modeId, std::optional<StarThresholds> thresholds)
        : id(std::move(modeId)), stars_(thresholds) {}

    std::string id = "";
    int gameTimeInSeconds = 0;  // -1: no clock
    int scorePerWord = 1;
    int additionalTimePerWord = 0;  // capped at gameTimeInSeconds
    int speedScoreBonusCutoffInMilliseconds = 5000;
    int speedScoreBonus = 1;
    double timeDecayRatePerSecond = 0;
    int skipWordLimit = 15;  // -1: unlimited

    bool hasStars() const { return stars_.has_value(); }
    // The star thresholds; throws NoStarsError for a mode that earns no stars.
    const StarThresholds& stars() const;

  private:
    std::optional<StarThresholds> stars_;
};

struct GameModeIds {
    std::string classic = "classic";
    std::string timeTrial = "timeTrial";
    std::string lightning = "lightning";
    std::string zen = "zen";
};

struct GameModes {
    GameModeIds ids;
    GameMode classic, timeTrial, lightning, zen;

    // The mode of that id, or null.
    const GameMode* find(std::string_view id) const;
    std::array<const GameMode*, 4> all() const { return {&classic, &timeTrial, &lightning, &zen}; }
};

// ----- Files and other defaults

struct Files {
    std::string appOptionsDataVault = "appOptionsDataVault.json";
    std::string appStatsDataVault = "appStatsDataVault.json";
    std::string crossPromotionDataVault = "crossPromotionDataVault.json";
    std::string rateAppUpsellControllerData = "rateAppUpsellControllerData.json";
};

struct RateAppUpsellControllerOptions {
    std::string dataFilename = "rateAppUpsellControllerData.json";
    int amountOfTimeBeforeFirstUpsell = 1800;  // seconds after the first launch
    int minimumTimeBetweenUpsells = 600;       // seconds
    int minimumNumberOfRequestsBetweenUpsells = 6;
};

// What the record is built from: the build configuration and what the platform tells at start
// (the app shell passes every entry from its platform).
struct GlobalsOptions {
    // The build-configuration file. Empty: kBuildConfigRelativePath in the resource directory
    // platform::resolveResourceDirectory() finds.
    std::filesystem::path buildConfigFile = {};
    // The store this build targets.
    std::string selectedAppStoreId = "google";
    // The platform's actual content size at build time; absent: 640 x 960.
    std::optional<double> actualContentWidth = std::nullopt;
    std::optional<double> actualContentHeight = std::nullopt;
    // Running in the development simulator (shortens the splash wait).
    bool isSimulator = false;
    // Calendar time in whole seconds for defaultCrossPromotionData.installTime; absent: the
    // runtime's calendar time (the system's without one).
    std::optional<std::int64_t> calendarTimeInSeconds = std::nullopt;
};

// The build-configuration file used when GlobalsOptions names none, inside the running runtime's
// resource directory, or without a runtime the one platform::resolveResourceDirectory() finds
// (never the working folder).
std::filesystem::path defaultBuildConfigFile();

struct Globals {
    // Identity and store selection
    AppStoreIds appStoreIds;
    std::string appName = "Brisk Tile Words";
    std::string crossPromotionAppId = "briskTileWords";
    std::string supportEmail = "";
    std::string selectedAppStoreId = "google";

    // Feature flags. Logging is held by tarnwickLib, which every module logs through; these
    // two keep it in one place.
    bool isAdEnabled = true;
    bool isLoggingEnabled() const;
    void setLoggingEnabled(bool enabled);
    bool isWindowsDevelopment = false;
    bool enableTestMenu = false;
    bool isAdTestMode = false;
    bool isSimulator = false;

    // Game network identifiers: {"leaderboardIds", "achievementIds"} per store with a game
    // service; the selected store's entry, or null when the store has none.
    std::map<std::string, nlohmann::json> gameNetworks;
    nlohmann::json selectedGameNetwork;

    // Links and remote endpoints
    Urls urls;
    AppRaterOptions appRaterOptions;
    PublisherLinkIds moreFromPublisherLinkIds;
    PublisherStoreHosts moreFromPublisherStoreHosts;

    // Screen geometry
    int magicBackgroundWidth = 720;
    int magicBackgroundHeight = 1140;
    double actualContentCenterX = 320;
    double actualContentCenterY = 480;

    // Paths and fonts
    Paths paths;
    Fonts fonts;
    std::map<std::string, BitmapFont> bitmapFonts;

    // Skins
    std::map<std::string, Skin> skins;
    Skin selectedSkin;
    // Sets selectedSkin to the skin of that id; an id that names no skin selects "designer"
    // with a log line and gives false.
    bool selectSkin(std::string_view skinId);

    // Game modes
    GameModes gameModes;

    // Data files and default records
    Files files;
    nlohmann::json defaultAppOptionsData;
    nlohmann::json defaultAppStatsData;
    nlohmann::json defaultCrossPromotionData;
    RateAppUpsellControllerOptions rateAppUpsellControllerOptions;

    // Default text options, from the skin as it stood when the record was built
    nlohmann::json defaultTextOptions;
    nlohmann::json defaultBitmapTextOptions;

    // Descriptors
    std::map<std::string, RuleDescriptor> ruleDescriptors;
    std::map<std::string, TutorialDescriptor> tutorialDescriptors;

    // The build configuration the record was made from (the ad and cross-promotion tables read
    // it too).
    BuildConfig buildConfig;
};

// Builds a record; throws BuildConfigError for a bad build-configuration file and
// std::invalid_argument for an unknown store id. The app builds the one record of a run (its
// shell owns it, and the screens read it through their context); nothing else keeps one.
Globals makeGlobals(const GlobalsOptions& options);

}  // namespace res
