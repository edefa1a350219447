/*
 * Tests one game from construction to its entry in the stored statistics: the clock, the judging
 * of words, skips, puzzle choice, stars and the final update. A session is built from the shipped
 * modes and a small word atlas, does not run its clock until beginPlay, is then moved on by
 * advance, submitWord and skip, and is at the end folded once into the data vault, which saves it
 * to a file. Time is only what the tests pass to advance, so no test waits for a real clock. The
 * statistics tests often set a starting score instead of playing for it.
 */
#include "game/gameSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "lib/twk_dataVault.h"
#include "tests/support/tempFolder.h"

namespace {

using game::gamePhase;
using game::gameSession;
using game::wordVerdict;
using nlohmann::json;

constexpr double kFrameMs = 1000.0 / 60;

// The shipped configuration, built from the build's configuration file.
const res::Globals& shipped() {
    // Built once and kept until the program ends, so the address of its gameModes that the
    // sessions are given stays valid.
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

// Two letter sets among the puzzles: PAINTER / PERTAIN / REPAINT, and MUSICAL alone.
const char* kMaster =
    "{\"word\":\"musical\",\"partOfSpeech\":\"adjective\",\"definition\":\"of music\"}\n"
    "{\"word\":\"painter\",\"partOfSpeech\":\"noun\",\"definition\":\"one who paints\"}\n"
    "{\"word\":\"panties\"}\n"
    "{\"word\":\"pertain\"}\n"
    "{\"word\":\"repaint\"}\n";
// PANTIES is missing here on purpose of the later tests: it can be submitted as a word but never
// comes up as a puzzle.
const char* kList7 =
    "{\"word\":\"musical\"}\n{\"word\":\"painter\"}\n{\"word\":\"pertain\"}\n"
    "{\"word\":\"repaint\"}\n";

class GameSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.path / "assets/data");
        folder_.write("assets/data/masterDictionary.txt", kMaster);
        folder_.write("assets/data/wordListLength7.txt", kList7);
        // The atlas reads its files while it is built, so both lists have to be written before
        // this.
        atlas_.emplace(game::dictionaryAtlasOptions{
            .resourceDirectory = folder_.path,
            .randomInt = [this](std::int64_t lo, std::int64_t hi) {
                return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
            }});
        ASSERT_TRUE(atlas_->isLoaded()) << atlas_->loadError();
        stats_.emplace(lib::twk_dataVaultOptions{.filename = "appStatsDataVault.json",
                                                 .baseDir = folder_.path,
                                                 .defaultData = defaultStats()});
        stats_->loadDataFromFile();
    }

    // The session gets the address of atlas_, so a test that replaces the atlas has to do so
    // before it calls this. The starting score lets a test reach a score without finding words.
    gameSession newGame(const std::string& mode, double startingScore = 0) {
        return gameSession({.gameModeId = mode,
                            .gameModes = &shipped().gameModes,
                            .atlas = &*atlas_,
                            .startingScore = startingScore});
    }
    // Frame by frame, as the game screen steps it, for `ms` or until the clock runs out.
    // True when it ran out.
    static bool play(gameSession& game, double ms) {
        // The last step is cut to what remains, so the steps add up to ms; 2000 ms are 120 frames.
        // The small tolerance keeps rounding in t from adding one more tiny step. With ms at 0 the
        // clock is not touched.
        for (double t = 0; t < ms - 1e-9; t += kFrameMs) {
            if (game.advance(std::min(kFrameMs, ms - t))) {
                return true;
            }
        }
        return false;
    }
    // One accepted word that took `ms` to find.
    static game::gameScoreRecord solve(gameSession& game, const std::string& word, double ms) {
        // The time counts from wherever the session stands, normally from the puzzle's appearance.
        // The word need not fit the current puzzle: consecutive puzzles here have different
        // letters, and yet PAINTER and REPAINT are accepted one after the other.
        play(game, ms);
        const wordVerdict verdict = game.submitWord(word);
        EXPECT_EQ(verdict.outcome, wordVerdict::result::accepted) << word;
        return verdict.score;
    }
    // Gives a reference into the vault's live data, so assigning through it changes the statistics
    // directly. A key that is missing is created as null, and replacing stats_ leaves the
    // reference dangling.
    json& stat(const std::string& mode) { return stats_->data["gameModes"][mode]; }
    // Reads the file anew each time, which lets a test tell what was saved from what is only in
    // memory.
    json storedFile() const {
        return json::parse(std::ifstream(folder_.path / "appStatsDataVault.json"));
    }

    // Members are destroyed in reverse order, so the vault and the atlas go before the random
    // source that the atlas calls and the folder they were loaded from.
    TempFolder folder_;
    std::mt19937 random_{7};
    std::optional<game::dictionaryAtlas> atlas_;
    std::optional<lib::twk_dataVault> stats_;
};

