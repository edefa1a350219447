/*
 * Checks the record of one game: its score, speed bonus, solve times, skips and stars, and how a
 * finished game is folded into the stored statistics. The fixture supplies the shipped game modes,
 * a statistics vault in a temporary folder and a clock that the tests move by hand. Tests play by
 * marking the start and stop of a word search and scoring the word, or by setting fields directly,
 * and then update the statistics. Results are read from the vault's data in memory and, where
 * saving matters, from its file.
 */
#include "game/gameData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lib/twk_dataVault.h"

namespace {

using game::gameData;
using nlohmann::json;

// The shipped configuration, built from the build's configuration file.
const res::Globals& shipped() {
    // Built on the first call and kept until the program ends, so the pointers to its game modes
    // that newGame() hands out stay valid.
    static const res::Globals globals = [] {
        const char* dir = std::getenv("BTW_RESOURCE_DIR");
        return res::makeGlobals({.buildConfigFile = std::filesystem::path(dir ? dir : ".") /
                                                    "assets/config/buildConfig.json"});
    }();
    return globals;
}

// Returns a copy, so a test may change its statistics without touching the shared defaults.
json defaultStats() {
    return shipped().defaultAppStatsData;
}

// The folder name holds the test name and the process id, so tests running at the same time in
// separate processes do not share a file. The vault is then created over that folder and loaded;
// with no file there yet, it starts from the defaults.
class GameDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("btw-gameData-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        stats_.emplace(lib::twk_dataVaultOptions{.filename = "appStatsDataVault.json",
                                                 .baseDir = folder_,
                                                 .defaultData = defaultStats()});
        stats_->loadDataFromFile();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The record works on the fixture's vault and reads the time through nowMs_, so time passes
    // for a game only when a test changes that field. Games made in one test all write to the same
    // statistics.
    gameData newGame(const std::string& mode) {
        return gameData({.gameModeId = mode,
                         .gameModes = &shipped().gameModes,
                         .appStatsDataVault = &*stats_,
                         .clockMs = [this] { return nowMs_; }});
    }
    // One accepted word that took `ms` to find.
    void solve(gameData& game, const std::string& word, double ms) {
        // The clock must move between the start and the stop, since their difference is the solve
        // time. Scoring comes last because the bonus depends on that time.
        game.setStartWordFindTime();
        nowMs_ += ms;
        game.setStopWordFindTime();
        game.scoreWord({.word = word});
    }
    // Gives a reference into the live data, so tests can both preset and read values. Indexing
    // creates a missing key, so a misspelt mode would give a null entry instead of an error.
    json& stat(const std::string& mode) { return stats_->data["gameModes"][mode]; }
    // Parses the file anew on each call, so it shows what was really saved and not what the vault
    // holds in memory.
    json storedFile() const {
        return json::parse(std::ifstream(folder_ / "appStatsDataVault.json"));
    }

    std::filesystem::path folder_;
    std::optional<lib::twk_dataVault> stats_;
    double nowMs_ = 1000;
};

TEST_F(GameDataTest, StartsFromTheModesParameters) {
    const gameData classic = newGame("classic");
    EXPECT_EQ(classic.gameTimeInSeconds, 80);
    EXPECT_EQ(classic.skipWordLeft, 15);
    EXPECT_EQ(classic.score, 0);
    EXPECT_FALSE(classic.appStatsUpdated);
    const gameData zen = newGame("zen");
    // -1 stands for no limit, on time as well as on skips.
    EXPECT_EQ(zen.gameTimeInSeconds, -1);
    EXPECT_EQ(zen.skipWordLeft, -1);
}

TEST_F(GameDataTest, ARecordWithoutItsModesOrStatisticsIsNotBuilt) {
    // Each call leaves out one of the two required pointers, so either one missing is enough to
    // throw.
    EXPECT_THROW(gameData({.gameModeId = "classic", .appStatsDataVault = &*stats_}),
                 std::invalid_argument);
    EXPECT_THROW(gameData({.gameModeId = "classic", .gameModes = &shipped().gameModes}),
                 std::invalid_argument);
}

