// The local game service behind the game network, on the headless app shell: sign-in, scores and
// achievements through the network, the overlay views and their closing, and a restart.
#include "services/twk_localGameService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap_font.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "screens/screenContext.h"
#include "services/twk_gameNetwork.h"
#include "tests/support/screenHarness.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_button.h"

namespace {

using nlohmann::json;

// A scene that counts the back keys and touches that reach it.
class CountingScene : public platform::Scene {
  public:
    // The counters belong to the fixture and are held by reference, so the counts outlast the
    // scene, which the registered factory creates and the app shell owns.
    CountingScene(int& backKeys, int& touches) : backKeys_(backKeys), touches_(touches) {}

  protected:
    void create(const platform::SceneEvent&) override {
        onBackKey = [this](const platform::KeyEvent&) {
            ++backKeys_;
            return true;
        };
        // Large enough to cover the whole screen from its top left corner, so a touch that gets
        // past an overlay view is sure to be counted.
        auto fill = std::make_shared<platform::Rect>(2000, 2000, platform::Color{1, 1, 1, 1});
        fill->setAnchor(0, 0);
        fill->touchHandler = [this](const platform::TouchEvent&) {
            ++touches_;
            return true;
        };
        view().insert(fill);
    }

  private:
    int& backKeys_;
    int& touches_;
};

class LocalGameService : public ::testing::Test {
  protected:
    // The factory captures the fixture and runs when the scene is opened in SetUp. The scene then
    // counts into backKeys and touches.
    LocalGameService()
        : harness({.registerScenes = [this](const screens::screenContext& context) {
              context.scenes.registerScene("counting", [this] {
                  return std::make_unique<CountingScene>(backKeys, touches);
              });
          }}) {}

    // The order matters: the fonts are registered first because the service's views draw text with
    // them, then a scene is opened for those views to lie over, and then the service is started.
    void SetUp() override {
        const res::Globals& globals = harness.context().globals;
        ASSERT_TRUE(ui::twk_bitmapText::registerFonts(globals.bitmapFonts,
                                                      globals.paths.bitmapFonts, false));
        ASSERT_TRUE(harness.open("counting"));
        start();
    }
    // The network goes first and takes the service with it, while the runtime, the scenes and the
    // fonts that the service uses still exist.
    void TearDown() override {
        network.reset();
        platform::BitmapFonts::unregisterAll();
    }

    // The service and the network as the desktop boot makes them, over the documents folder.
    void start(const std::string& store = "google") {
        // Lets go of the old network and service before the new one is built, so a second start()
        // acts as a restart that knows only what the file holds.
        network.reset();
        const json data = harness.context().globals.gameNetworks.at(store);
        auto made = std::make_shared<services::twk_localGameService>(
            services::twk_localGameServiceOptions{.runtime = &harness.runtime(),
                                                  .scenes = &harness.scenes(),
                                                  .gameNetworkData = data,
                                                  .baseDir = documents(),
                                                  .playerName = "Robin"});
        // A bare pointer for looking inside. The network's share keeps the service alive, so the
        // pointer holds good until the next start() or reset of the network.
        service = made.get();
        network = std::make_unique<services::twk_gameNetwork>(services::twk_gameNetworkOptions{
            .appStoreId = store, .gameNetworkData = data, .service = made});
    }
    std::filesystem::path documents() const {
        return harness.context().files.path(platform::Directory::Documents);
    }
    // The key must have an id in the started store's data, since the optional is taken apart
    // unchecked.
    std::string board(const std::string& key) const {
        return *network->getLeaderboardId({.gameModeId = key});
    }
    // Looks in the google data whatever store was started, so it fits the tests that use the
    // default store.
    std::string achievement(const std::string& key) const {
        return harness.context().globals.gameNetworks.at("google")["achievementIds"][key];
    }
    platform::DisplayObject* find(const std::string& name) const { return harness.find(name); }
    // The rank of the row that holds the marked score ("latest" below the list), or "".
    std::string markedRow() const {
        const platform::DisplayObject* mark = find("markedScore");
        return mark && mark->parent() ? mark->parent()->name : "";
    }

