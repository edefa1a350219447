/*
 * Drives the game network against a recording service and checks, store by store, which calls
 * reach the service, what the caller gets back and what lands in the log or an alert. A Rig joins
 * the network to recorders for the service and the native alerts; a test then sets the recorder's
 * connected flag or scripted results, calls the network and fires the stored callbacks with reply.
 * Building the network already sends an init for stores that have a service, so tests that compare
 * whole call lists clear the recorder first or count that init in. The last test leaves the
 * service out and looks at the fallback answers.
 */
#include "services/twk_gameNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native.h"
#include "tests/services/network/shipped_fixture.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingGameService.h"
#include "tests/support/recordingNativeServices.h"

namespace {

using nlohmann::json;
using Calls = std::vector<std::string>;

// Matches a part of a line, so a test can name just the telling words of a longer log message;
// with no lines captured the answer is false.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Rig {
    // Without data the network gets the shipped data of the same store; passing data replaces all
    // of it, which lets a test use leaderboard ids of its own.
    explicit Rig(const std::string& store, std::optional<json> data = std::nullopt)
        : service(std::make_shared<testsupport::recordingGameService>()),
          network(std::make_unique<services::twk_gameNetwork>(services::twk_gameNetworkOptions{
              .appStoreId = store,
              .gameNetworkData = data ? *data : networkDataOf(store),
              .service = service,
              .alerts = &native.alerts})) {}

    // Stands before network because the constructor hands out the address of its alerts. Members
    // are destroyed in reverse order, so the network is gone before the alerts it points to.
    testsupport::RecordingNativeServices native;
    // Shared with the network, so a test can reset the network and still fire a late reply through
    // the recorder.
    std::shared_ptr<testsupport::recordingGameService> service;
    std::unique_ptr<services::twk_gameNetwork> network;
};

TEST(GameNetwork, EachStoreInitialisesItsOwnService) {
    // init is the complete list of calls expected from construction alone; an empty list also
    // means that the log must say no game network is supported.
    struct Case {
        std::string store;
        std::vector<testsupport::recordedGameServiceCall> init;
        bool supported;
    };
    // The features passed to init, the same for the three stores that have a service. The flag
    // that ends each expected call tells whether a listener went along: at init this is so for
    // Game Center alone, whose sign-in verdict comes back that way.
    const json circle = {{"leaderboards", true}, {"achievements", true}, {"savedGames", false}};
    const std::vector<Case> cases = {
        {"google", {{"init", "googlePlayGames", circle, false}}, true},
        {"iOS", {{"init", "gameCenter", circle, true}}, true},
        {"amazon", {{"init", "gameCircle", circle, false}}, true},
        {"androidOther", {}, true},
        {"nook", {}, false},
        {"windowsPhone", {}, false},
    };
    for (const Case& c : cases) {
        // Made before the rig because the message is logged while the network is being
        // constructed.
        btw_test::LogCapture log;
        Rig rig(c.store);
        EXPECT_EQ(rig.service->calls, c.init) << c.store;
        EXPECT_EQ(rig.network->isAppStoreSupported(), c.supported) << c.store;
        // The message goes with the missing init call, not with the supported flag: androidOther
        // counts as supported, sends no init and still logs it.
        EXPECT_EQ(contains(log.lines, "No game network is supported for app store id = " + c.store),
                  c.init.empty())
            << c.store;
    }
}