TEST_F(GameDataTest, SpeedBonusUpToAndIncludingTheCutoff) {
    struct Case {
        double solveMs;
        bool bonus;
        double delta;
    };
    // The cutoff is 5000 ms: exactly 5000 still earns the bonus and 5001 does not. A word is worth
    // 1 point and the bonus adds 1.
    for (const Case& c :
         {Case{0, true, 2}, Case{5000, true, 2}, Case{5001, false, 1}, Case{60000, false, 1}}) {
        gameData game = newGame("lightning");
        // A starting score shows that the total includes it while the delta does not: 3 + 2 = 5
        // with the bonus, 3 + 1 = 4 without.
        game.setStartingScore({.startingScore = 3});
        game.setStartWordFindTime();
        nowMs_ += c.solveMs;
        game.setStopWordFindTime();
        const game::gameScoreRecord r = game.scoreWord({.word = "PAINTER"});
        EXPECT_EQ(r.gotSpeedBonus, c.bonus) << c.solveMs;
        EXPECT_EQ(r.speedScoreBonus, c.bonus ? 1 : 0) << c.solveMs;
        EXPECT_EQ(r.scoreDelta, c.delta) << c.solveMs;
        EXPECT_EQ(r.totalScore, 3 + c.delta) << c.solveMs;
        // The extra time is the same with and without the speed bonus.
        EXPECT_EQ(r.additionalTimeInSeconds, 20);
        EXPECT_EQ(game.numberOfTimesSpeedBonusEarned, c.bonus ? 1 : 0);
        EXPECT_DOUBLE_EQ(game.averageSolveTimeInSeconds, c.solveMs / 1000);
    }
}

TEST_F(GameDataTest, KeepsTheRunningMeanOfSolveTimesAndEachWordOnce) {
    gameData game = newGame("classic");
    solve(game, "PAINTER", 2000);
    solve(game, "REPAINT", 7000);
    solve(game, "PAINTER", 3000);
    // (2 + 7 + 3) / 3 = 4 seconds. The repeated word counts in the mean and in the number of
    // words, but has one entry in the map.
    EXPECT_DOUBLE_EQ(game.averageSolveTimeInSeconds, 4.0);
    EXPECT_EQ(game.numberOfWordsFound, 3);
    EXPECT_EQ(game.wordsFound,
              (std::map<std::string, std::string>{{"PAINTER", "PAINTER"}, {"REPAINT", "REPAINT"}}));
    // The words found in 2 s and 3 s score 2 each and the one found in 7 s scores 1; the repeat
    // earns its points again.
    EXPECT_EQ(game.getScore(), 5);
}

TEST_F(GameDataTest, SkipLabelsAndRunningOutOfSkips) {
    struct Case {
        std::string mode;
        int skips;
        std::string label;
        bool out;
    };
    // The three limited modes start with 15 skips. The label turns singular at one left, and the
    // count is not stopped at zero, so 16 skips give -1 and still count as out. Zen shows no
    // number and never runs out.
    const std::vector<Case> cases = {
        {"classic", 0, "15 skips", false},  {"classic", 14, "1 skip", false},
        {"timeTrial", 15, "0 skips", true}, {"lightning", 16, "-1 skips", true},
        {"zen", 0, "Skip", false},          {"zen", 40, "Skip", false},
    };
    for (const Case& c : cases) {
        gameData game = newGame(c.mode);
        for (int i = 0; i < c.skips; ++i) {
            game.incrementSkipWordCount();
        }
        EXPECT_EQ(game.getSkipsLeftString(), c.label) << c.mode << " " << c.skips;
        EXPECT_EQ(game.isOutOfSkips(), c.out) << c.mode << " " << c.skips;
    }
}

TEST_F(GameDataTest, StarsAndTheNextStarAtTheirThresholds) {
    struct Case {
        std::string mode;
        double score;
        int stars;
        double next;
    };
    // A threshold belongs to the star it earns: 14 points in classic is one star and 15 is two.
    // The next threshold becomes -1 once the third star is reached. Time trial has lower
    // thresholds, so 10 points already give two stars there.
    const std::vector<Case> cases = {
        {"classic", 0, 0, 5},     {"classic", 4, 0, 5},     {"classic", 5, 1, 15},
        {"classic", 14, 1, 15},   {"classic", 15, 2, 30},   {"classic", 29, 2, 30},
        {"classic", 30, 3, -1},   {"classic", 31, 3, -1},   {"timeTrial", 9, 1, 10},
        {"timeTrial", 10, 2, 20}, {"timeTrial", 20, 3, -1}, {"lightning", 15, 2, 30},
    };
    for (const Case& c : cases) {
        gameData game = newGame(c.mode);
        game.addScore(c.score);
        EXPECT_EQ(game.getStarsEarned(), c.stars) << c.mode << " " << c.score;
        EXPECT_EQ(game.getScoreForNextStar(), c.next) << c.mode << " " << c.score;
    }
}