    int backKeys = 0;
    int touches = 0;
    // Declared after the counters the scene refers to and before the network, so on destruction
    // the network goes first, then the harness, and the counters last.
    testsupport::screenHarness harness;
    services::twk_localGameService* service = nullptr;
    std::unique_ptr<services::twk_gameNetwork> network;
};

TEST_F(LocalGameService, SignsInAtOnceAndRepliesThroughTheListenerAfterTheCall) {
    EXPECT_TRUE(network->isConnected());
    EXPECT_EQ(service->playerName(), "Robin");
    std::vector<services::twk_gameServiceEvent> replies;
    // Both a silent and a user-initiated login return true at once, because the local service
    // needs no sign-in screen.
    for (const bool userInitiated : {false, true}) {
        EXPECT_EQ(network->login(
                      {.userInitiated = userInitiated,
                       .listener =
                           [&](const services::twk_gameServiceEvent& e) { replies.push_back(e); }}),
                  true);
    }
    EXPECT_TRUE(replies.empty()) << "a reply comes later than its call, as a store's does";
    // One frame is enough to deliver both queued replies.
    harness.advanceFrames(1);
    ASSERT_EQ(replies.size(), 2U);
    for (const services::twk_gameServiceEvent& e : replies) {
        EXPECT_FALSE(e.isError);
        EXPECT_EQ(e.data, true);
    }

    // Signed out, nothing is kept; the next sign-in brings it back.
    EXPECT_EQ(network->logout(), true);
    EXPECT_FALSE(network->isConnected());
    // False comes back at once, and the record is read directly to show that the score was not
    // quietly kept for the next sign-in.
    EXPECT_EQ(network->setHighScore({.leaderboardId = board("classic"), .value = 10}), false);
    EXPECT_TRUE(service->record().scores(board("classic")).empty());

    // The network's sign-in-then-show path opens the general view once the reply has come.
    EXPECT_EQ(network->showLeaderboards({.leaderboardId = board("classic")}), true);
    EXPECT_EQ(service->view(), nullptr);
    harness.advanceFrames(1);
    ASSERT_NE(service->view(), nullptr);
    EXPECT_EQ(service->view()->name, "localLeaderboards");
    // The classic board was asked for, but the path through sign-in opens the general view, which
    // starts on the all-time board.
    EXPECT_EQ(service->shownBoard(), "allTimeScore");
}

TEST_F(LocalGameService, GameCenterHearsOfTheSignInThroughItsInitialisation) {
    // Replaces the google network from SetUp. Game Center's state changes only through the init
    // reply, which comes a frame after construction, hence false first and true after one frame.
    start("iOS");
    EXPECT_FALSE(network->loggedIntoGameCenter());
    harness.advanceFrames(1);
    EXPECT_TRUE(network->loggedIntoGameCenter());
    EXPECT_EQ(network->setHighScore({.leaderboardId = board("zen"), .value = 40}), true);
    EXPECT_EQ(service->record().scores(board("zen")).size(), 1U);
}

TEST_F(LocalGameService, TwoGamesAreOnTheirBoardsAndAchievementsSurviveARestart) {
    // As the end of a game submits: the game's score, then the running total of all games.
    double total = 0;
    // The totals submitted are 120 and then 200, so classic gets two rows while the all-time board
    // ends with the single row 200.
    for (const double score : {120.0, 80.0}) {
        total += score;
        EXPECT_EQ(network->setHighScore({.leaderboardId = board("classic"), .value = score}), true);
        EXPECT_EQ(network->setHighScore({.leaderboardId = board("allTimeScore"), .value = total}),
                  true);
    }
    EXPECT_EQ(network->unlockAchievement({.achievementId = achievement("oneGameCompleted")}), true);
    EXPECT_EQ(network->unlockAchievement(
                  {.achievementId = achievement("earn1000Score"), .percentComplete = 40}),
              true);
    // The record is a file of its own in the documents folder.
    EXPECT_TRUE(std::filesystem::exists(documents() / "localGameServiceData.json"));

    // Built anew over the same documents folder, so everything checked from here on has come
    // through the file.
    start();
    const auto scores = service->record().scores(board("classic"));
    ASSERT_EQ(scores.size(), 2U);
    EXPECT_EQ(scores[0].score, 120);
    EXPECT_EQ(scores[1].score, 80);
    // No frame has run since the submissions, so the runtime's clock still shows the time they
    // were dated with.
    EXPECT_EQ(scores[0].date, harness.runtime().calendarSeconds());
    // The all-time board shows the player's one total, not a row per game.
    const auto totals = service->record().scores(board("allTimeScore"));
    ASSERT_EQ(totals.size(), 1U);
    EXPECT_EQ(totals[0].score, 200);
    EXPECT_TRUE(service->record().achievement(achievement("oneGameCompleted")).unlocked());
    EXPECT_EQ(service->record().achievement(achievement("earn1000Score")).percent, 40);
}

TEST_F(LocalGameService, TheLeaderboardMarksThisGamesScoreAndSwitchesBoardsByTab) {
    // The 200 comes last on purpose: it ranks second of three, so marking the best row or the last
    // row would both fail the check below.
    for (const double score : {300.0, 100.0, 200.0}) {
        network->setHighScore({.leaderboardId = board("classic"), .value = score});
    }
    int closed = 0;
    // The listener adds one only for a reply without an error, so the count shows both that the
    // close was reported and how often.
    EXPECT_EQ(
        network->showLeaderboards(
            {.leaderboardId = board("classic"),
             .listener = [&](const services::twk_gameServiceEvent& e) { closed += !e.isError; }}),
        true);
    harness.advanceFrames(1);
    EXPECT_EQ(service->shownBoard(), "classic");
    ASSERT_NE(find("score_3"), nullptr);
    EXPECT_EQ(find("score_4"), nullptr);
    EXPECT_EQ(markedRow(), "score_2") << "the 200 of the latest game ranks second";
    // Drawn in the game's look, above the scene: the panel's dark ink at its top corner.
    const platform::Bounds panel = find("localGameServicePanel")->contentBounds();
    const platform::Color ink = harness.pixel(panel.xMin + 8, panel.yMin + 30);
    EXPECT_NEAR(ink.r * 255, 69, 3);
    EXPECT_NEAR(ink.b * 255, 76, 3);

    // A tap on the cover stays with the view; a tab shows its board, with nothing marked.
    harness.tapAt(5, 5);
    EXPECT_EQ(touches, 0);
    ASSERT_TRUE(harness.tap("leaderboardTab_zen"));
    EXPECT_EQ(service->shownBoard(), "zen");
    EXPECT_EQ(markedRow(), "");
    EXPECT_EQ(find("score_1"), nullptr) << "the zen board is empty";
    ASSERT_TRUE(harness.tap("leaderboardTab_classic"));
    // The mark belongs to the board the latest score went to, so it vanishes on zen and is back on
    // returning to classic.
    EXPECT_EQ(markedRow(), "score_2");

    ASSERT_TRUE(harness.tap("localGameServiceClose"));
    // The view is gone at once on the tap, while the listener hears of it a frame later, as with
    // the login replies.
    EXPECT_EQ(service->view(), nullptr);
    EXPECT_EQ(find("localLeaderboards"), nullptr);
    harness.advanceFrames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(touches, 0);
}

TEST_F(LocalGameService, EachGameIsOnABoardOnceHoweverOftenItIsSubmitted) {
    // Submits to classic with an optional game id. The id is what lets the service tell a repeated
    // submission from a new game with the same score.
    const auto submit = [&](double score, std::optional<std::string> game) {
        return network->setHighScore(
            {.leaderboardId = board("classic"), .value = score, .gameId = std::move(game)});
    };
    const auto rows = [&] { return service->record().scores(board("classic")).size(); };
    // The game over submits when it is built and again each time its board button opens the
    // board: one game, one row.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(submit(2, "1"), true);
    }
    EXPECT_EQ(rows(), 1U);
    // Another game of the same score, a while later, is a row of its own and this run's latest.
    harness.advanceMs(1000);
    EXPECT_EQ(submit(2, "2"), true);
    EXPECT_EQ(submit(2, "2"), true);
    EXPECT_EQ(rows(), 2U);
    network->showLeaderboards({.leaderboardId = board("classic")});
    harness.advanceFrames(1);
    EXPECT_EQ(markedRow(), "score_2") << "of equal scores the older ranks first";
    service->closeView();
    // A game that did not reach the ten best stays marked below them when submitted again.
    for (int i = 0; i < 8; ++i) {
        submit(50 + i, std::to_string(10 + i));
    }
    EXPECT_EQ(submit(1, "99"), true);
    EXPECT_EQ(submit(1, "99"), true);
    EXPECT_EQ(rows(), 10U);
    network->showLeaderboards({.leaderboardId = board("classic")});
    harness.advanceFrames(1);
    EXPECT_EQ(markedRow(), "score_latest");
    // A caller that names no game has each submission kept as a game.
    service->closeView();
    submit(100, std::nullopt);
    submit(100, std::nullopt);
    // Both scores of 100 stand at the top: without a game id there is nothing to recognise a
    // repeat by, so the second counts as another game.
    const auto best = service->record().scores(board("classic"));
    EXPECT_EQ(best[0].score, 100);
    EXPECT_EQ(best[1].score, 100);
}

