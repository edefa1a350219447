/*
 * Checks how achievements are decided from the statistics and sent on through the game network.
 * The helper reads the vault through a pointer, so a test writes a statistic into stats_.data,
 * asks for one achievement or for all of them, and looks at the unlocks that reached the recording
 * service. Dictionary achievements are measured against a generated word list whose length makes
 * the percentages easy to place on either side of a threshold. The tests fill the vault in memory
 * and do not load it from a file.
 */
#include "services/twk_achievementHelper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/dictionaryAtlas.h"
#include "game/gameSession.h"
#include "lib/twk_dataVault.h"
#include "services/twk_gameNetwork.h"
#include "tests/services/network/shipped_fixture.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingGameService.h"

namespace {

using nlohmann::json;

// One word is 0.0025 percent of this length, fine enough to land on either side of a rounding step
// at two decimals. The word counts in the tests are worked out from it, so they have to change
// with it.
constexpr std::size_t kListLength = 40000;

// A seven-letter word list of kListLength entries, written once for the whole test program.
const game::dictionaryAtlas& atlasOfFortyThousand() {
    // Built on the first call and kept until the program ends, so the pointers handed to games and
    // helpers stay valid in every test.
    static const auto atlas = [] {
        // The process id keeps test programs running side by side from writing to, or removing,
        // each other's folder.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("btw-achievements-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data");
        {
            // The inner block closes the stream, and so flushes it, before the atlas opens the
            // file.
            std::ofstream out(folder / "data/wordListLength7.txt");
            for (std::size_t i = 0; i < kListLength; ++i) {
                std::string word(7, 'a');
                // Writes i in base 26 from the last letter backwards, which makes each word
                // different: 0 gives "aaaaaaa" and 27 gives "aaaaabb". The index is unsigned, so
                // it is tested before it is decremented and the loop ends after position 0.
                for (std::size_t n = i, at = 7; at-- > 0; n /= 26) {
                    word[at] = static_cast<char>('a' + n % 26);
                }
                out << "{\"word\":\"" << word << "\"}\n";
            }
        }
        auto made = std::make_unique<game::dictionaryAtlas>(
            game::dictionaryAtlasOptions{.resourceDirectory = folder, .dataPath = "data/"});
        // The folder can go at this point only because the atlas has read the list while being
        // constructed. SetUp checks the length after the removal, so an atlas that read its lists
        // later would fail there.
        std::filesystem::remove_all(folder);
        return made;
    }();
    return *atlas;
}

// The keys are the words, so the count is the number of distinct ones. None of "w0", "w1" and so
// on is in the generated list: the share is taken from how many words were made, without matching
// them against the list.
json wordsMade(std::size_t count) {
    json words = json::object();
    for (std::size_t i = 0; i < count; ++i) {
        words["w" + std::to_string(i)] = 1;
    }
    return words;
}

class AchievementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The thresholds below hold for this exact length. A fatal failure in SetUp skips the test
        // body, so a badly read list shows up here and not as a row of wrong percentages.
        ASSERT_EQ(atlasOfFortyThousand().getDictionaryLength("wordListLength7"), kListLength);
        service_->connected = true;
        // The vault is built without default data and no file is loaded, so the shipped defaults
        // are put in by hand.
        stats_.data = shipped().defaultAppStatsData;
    }

    // Only the helper's store and its ids follow the argument. The network stays the connected
    // google one, so when another store sends nothing, the cause lies in the helper or its ids.
    services::twk_achievementHelper helper(const std::string& store = "google") {
        return services::twk_achievementHelper({.appStoreId = store,
                                                .twk_gameNetworkRef = &network_,
                                                .appStatsDataVaultRef = &stats_,
                                                .achievementIds = ids(store),
                                                .dictionaryAtlasRef = &atlasOfFortyThousand()});
    }
    static json ids(const std::string& store) {
        const json data = networkDataOf(store);
        // Indexing a const null value by key throws, so a store without a record is answered with
        // null before the lookup.
        return data.is_object() ? data["achievementIds"] : json(nullptr);
    }
    // A game of the mode that has run that long (before play: the clock keeps its time).
    game::gameSession game(const std::string& mode, double elapsedSeconds) {
        game::gameSession g({.gameModeId = mode,
                             .gameModes = &shipped().gameModes,
                             .atlas = &atlasOfFortyThousand()});
        // The clock advances in milliseconds: 120 seconds is passed as 120000.
        g.advance(elapsedSeconds * 1000);
        return g;
    }
    // Ids of the unlocks sent to the service, in order.
    std::vector<std::string> unlocked() const {
        std::vector<std::string> out;
        for (const auto& call : service_->calls) {
            if (call.command == "unlockAchievement") {
                out.push_back(call.params->at("achievementId").get<std::string>());
            }
        }
        return out;
    }

    std::shared_ptr<testsupport::recordingGameService> service_ =
        std::make_shared<testsupport::recordingGameService>();
    services::twk_gameNetwork network_{
        {.appStoreId = "google", .gameNetworkData = networkDataOf("google"), .service = service_}};
    lib::twk_dataVault stats_{
        {.filename = "unused.json", .baseDir = std::filesystem::temp_directory_path()}};
};

