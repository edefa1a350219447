// What the boot wires up, met as a player meets it: the desktop's game service behind the menu's
// leaderboard and achievement buttons (scores of games played with the player bot, kept over a
// restart), and the cross-promotion controller with its remote descriptors from our loopback
// server. Headless, on a virtual clock, over the build's resources.
#include "app/bootSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scene_splash.h"
#include "platform/bitmap_text.h"
#include "platform/display.h"
#include "platform/driver.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/gameBot.h"
#include "screens/scene_game.h"
#include "screens/screenBase.h"
#include "services/twk_crossPromotionController.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/support/local_http_server.h"
#include "tests/support/screenHarness.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::LocalServer;

constexpr double kFrameMs = 1000.0 / 60;
// The virtual clock's calendar starts at 1,700,000,000 s: 2023-11-14, 22:13 UTC.
constexpr const char* kToday = "2023-11-14";
constexpr const char* kServiceFile = "localGameServiceData.json";

// The build's configuration, as the program reads it.
json buildConfiguration() {
    const char* root = std::getenv("BTW_RESOURCE_DIR");
    return json::parse(
        readWholeFile(fs::path(root ? root : ".") / "assets/config/buildConfig.json"));
}

// Opens the splash and runs frames until the main menu is on show; the time from the splash being
// shown to the start of the move to the menu, or nothing when the menu was not reached in 5 s.
std::optional<double> bootToMenu(testsupport::screenHarness& h) {
    if (!h.open("scene_splash")) {
        return std::nullopt;
    }
    const auto* splash = dynamic_cast<app::scene_splash*>(h.scenes().getScene("scene_splash"));
    const double shownAt = splash != nullptr ? splash->shownAtMs() : 0;
    std::optional<double> moveAt;
    for (double waited = 0; waited < 5000; waited += kFrameMs) {
        if (!moveAt && h.scenes().isChanging()) {
            moveAt = h.runtime().clock().nowMs() - shownAt;
        }
        if (h.scenes().getSceneName(platform::SceneSlot::current) == "scene_mainMenu" &&
            !h.scenes().isChanging()) {
            return moveAt;
        }
        h.advanceFrames(1);
    }
    return std::nullopt;
}

// ----- the local game service behind the menu

// Runs a script with the player bot's commands; its problems go to `err`.
int runBot(testsupport::screenHarness& h, const std::string& script, std::string& err) {
    screens::gameBot bot({.context = &h.context()});
    std::ostringstream out, errors;
    platform::ScriptRunner::Options o;
    o.runtime = &h.runtime();
    o.out = &out;
    o.err = &errors;
    o.commands = bot.commands();
    const int code = platform::ScriptRunner(o).runText(script);
    err = errors.str();
    return code;
}

// Plays a classic game with the bot, solving `words` puzzles; then its clock runs out and the
// game-over screen records it. Returns the game's score.
double playClassicGame(testsupport::screenHarness& h, int words) {
    std::string script = "start-game classic\n";
    for (int i = 0; i < words; ++i) {
        script += "solve\n";
    }
    std::string err;
    EXPECT_EQ(runBot(h, script, err), 0) << err;
    const auto* screen = dynamic_cast<screens::scene_game*>(h.scenes().getScene("scene_game"));
    const auto game = screen != nullptr ? screen->session() : nullptr;
    if (game == nullptr) {
        ADD_FAILURE() << "no game in play";
        return -1;
    }
    const double score = game->getScore();
    // The clock runs out by itself (80 s at most: words add time up to the start time); "time
    // up" stays 2 s, then the game-over screen fades in.
    for (int step = 0;
         step < 180 && h.scenes().getSceneName(platform::SceneSlot::current) != "scene_gameOver";
         ++step) {
        h.advanceMs(500);
    }
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_gameOver");
    return score;
}