TEST_F(LocalGameService, AScoreBelowTheTenBestIsMarkedUnderThem) {
    // Scores 100 to 109 fill the ten places, so the 3 that follows cannot enter. The view shows it
    // below the list, in a row without a rank.
    for (int i = 0; i < 10; ++i) {
        network->setHighScore({.leaderboardId = board("lightning"), .value = 100.0 + i});
    }
    network->setHighScore({.leaderboardId = board("lightning"), .value = 3});
    network->showLeaderboards({.leaderboardId = board("lightning")});
    harness.advanceFrames(1);
    EXPECT_NE(find("score_10"), nullptr);
    EXPECT_EQ(find("score_11"), nullptr);
    EXPECT_EQ(markedRow(), "score_latest");
}

TEST_F(LocalGameService, TheAchievementListShowsProgressAndUnlocksAndTheBackKeyClosesIt) {
    network->unlockAchievement({.achievementId = achievement("oneGameCompleted")});
    network->unlockAchievement(
        {.achievementId = achievement("earn1000Score"), .percentComplete = 40});
    EXPECT_EQ(network->showAchievements(), true);
    harness.advanceFrames(1);
    auto* list = dynamic_cast<platform::ScrollView*>(find("achievementList"));
    ASSERT_NE(list, nullptr);
    // One row for each achievement in the store's data, started or not, though only two have been
    // touched here.
    EXPECT_EQ(list->content().numChildren(), 21U);
    EXPECT_GT(list->maxScroll(), 0) << "more rows than the panel holds: they scroll";

    auto* unlocked = dynamic_cast<platform::Group*>(find("achievement_oneGameCompleted"));
    ASSERT_NE(unlocked, nullptr);
    EXPECT_NE(unlocked->findByName("unlockedIcon"), nullptr);
    // A finished achievement shows its icon in place of a bar; the bar is for progress below 100
    // percent.
    EXPECT_EQ(unlocked->findByName("progressBar"), nullptr);
    auto* partial = dynamic_cast<platform::Group*>(find("achievement_earn1000Score"));
    ASSERT_NE(partial, nullptr);
    EXPECT_NE(partial->findByName("lockedIcon"), nullptr);
    auto* bar = dynamic_cast<platform::Group*>(partial->findByName("progressBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->numChildren(), 2U);
    // The first child is the full track and the second the filled part, so 40 percent gives a
    // width ratio of 0.4 whatever the bar's size.
    EXPECT_NEAR(bar->child(1)->width() / bar->child(0)->width(), 0.4, 1e-6);

    // The back key closes the view and goes no further; the next one is the scene's again.
    harness.pressKey("back");
    // Checked between the two presses: the first closes the view without reaching the scene or
    // asking the app to quit, so the counter moves only with the second.
    EXPECT_EQ(service->view(), nullptr);
    EXPECT_EQ(backKeys, 0);
    EXPECT_FALSE(harness.runtime().quitRequested());
    harness.pressKey("back");
    EXPECT_EQ(backKeys, 1);
}

TEST_F(LocalGameService, HostileCallsAreRefused) {
    // Goes to the service through its base interface, past the network, which would otherwise
    // build well-formed parameters itself.
    services::twk_gameService& raw = *service;
    // Among these are missing parameters, wrong types, values out of range and an id that belongs
    // to no board. A game id may be left out, but one that is given as a number spoils the whole
    // submission.
    const std::vector<json> badScores = {
        nullptr,
        json::object(),
        {{"leaderboardId", 5}, {"value", 10}},
        {{"leaderboardId", board("classic")}, {"value", "10"}},
        {{"leaderboardId", board("classic")}, {"value", -4}},
        {{"leaderboardId", board("classic")}, {"value", 1e200}},
        {{"leaderboardId", "SOMEONE-ELSES"}, {"value", 10}},
        {{"leaderboardId", board("classic")}, {"value", 10}, {"gameId", 7}},
        {{"leaderboardId", board("classic")}, {"value", 10}, {"gameId", ""}},
    };
    for (const json& params : badScores) {
        EXPECT_EQ(raw.request({.command = "setHighScore", .params = params}), false) << params;
    }
    // Looks at the record as well, since a call could return false and still have stored
    // something.
    EXPECT_TRUE(service->record().scores(board("classic")).empty());
    EXPECT_EQ(raw.request({.command = "unlockAchievement",
                           .params = json{{"achievementId", achievement("zen200Score")},
                                          {"percentComplete", "all"}}}),
              false);
    EXPECT_EQ(raw.request({.command = "noSuchCommand"}), false);
    EXPECT_EQ(raw.show({.command = "noSuchView"}), false);
    EXPECT_EQ(service->view(), nullptr);
}

TEST(LocalPlayerName, IsMadeSafeToShow) {
    struct Case {
        const char* candidate;
        std::string shown;
    };
    // Spaces at both ends go, and a name with nothing left becomes You. Control characters and
    // bytes outside ASCII are dropped one by one: the escape goes but the [2J after it stays, and
    // both bytes of the accented letter go. The last name has 30 characters and is cut to 24,
    // ending at x.
    const std::vector<Case> cases = {
        {"robin", "robin"},
        {nullptr, "You"},
        {"", "You"},
        {"   ", "You"},
        {"  ann  ", "ann"},
        {"a\x1b[2Jb\n", "a[2Jb"},
        {"\xc3\xa9mile", "mile"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"}};
    for (const Case& c : cases) {
        EXPECT_EQ(services::twk_localPlayerName(c.candidate), c.shown)
            << (c.candidate ? c.candidate : "(none)");
    }
}

}  // namespace