TEST_F(AchievementTest, ThresholdsJustBelowAndAt) {
    using Set = std::function<void(json & stats, double value)>;
    // Returns a setter for a top-level statistic. The key is captured by value because the setter
    // is kept in the table and runs long after this call has returned.
    const auto field = [](std::string key) {
        return Set([key](json& s, double v) { s[key] = v; });
    };
    const auto mode = [](std::string id, std::string key) {
        return Set([id, key](json& s, double v) { s["gameModes"][id][key] = v; });
    };
    // Takes a double only to fit the shared setter type; the value is turned back into a whole
    // count of words.
    const Set words = [](json& s, double v) { s["allWordsMade"] = wordsMade(std::size_t(v)); };
    struct Case {
        std::string key;
        Set set;
        double below, at;
    };
    // Word counts are out of 40000: 9997 is 24.99 percent, 9998 is 24.995, which rounds to 25.
    const std::vector<Case> cases = {
        {"oneGameCompleted", field("totalAllGamesPlayed"), 0, 1},
        {"earnSpeedBonusForTheFirstTime", field("totalNumberOfTimesSpeedBonusEarned"), 0, 1},
        {"earn25PercentDictionary", words, 9997, 9998},
        {"earn50PercentDictionary", words, 19997, 19998},
        {"earn90PercentDictionary", words, 35997, 35998},
        {"earn100PercentDictionary", words, 39997, 39998},
        {"earn1000Score", field("allTimeScore"), 999, 1000},
        {"classic3Star", mode("classic", "stars"), 2, 3},
        {"timeTrial3Star", mode("timeTrial", "stars"), 2, 3},
        {"lightning3Star", mode("lightning", "stars"), 2, 3},
        {"zen200Score", mode("zen", "highScore"), 199, 200},
        {"play100GamesClassicMode", mode("classic", "totalGamesPlayed"), 99, 100},
        {"play500GamesClassicMode", mode("classic", "totalGamesPlayed"), 499, 500},
        {"play100GamesTimeTrialMode", mode("timeTrial", "totalGamesPlayed"), 99, 100},
        {"play500GamesTimeTrialMode", mode("timeTrial", "totalGamesPlayed"), 499, 500},
        {"play100GamesLightningMode", mode("lightning", "totalGamesPlayed"), 99, 100},
        {"play500GamesLightningMode", mode("lightning", "totalGamesPlayed"), 499, 500},
        {"play30MinutesZenMode", mode("zen", "totalPlayTimeInSeconds"), 1799.5, 1800},
        {"play2HoursZenMode", mode("zen", "totalPlayTimeInSeconds"), 7199.5, 7200},
    };
    const json table = ids("google");
    // Nineteen achievements have a case above, and the two for game length have their own test.
    // One added to the configuration fails this count, a reminder to give it a case as well.
    ASSERT_EQ(table.size(), 21u);
    // One helper serves every round although the statistics are replaced each time, so it has to
    // read the vault at each call and must not keep a copy from construction.
    services::twk_achievementHelper h = helper();
    for (const Case& c : cases) {
        ASSERT_TRUE(table.contains(c.key)) << c.key;
        const std::string id = table[c.key];
        for (const bool atThreshold : {false, true}) {
            // Starting again from the defaults keeps one case from earning the next: the 500 games
            // of one round would otherwise already satisfy a threshold of 100.
            stats_.data = shipped().defaultAppStatsData;
            c.set(stats_.data, atThreshold ? c.at : c.below);
            service_->clear();
            // A new capture each round makes front() below the first line logged for this
            // achievement.
            btw_test::LogCapture log;
            EXPECT_EQ(
                h.updateAchievementProgressById({.achievementName = c.key, .achievementId = id}),
                atThreshold)
                << c.key;
            // Comparing the whole list also catches an unlock sent twice or under another id.
            EXPECT_EQ(unlocked(),
                      atThreshold ? std::vector<std::string>{id} : std::vector<std::string>{})
                << c.key;
            if (atThreshold) {
                EXPECT_EQ(log.lines.front(),
                          "INFO: twk_achievementHelper-updateAchievementProgressById-- "
                          "EARNED ACHIEVEMENT! Name=" +
                              c.key + " Id=" + id);
                // The parameters are compared as a whole, so a field added to or dropped from the
                // request fails as well.
                EXPECT_EQ(service_->calls.back().params, (json{{"achievementId", id},
                                                               {"percentComplete", 100},
                                                               {"showsCompletionBanner", true}}));
            }
        }
    }
}