// The rows of the leaderboard on show, best first: "rank. score date".
std::vector<std::string> boardRows(const testsupport::screenHarness& h) {
    std::vector<std::string> rows;
    for (int rank = 1;; ++rank) {
        const auto* row =
            dynamic_cast<const platform::Group*>(h.find("score_" + std::to_string(rank)));
        if (row == nullptr) {
            return rows;
        }
        std::string line;
        for (const auto& child : row->children()) {
            if (const auto* text = dynamic_cast<const platform::BitmapText*>(child.get())) {
                line += (line.empty() ? "" : " ") + text->text();
            }
        }
        rows.push_back(line);
    }
}

// The row of the leaderboard on show that holds the marked score, or "".
std::string markedRow(const testsupport::screenHarness& h) {
    const platform::DisplayObject* mark = h.find("markedScore");
    return mark != nullptr && mark->parent() != nullptr ? mark->parent()->name : "";
}

// What the achievement view shows of one achievement: its icon's name and its texts.
std::vector<std::string> achievementRow(const testsupport::screenHarness& h,
                                        const std::string& key) {
    std::vector<std::string> shown;
    const auto* row = dynamic_cast<const platform::Group*>(h.find("achievement_" + key));
    if (row == nullptr) {
        return shown;
    }
    for (const auto& child : row->children()) {
        if (const auto* text = dynamic_cast<const platform::BitmapText*>(child.get())) {
            shown.push_back(text->text());
        } else if (child->name == "unlockedIcon" || child->name == "lockedIcon") {
            shown.push_back(child->name);
        }
    }
    return shown;
}

std::string score(double value) {
    return std::to_string(static_cast<long long>(value));
}

TEST(BootGameService, TwoClassicGamesAreOnTheClassicBoardTheirTotalOnTheAllTimeBoard) {
    TempFolder data;
    testsupport::screenHarness::Options options;
    options.isAdEnabled = false;
    options.dataFolder = data.path;
    // Nothing here reads pixels: no frame of the games' many is drawn, on a small surface.
    options.windowWidth = 160;
    options.windowHeight = 240;
    double first = 0;
    double second = 0;
    {
        testsupport::screenHarness h(options);
        h.runtime().setDrawsFrames(false);
        ASSERT_TRUE(bootToMenu(h));
        first = playClassicGame(h, 2);
        second = playClassicGame(h, 1);
        ASSERT_GT(first, second);
        ASSERT_GT(second, 0);
        // The game over's board button submits the game again each time it opens the board:
        // the game is still one row.
        h.advanceMs(400);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(h.tap("leaderboard"));
            EXPECT_EQ(boardRows(h).size(), 2u);
            ASSERT_TRUE(h.tap("localGameServiceClose"));
        }
        ASSERT_TRUE(h.open("scene_mainMenu"));

        // The menu's button opens the all-time board: the player's one total, marked.
        ASSERT_TRUE(h.tap("leaderboards"));
        ASSERT_NE(h.find("localLeaderboards"), nullptr);
        EXPECT_EQ(boardRows(h),
                  (std::vector<std::string>{"1. " + score(first + second) + " " + kToday}));
        EXPECT_EQ(markedRow(h), "score_1");
        ASSERT_TRUE(h.tap("leaderboardTab_classic"));
        EXPECT_EQ(boardRows(h), (std::vector<std::string>{"1. " + score(first) + " " + kToday,
                                                          "2. " + score(second) + " " + kToday}));
        EXPECT_EQ(markedRow(h), "score_2") << "the latest game ranks second";
        ASSERT_TRUE(h.tap("leaderboardTab_zen"));
        EXPECT_TRUE(boardRows(h).empty());

        ASSERT_TRUE(h.tap("localGameServiceClose"));
        ASSERT_TRUE(h.tap("achievements"));
        ASSERT_NE(h.find("localAchievements"), nullptr);
        const std::vector<std::string> firstGame = achievementRow(h, "oneGameCompleted");
        ASSERT_GE(firstGame.size(), 2u);
        EXPECT_EQ(firstGame.front(), "unlockedIcon");
        EXPECT_EQ(firstGame.back(), kToday);
        const std::vector<std::string> hundred = achievementRow(h, "play100GamesClassicMode");
        ASSERT_GE(hundred.size(), 2u);
        EXPECT_EQ(hundred.front(), "lockedIcon");
        EXPECT_EQ(hundred.back(), "0%") << "achievements are reported once reached, not before";
        EXPECT_TRUE(fs::exists(h.documents() / kServiceFile));
    }

    // A restart over the same folder shows the same boards and achievements, nothing marked.
    testsupport::screenHarness h(options);
    h.runtime().setDrawsFrames(false);
    ASSERT_TRUE(bootToMenu(h));
    ASSERT_TRUE(h.tap("leaderboards"));
    ASSERT_TRUE(h.tap("leaderboardTab_classic"));
    EXPECT_EQ(boardRows(h), (std::vector<std::string>{"1. " + score(first) + " " + kToday,
                                                      "2. " + score(second) + " " + kToday}));
    EXPECT_EQ(markedRow(h), "");
    ASSERT_TRUE(h.tap("leaderboardTab_allTimeScore"));
    EXPECT_EQ(boardRows(h),
              (std::vector<std::string>{"1. " + score(first + second) + " " + kToday}));
    ASSERT_TRUE(h.tap("localGameServiceClose"));
    ASSERT_TRUE(h.tap("achievements"));
    const std::vector<std::string> firstGame = achievementRow(h, "oneGameCompleted");
    ASSERT_GE(firstGame.size(), 2u);
    EXPECT_EQ(firstGame.front(), "unlockedIcon");
    EXPECT_EQ(firstGame.back(), kToday);
}