// Stored values of the wrong kind used to replace the defaults, after which every increment of
// them failed while the update reported success.
TEST_F(GameDataTest, StoredValuesOfTheWrongKindGiveWayToTheDefaults) {
    {
        // A string stands where the classic mode's object belongs and another where a number
        // belongs, while the games count is a proper number. The file must be complete before the
        // vault below loads it.
        std::ofstream(folder_ / "appStatsDataVault.json")
            << R"({"gameModes":{"classic":"oops"},"allTimeScore":"7","totalAllGamesPlayed":4})";
    }
    // Replaces the vault from SetUp, which was loaded before this file existed.
    stats_.emplace(lib::twk_dataVaultOptions{
        .filename = "appStatsDataVault.json", .baseDir = folder_, .defaultData = defaultStats()});
    stats_->loadDataFromFile();
    gameData game = newGame("classic");
    game.addScore(9);
    EXPECT_TRUE(game.updateAppStatsWithGameData());
    EXPECT_EQ(stat("classic")["totalGamesPlayed"], 1);
    EXPECT_EQ(stat("classic")["highScore"], 9);
    EXPECT_EQ(stats_->data["allTimeScore"], 9);
    // The stored 4 was kept and this game added 1, whereas the two values above start again from
    // their defaults.
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 5) << "values of the right kind stay";
}

TEST_F(GameDataTest, AFieldThatCannotBeUpdatedMakesTheUpdateFail) {
    stats_->data["allTimeScore"] = "7";  // set directly: no load stands between
    // One wrong value lies at the top level and one inside the mode, so both parts of the update
    // meet a field they cannot change.
    stat("classic")["highScore"] = json::array();
    gameData game = newGame("classic");
    game.addScore(9);
    EXPECT_FALSE(game.updateAppStatsWithGameData());
    EXPECT_EQ(stats_->data["allTimeScore"], "7");
    EXPECT_EQ(stat("classic")["totalGamesPlayed"], 1) << "the other fields are still updated";
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
    // A false result therefore does not mean that nothing was written: the fields that could be
    // updated are in the file.
    EXPECT_EQ(storedFile(), stats_->data) << "and saved";
}

TEST_F(GameDataTest, AFirstGameBecomesTheStatistics) {
    gameData game = newGame("classic");
    solve(game, "PAINTER", 2000);  // bonus
    solve(game, "REPAINT", 7000);  // no bonus
    solve(game, "PAINTER", 3000);  // found twice: counted twice, listed once
    // The three words bring 2 + 1 + 2 = 5 points, and 12 more make 17, which lies between
    // classic's thresholds of 15 and 30.
    game.addScore(12);             // score 17: two stars
    game.incrementSkipWordCount();
    game.incrementSkipWordCount();
    game.elapsedGameTimeInSeconds = 95.5;

    EXPECT_TRUE(game.updateAppStatsWithGameData());
    EXPECT_TRUE(game.appStatsUpdated);
    const json classic = stat("classic");
    EXPECT_EQ(classic["highScore"], 17);
    EXPECT_EQ(classic["totalGamesPlayed"], 1);
    EXPECT_EQ(classic["totalPlayTimeInSeconds"], 95.5);
    EXPECT_EQ(classic["averageScore"], 17) << "the first game's average is its score";
    EXPECT_EQ(classic["last5Scores"], json({17}));
    EXPECT_EQ(classic["stars"], 2);
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
    EXPECT_EQ(stats_->data["totalAllPlayTimeInSeconds"], 95.5);
    EXPECT_EQ(stats_->data["allTimeScore"], 17);
    EXPECT_EQ(stats_->data["totalNumberOfTimesSpeedBonusEarned"], 2);
    EXPECT_EQ(stats_->data["averageSolveTimeInSeconds"], 4.0);
    EXPECT_EQ(stats_->data["totalNumberWordsMade"], 3);
    // The value stored for a word is a mark and not a count: PAINTER was found twice and still has
    // 1.
    EXPECT_EQ(stats_->data["allWordsMade"], json({{"PAINTER", 1}, {"REPAINT", 1}}));
    EXPECT_EQ(stats_->data["totalWordsSkipped"], 0) << "kept in the record, never counted";
    // Modes that were not played keep their defaults.
    EXPECT_EQ(stat("timeTrial"), defaultStats()["gameModes"]["timeTrial"]);
    EXPECT_EQ(storedFile(), stats_->data) << "saved";

    // A second update is refused and returns false, so an ending that is handled twice does not
    // count the game twice.
    EXPECT_FALSE(game.updateAppStatsWithGameData()) << "a game is folded in only once";
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
}

