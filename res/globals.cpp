#include "res/globals.h"

#include <ctime>
#include <memory>

#include "lib/tarnwickLib.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace res {

namespace {

constexpr const char* kFile = "globals.cpp";

// A colour as a JSON list, the form the text options are merged in.
nlohmann::json colorJson(const ColorRGBA& color) {
    // Keeps the four components in their stored order, so {88, 88, 91, 255} becomes the list [88,
    // 88, 91, 255].
    return nlohmann::json::array({color[0], color[1], color[2], color[3]});
}

// at() throws for an absent key, but parseBuildConfig has already required all six.
PublisherLinkIds publisherLinkIds(const BuildConfig& config) {
    const auto& ids = config.moreFromPublisherLinkIds;
    return {.iOS = ids.at("iOS"),
            .google = ids.at("google"),
            .amazon = ids.at("amazon"),
            .nook = ids.at("nook"),
            .samsung = ids.at("samsung"),
            .windowsPhone = ids.at("windowsPhone")};
}

// Folder names are appended directly, so paths.skins must end with a slash. The bitmap font ids
// used here must match those makeGlobals registers in bitmapFonts.
Skin designerSkin(const Paths& paths, const Fonts& fonts) {
    Skin skin;
    skin.id = "designer";
    skin.paths.images = paths.skins + "designer/images/";
    skin.paths.sounds = "assets/sounds/";
    skin.fonts.defaultNormal = {.name = fonts.cicleSemi,
                                .colorRGB = {88, 88, 91, 255},
                                .accentColorRGB = {88, 192, 181, 255},
                                .enableShadow = false,
                                .shadowOffset = 0};
    // Bold starts as a copy of the finished normal style and changes its name alone, so a colour
    // edited above applies to both.
    skin.fonts.defaultBold = skin.fonts.defaultNormal;
    skin.fonts.defaultBold.name = fonts.cicleGordita;
    skin.bitmapFonts.defaultNormal = {.fontId = {.medium = "defaultNormal_medium",
                                                 .large = "defaultNormal_large",
                                                 .extraLarge = "defaultNormal_extraLarge"},
                                      .colorRGB = {255, 255, 255, 255},
                                      .accentColorRGB = {69, 69, 76, 255},
                                      .verticalAlignmentAdjustmentOffset = 0};
    // Bold shares the normal style's bitmap fonts, as no bold ones are registered, and differs in
    // its accent colour. std::nullopt marks a size without a font, so test it before use.
    skin.bitmapFonts.defaultBold = {.fontId = {.medium = "defaultNormal_medium",
                                               .large = "defaultNormal_large",
                                               .extraLarge = std::nullopt},
                                    .colorRGB = {255, 255, 255, 255},
                                    .accentColorRGB = {90, 28, 8, 255},
                                    .verticalAlignmentAdjustmentOffset = 0};
    skin.bitmapFonts.letterTile = {.fontId = {.medium = "letterTile_medium",
                                              .large = std::nullopt,
                                              .extraLarge = std::nullopt},
                                   .colorRGB = {255, 255, 255, 255},
                                   .accentColorRGB = {56, 56, 74, 255},
                                   .verticalAlignmentAdjustmentOffset = 0};
    return skin;
}

// Holds what the modes share: one point per word and a speed bonus of one with a 5000 ms cutoff.
// The parameters carry what differs; stars may be std::nullopt, and then GameMode::stars() throws.
GameMode makeMode(const std::string& id, int gameTime, int additionalTime, double decay,
                  int skipLimit, std::optional<StarThresholds> stars) {
    GameMode mode(id, stars);
    mode.gameTimeInSeconds = gameTime;
    mode.scorePerWord = 1;
    mode.additionalTimePerWord = additionalTime;
    mode.speedScoreBonusCutoffInMilliseconds = 5000;
    mode.speedScoreBonus = 1;
    mode.timeDecayRatePerSecond = decay;
    mode.skipWordLimit = skipLimit;
    return mode;
}

// Starting record for the three modes with stars; zen has its own shorter one in makeGlobals. The
// explicit array() makes an empty list, where empty braces would give null.
nlohmann::json defaultModeStats() {
    return {{"highScore", 0},
            {"stars", 0},
            {"totalGamesPlayed", 0},
            {"averageScore", 0},
            {"last5Scores", nlohmann::json::array()},
            {"totalPlayTimeInSeconds", 0}};
}

}  // namespace