TEST_F(GameSessionTest, StartsFromTheModesParameters) {
    const gameSession classic = newGame("classic");
    EXPECT_EQ(classic.phase(), gamePhase::starting);
    EXPECT_EQ(classic.gameTimeInSeconds(), 80);
    EXPECT_EQ(classic.skipWordLeft(), 15);
    EXPECT_EQ(classic.getScore(), 0);
    EXPECT_FALSE(classic.appStatsUpdated());
    EXPECT_EQ(classic.puzzleWord(), "");
    const gameSession zen = newGame("zen", 40);
    // In Zen, -1 stands for no limit, both for the time and for the skips.
    EXPECT_EQ(zen.gameTimeInSeconds(), -1);
    EXPECT_EQ(zen.skipWordLeft(), -1);
    EXPECT_EQ(zen.getScore(), 40);
    EXPECT_EQ(zen.startingScore(), 40);
}

TEST_F(GameSessionTest, ASessionWithoutItsModesOrWordListsOrOfAnUnknownModeIsNotBuilt) {
    // In turn: no modes, no atlas, and a mode id that the configuration does not have.
    EXPECT_THROW(gameSession({.gameModeId = "classic", .atlas = &*atlas_}), std::invalid_argument);
    EXPECT_THROW(gameSession({.gameModeId = "classic", .gameModes = &shipped().gameModes}),
                 std::invalid_argument);
    EXPECT_THROW(
        gameSession({.gameModeId = "blitz", .gameModes = &shipped().gameModes, .atlas = &*atlas_}),
        std::invalid_argument);
}

