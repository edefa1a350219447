/*
 * Runs the step that closes a finished game against a statistics vault, game network and
 * achievement helper, with a recording service at the far end that notes the calls it gets. A test
 * makes a finished game with a chosen score, passes it to record, then reads the outcome back from
 * the vault, from its file and from the recorded calls. The fixture's members point at one
 * another, so the order they are declared in matters.
 */
#include "services/endOfGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/dictionaryAtlas.h"
#include "game/gameSession.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_gameNetwork.h"
#include "tests/services/network/shipped_fixture.h"
#include "tests/support/recordingGameService.h"
#include "tests/support/tempFolder.h"

namespace {

using nlohmann::json;

// Word lists of one word in the folder.
std::unique_ptr<game::dictionaryAtlas> oneWordAtlas(const TempFolder& folder) {
    std::filesystem::create_directories(folder.path / "assets/data");
    folder.write("assets/data/masterDictionary.txt", "{\"word\":\"painter\"}\n");
    folder.write("assets/data/wordListLength7.txt", "{\"word\":\"painter\"}\n");
    return std::make_unique<game::dictionaryAtlas>(
        game::dictionaryAtlasOptions{.resourceDirectory = folder.path});
}

class EndOfGameTest : public ::testing::Test {
  protected:
    // A service that is not connected counts as signed out and gets no unlocks, so it is connected
    // before any game is recorded.
    void SetUp() override {
        service_->connected = true;
        stats_.loadDataFromFile();
    }

    // A game of the mode that scored `score`.
    game::gameSession finished(const std::string& mode, double score) {
        // The score goes in as the starting score, so no word has to be played to reach it.
        return game::gameSession({.gameModeId = mode,
                                  .gameModes = &shipped().gameModes,
                                  .atlas = atlas_.get(),
                                  .startingScore = score});
    }
    // Each call builds a new step, so nothing the step itself holds carries over to the next call.
    // A second record of the same game can therefore only be recognised by a mark kept outside the
    // step. A null network stands for having no game service.
    services::endOfGame step(services::twk_gameNetwork* network) {
        return services::endOfGame(
            {.statistics = &stats_,
             .gameNetwork = network,
             .achievements = &achievements_,
             .allTimeLeaderboardId =
                 services::endOfGame::allTimeLeaderboardOf(networkDataOf("google"))});
    }
    // The scores submitted, as "board=value", in order.
    std::vector<std::string> submitted() const {
        // at() throws when a parameter is missing, so an incomplete call fails the test rather
        // than slipping through as an odd entry. A score of 12 gives "board=12".
        std::vector<std::string> out;
        for (const auto& call : service_->calls) {
            if (call.command == "setHighScore") {
                out.push_back(call.params->at("leaderboardId").get<std::string>() + "=" +
                              tarnwickLib::numberToString(call.params->at("value").get<double>()));
            }
        }
        return out;
    }
    int unlocks() const {
        int n = 0;
        for (const auto& call : service_->calls) {
            n += call.command == "unlockAchievement" ? 1 : 0;
        }
        return n;
    }
    // Reads the file and not the vault's memory, which is how a test can tell that the record was
    // saved. A missing or empty file makes parse throw.
    json storedFile() const {
        return json::parse(std::ifstream(folder_.path / "appStatsDataVault.json"));
    }