TEST(GameNetwork, StoresWithoutServiceDoNothing) {
    for (const std::string store : {"nook", "windowsPhone", "androidOther"}) {
        btw_test::LogCapture log;
        Rig rig(store);
        // The service claims to be connected, so the refusals below must come from the store and
        // not from a signed-out player.
        rig.service->connected = true;
        // Forgets whatever construction recorded, so that the empty call list further down speaks
        // for the calls made in this loop.
        rig.service->clear();
        services::twk_gameNetwork& net = *rig.network;
        EXPECT_EQ(net.login({.userInitiated = true, .listener = [](const auto&) {}}),
                  std::optional<bool>(false))
            << store;
        EXPECT_FALSE(net.isConnected()) << store;
        EXPECT_EQ(net.logout(), std::optional(false));
        EXPECT_EQ(net.showLeaderboards({.leaderboardId = "board"}), std::optional(false));
        EXPECT_EQ(net.showAchievements(), std::optional(false));
        EXPECT_EQ(net.setHighScore({.leaderboardId = "board", .value = 5}), std::optional(false));
        EXPECT_EQ(net.unlockAchievement({.achievementId = "id"}), std::optional(false));
        EXPECT_EQ(net.request({.command = "login"}), std::optional(false));
        EXPECT_EQ(net.show({.command = "leaderboards"}), std::optional(false));
        // A lookup has no success flag to return, so an unsupported store answers with no id where
        // the other calls answer false.
        EXPECT_EQ(net.getLeaderboardId({.gameModeId = "classic"}), std::nullopt);
        EXPECT_TRUE(rig.service->calls.empty()) << store;
        EXPECT_TRUE(rig.native.calls().empty()) << store;
        // androidOther passes as a supported store, so its calls return false without this message
        // being expected.
        if (store != "androidOther") {
            EXPECT_TRUE(
                contains(log.lines, "Game network is not supported for app store id = " + store));
        }
    }
}