// The clock of every mode: how it drains, when time is up, what a word adds and where the cap
// stops it, stepped frame by frame as the screen does.
TEST_F(GameSessionTest, TheClockOfEachMode) {
    struct Case {
        const char* mode;
        double after10s;    // left after 10 s of play without a word
        double timeUpAtS;   // seconds of play until time is up; 0: never (within 10 minutes)
        double wordAtLeft;  // a word found with this much left ...
        double leftAfter;   // ... leaves this much (the cap included)
    };
    const Case cases[] = {
        // Classic decays: 80 - (t + 0.005 t^2 / 2); the clock is out after 68.3 s.
        {"classic", 69.75, 68.33, 30, 50},
        {"classic", 69.75, 68.33, 70, 80},
        {"timeTrial", 110, 120, 50, 50},
        {"lightning", 10, 20, 3, 20},
        {"zen", -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " word at " + std::to_string(c.wordAtLeft));
        gameSession before = newGame(c.mode);
        // Before play: elapsed time runs, the clock does not.
        play(before, 1500);
        // Compared exactly, since the clock must not have moved at all before beginPlay.
        EXPECT_EQ(before.gameTimeInSeconds(), before.gameMode().gameTimeInSeconds);
        EXPECT_NEAR(before.elapsedGameTimeInSeconds(), 1.5, 1e-9);

        gameSession drain = newGame(c.mode);
        drain.beginPlay();
        play(drain, 10000);
        EXPECT_NEAR(drain.gameTimeInSeconds(), c.after10s, 0.02);

        gameSession out = newGame(c.mode);
        out.beginPlay();
        double played = 0;
        // The limit of 600000 ms ends the loop for Zen, whose clock never runs out. The frame that
        // ends the game is not added to played, which can therefore fall one frame (0.017 s)
        // short; the tolerance of 0.03 allows for that.
        while (played < 600000 && !out.advance(kFrameMs)) {
            played += kFrameMs;
        }
        if (c.timeUpAtS > 0) {
            EXPECT_NEAR(played / 1000, c.timeUpAtS, 0.03);
            EXPECT_EQ(out.phase(), gamePhase::timeUp);
            // The last frame may carry the clock past zero, so the value left can be slightly
            // negative.
            EXPECT_LE(out.gameTimeInSeconds(), 0);
            EXPECT_TRUE(out.isFinished());
            // Nothing counts once time is up.
            EXPECT_EQ(out.submitWord("PAINTER").outcome, wordVerdict::result::notInPlay);
            EXPECT_FALSE(out.skip().skipped);
            EXPECT_EQ(out.getScore(), 0);
        } else {
            EXPECT_EQ(out.phase(), gamePhase::play);
            EXPECT_FALSE(out.isFinished());
        }

        gameSession word = newGame(c.mode);
        word.beginPlay();
        if (c.wordAtLeft > 0) {
            // Stops at the first frame at or below the wanted value. That overshoots by at most
            // one frame's drain, a little over 0.02 s late in a Classic game, hence the tolerance
            // of 0.05 below.
            while (word.gameTimeInSeconds() > c.wordAtLeft) {
                ASSERT_FALSE(word.advance(kFrameMs));
            }
        }
        const game::gameScoreRecord scored = solve(word, "PAINTER", 0);
        EXPECT_NEAR(word.gameTimeInSeconds(), c.leftAfter, 0.05);
        // The record gives the mode's full amount even when the cap cuts it. Classic at 70 left
        // has room for only 10 of its 20 seconds, and the record still says 20.
        EXPECT_EQ(scored.additionalTimeInSeconds, word.gameMode().additionalTimePerWord);
    }
}

TEST_F(GameSessionTest, SpeedBonusUpToAndIncludingTheCutoffInEveryMode) {
    struct Case {
        double solveMs;
        bool bonus;
        double delta;
    };
    for (const char* mode : {"classic", "timeTrial", "lightning", "zen"}) {
        // The longest solve, 15 s, still fits into the 20 s of a lightning game, so time does not
        // run out in any mode.
        for (const Case& c :
             {Case{0, true, 2}, Case{5000, true, 2}, Case{5001, false, 1}, Case{15000, false, 1}}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(c.solveMs));
            gameSession game = newGame(mode, 3);
            game.beginPlay();
            // In one step, so that exactly 5000 ms is reached.
            game.advance(c.solveMs);
            const wordVerdict verdict = game.submitWord("PAINTER");
            ASSERT_EQ(verdict.outcome, wordVerdict::result::accepted);
            const game::gameScoreRecord& r = verdict.score;
            EXPECT_EQ(r.gotSpeedBonus, c.bonus);
            EXPECT_EQ(r.speedScoreBonus, c.bonus ? 1 : 0);
            EXPECT_EQ(r.scoreDelta, c.delta);
            // The game starts at 3, so a word with the bonus brings it to 5 and one without to 4.
            EXPECT_EQ(r.totalScore, 3 + c.delta);
            EXPECT_EQ(game.getScore(), 3 + c.delta);
            EXPECT_EQ(game.numberOfTimesSpeedBonusEarned(), c.bonus ? 1 : 0);
            EXPECT_DOUBLE_EQ(game.averageSolveTimeInSeconds(), c.solveMs / 1000);
        }
    }
}