    // Members are built from here down and destroyed in reverse. The atlas reads from the folder,
    // the network takes the service, and the helper points at the network, the vault and the
    // atlas, so moving one above something it uses would hand it an object not yet built.
    TempFolder folder_;
    std::unique_ptr<game::dictionaryAtlas> atlas_ = oneWordAtlas(folder_);
    std::shared_ptr<testsupport::recordingGameService> service_ =
        std::make_shared<testsupport::recordingGameService>();
    services::twk_gameNetwork network_{
        {.appStoreId = "google", .gameNetworkData = networkDataOf("google"), .service = service_}};
    lib::twk_dataVault stats_{{.filename = "appStatsDataVault.json",
                               .baseDir = folder_.path,
                               .defaultData = shipped().defaultAppStatsData}};
    // Bound to network_ for good: unlocks go there even when a test gives the step another
    // network.
    services::twk_achievementHelper achievements_{
        {.appStoreId = "google",
         .twk_gameNetworkRef = &network_,
         .appStatsDataVaultRef = &stats_,
         .achievementIds = networkDataOf("google")["achievementIds"],
         .dictionaryAtlasRef = atlas_.get()}};
};

TEST(EndOfGameOptions, TheStatisticsVaultIsRequiredAndTheAllTimeBoardIsReadSafely) {
    EXPECT_THROW(services::endOfGame({}), std::invalid_argument);
    EXPECT_EQ(services::endOfGame::allTimeLeaderboardOf(
                  json{{"leaderboardIds", {{"allTimeScore", "board.all"}}}}),
              "board.all");
    // Each value breaks the path at some depth: no object at the top, leaderboardIds not an
    // object, allTimeScore not a text. networkDataOf returns null for a store without a record, so
    // the first can come from the configuration itself.
    for (const json& hostile : {json(nullptr), json::array(), json{{"leaderboardIds", 3}},
                                json{{"leaderboardIds", {{"allTimeScore", 7}}}}}) {
        EXPECT_EQ(services::endOfGame::allTimeLeaderboardOf(hostile), std::nullopt) << hostile;
    }
}

TEST_F(EndOfGameTest, AGameIsFoldedInSubmittedAndEvaluatedOnce) {
    game::gameSession game = finished("classic", 12);
    const auto board = network_.getLeaderboardId({.gameModeId = "classic"});
    const auto allTime = services::endOfGame::allTimeLeaderboardOf(networkDataOf("google"));
    // Both are dereferenced below, so the test stops here if either is absent.
    ASSERT_TRUE(board && allTime);
    EXPECT_TRUE(step(&network_).record(game, board));
    EXPECT_TRUE(game.appStatsUpdated());
    EXPECT_EQ(stats_.data["gameModes"]["classic"]["totalGamesPlayed"], 1);
    EXPECT_EQ(storedFile()["allTimeScore"], 12) << "saved";
    // Order counts: the mode's board comes first, then the all-time one. Both get 12 because this
    // is the first game on the record.
    EXPECT_EQ(submitted(), (std::vector<std::string>{*board + "=12", *allTime + "=12"}));
    EXPECT_GE(unlocks(), 1) << "the first game's achievement at least";

    const size_t calls = service_->calls.size();
    EXPECT_FALSE(step(&network_).record(game, board));
    EXPECT_EQ(service_->calls.size(), calls) << "nothing submitted again";
    EXPECT_EQ(stats_.data["totalAllGamesPlayed"], 1) << "nor counted again";
}

TEST_F(EndOfGameTest, TheAllTimeScoreSubmittedIsTheStoredOneCleaned) {
    struct Case {
        const char* mode;
        json stored;
        double score;
        std::string expected;
    };
    // In the first case 100 is stored and 5 scored, so 105 is submitted.
    const Case cases[] = {
        {"classic", 100, 5, "105"},
        // A zen game adds what this visit gained (nothing here: it started from 40).
        {"zen", 100, 40, "100"},
        {"classic", -20, 5, "0"},  // stored -15 is submitted as 0
        {"classic", "7", 5, "0"},  // a text cannot be added to: it stays, and counts as 0
        {"timeTrial", 2.5, 1, "3.5"},
    };
    // The vault is shared by all the cases, so each round overwrites the stored score and clears
    // the calls, leaving submitted() with this round's two entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.stored.dump());
        service_->clear();
        stats_.data["allTimeScore"] = c.stored;
        game::gameSession game = finished(c.mode, c.score);
        ASSERT_TRUE(step(&network_).record(game, std::string("board")));
        const std::vector<std::string> scores = submitted();
        ASSERT_EQ(scores.size(), 2u);
        EXPECT_EQ(scores[1].substr(scores[1].find('=') + 1), c.expected);
        // A new step reads the vault after the game was added and cleans the value the same way: a
        // stored -15 reads as 0 here too.
        EXPECT_EQ(step(&network_).storedAllTimeScore(), std::stod(c.expected));
    }
}

TEST_F(EndOfGameTest, WithoutASupportedGameServiceOnlyTheStatistics) {
    // This service is connected, so its silence comes from the unsupported store and not from
    // being signed out.
    auto nookService = std::make_shared<testsupport::recordingGameService>();
    nookService->connected = true;
    services::twk_gameNetwork nook(
        {.appStoreId = "nook", .gameNetworkData = networkDataOf("nook"), .service = nookService});
    ASSERT_FALSE(nook.isAppStoreSupported());
    // The cast gives both entries one type; a bare nullptr would leave the list's element type
    // undeducible.
    for (services::twk_gameNetwork* network :
         {&nook, static_cast<services::twk_gameNetwork*>(nullptr)}) {
        game::gameSession game = finished("lightning", 4);
        EXPECT_TRUE(step(network).record(game, std::string("board")));
        EXPECT_TRUE(game.appStatsUpdated());
    }
    EXPECT_EQ(stats_.data["gameModes"]["lightning"]["totalGamesPlayed"], 2);
    // These read the fixture's own service, which is connected and wired to the helper. Zero
    // unlocks therefore shows that the step skips the achievements too when its network is null or
    // unsupported.
    EXPECT_TRUE(submitted().empty());
    EXPECT_EQ(unlocks(), 0);
    for (const auto& call : nookService->calls) {
        EXPECT_EQ(call.kind, "init") << "nothing asked of it: " << call.command;
    }
}

}  // namespace
