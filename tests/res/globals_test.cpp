/*
 * Checks the record that makeGlobals assembles from a build configuration file, a store id, a
 * content size and a calendar time. Most tests go through build(), which fixes those inputs so the
 * expected values can be constants; the last three call makeGlobals directly to see a missing file
 * and the defaults. Logging and the working folder belong to the whole process, so the tests that
 * change them set them back at their end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "lib/tarnwickLib.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "res/globals.h"
#include "tests/res/res_fixture.h"

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Gives every input a fixed value, so nothing depends on the clock or on a running runtime. The
// values return in later expectations: 700 x 1000 gives the centre 350, 500, and the calendar time
// becomes installTime. Tests about another store pass its id.
res::Globals build(std::string store = "google") {
    return res::makeGlobals({.buildConfigFile = exampleBuildConfigFile(),
                             .selectedAppStoreId = std::move(store),
                             .actualContentWidth = 700.0,
                             .actualContentHeight = 1000.0,
                             .isSimulator = false,
                             .calendarTimeInSeconds = 1700000000});
}

}  // namespace

TEST(Globals, GameModeTable) {
    const res::Globals g = build();
    // The rows point into g, so g has to outlive the table. For zen, -1 as game time and skip
    // limit stands for no limit, in line with its rule texts, which promise no timer and unlimited
    // skips.
    const struct {
        const res::GameMode* mode;
        const char* id;
        int gameTime, additionalTime;
        double decay;
        int skipLimit;
        std::optional<std::array<int, 3>> stars;
    } cases[] = {
        {&g.gameModes.classic, "classic", 80, 20, 0.005, 15, std::array{5, 15, 30}},
        {&g.gameModes.timeTrial, "timeTrial", 120, 0, 0, 15, std::array{5, 10, 20}},
        {&g.gameModes.lightning, "lightning", 20, 20, 0, 15, std::array{5, 15, 30}},
        {&g.gameModes.zen, "zen", -1, 0, 0, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        const res::GameMode& m = *c.mode;
        SCOPED_TRACE(c.id);
        EXPECT_EQ(m.id, c.id);
        // Compares addresses: find() has to return the member of this record itself, not a copy of
        // it.
        EXPECT_EQ(g.gameModes.find(c.id), &m);
        EXPECT_EQ(m.gameTimeInSeconds, c.gameTime);
        EXPECT_EQ(m.additionalTimePerWord, c.additionalTime);
        EXPECT_DOUBLE_EQ(m.timeDecayRatePerSecond, c.decay);
        EXPECT_EQ(m.skipWordLimit, c.skipLimit);
        EXPECT_EQ(m.scorePerWord, 1);
        EXPECT_EQ(m.speedScoreBonus, 1);
        EXPECT_EQ(m.speedScoreBonusCutoffInMilliseconds, 5000);
        // Has to hold before stars() is called below, since that call throws for a mode without
        // thresholds.
        ASSERT_EQ(m.hasStars(), c.stars.has_value());
        if (c.stars) {
            // The extra parentheses keep the commas inside the braces from being read as
            // separators of macro arguments.
            EXPECT_EQ(
                (std::array{m.stars().star1Score, m.stars().star2Score, m.stars().star3Score}),
                *c.stars);
        }
    }
    // The whole id has to match. "classic2" begins with a known id and still gives a null pointer,
    // so callers have to check the result.
    EXPECT_EQ(g.gameModes.find("classic2"), nullptr);
}

// A mode without thresholds throws from stars() instead of returning zeros, so callers ask
// hasStars() first. The try block is used in place of EXPECT_THROW to read the message.
TEST(Globals, ZenHasNoStarThresholds) {
    const res::Globals g = build();
    try {
        (void)g.gameModes.zen.stars();
        FAIL() << "zen gave star thresholds";
    } catch (const res::NoStarsError& e) {
        // The quotes are part of the expected text: the message has to name the mode by its quoted
        // id.
        EXPECT_THAT(e.what(), HasSubstr("\"zen\""));
    }
}

TEST(Globals, SkinColoursAndFontsOfDesigner) {
    const res::Globals g = build();
    const res::Skin& skin = g.selectedSkin;
    EXPECT_EQ(skin.id, "designer");
    EXPECT_EQ(skin.paths.images, "assets/skins/designer/images/");
    EXPECT_EQ(skin.fonts.defaultNormal.name, "CicleSemi");
    EXPECT_EQ(skin.fonts.defaultBold.name, "CicleGordita");
    const struct {
        // Held by reference into the skin, which lives in g, while the expected colour is a value
        // of its own.
        const res::ColorRGBA& color;
        res::ColorRGBA expected;
    } colours[] = {
        {skin.fonts.defaultNormal.colorRGB, {88, 88, 91, 255}},
        {skin.fonts.defaultNormal.accentColorRGB, {88, 192, 181, 255}},
        {skin.fonts.defaultBold.colorRGB, {88, 88, 91, 255}},
        {skin.fonts.defaultBold.accentColorRGB, {88, 192, 181, 255}},
        {skin.bitmapFonts.defaultNormal.colorRGB, {255, 255, 255, 255}},
        {skin.bitmapFonts.defaultNormal.accentColorRGB, {69, 69, 76, 255}},
        {skin.bitmapFonts.defaultBold.accentColorRGB, {90, 28, 8, 255}},
        {skin.bitmapFonts.letterTile.colorRGB, {255, 255, 255, 255}},
        {skin.bitmapFonts.letterTile.accentColorRGB, {56, 56, 74, 255}},
    };
    for (const auto& c : colours) {
        EXPECT_EQ(c.color, c.expected);
    }
    EXPECT_EQ(skin.bitmapFonts.defaultNormal.fontId.extraLarge, "defaultNormal_extraLarge");
    // Sizes above medium are optional. The bold bitmap font has no extra large id, and that is
    // expressed as no value, not as an empty string.
    EXPECT_EQ(skin.bitmapFonts.defaultBold.fontId.extraLarge, std::nullopt);
    EXPECT_EQ(skin.bitmapFonts.letterTile.fontId.medium, "letterTile_medium");
    // Every font id a skin names is a registered bitmap font.
    for (const auto* font : {&skin.bitmapFonts.defaultNormal, &skin.bitmapFonts.defaultBold,
                             &skin.bitmapFonts.letterTile}) {
        // Wrapping medium in an optional gives the braced list a single element type, so the three
        // sizes can share one loop.
        for (const auto& id :
             {std::optional(font->fontId.medium), font->fontId.large, font->fontId.extraLarge}) {
            // A size the font doesn't offer is skipped, such as the extra large one of the bold
            // font; only an id that is present has to be registered.
            if (id) {
                EXPECT_TRUE(g.bitmapFonts.contains(*id)) << *id;
            }
        }
    }
    EXPECT_EQ(g.bitmapFonts.at("defaultNormal_extraLarge").size, 256);
    EXPECT_EQ(g.bitmapFonts.at("letterTile_medium").dataFile, "font_letterTile_medium");
}

TEST(Globals, FontNamesFollowTheFirstConditionThatHolds) {
    // The order of the conditions shows in the first two rows: with the same store, the
    // development flag wins and gives the plain face name, and without it windowsPhone gets the
    // file name and face name joined by "#". The other stores tested get the name without a space.
    const struct {
        bool windowsDevelopment;
        const char* store;
        const char* semi;
        const char* gordita;
    } cases[] = {
        {true, "windowsPhone", "Cicle Semi", "Cicle Gordita"},
        {false, "windowsPhone", "CicleSemi.ttf#Cicle Semi", "CicleGordita.ttf#Cicle Gordita"},
        {false, "google", "CicleSemi", "CicleGordita"},
        {false, "iOS", "CicleSemi", "CicleGordita"},
    };
    for (const auto& c : cases) {
        const res::Fonts fonts = res::makeFonts(c.windowsDevelopment, c.store);
        EXPECT_EQ(fonts.cicleSemi, c.semi);
        // The default face is the semi one in every case, so it has to follow the same condition.
        EXPECT_EQ(fonts.default_, c.semi);
        EXPECT_EQ(fonts.cicleGordita, c.gordita);
    }
    // The skin takes its face names from the fonts of the selected store.
    EXPECT_EQ(build("windowsPhone").selectedSkin.fonts.defaultBold.name,
              "CicleGordita.ttf#Cicle Gordita");
}

TEST(Globals, DefaultRecords) {
    const res::Globals g = build();
    // Compares the whole record, so a new option has to be added here too. The hasViewed flags
    // start false, and the rule and tutorial descriptors name them as the value to update on
    // completion.
    EXPECT_EQ(g.defaultAppOptionsData, json({{"selectedSkinId", "designer"},
                                             {"isSoundEnabled", true},
                                             {"hasViewedClassicTutorial", false},
                                             {"hasViewedTimeTrialRules", false},
                                             {"hasViewedLightningRules", false},
                                             {"hasViewedZenRules", false}}));
    const json& stats = g.defaultAppStatsData;
    // Zen is left out of this loop because its record has fewer fields; it is checked on its own
    // below.
    for (const char* mode : {"classic", "timeTrial", "lightning"}) {
        EXPECT_EQ(stats["gameModes"][mode], json({{"highScore", 0},
                                                  {"stars", 0},
                                                  {"totalGamesPlayed", 0},
                                                  {"averageScore", 0},
                                                  {"last5Scores", json::array()},
                                                  {"totalPlayTimeInSeconds", 0}}))
            << mode;
    }
    // Stars start at -1 here and at 0 in the other modes, which separates a mode that has no star
    // thresholds from one where no star has been earned yet. There is also no average and no list
    // of recent scores.
    EXPECT_EQ(stats["gameModes"]["zen"], json({{"highScore", 0},
                                               {"stars", -1},
                                               {"totalGamesPlayed", 0},
                                               {"totalPlayTimeInSeconds", 0}}));
    // Both halves are needed: a JSON null or an empty array also counts as empty, so the type has
    // to be checked too.
    EXPECT_TRUE(stats["allWordsMade"].is_object() && stats["allWordsMade"].empty());
    for (const char* key : {"totalNumberOfTimesSpeedBonusEarned", "totalWordsSkipped",
                            "totalAllGamesPlayed", "totalAllPlayTimeInSeconds",
                            "totalNumberWordsMade", "averageSolveTimeInSeconds", "allTimeScore"}) {
        // at() throws on a missing key, so an absent total fails the test instead of being read.
        EXPECT_EQ(stats.at(key), 0) << key;
    }
    // Nine is gameModes, allWordsMade and the seven totals in the loop above, so an additional
    // top-level field fails here.
    EXPECT_EQ(stats.size(), 9u);
    EXPECT_EQ(g.defaultCrossPromotionData, json({{"installTime", 1700000000}}));
    EXPECT_EQ(g.rateAppUpsellControllerOptions.amountOfTimeBeforeFirstUpsell, 1800);
    EXPECT_EQ(g.rateAppUpsellControllerOptions.minimumTimeBetweenUpsells, 600);
    EXPECT_EQ(g.rateAppUpsellControllerOptions.minimumNumberOfRequestsBetweenUpsells, 6);
}

TEST(Globals, DefaultTextOptionsFillOnlyTheGapsOfACaller) {
    const res::Globals g = build();
    // The font and its colour are the same as those of the designer skin's normal font when the
    // store is google.
    EXPECT_EQ(g.defaultTextOptions, json({{"text", ""},
                                          {"x", 0},
                                          {"y", 0},
                                          {"font", "CicleSemi"},
                                          {"fontColor", {88, 88, 91, 255}},
                                          {"fontSize", 12}}));
    json options = {{"text", "PLAY"}, {"fontSize", 40}};
    // Merges into options in place. With false as the last argument the caller's own values stay:
    // "PLAY" and 40 survive, while the position, font id, colour and offset come from the
    // defaults.
    tarnwickLib::tableMerge(options, g.defaultBitmapTextOptions, false);
    EXPECT_EQ(options, json({{"text", "PLAY"},
                             {"x", 0},
                             {"y", 0},
                             {"fontId", "defaultNormal_medium"},
                             {"fontSize", 40},
                             {"fontColor", {255, 255, 255, 255}},
                             {"verticalAlignmentAdjustmentOffset", 0}}));
}

TEST(Globals, StoreLinksAndGeometry) {
    const res::Globals g = build();
    EXPECT_EQ(g.appName, "Brisk Tile Words");
    EXPECT_EQ(g.selectedAppStoreId, "google");
    EXPECT_FALSE(g.isLoggingEnabled());
    EXPECT_TRUE(g.isAdEnabled);
    // The flags are joined so that the check passes only when all three are off.
    EXPECT_FALSE(g.enableTestMenu || g.isAdTestMode || g.isWindowsDevelopment);
    EXPECT_EQ(g.urls.apiCrossPromotionDescriptorsData,
              "https://cross-promotion.example.invalid/api/v1.0/cross-promotion/"
              "?appId=briskTileWords");
    EXPECT_EQ(g.urls.appLandingPage, "https://example.invalid/brisk-tile-words");
    EXPECT_EQ(g.appRaterOptions.appStoreId, "google");
    EXPECT_THAT(g.appRaterOptions.supportedAndroidStores,
                ElementsAre("google", "samsung", "amazon", "nook"));
    // The name is kept percent-encoded, the form in which the link for more games carries it.
    EXPECT_EQ(g.moreFromPublisherLinkIds.google, "Example%20Publisher");
    // The selected network is the entry of the full table under the selected store's id.
    EXPECT_EQ(g.selectedGameNetwork, g.gameNetworks.at("google"));
    EXPECT_EQ(g.selectedGameNetwork["leaderboardIds"]["zen"], "FAKE-LEADERBOARD05");
    // The centre is half the content size given in build(): 700 / 2 and 1000 / 2.
    EXPECT_DOUBLE_EQ(g.actualContentCenterX, 350);
    EXPECT_DOUBLE_EQ(g.actualContentCenterY, 500);
    EXPECT_EQ(g.magicBackgroundWidth, 720);
    EXPECT_EQ(g.magicBackgroundHeight, 1140);
    EXPECT_EQ(g.files.appStatsDataVault, "appStatsDataVault.json");
    EXPECT_EQ(g.paths.bitmapFonts, "assets/bitmapFonts/");

    // Stores without a game service have no game network.
    EXPECT_TRUE(build("nook").selectedGameNetwork.is_null());
    // Being in the app rater's list of Android stores is not enough: "samsung" is listed above,
    // yet it can't be selected for a build and throws.
    EXPECT_THROW(build("samsung"), std::invalid_argument);
}

TEST(Globals, AnUnknownStoredSkinFallsBackToDesignerWithALogLine) {
    res::Globals g = build();
    std::vector<std::string> lines;
    tarnwickLib::setLoggingEnabled(true);
    // The sink keeps a reference to the local lines, so it has to be removed before this test
    // returns.
    tarnwickLib::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // A new record already has the designer skin. The false id makes sure that the fallback really
    // selects it again and doesn't just leave the old skin in place.
    g.selectedSkin.id = "stale";
    const bool known = g.selectSkin("neon");
    // Sink and switch are reset before the expectations, so a failed one can't leave them set for
    // later tests.
    tarnwickLib::setLogSink({});
    tarnwickLib::setLoggingEnabled(false);
    EXPECT_FALSE(known);
    EXPECT_EQ(g.selectedSkin.id, "designer");
    // Exactly one line is expected, ending with the source file and the function that reported the
    // problem.
    EXPECT_THAT(lines, ElementsAre("ERROR: Unknown skin id \"neon\", using "
                                   "\"designer\"-globals.cpp-- selectSkin()"));
    EXPECT_TRUE(g.selectSkin("designer"));
}

TEST(Globals, LoggingIsTheLibrarysOneSwitch) {
    res::Globals g = build();
    // The record keeps no separate setting: what is set through it has to show up in the library
    // as well. The test ends with logging off, the state in which the store and geometry test
    // expects to find it.
    g.setLoggingEnabled(true);
    EXPECT_TRUE(tarnwickLib::isLoggingEnabled());
    EXPECT_TRUE(g.isLoggingEnabled());
    g.setLoggingEnabled(false);
    EXPECT_FALSE(tarnwickLib::isLoggingEnabled());
}

TEST(Globals, ABadConfigurationStopsTheBuild) {
    // A path that is given is used as it stands. When it can't be read, the error reaches the
    // caller; there is no fallback to the default configuration.
    EXPECT_THROW(res::makeGlobals({.buildConfigFile = "no/such/buildConfig.json"}),
                 res::BuildConfigError);
}

// The record reaches no running runtime for what its caller leaves out: the content size is the
// design's 640 x 960 even under a runtime of another content area; only the calendar time
// comes from the one clock fallback (the runtime's clock while one runs).
TEST(Globals, WhatTheCallerLeavesOutHasFixedDefaults) {
    platform::Runtime::Options options;
    options.headless = true;
    // A virtual clock makes the calendar time exact, so installTime can be compared with the very
    // start value given here.
    options.clock = std::make_shared<platform::VirtualClock>(
        platform::VirtualClock::Options{.startMs = 0, .calendarStartSeconds = 1234567890});
    options.windowWidth = 800;
    options.windowHeight = 960;
    options.content.width = 800;  // another content area than the default 640 x 960
    platform::Runtime runtime(options);
    // Proves that the runtime really has a different width. Without that, the centre of 320
    // expected below would not show that the runtime was ignored.
    ASSERT_EQ(runtime.contentWidth(), 800);
    const res::Globals g = res::makeGlobals({});
    EXPECT_EQ(g.supportEmail, "support@example.invalid");
    // Half of the fixed 640 x 960; the runtime's width would have given 400.
    EXPECT_DOUBLE_EQ(g.actualContentCenterX, 320);
    EXPECT_DOUBLE_EQ(g.actualContentCenterY, 480);
    EXPECT_EQ(g.defaultCrossPromotionData, json({{"installTime", 1234567890}}));
    // Values that are given win even while a runtime is running: the centre is 800 / 2 = 400, and
    // the time is 7 instead of the clock's 1234567890.
    const res::Globals given = res::makeGlobals(
        {.actualContentWidth = 800, .actualContentHeight = 960, .calendarTimeInSeconds = 7});
    EXPECT_DOUBLE_EQ(given.actualContentCenterX, 400);
    EXPECT_EQ(given.defaultCrossPromotionData, json({{"installTime", 7}}));
}

// The configuration is found in the resource directory, never relative to the working folder:
// from a folder that holds no resources, with and without a runtime that names none.
TEST(Globals, TheConfigurationIsFoundFromAnyWorkingFolder) {
    // The random suffix keeps test runs at the same time from sharing, and deleting, one folder.
    const std::filesystem::path elsewhere =
        std::filesystem::temp_directory_path() /
        ("btw_elsewhere_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(elsewhere);
    // Remembered because the working folder belongs to the whole process, and other tests may
    // reach their files through it.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere);
    // Asks whether both paths lead to the same file, however they are spelled. The fixture's
    // fallback "." now means the new folder, so this check needs BTW_RESOURCE_DIR to hold an
    // absolute path.
    EXPECT_TRUE(
        std::filesystem::equivalent(res::defaultBuildConfigFile(), exampleBuildConfigFile()));
    EXPECT_EQ(res::makeGlobals({}).supportEmail, "support@example.invalid");
    {
        // The options name no resource directory, so the runtime has to find it by itself. The
        // enclosing block ends the runtime before the working folder changes back.
        platform::Runtime::Options options;
        options.headless = true;
        platform::Runtime runtime(options);
        EXPECT_TRUE(std::filesystem::equivalent(*runtime.resourceDir(),
                                                platform::resolveResourceDirectory()));
        EXPECT_EQ(res::makeGlobals({}).supportEmail, "support@example.invalid");
    }
    // Leaving the folder comes before deleting it, since some platforms refuse to remove the
    // current working folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(elsewhere);
}