TEST_F(GameSessionTest, WrongWordsCountNothingAndDoNotRestartTheBonusWindow) {
    gameSession game = newGame("timeTrial");
    // Not in play yet: nothing is judged.
    EXPECT_EQ(game.submitWord("PAINTER").outcome, wordVerdict::result::notInPlay);
    const std::string first = game.beginPlay();
    EXPECT_EQ(first, game.puzzleWord());
    play(game, 3000);
    // Not a word, nothing at all, and a listed word with a letter too many.
    for (const char* wrong : {"PNITERA", "", "PAINTERS"}) {
        const wordVerdict verdict = game.submitWord(wrong);
        EXPECT_EQ(verdict.outcome, wordVerdict::result::wrong) << wrong;
        EXPECT_EQ(game.puzzleWord(), first) << "the puzzle stays";
    }
    EXPECT_EQ(game.getScore(), 0);
    EXPECT_EQ(game.numberOfWordsFound(), 0);
    play(game, 2000);
    const game::gameScoreRecord r = game.submitWord("REPAINT").score;
    EXPECT_TRUE(r.gotSpeedBonus) << "5 s after the puzzle appeared, wrong tries included";
    // Another arrangement of the letters than the puzzle's scores all the same; the next
    // puzzle's window starts afresh.
    play(game, 5100);
    EXPECT_FALSE(game.submitWord("PERTAIN").score.gotSpeedBonus);
    // 2 for REPAINT with the bonus and 1 for PERTAIN, which came 5.1 s after its puzzle appeared.
    EXPECT_EQ(game.getScore(), 3);
}

TEST_F(GameSessionTest, TheNextPuzzleNeverHasTheSameLetters) {
    gameSession game = newGame("zen");
    std::string puzzle = game.beginPlay();
    ASSERT_FALSE(puzzle.empty());
    // Only two letter sets exist in the list, so each step has to switch to the other one. Skips
    // and accepted words take turns because both choose a next puzzle.
    for (int k = 0; k < 40; ++k) {
        const std::string next =
            k % 2 == 0 ? game.skip().nextPuzzle : game.submitWord("MUSICAL").nextPuzzle;
        EXPECT_EQ(next, game.puzzleWord());
        EXPECT_EQ(game.wordEntry().value("word", std::string()).size(), 7u);
        EXPECT_FALSE(game::anagramFinder::isSameLetters(next, puzzle)) << puzzle << " " << next;
        puzzle = next;
    }
}

TEST_F(GameSessionTest, APuzzleListOfOneLetterSetStillGivesAPuzzle) {
    folder_.write("assets/data/wordListLength7.txt", "{\"word\":\"painter\"}\n");
    // No random source is passed, as a list of one word has only one possible draw.
    atlas_.emplace(game::dictionaryAtlasOptions{.resourceDirectory = folder_.path});
    gameSession game = newGame("zen");
    EXPECT_EQ(game.beginPlay(), "PAINTER");
    // With no other letters to choose from, the rule against repeating them has to give way;
    // otherwise there would be no puzzle to return.
    EXPECT_EQ(game.skip().nextPuzzle, "PAINTER");
}