TEST_F(AchievementTest, GameLengthAchievementsNeedTheFinishedGame) {
    struct Case {
        std::string key, mode;
        double elapsed;
        bool earned;
    };
    // The limit is inclusive, with 119.99 seconds refused and 120 accepted, and the mode has to
    // match too: 500 seconds of lightning do not earn the classic achievement.
    const std::vector<Case> cases = {
        {"classic120SecondGame", "classic", 119.99, false},
        {"classic120SecondGame", "classic", 120, true},
        {"classic120SecondGame", "timeTrial", 120, false},
        {"classic120SecondGame", "lightning", 500, false},
        {"lightning60SecondGame", "lightning", 59.99, false},
        {"lightning60SecondGame", "lightning", 60, true},
        {"lightning60SecondGame", "classic", 60, false},
    };
    services::twk_achievementHelper h = helper();
    for (const Case& c : cases) {
        const game::gameSession g = game(c.mode, c.elapsed);
        const std::string id = ids("google")[c.key];
        EXPECT_EQ(h.updateAchievementProgressById(
                      {.achievementName = c.key, .achievementId = id, .finishedGame = &g}),
                  c.earned)
            << c.key << " " << c.mode << " " << c.elapsed;
        // Without the game, never.
        EXPECT_FALSE(
            h.updateAchievementProgressById({.achievementName = c.key, .achievementId = id}));
    }
}

TEST_F(AchievementTest, EvaluatingAllSendsEveryEarnedOne) {
    services::twk_achievementHelper h = helper();
    // A fresh record earns nothing.
    h.updateAchievementProgressAll();
    EXPECT_TRUE(unlocked().empty());

    // Everything from the statistics at boot, but not the two that need a game.
    json& s = stats_.data;
    // Values above a threshold count as well as those on it: 600 games earn the achievement for
    // one game, and 500 games in a mode earn both its 100 and its 500 game achievements.
    s["totalAllGamesPlayed"] = 600;
    s["totalNumberOfTimesSpeedBonusEarned"] = 5;
    s["allTimeScore"] = 5000;
    s["allWordsMade"] = wordsMade(kListLength);
    for (const char* m : {"classic", "timeTrial", "lightning"}) {
        s["gameModes"][m]["stars"] = 3;
        s["gameModes"][m]["totalGamesPlayed"] = 500;
    }
    s["gameModes"]["zen"]["highScore"] = 200;
    s["gameModes"]["zen"]["totalPlayTimeInSeconds"] = 7200;
    const json table = ids("google");
    // A multiset leaves the order of evaluation free but still counts repeats, where a plain set
    // would hide an id sent twice.
    std::multiset<std::string> expected;
    for (const auto& [key, id] : table.items()) {
        if (key != "classic120SecondGame" && key != "lightning60SecondGame") {
            expected.insert(id.get<std::string>());
        }
    }
    h.updateAchievementProgressAll();
    std::vector<std::string> sent = unlocked();
    EXPECT_EQ(std::multiset<std::string>(sent.begin(), sent.end()), expected);

    // Nothing is remembered: the next evaluation sends them all again, now with the game's own.
    service_->clear();
    // A classic game of 121 seconds passes the 120 second limit and adds just that id; the
    // lightning achievement stays out because the mode differs.
    const game::gameSession g = game("classic", 121);
    h.updateAchievementProgressAll({.finishedGame = &g});
    expected.insert(table["classic120SecondGame"].get<std::string>());
    sent = unlocked();
    EXPECT_EQ(std::multiset<std::string>(sent.begin(), sent.end()), expected);

    // Signed out, nothing reaches the service.
    service_->clear();
    // The helper still finds achievements earned and asks for the unlocks. It is the network that
    // turns them down, which is why the line looked for below carries the network's name; it is
    // searched for because other lines are logged around it.
    service_->connected = false;
    btw_test::LogCapture log;
    h.updateAchievementProgressAll();
    EXPECT_TRUE(unlocked().empty());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "INFO: twk_gameNetwork-unlockAchievement-- Cannot complete request. User "
                        "is not logged in."),
              log.lines.end());
}