// The same typeface is named differently by platform: a family name for Windows development, file
// and family joined by "#" for windowsPhone, and a bare file name elsewhere. The development flag
// is tested first, so it wins over the store.
Fonts makeFonts(bool isWindowsDevelopment, std::string_view selectedAppStoreId) {
    Fonts fonts;
    fonts.regular = platform::kSystemFont;
    fonts.bold = platform::kSystemFontBold;
    if (isWindowsDevelopment) {
        fonts.cicleSemi = "Cicle Semi";
        fonts.cicleGordita = "Cicle Gordita";
    } else if (selectedAppStoreId == appStoreIds.windowsPhone) {
        fonts.cicleSemi = "CicleSemi.ttf#Cicle Semi";
        fonts.cicleGordita = "CicleGordita.ttf#Cicle Gordita";
    } else {
        fonts.cicleSemi = "CicleSemi";
        fonts.cicleGordita = "CicleGordita";
    }
    // Must follow the branches, which decide the name it takes.
    fonts.default_ = fonts.cicleSemi;
    return fonts;
}

// Throws for a mode built without thresholds, such as zen, so callers handling any mode must
// expect NoStarsError. The reference is valid only while the mode lives.
const StarThresholds& GameMode::stars() const {
    if (!stars_) {
        throw NoStarsError("Game mode \"" + id + "\" has no stars");
    }
    return *stars_;
}

// Returns null for an unknown id, so test the result before use; case counts, and "Zen" does not
// match "zen".
const GameMode* GameModes::find(std::string_view id) const {
    for (const GameMode* mode : all()) {
        if (mode->id == id) {
            return mode;
        }
    }
    return nullptr;
}

// The switch lives in tarnwickLib, not in this object, so all Globals objects report and change
// the same setting.
bool Globals::isLoggingEnabled() const {
    return tarnwickLib::isLoggingEnabled();
}

void Globals::setLoggingEnabled(bool enabled) {
    tarnwickLib::setLoggingEnabled(enabled);
}

// An unknown id still changes the selection: it falls back to "designer", prints an error and
// returns false. The "designer" entry must therefore stay in skins, or at() throws.
bool Globals::selectSkin(std::string_view skinId) {
    const auto found = skins.find(std::string(skinId));
    if (found != skins.end()) {
        selectedSkin = found->second;
        return true;
    }
    tarnwickLib::printError("Unknown skin id \"" + std::string(skinId) + "\", using \"designer\"",
                            kFile, "selectSkin()");
    selectedSkin = skins.at("designer");
    return false;
}

std::filesystem::path defaultBuildConfigFile() {
    return platform::resolveResourceDirectory() / kBuildConfigRelativePath;
}