TEST_F(GameSessionTest, SkipsPerMode) {
    struct Case {
        const char* mode;
        int skips;
        std::string label;
        bool out;
    };
    const Case cases[] = {
        {"classic", 0, "15 skips", false},  {"classic", 14, "1 skip", false},
        {"timeTrial", 15, "0 skips", true}, {"lightning", 15, "0 skips", true},
        {"zen", 0, "Skip", false},          {"zen", 40, "Skip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.skips));
        gameSession game = newGame(c.mode);
        EXPECT_FALSE(game.skip().skipped) << "no skip before play";
        game.beginPlay();
        for (int i = 0; i < c.skips; ++i) {
            const game::skipResult skipped = game.skip();
            ASSERT_TRUE(skipped.skipped);
            // True exactly for the skip that uses up the limit, the fifteenth here. Zen's limit of
            // -1 is never equal to a count, so it is never out of skips.
            EXPECT_EQ(skipped.outOfSkips, i + 1 == game.gameMode().skipWordLimit);
        }
        EXPECT_EQ(game.getSkipsLeftString(), c.label);
        EXPECT_EQ(game.isOutOfSkips(), c.out);
        EXPECT_EQ(game.skip().skipped, !c.out) << "the limit cannot be passed";
        // The extra try above counts only if it was allowed: 14 and one more make 15, while 15
        // stay 15.
        EXPECT_EQ(game.skipWordCount(), c.skips + (c.out ? 0 : 1));
        // A skip scores nothing and does not enter the solve times.
        EXPECT_EQ(game.getScore(), 0);
        EXPECT_EQ(game.averageSolveTimeInSeconds(), 0);
    }
}

TEST_F(GameSessionTest, QuittingFinishesOnlyAZenGame) {
    for (const char* mode : {"classic", "zen"}) {
        gameSession game = newGame(mode);
        game.beginPlay();
        play(game, 1000);
        game.quit();
        EXPECT_EQ(game.phase(), gamePhase::quit);
        // Zen has no clock that could end it, so quitting is its regular end; a timed game that is
        // quit stays unfinished.
        EXPECT_EQ(game.isFinished(), std::string(mode) == "zen") << mode;
        EXPECT_EQ(game.submitWord("PAINTER").outcome, wordVerdict::result::notInPlay);
        const double elapsed = game.elapsedGameTimeInSeconds();
        play(game, 1000);
        EXPECT_EQ(game.elapsedGameTimeInSeconds(), elapsed) << "nothing runs after quitting";
    }
}

TEST_F(GameSessionTest, AGivenFirstPuzzleAndTheAnagramsOfTheLastOne) {
    const game::anagramFinder finder(
        {.dictionaryRef = atlas_->getDictionaryReference(game::dictionaryIds::master)});
    // An entry the lists do not hold is kept as given.
    gameSession given({.gameModeId = "classic",
                       .gameModes = &shipped().gameModes,
                       .atlas = &*atlas_,
                       .firstPuzzleEntry = json{{"word", "zyx"}, {"definition", 7}}});
    // Both the lower case and the number in place of a definition survive, so the entry is neither
    // looked up with success nor converted.
    EXPECT_EQ(given.wordEntry(), (json{{"word", "zyx"}, {"definition", 7}}));
    // Without a value the anagrams have not been searched for yet, which differs from a search
    // that found none.
    EXPECT_FALSE(given.anagrams().has_value());
    EXPECT_TRUE(given.findAnagrams(finder).empty());

    gameSession game({.gameModeId = "classic",
                      .gameModes = &shipped().gameModes,
                      .atlas = &*atlas_,
                      .firstPuzzleEntry = json{{"word", "REPAINT"}}});
    EXPECT_EQ(game.beginPlay(), "REPAINT");
    EXPECT_EQ(game.wordEntry()["word"], "REPAINT");
    // The puzzle's own word is among the results. PANTIES is not, because REPAINT has no S.
    EXPECT_EQ(game.findAnagrams(finder),
              (std::vector<std::string>{"PAINTER", "PERTAIN", "REPAINT"}));
    // A new puzzle drops them: they are found again for it.
    game.submitWord("PAINTER");
    EXPECT_FALSE(game.anagrams().has_value());
    // The next puzzle must have other letters than REPAINT, and MUSICAL is the only such word, so
    // the result does not depend on the random draw.
    EXPECT_EQ(game.findAnagrams(finder), (std::vector<std::string>{"MUSICAL"}));
}

TEST_F(GameSessionTest, KeepsTheRunningMeanOfSolveTimesAndEachWordOnce) {
    gameSession game = newGame("timeTrial");
    game.beginPlay();
    solve(game, "PAINTER", 2000);
    solve(game, "REPAINT", 7000);
    solve(game, "PAINTER", 3000);
    // The mean of 2, 7 and 3 s. PAINTER counts both times in the mean and in the number of words,
    // but the map below lists it once.
    EXPECT_NEAR(game.averageSolveTimeInSeconds(), 4.0, 1e-9);
    EXPECT_EQ(game.numberOfWordsFound(), 3);
    EXPECT_EQ(game.wordsFound(),
              (std::map<std::string, std::string>{{"PAINTER", "PAINTER"}, {"REPAINT", "REPAINT"}}));
    // 2 + 1 + 2: the word that took 7 s gets no bonus.
    EXPECT_EQ(game.getScore(), 5);
}

TEST_F(GameSessionTest, StarsAndTheNextStarAtTheirThresholds) {
    struct Case {
        std::string mode;
        double score;
        int stars;
        double next;
    };
    const std::vector<Case> cases = {
        {"classic", 0, 0, 5},     {"classic", 4, 0, 5},     {"classic", 5, 1, 15},
        {"classic", 14, 1, 15},   {"classic", 15, 2, 30},   {"classic", 29, 2, 30},
        {"classic", 30, 3, -1},   {"classic", 31, 3, -1},   {"timeTrial", 9, 1, 10},
        {"timeTrial", 10, 2, 20}, {"timeTrial", 20, 3, -1}, {"lightning", 15, 2, 30},
        {"zen", 100, 0, -1},
    };
    for (const Case& c : cases) {
        const gameSession game = newGame(c.mode, c.score);
        EXPECT_EQ(game.getStarsEarned(), c.stars) << c.mode << " " << c.score;
        EXPECT_EQ(game.getScoreForNextStar(), c.next) << c.mode << " " << c.score;
    }
}

TEST_F(GameSessionTest, AZenGameCarriesOverTheStoredTotalOnly) {
    struct Case {
        json stored;
        double zen;
    };
    const Case cases[] = {
        {40, 40}, {12.5, 12.5}, {-3, 0}, {"40", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) {
        json stats = {{"gameModes", {{"zen", {{"highScore", c.stored}}}, {"classic", {}}}}};
        // Classic has a stored score as well, so its 0 below comes from the mode and not from
        // missing data.
        stats["gameModes"]["classic"]["highScore"] = 55;
        EXPECT_EQ(gameSession::carriedOverScore("zen", stats), c.zen) << c.stored;
        EXPECT_EQ(gameSession::carriedOverScore("classic", stats), 0);
    }
    EXPECT_EQ(gameSession::carriedOverScore("zen", json::array()), 0);
}

// Stored values of the wrong kind used to replace the defaults, after which every increment of
// them failed while the update reported success.
TEST_F(GameSessionTest, StoredValuesOfTheWrongKindGiveWayToTheDefaults) {
    {
        std::ofstream(folder_.path / "appStatsDataVault.json")
            << R"({"gameModes":{"classic":"oops"},"allTimeScore":"7","totalAllGamesPlayed":4})";
    }
    // A new vault is needed because the one from SetUp has already loaded its data.
    stats_.emplace(lib::twk_dataVaultOptions{.filename = "appStatsDataVault.json",
                                             .baseDir = folder_.path,
                                             .defaultData = defaultStats()});
    stats_->loadDataFromFile();
    gameSession game = newGame("classic", 9);
    // The game was never played; its starting score of 9 is all there is to fold in.
    EXPECT_TRUE(game.updateAppStatsWithGameData(*stats_));
    EXPECT_EQ(stat("classic")["totalGamesPlayed"], 1);
    EXPECT_EQ(stat("classic")["highScore"], 9);
    EXPECT_EQ(stats_->data["allTimeScore"], 9);
    // The stored 4 plus this game. The string in allTimeScore gave way to the default instead, so
    // that total is 9 and not 16.
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 5) << "values of the right kind stay";
}

TEST_F(GameSessionTest, AFieldThatCannotBeUpdatedMakesTheUpdateFail) {
    stats_->data["allTimeScore"] = "7";  // set directly: no load stands between
    stat("classic")["highScore"] = json::array();
    gameSession game = newGame("classic", 9);
    // One bad field makes the result false but does not stop the others, so false does not mean
    // that nothing was changed or saved.
    EXPECT_FALSE(game.updateAppStatsWithGameData(*stats_));
    EXPECT_EQ(stats_->data["allTimeScore"], "7");
    EXPECT_EQ(stat("classic")["totalGamesPlayed"], 1) << "the other fields are still updated";
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
    EXPECT_EQ(storedFile(), stats_->data) << "and saved";
}

TEST_F(GameSessionTest, AFirstGameBecomesTheStatistics) {
    gameSession game = newGame("classic", 12);
    // Longer than Classic's 80 s clock, which does no harm because the clock stands still before
    // beginPlay.
    play(game, 83500);  // before play: elapsed time only
    game.beginPlay();
    solve(game, "PAINTER", 2000);  // bonus
    solve(game, "REPAINT", 7000);  // no bonus
    solve(game, "PAINTER", 3000);  // found twice: counted twice, listed once; score 17
    game.skip();
    game.skip();

    EXPECT_TRUE(game.updateAppStatsWithGameData(*stats_));
    EXPECT_TRUE(game.appStatsUpdated());
    const json classic = stat("classic");
    // The starting 12 plus 2, 1 and 2 for the words. That is past the second star at 15 and short
    // of the third at 30.
    EXPECT_EQ(classic["highScore"], 17);
    EXPECT_EQ(classic["totalGamesPlayed"], 1);
    // The 83.5 s before play count too: 83.5 + 2 + 7 + 3.
    EXPECT_NEAR(classic["totalPlayTimeInSeconds"].get<double>(), 95.5, 1e-6);
    EXPECT_EQ(classic["averageScore"], 17) << "the first game's average is its score";
    EXPECT_EQ(classic["last5Scores"], json({17}));
    EXPECT_EQ(classic["stars"], 2);
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
    EXPECT_NEAR(stats_->data["totalAllPlayTimeInSeconds"].get<double>(), 95.5, 1e-6);
    EXPECT_EQ(stats_->data["allTimeScore"], 17);
    EXPECT_EQ(stats_->data["totalNumberOfTimesSpeedBonusEarned"], 2);
    EXPECT_NEAR(stats_->data["averageSolveTimeInSeconds"].get<double>(), 4.0, 1e-6);
    EXPECT_EQ(stats_->data["totalNumberWordsMade"], 3);
    // The value stays 1 for PAINTER although it was found twice, so it marks the word as made and
    // is no count.
    EXPECT_EQ(stats_->data["allWordsMade"], json({{"PAINTER", 1}, {"REPAINT", 1}}));
    EXPECT_EQ(stats_->data["totalWordsSkipped"], 0) << "kept in the record, never counted";
    EXPECT_EQ(stat("timeTrial"), defaultStats()["gameModes"]["timeTrial"]);
    EXPECT_EQ(storedFile(), stats_->data) << "saved";

    // A second call must change nothing, or the same game would be counted twice in the totals.
    EXPECT_FALSE(game.updateAppStatsWithGameData(*stats_)) << "a game is folded in only once";
    EXPECT_EQ(stats_->data["totalAllGamesPlayed"], 1);
}

TEST_F(GameSessionTest, LaterGamesAverageAndKeepTheLastFiveScores) {
    // Earlier play: four words averaging 1.5 s, and two remembered words.
    stats_->data["totalNumberWordsMade"] = 4;
    stats_->data["averageSolveTimeInSeconds"] = 1.5;
    stats_->data["allWordsMade"] = {{"PAINTER", 1}, {"ANOTHER", 1}};
    const std::vector<double> scores = {10, 20, 0, 4, 6, 31};
    for (size_t i = 0; i < scores.size(); ++i) {
        // The first game finds two words of 2 points each on the way to its 10.
        gameSession game = newGame("timeTrial", i == 0 ? scores[i] - 4 : scores[i]);
        // The first game spends 6 s on its words, so 114 s before play bring it to 120 s like the
        // others, and six games make the 720 s checked at the end.
        play(game, i == 0 ? 114000 : 120000);
        if (i == 0) {
            game.beginPlay();
            solve(game, "PAINTER", 2000);
            solve(game, "PANTIES", 4000);
        }
        ASSERT_EQ(game.getScore(), scores[i]);
        ASSERT_TRUE(game.updateAppStatsWithGameData(*stats_));
        if (i == 0) {
            // Weighted by the four earlier words, before this game's two are added.
            EXPECT_NEAR(stats_->data["averageSolveTimeInSeconds"].get<double>(), 2.0, 1e-6);
            EXPECT_EQ(stats_->data["allWordsMade"],
                      json({{"PAINTER", 1}, {"ANOTHER", 1}, {"PANTIES", 1}}));
        }
        if (i == 2) {
            // A game with no word: counted, averaged with 0, solve time average untouched.
            EXPECT_EQ(stat("timeTrial")["totalGamesPlayed"], 3);
            // (10 + 20 + 0) / 3, so a game without points lowers the average.
            EXPECT_DOUBLE_EQ(stat("timeTrial")["averageScore"].get<double>(), 10.0);
            EXPECT_EQ(stat("timeTrial")["last5Scores"], json({0, 20, 10}));
            EXPECT_NEAR(stats_->data["averageSolveTimeInSeconds"].get<double>(), 2.0, 1e-6);
            EXPECT_EQ(stats_->data["totalNumberWordsMade"], 6);
        }
    }
    const json t = stat("timeTrial");
    // The newest score comes first, and the oldest, 10, has dropped off the end. The average below
    // still covers all six games: 71 / 6.
    EXPECT_EQ(t["last5Scores"], json({31, 6, 4, 0, 20})) << "the sixth game pushed out the first";
    EXPECT_EQ(t["highScore"], 31);
    EXPECT_EQ(t["stars"], 3);
    EXPECT_EQ(t["totalGamesPlayed"], 6);
    EXPECT_DOUBLE_EQ(t["averageScore"].get<double>(), 71.0 / 6);
    EXPECT_NEAR(t["totalPlayTimeInSeconds"].get<double>(), 720, 1e-6);
    EXPECT_EQ(stats_->data["allTimeScore"], 71);
}

TEST_F(GameSessionTest, ABestStarCountIsNeverLowered) {
    stat("classic")["stars"] = 3;
    stat("classic")["highScore"] = 40;
    // A score of 6 earns one star, below the stored three.
    gameSession game = newGame("classic", 6);
    ASSERT_TRUE(game.updateAppStatsWithGameData(*stats_));
    EXPECT_EQ(stat("classic")["stars"], 3);
    EXPECT_EQ(stat("classic")["highScore"], 40);
}

TEST_F(GameSessionTest, AZenVisitAddsOnlyWhatItGained) {
    stat("zen")["highScore"] = 40;
    stats_->data["allTimeScore"] = 100;
    // The stored total has to be read before the game is built, since it becomes the starting
    // score that the gain is measured against.
    gameSession game = newGame("zen", gameSession::carriedOverScore("zen", stats_->data));
    play(game, 286000);
    game.beginPlay();
    solve(game, "PAINTER", 4000);  // 2 with the bonus
    solve(game, "REPAINT", 4000);  // 2
    solve(game, "PERTAIN", 6000);  // 1
    EXPECT_EQ(game.getScore(), 45);
    game.quit();
    ASSERT_TRUE(game.updateAppStatsWithGameData(*stats_));
    const json zen = stat("zen");
    // In Zen this field holds the running total, 40 carried over plus 5 from this visit.
    EXPECT_EQ(zen["highScore"], 45);
    EXPECT_EQ(zen["totalGamesPlayed"], 1);
    EXPECT_EQ(zen["stars"], -1);
    EXPECT_FALSE(zen.contains("averageScore"));
    EXPECT_FALSE(zen.contains("last5Scores"));
    // Only the 5 points gained are added to the 100. Adding the whole 45 would count the carried
    // 40 again at each visit.
    EXPECT_EQ(stats_->data["allTimeScore"], 105);
    // 286 s before play and 4 + 4 + 6 s of solving.
    EXPECT_NEAR(stats_->data["totalAllPlayTimeInSeconds"].get<double>(), 300, 1e-6);
}

}  // namespace