TEST(BootGameService, TheBackKeyAndTheCloseButtonCloseTheViewsAndTheMenuStays) {
    testsupport::screenHarness h;
    ASSERT_TRUE(bootToMenu(h));
    for (const char* button : {"leaderboards", "achievements"}) {
        for (const bool byKey : {true, false}) {
            const std::string label = std::string(button) + (byKey ? ", back key" : ", close");
            ASSERT_TRUE(h.tap(button)) << label;
            ASSERT_NE(h.find("localGameServiceClose"), nullptr) << label;
            if (byKey) {
                h.pressKey("back");
            } else {
                ASSERT_TRUE(h.tap("localGameServiceClose")) << label;
            }
            h.advanceFrames(1);
            EXPECT_EQ(h.find("localGameServiceClose"), nullptr) << label;
            // The key closed the view only: the menu neither left nor went anywhere.
            EXPECT_FALSE(h.runtime().quitRequested()) << label;
            h.advanceMs(400);
            EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu")
                << label;
        }
    }
}

TEST(BootGameService, ADamagedServiceFileIsKeptAsideAndTheGameGoesOn) {
    const std::string classic =
        buildConfiguration()["gameNetworks"]["google"]["leaderboardIds"]["classic"]
            .get<std::string>();
    json eleven = json::array();
    for (int i = 0; i < 11; ++i) {
        eleven.push_back({{"score", 100 + i}, {"date", 1'600'000'000}});
    }
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", "{\"leaderboards\": {\"" + classic + "\": [{\"score\": 5"},
        {"negative score",
         json{{"leaderboards", {{classic, {{{"score", -5}, {"date", 1'600'000'000}}}}}}}.dump()},
        {"eleven entries", json{{"leaderboards", {{classic, eleven}}}}.dump()},
    };
    for (const auto& [what, content] : cases) {
        testsupport::screenHarness::Options options;
        options.isAdEnabled = false;
        options.storedDocuments = {{kServiceFile, content}};
        // Nothing here reads pixels: no frame is drawn.
        options.windowWidth = 160;
        options.windowHeight = 240;
        testsupport::screenHarness h(options);
        h.runtime().setDrawsFrames(false);
        ASSERT_TRUE(bootToMenu(h)) << what;
        EXPECT_EQ(readWholeFile(h.documents() / (std::string(kServiceFile) + ".corrupt")), content)
            << what;
        const double made = playClassicGame(h, 1);
        ASSERT_TRUE(h.open("scene_mainMenu")) << what;
        ASSERT_TRUE(h.tap("leaderboards")) << what;
        ASSERT_TRUE(h.tap("leaderboardTab_classic")) << what;
        EXPECT_EQ(boardRows(h), std::vector<std::string>{"1. " + score(made) + " " + kToday})
            << what;
    }
}

// ----- the cross-promotion controller

// A real picture (PNG, 1 x 1): the image cache keeps only what decodes.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
    "\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x60\x68\xf8\xff"
    "\x1f\x00\x04\x82\x02\x7f\xe7\xd8\x5a\x6c\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82",
    70);
const std::string kApiPath = "/api/v1.0/cross-promotion/?appId=briskTileWords";
const std::string kStoredCopy = "cross_promotion/res_crossPromotionRemoteDescriptors.json";

// A remote descriptors document of version "7" whose images `server` serves.
json remoteDescriptors(const LocalServer& server) {
    auto image = [&](const std::string& name, int width, int height) {
        return json{{"remoteUrl", server.url("/" + name + ".png")},
                    {"filename", name + ".png"},
                    {"width", width},
                    {"height", height}};
    };
    return {{"version", "7"},
            {"forceDataVaultReset", false},
            {"apps",
             {{"briskTileWords",
               {{"upsellTargetCrossPromotionAppId", "wordOrchard"},
                {"numberOfSecondsBeforeFirstUpsell", 1},
                {"minimumNumberOfSecondsBetweenUpsells", 1},
                {"minimumNumberOfRequestsBetweenUpsells", 1},
                {"upsellTargetUrl", {{"google", "https://remote.example.invalid/orchard"}}},
                {"interstitial",
                 {{"portrait", {{"image", image("portrait", 640, 960)}}},
                  {"landscape", {{"image", image("landscape", 960, 640)}}},
                  {"declineOfferButtonText", "No"},
                  {"acceptOfferButtonText", "Yes"}}},
                {"peek", {{"image", image("peek", 256, 256)}}}}}}}};
}

// A harness whose build configuration names `host` as the cross-promotion host; its
// configuration and data live in `folder`.
testsupport::screenHarness::Options promotionRun(const TempFolder& folder,
                                                 const std::string& host) {
    json config = buildConfiguration();
    config["urls"]["crossPromotionHost"] = host;
    folder.write("buildConfig.json", config.dump());
    testsupport::screenHarness::Options options;
    options.buildConfigFile = folder.path / "buildConfig.json";
    options.dataFolder = folder.path / "data";
    return options;
}

// Runs frames, waiting on the HTTP client between them, until `done` or 10 s of real time. The
// bound is real time, not a count of frames: downloaded pictures are checked on a worker thread,
// and frames that cost next to nothing would use up any count before a loaded machine got there.
template <class Done>
bool waitForHttp(testsupport::screenHarness& h, Done done) {
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUpAt) {
        h.shell().platform().http().poll(10);
        h.advanceFrames(1);
        std::this_thread::yield();
    }
    return done();
}

TEST(BootCrossPromotion, TheRemoteDescriptorsArriveAfterTheMenuAndAreStored) {
    TempFolder folder;
    LocalServer server({{"/portrait.png", {200, kPng}},
                        {"/landscape.png", {200, kPng}},
                        {"/peek.png", {200, kPng}}});
    // The document names the image server's port: the endpoint is made after it.
    LocalServer endpoint({{kApiPath, {200, remoteDescriptors(server).dump()}}});
    testsupport::screenHarness h(promotionRun(folder, endpoint.url("")));
    const std::optional<double> moveAt = bootToMenu(h);
    ASSERT_TRUE(moveAt);
    EXPECT_LT(*moveAt, 2000 + 2 * kFrameMs);
    services::twk_crossPromotionController* controller =
        h.services().twk_crossPromotionController.get();
    ASSERT_NE(controller, nullptr);

    ASSERT_TRUE(waitForHttp(h, [&] { return controller->useRemoteDescriptors(); }));
    EXPECT_EQ(endpoint.requestCount(), 1);
    EXPECT_EQ(json::parse(readWholeFile(h.documents() / kStoredCopy))["version"], "7");
    EXPECT_EQ(controller->getPeekImageInfo().baseDir, platform::Directory::Documents);
    EXPECT_EQ(controller->getUpsellTargetUrl(), "https://remote.example.invalid/orchard");
}

TEST(BootCrossPromotion, AFailedOrSilentFetchLeavesTheBuiltInDescriptorsAndNeverDelaysTheMenu) {
    LocalServer server(
        {{kApiPath, {200, "<html>not the descriptors"}}, {"/status" + kApiPath, {500, "{}"}}});
    struct Case {
        const char* what;
        std::string host;
        bool answers;
    };
    const Case cases[] = {
        {"garbage", server.url(""), true},
        {"server error", server.url("/status"), true},
        {"no answer", server.url("/silent"), false},
    };
    int requests = 0;
    for (const auto& [what, host, answers] : cases) {
        TempFolder folder;
        testsupport::screenHarness h(promotionRun(folder, host));
        const std::optional<double> moveAt = bootToMenu(h);
        ASSERT_TRUE(moveAt) << what;
        EXPECT_GE(*moveAt, 2000) << what;
        EXPECT_LT(*moveAt, 2000 + 2 * kFrameMs) << what;
        services::twk_crossPromotionController* controller =
            h.services().twk_crossPromotionController.get();
        ASSERT_NE(controller, nullptr) << what;
        ASSERT_TRUE(waitForHttp(h, [&] { return server.requestCount() > requests; })) << what;
        requests = server.requestCount();
        // A reply is handled when it comes; a silent server is given up after the fetch's time
        // limit on the runtime's clock.
        if (!answers) {
            h.advanceMs(21000);
        }
        EXPECT_TRUE(waitForHttp(h, [&] { return h.shell().platform().http().pendingCount() == 0; }))
            << what;
        EXPECT_TRUE(controller->remoteDescriptors().is_null()) << what;
        EXPECT_FALSE(controller->useRemoteDescriptors()) << what;
        EXPECT_FALSE(fs::exists(h.documents() / kStoredCopy)) << what;
        EXPECT_EQ(controller->getPeekImageInfo().baseDir, platform::Directory::Resource) << what;
        EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu") << what;
    }
}

// ----- without the rating overlay scene

class plainScreen final : public screens::screenBase {
  public:
    explicit plainScreen(const screens::screenContext& c) : screenBase({.context = &c}) {}
};

// Runs the boot's work to its end; false when a step failed.
bool runBootWork(testsupport::screenHarness& h) {
    app::bootSequence sequence(h.shell().bootOptions());
    sequence.startServices();
    for (int step = 0; step < 4; ++step) {
        if (!sequence.runStep(step)) {
            return false;
        }
    }
    return true;
}

TEST(BootSequence, WithoutTheRatingOverlaySceneThePromptIsOnlyLogged) {
    // A program that registers no rating overlay: only a menu to sit on.
    testsupport::screenHarness h({.registerScenes =
                                      [](const screens::screenContext& c) {
                                          screens::registerScreen<plainScreen>(c, "scene_mainMenu");
                                      },
                                  .isAdEnabled = false});
    ASSERT_TRUE(runBootWork(h));
    ASSERT_TRUE(h.open("scene_mainMenu"));
    ASSERT_NE(h.services().rateAppUpsellController, nullptr);

    h.services().rateAppUpsellController->forceUpsell();
    h.advanceMs(300);

    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::topOverlay), "");
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu");
    const auto& lines = h.logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("No scene_rateAppUpsellOverlay to show; the rating prompt is skipped") !=
               std::string::npos;
    }));
}

}  // namespace