TEST(GameNetwork, LeaderboardIds) {
    // Holds both shapes an entry can take: classic maps straight to an id, while lightning maps
    // each flavour to its own id.
    const json flavoured = {
        {"leaderboardIds",
         {{"classic", "CLASSIC-BOARD"}, {"lightning", {{"easy", "L-EASY"}, {"hard", "L-HARD"}}}}}};
    struct Case {
        std::string store;
        std::optional<json> data;
        std::string mode;
        std::optional<std::string> flavour;
        std::optional<std::string> expected;
    };
    // Empty data selects the shipped file of that store and an empty flavour means none is asked
    // for. With the flavoured data, lightning and hard give L-HARD, while lightning and medium
    // find no entry and give nullopt. The nook row has a matching id in its data and still gets
    // nullopt, because the store is turned down first.
    const std::vector<Case> cases = {
        {"google", {}, "classic", {}, networkDataOf("google")["leaderboardIds"]["classic"]},
        {"iOS", {}, "allTimeScore", {}, networkDataOf("iOS")["leaderboardIds"]["allTimeScore"]},
        {"amazon", {}, "zen", {}, networkDataOf("amazon")["leaderboardIds"]["zen"]},
        {"google", {}, "noSuchMode", {}, std::nullopt},
        {"google", flavoured, "lightning", "hard", "L-HARD"},
        {"google", flavoured, "lightning", "medium", std::nullopt},
        {"google", flavoured, "classic", "hard", std::nullopt},  // a plain entry has no flavours
        {"google", flavoured, "lightning", {}, std::nullopt},    // a map is not an id
        {"androidOther", {}, "classic", {}, std::nullopt},
        {"nook", flavoured, "classic", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        Rig rig(c.store, c.data);
        EXPECT_EQ(
            rig.network->getLeaderboardId({.gameModeId = c.mode, .gameModeFlavorId = c.flavour}),
            c.expected)
            << c.store << " " << c.mode << " " << c.flavour.value_or("-");
    }
    // The first row takes its expected id from the shipped data itself, so this makes sure that
    // the entry is plain text and not a map of flavours.
    ASSERT_TRUE(networkDataOf("google")["leaderboardIds"]["classic"].is_string());
}

TEST(GameNetwork, GameCenterSignInFollowsItsReplies) {
    btw_test::LogCapture log;
    Rig rig("iOS");
    services::twk_gameNetwork& net = *rig.network;

    // Before the first reply nothing is sent.
    EXPECT_FALSE(net.isConnected());
    // Signed out, a score is refused on the spot and not queued: the command list below still
    // holds the init call and nothing else.
    EXPECT_EQ(net.setHighScore({.leaderboardId = "B", .value = 3}), std::optional(false));
    EXPECT_EQ(net.unlockAchievement({.achievementId = "A"}), std::optional(false));
    EXPECT_TRUE(contains(log.lines, "Cannot complete request. User is not logged in."));
    EXPECT_EQ(rig.service->commands(), Calls{"init:gameCenter"});

    // Asking for the sign-in screen is no verdict.
    ASSERT_TRUE(rig.service->reply("init", {.type = "showSignIn", .data = true}));
    // The reply's type decides, not its data: showSignIn with true leaves the player signed out,
    // and only the init reply that follows signs them in.
    EXPECT_FALSE(net.isConnected());
    ASSERT_TRUE(rig.service->reply("init", {.type = "init", .data = true}));
    EXPECT_TRUE(net.isConnected());

    EXPECT_EQ(net.unlockAchievement({.achievementId = "A"}), std::optional(true));
    EXPECT_EQ(net.setHighScore({.leaderboardId = "B", .value = 3}), std::optional(true));
    // Three calls in all: the init from construction, then the achievement and the score in the
    // order they were sent. It is an ASSERT because the checks below index into the list.
    ASSERT_EQ(rig.service->calls.size(), 3u);
    // The caller gave only the id; the network filled in 100 percent and asked for the completion
    // banner.
    EXPECT_EQ(
        rig.service->calls[1].params,
        (json{{"achievementId", "A"}, {"percentComplete", 100}, {"showsCompletionBanner", true}}));
    EXPECT_EQ(rig.service->calls[2].params, (json{{"leaderboardId", "B"}, {"value", 3}}));

    // login asks again, updates the state and then passes the reply on.
    std::vector<std::optional<bool>> seen;
    // Returns nullopt because the verdict is not known yet; it arrives later through the same init
    // reply that construction waits for.
    EXPECT_EQ(
        net.login(
            {.listener = [&](const services::twk_gameServiceEvent& e) { seen.push_back(e.data); }}),
        std::nullopt);
    EXPECT_EQ(rig.service->commands().back(), "init:gameCenter");
    ASSERT_TRUE(rig.service->reply("init", {.type = "init", .data = false}));
    EXPECT_FALSE(net.isConnected());
    // One entry, false: the listener hears the reply that follows its own login and none of the
    // earlier ones.
    EXPECT_EQ(seen, (std::vector<std::optional<bool>>{false}));

    // Application start initialises again with the plain sign-in callback.
    net.onApplicationStart();
    EXPECT_EQ(rig.service->commands().back(), "init:gameCenter");

    // A reply after the network is gone finds nothing.
    rig.network.reset();
    // The rig's share keeps the service and its stored callback alive after the network is
    // destroyed, so the callback runs here and must not reach into the dead object.
    EXPECT_TRUE(rig.service->reply("init", {.type = "init", .data = true}));
}

TEST(GameNetwork, GoogleAndGameCircleAskTheServiceEachTime) {
    Rig google("google");
    EXPECT_FALSE(google.network->isConnected());
    // No reply is fired here: flipping the flag is enough to change isConnected, since the network
    // asks the service on each call and keeps no state of its own for this store.
    google.service->connected = true;
    EXPECT_TRUE(google.network->isConnected());
    // Scripts the recorder's answer to show that login hands the service's own result back to the
    // caller.
    google.service->results["login"] = false;
    EXPECT_EQ(google.network->login({.userInitiated = true}), std::optional(false));
    EXPECT_EQ(google.service->calls.back().params, (json{{"userInitiated", true}}));
    EXPECT_EQ(google.network->logout(), std::optional(true));
    EXPECT_EQ(google.service->commands().back(), "request:logout");

    Rig amazon("amazon");
    // Drops the init call, so that the command list below can be compared in full.
    amazon.service->clear();
    EXPECT_EQ(amazon.network->login({.userInitiated = true}), std::nullopt);
    EXPECT_EQ(amazon.network->logout(), std::nullopt);
    amazon.service->connected = true;
    EXPECT_TRUE(amazon.network->isConnected());
    // Logout gave nullopt before and gives true now, with only the flag changed, so it asks for
    // readiness too. Two logouts, one isConnected and the check before the score make the four
    // isReady calls that precede setHighScore; login asks nothing.
    EXPECT_EQ(amazon.network->logout(), std::optional(true));
    EXPECT_EQ(amazon.network->setHighScore({.leaderboardId = "B", .value = 7}),
              std::optional(true));
    EXPECT_EQ(amazon.network->unlockAchievement({.achievementId = "A", .percentComplete = 40}),
              std::optional(true));
    // Neither login nor logout sends anything to GameCircle.
    EXPECT_EQ(amazon.service->commands(),
              (Calls{"request:isReady", "request:isReady", "request:isReady", "request:isReady",
                     "request:setHighScore", "request:isReady", "request:updateAchievement"}));
    // GameCircle gets the id and the percentage as given, without the completion banner flag that
    // Game Center is sent.
    EXPECT_EQ(amazon.service->calls.back().params,
              (json{{"achievementId", "A"}, {"percentComplete", 40}}));
}

TEST(GameNetwork, ViewsWhenConnected) {
    for (const std::string store : {"google", "iOS", "amazon"}) {
        Rig rig(store);
        rig.service->connected = true;
        // Only Game Center needs this reply to count as signed in. The other two went without a
        // listener at init, so the result of reply is not checked.
        rig.service->reply("init", {.data = true});
        rig.service->clear();
        const auto listener = [](const services::twk_gameServiceEvent&) {};
        rig.network->showLeaderboards(
            {.leaderboardId = "BOARD", .timeScope = "AllTime", .listener = listener});
        rig.network->showLeaderboards({.timeScope = "AllTime", .listener = listener});
        rig.network->showAchievements({.listener = listener});
        // The network also asks the service whether it is connected, and those requests are
        // recorded too; only the show calls matter here.
        std::vector<testsupport::recordedGameServiceCall> shows;
        for (const auto& call : rig.service->calls) {
            if (call.kind == "show") {
                shows.push_back(call);
            }
        }
        const bool circle = store == "amazon";
        // GameCircle gets the board id alone, while the other two also get the time scope and the
        // listener. Without a board id the scope and the listener passed in are dropped for all
        // three.
        const std::vector<testsupport::recordedGameServiceCall> expected = {
            {"show", "leaderboards",
             circle ? json{{"leaderboardId", "BOARD"}}
                    : json{{"leaderboardId", "BOARD"}, {"timeScope", "AllTime"}},
             !circle},
            // The general view takes neither time scope nor listener.
            {"show", "leaderboards", std::nullopt, false},
            {"show", "achievements", std::nullopt, !circle},
        };
        EXPECT_EQ(shows, expected) << store;
        EXPECT_TRUE(rig.native.calls().empty()) << store;
    }
}

TEST(GameNetwork, GoogleSignsInBeforeOpeningTheGeneralView) {
    btw_test::LogCapture log;
    Rig rig("google");
    rig.service->clear();
    rig.network->showLeaderboards({.leaderboardId = "GAME-BOARD"});
    // The order matters: the state is asked first, and the login goes out because the answer is
    // no. No show call may appear until the login has replied.
    EXPECT_EQ(rig.service->commands(), (Calls{"request:isConnected", "request:login"}));
    EXPECT_EQ(rig.service->calls.back().params, (json{{"userInitiated", true}}));

    // A failed login opens nothing.
    ASSERT_TRUE(rig.service->reply("login", {.type = "login", .isError = true}));
    EXPECT_TRUE(contains(log.lines, "Error with the login!"));
    // Still the two calls from above, so the failed reply neither opened a view nor tried the
    // login again.
    EXPECT_EQ(rig.service->calls.size(), 2u);

    // A successful one opens the general leaderboards, not the game's board.
    rig.service->connected = true;
    ASSERT_TRUE(rig.service->reply("login", {.type = "login"}));
    EXPECT_EQ(rig.service->calls.back(),
              (testsupport::recordedGameServiceCall{"show", "leaderboards", std::nullopt, false}));

    // Signed out once more, so that the achievements take the same path through login and cannot
    // open directly.
    rig.service->connected = false;
    rig.network->showAchievements();
    rig.service->connected = true;
    ASSERT_TRUE(rig.service->reply("login", {.type = "login"}));
    EXPECT_EQ(rig.service->calls.back(),
              (testsupport::recordedGameServiceCall{"show", "achievements", std::nullopt, false}));

    // A reply after the network is gone opens nothing.
    rig.service->connected = false;
    rig.network->showAchievements();
    rig.network.reset();
    // Counted after the reset, so any growth could come only from the late login reply. The flag
    // is set to connected first, leaving no signed-out state that would explain the silence.
    const std::size_t before = rig.service->calls.size();
    rig.service->connected = true;
    rig.service->reply("login", {.type = "login"});
    EXPECT_EQ(rig.service->calls.size(), before);
    EXPECT_TRUE(rig.native.calls().empty());
}

TEST(GameNetwork, SignedOutViewsAlertOnGameCenterAndGameCircle) {
    struct Case {
        std::string store;
        bool leaderboards;
        std::string message;
    };
    // The wording differs by view as well as by store: the leaderboards take an article and the
    // achievements do not, so each message is compared whole.
    const std::vector<Case> cases = {
        {"iOS", true, "You must log into Game Center to access the leaderboards."},
        {"iOS", false, "You must log into Game Center to access achievements."},
        {"amazon", true, "You must log into GameCircle to access the leaderboards."},
        {"amazon", false, "You must log into GameCircle to access achievements."},
    };
    for (const Case& c : cases) {
        Rig rig(c.store);
        rig.service->clear();
        const std::optional<bool> result =
            c.leaderboards ? rig.network->showLeaderboards({.leaderboardId = "B"})
                           : rig.network->showAchievements();
        // Neither success nor refusal: the player has been told by an alert, and the caller gets
        // no verdict.
        EXPECT_EQ(result, std::nullopt);
        ASSERT_EQ(rig.native.calls().size(), 1u) << c.message;
        EXPECT_EQ(rig.native.calls()[0].args,
                  (std::vector<std::string>{"Feature Unavailable", c.message, "OK"}));
        // Asking the service for its state is allowed here; opening a view is not.
        for (const auto& call : rig.service->calls) {
            EXPECT_NE(call.kind, "show") << c.message;
        }
    }
}

TEST(GameNetwork, TheDesktopServiceIsNotAvailable) {
    btw_test::LogCapture log;
    // No service is passed in, so the network has to answer with its fallback, which reports
    // signed out, refuses each request and logs the command it could not carry out.
    services::twk_gameNetwork net(
        {.appStoreId = "google", .gameNetworkData = networkDataOf("google")});
    EXPECT_FALSE(net.isConnected());
    EXPECT_EQ(net.login({.userInitiated = true}), std::optional(false));
    EXPECT_EQ(net.setHighScore({.leaderboardId = "B", .value = 1}), std::optional(false));
    EXPECT_EQ(net.unlockAchievement({.achievementId = "A"}), std::optional(false));
    EXPECT_TRUE(contains(log.lines, "No game service is available on this platform: login"));
    EXPECT_TRUE(contains(log.lines, "Cannot complete request. User is not logged in."));
}

}  // namespace