TEST_F(GameDataTest, LaterGamesAverageAndKeepTheLastFiveScores) {
    // Earlier play: four words averaging 1.5 s, and two remembered words.
    stats_->data["totalNumberWordsMade"] = 4;
    stats_->data["averageSolveTimeInSeconds"] = 1.5;
    stats_->data["allWordsMade"] = {{"PAINTER", 1}, {"ANOTHER", 1}};
    // The scores add up to 71. Six games are played so that the list of the last five has to drop
    // one, and the zero covers a game without points.
    const std::vector<double> scores = {10, 20, 0, 4, 6, 31};
    for (size_t i = 0; i < scores.size(); ++i) {
        gameData game = newGame("timeTrial");
        if (i == 0) {
            solve(game, "PAINTER", 2000);
            solve(game, "PANTIES", 4000);
        }
        // Replaces the points that solve() gave in the first game, so the statistics see exactly
        // the listed score.
        game.score = scores[i];
        game.elapsedGameTimeInSeconds = 120;
        ASSERT_TRUE(game.updateAppStatsWithGameData());
        if (i == 0) {
            // Weighted by the four earlier words, before this game's two are added.
            EXPECT_DOUBLE_EQ(stats_->data["averageSolveTimeInSeconds"].get<double>(), 2.0);
            EXPECT_EQ(stats_->data["allWordsMade"],
                      json({{"PAINTER", 1}, {"ANOTHER", 1}, {"PANTIES", 1}}));
        }
        if (i == 2) {
            // A game with no word: counted, averaged with 0, solve time average untouched.
            EXPECT_EQ(stat("timeTrial")["totalGamesPlayed"], 3);
            EXPECT_DOUBLE_EQ(stat("timeTrial")["averageScore"].get<double>(), 10.0);
            // The newest score comes first. The average above is (10 + 20 + 0) / 3 = 10.
            EXPECT_EQ(stat("timeTrial")["last5Scores"], json({0, 20, 10}));
            EXPECT_DOUBLE_EQ(stats_->data["averageSolveTimeInSeconds"].get<double>(), 2.0);
            EXPECT_EQ(stats_->data["totalNumberWordsMade"], 6);
        }
    }
    const json t = stat("timeTrial");
    EXPECT_EQ(t["last5Scores"], json({31, 6, 4, 0, 20})) << "the sixth game pushed out the first";
    EXPECT_EQ(t["highScore"], 31);
    EXPECT_EQ(t["stars"], 3);
    EXPECT_EQ(t["totalGamesPlayed"], 6);
    // The average covers all six games, not just the five scores still listed, which add up to 61.
    EXPECT_DOUBLE_EQ(t["averageScore"].get<double>(), 71.0 / 6);
    EXPECT_EQ(t["totalPlayTimeInSeconds"], 720);
    EXPECT_EQ(stats_->data["allTimeScore"], 71);
}

TEST_F(GameDataTest, ABestStarCountIsNeverLowered) {
    stat("classic")["stars"] = 3;
    stat("classic")["highScore"] = 40;
    gameData game = newGame("classic");
    // 6 points would earn one star in classic, below the stored three, and also fall short of the
    // stored high score.
    game.score = 6;
    ASSERT_TRUE(game.updateAppStatsWithGameData());
    EXPECT_EQ(stat("classic")["stars"], 3);
    EXPECT_EQ(stat("classic")["highScore"], 40);
}

TEST_F(GameDataTest, AZenVisitAddsOnlyWhatItGained) {
    stat("zen")["highScore"] = 40;
    stats_->data["allTimeScore"] = 100;
    gameData game = newGame("zen");
    // The visit carries on from the stored high score, so the record's score is a running total
    // and not the gain of this visit.
    game.setStartingScore({.startingScore = stat("zen")["highScore"].get<double>()});
    solve(game, "PAINTER", 4000);  // 2 with the bonus
    solve(game, "REPAINT", 4000);  // 2
    solve(game, "PERTAIN", 6000);  // 1
    EXPECT_EQ(game.getScore(), 45);
    game.elapsedGameTimeInSeconds = 300;
    ASSERT_TRUE(game.updateAppStatsWithGameData());
    const json zen = stat("zen");
    EXPECT_EQ(zen["highScore"], 45);
    EXPECT_EQ(zen["totalGamesPlayed"], 1);
    EXPECT_EQ(zen["stars"], -1);
    EXPECT_FALSE(zen.contains("averageScore"));
    EXPECT_FALSE(zen.contains("last5Scores"));
    // Only the gain is added: 45 - 40 = 5 makes 105. Adding the whole score would count the
    // earlier 40 points again and give 145.
    EXPECT_EQ(stats_->data["allTimeScore"], 105);
    EXPECT_EQ(stats_->data["totalAllPlayTimeInSeconds"], 300);
}

}  // namespace