TEST_F(AchievementTest, StoresWithoutAchievementsAndBadCalls) {
    // Three games would earn the first-game achievement, so the silence below cannot come from an
    // empty record.
    stats_.data["totalAllGamesPlayed"] = 3;
    for (const std::string store : {"nook", "windowsPhone", "androidOther"}) {
        services::twk_achievementHelper h = helper(store);
        // Being supported is not enough to send anything: androidOther counts as supported and
        // still unlocks nothing.
        EXPECT_EQ(h.isAppStoreSupported(), store == "androidOther");
        h.updateAchievementProgressAll();
    }
    EXPECT_TRUE(unlocked().empty());

    btw_test::LogCapture log;
    services::twk_achievementHelper h = helper();
    // Each call leaves out one of the two required names. It returns false and logs the missing
    // one, even though the statistics would have earned the achievement.
    EXPECT_FALSE(h.updateAchievementProgressById({.achievementId = "X"}));
    EXPECT_FALSE(h.updateAchievementProgressById({.achievementName = "oneGameCompleted"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "ERROR: Missing option: achievementName-twk_achievementHelper-- "
                             "updateAchievementProgressById",
                             "ERROR: Missing option: achievementId-twk_achievementHelper-- "
                             "updateAchievementProgressById"}));
    EXPECT_TRUE(unlocked().empty());

    // After destroy the helper still decides but has no one to tell.
    h.destroy();
    // The three games set above still earn this, so the answer is true: the vault remains readable
    // after destroy, and only the unlock is no longer sent.
    EXPECT_TRUE(h.updateAchievementProgressById(
        {.achievementName = "oneGameCompleted", .achievementId = "X"}));
    EXPECT_TRUE(unlocked().empty());
}

TEST_F(AchievementTest, DictionaryShareRoundsHalfUpAndNeedsAList) {
    // Shares are rounded to two decimals, with a half going up: 99.995 becomes 100, 0.0025 falls
    // to 0 and 0.005 becomes 0.01. The full dictionary is therefore reached with two of the 40000
    // words still missing.
    stats_.data["allWordsMade"] = wordsMade(39998);  // 99.995 percent
    EXPECT_EQ(helper().dictionaryShare(), 100);
    stats_.data["allWordsMade"] = wordsMade(1);  // 0.0025 percent
    EXPECT_EQ(helper().dictionaryShare(), 0);
    stats_.data["allWordsMade"] = wordsMade(2);  // 0.005 percent
    EXPECT_EQ(helper().dictionaryShare(), 0.01);

    // With no seven-letter list there is no share, rather than an infinite one.
    const game::dictionaryAtlas none({.resourceDirectory = "no/such/folder"});
    // An atlas without the list is accepted at construction; only a null pointer is refused.
    services::twk_achievementHelper h({.appStoreId = "google",
                                       .twk_gameNetworkRef = &network_,
                                       .appStatsDataVaultRef = &stats_,
                                       .achievementIds = ids("google"),
                                       .dictionaryAtlasRef = &none});
    // Two words are still recorded as made, so dividing by a length of zero would give infinity
    // and pass every dictionary threshold. A share of 0 leaves them all unearned, which the
    // evaluation below confirms.
    EXPECT_EQ(h.dictionaryShare(), 0);
    h.updateAchievementProgressAll();
    EXPECT_TRUE(unlocked().empty());
}

TEST_F(AchievementTest, EachRequiredCollaboratorIsCheckedAtConstruction) {
    services::twk_achievementHelperOptions all{.appStoreId = "google",
                                               .twk_gameNetworkRef = &network_,
                                               .appStatsDataVaultRef = &stats_,
                                               .achievementIds = ids("google"),
                                               .dictionaryAtlasRef = &atlasOfFortyThousand()};
    // The complete set has to construct first; otherwise the throws below could come from
    // something other than the pointer taken away.
    EXPECT_NO_THROW(services::twk_achievementHelper{all});
    for (int missing = 0; missing < 3; ++missing) {
        // Each round starts from a fresh copy of the full options, so exactly one pointer is null
        // at a time and each check is met on its own.
        services::twk_achievementHelperOptions o = all;
        if (missing == 0)
            o.twk_gameNetworkRef = nullptr;
        if (missing == 1)
            o.appStatsDataVaultRef = nullptr;
        if (missing == 2)
            o.dictionaryAtlasRef = nullptr;
        EXPECT_THROW(services::twk_achievementHelper{o}, std::invalid_argument)
            << "missing #" << missing;
    }
}

}  // namespace