Globals makeGlobals(const GlobalsOptions& options) {
    if (!appStoreIds.contains(options.selectedAppStoreId)) {
        throw std::invalid_argument("Unknown store id \"" + options.selectedAppStoreId + "\"");
    }
    // Read first: a bad configuration stops the start before anything else is made.
    BuildConfig config = loadBuildConfig(options.buildConfigFile.empty() ? defaultBuildConfigFile()
                                                                         : options.buildConfigFile);
    Globals g;
    // Identity and store selection
    g.supportEmail = config.supportEmail;
    g.selectedAppStoreId = options.selectedAppStoreId;

    // Feature flags (isLoggingEnabled stays off unless the program switches it on)
    g.isAdEnabled = true;
    g.isWindowsDevelopment = false;
    g.enableTestMenu = false;
    g.isAdTestMode = false;
    g.isSimulator = options.isSimulator;

    // Game network identifiers
    g.gameNetworks = config.gameNetworks;
    const auto network = g.gameNetworks.find(g.selectedAppStoreId);
    g.selectedGameNetwork = network != g.gameNetworks.end() ? network->second : nlohmann::json();

    // Links and remote endpoints
    g.urls.appLandingPage = config.appLandingPage;
    g.urls.apiCrossPromotionDescriptorsData = config.crossPromotionHost +
                                              "/api/v1.0/cross-promotion/" +
                                              "?appId=" + g.crossPromotionAppId;
    g.appRaterOptions.appStoreId = g.selectedAppStoreId;
    g.moreFromPublisherLinkIds = publisherLinkIds(config);
    g.moreFromPublisherStoreHosts = {
        .iOS = config.moreFromPublisherStoreHosts.at("iOS"),
        .nook = config.moreFromPublisherStoreHosts.at("nook"),
        .windowsPhone = config.moreFromPublisherStoreHosts.at("windowsPhone")};

    // Screen geometry
    g.actualContentCenterX = options.actualContentWidth.value_or(640) / 2;
    g.actualContentCenterY = options.actualContentHeight.value_or(960) / 2;

    // Paths, fonts, bitmap fonts
    g.paths = Paths{};
    g.fonts = makeFonts(g.isWindowsDevelopment, g.selectedAppStoreId);
    for (const auto& [id, size] : {std::pair<const char*, int>{"defaultNormal_medium", 64},
                                   {"defaultNormal_large", 128},
                                   {"defaultNormal_extraLarge", 256},
                                   {"letterTile_medium", 64}}) {
        g.bitmapFonts[id] = {.id = id,
                             .charsetType = "GLYPH_DESIGNER",
                             .dataFile = std::string("font_") + id,
                             .size = size};
    }

    // Skins (reads the fonts as they are now)
    g.skins["designer"] = designerSkin(g.paths, g.fonts);
    g.selectedSkin = g.skins.at("designer");

    // Game modes
    g.gameModes.classic = makeMode("classic", 80, 20, 0.005, 15, StarThresholds{5, 15, 30});
    g.gameModes.timeTrial = makeMode("timeTrial", 120, 0, 0, 15, StarThresholds{5, 10, 20});
    g.gameModes.lightning = makeMode("lightning", 20, 20, 0, 15, StarThresholds{5, 15, 30});
    g.gameModes.zen = makeMode("zen", -1, 0, 0, -1, std::nullopt);

    // Data files
    g.files = Files{};

    // Default options record
    g.defaultAppOptionsData = {
        {"selectedSkinId", "designer"},      {"isSoundEnabled", true},
        {"hasViewedClassicTutorial", false}, {"hasViewedTimeTrialRules", false},
        {"hasViewedLightningRules", false},  {"hasViewedZenRules", false},
    };

    // Default statistics record
    g.defaultAppStatsData = {
        {"gameModes",
         {{"classic", defaultModeStats()},
          {"timeTrial", defaultModeStats()},
          {"lightning", defaultModeStats()},
          {"zen",
           {{"highScore", 0},
            {"stars", -1},
            {"totalGamesPlayed", 0},
            {"totalPlayTimeInSeconds", 0}}}}},
        {"totalNumberOfTimesSpeedBonusEarned", 0},
        {"totalWordsSkipped", 0},
        {"totalAllGamesPlayed", 0},
        {"totalAllPlayTimeInSeconds", 0},
        {"totalNumberWordsMade", 0},
        {"averageSolveTimeInSeconds", 0},
        {"allWordsMade", nlohmann::json::object()},
        {"allTimeScore", 0},
    };

    // Other defaults
    const std::int64_t now = options.calendarTimeInSeconds ? *options.calendarTimeInSeconds
                                                           : platform::calendarSecondsNow();
    g.defaultCrossPromotionData = {{"installTime", now}};
    g.rateAppUpsellControllerOptions = RateAppUpsellControllerOptions{};

    // Default text options (the skin as it stands now)
    const Skin& skin = g.selectedSkin;
    g.defaultTextOptions = {
        {"text", ""},
        {"x", 0},
        {"y", 0},
        {"font", skin.fonts.defaultNormal.name},
        {"fontColor", colorJson(skin.fonts.defaultNormal.colorRGB)},
        {"fontSize", 12},
    };
    g.defaultBitmapTextOptions = {
        {"text", ""},
        {"x", 0},
        {"y", 0},
        {"fontId", skin.bitmapFonts.defaultNormal.fontId.medium},
        {"fontSize", 24},
        {"fontColor", colorJson(skin.bitmapFonts.defaultNormal.colorRGB)},
        {"verticalAlignmentAdjustmentOffset",
         skin.bitmapFonts.defaultNormal.verticalAlignmentAdjustmentOffset},
    };

    // Rule and tutorial descriptors
    g.ruleDescriptors = res_ruleDescriptors();
    g.tutorialDescriptors = res_tutorialDescriptors();

    g.buildConfig = std::move(config);

    return g;
}

}  // namespace res
