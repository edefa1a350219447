#pragma once
// One game from its start to its end, and the rules of play: the phase, the game clock with its
// decay per mode, the puzzles (never two in a row with the same letters), judging a full stage
// against the master list, the score with its speed bonus, the time a word adds (capped at the
// mode's start time), the skips, the stars, the anagrams of the last puzzle, and the step that
// folds a finished game into the player's statistics.
//
// Nothing here draws or schedules: the game screen shows what the session decides. Time is what
// the owner says has passed (advance), so a test plays a whole game with plain calls. State is
// private; the screens and the services read it and change it only through the operations.
//
// Phases: starting (before play: elapsed time runs, the game clock does not), play (words and
// skips count, the clock of a timed mode drains), timeUp (a timed game whose clock ran out: it is
// finished) and quit (the player left: a zen game is then finished, a timed one discarded).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "res/globals.h"

namespace lib {
class twk_dataVault;
}

namespace game {

class anagramFinder;
class dictionaryAtlas;

enum class gamePhase { starting, play, timeUp, quit };

// "starting", "play", "timeUp" or "quit" (log lines and test messages).
const char* gamePhaseName(gamePhase phase);

struct gameSessionOptions {
    // Key of the mode in gameModes: "classic", "timeTrial", "lightning" or "zen". A key that is
    // not there throws std::invalid_argument.
    std::string gameModeId{};
    // Required: the game modes (gameModes of the configuration record).
    const res::GameModes* gameModes = nullptr;
    // Required: the word lists; the master list judges words and gives the puzzles' entries,
    // the seven-letter list gives the puzzles. A session built without either throws
    // std::invalid_argument.
    const dictionaryAtlas* atlas = nullptr;
    // The score the game starts from. A zen game carries the stored zen total over
    // (carriedOverScore); a timed one starts from 0.
    double startingScore = 0;
    // The first puzzle's dictionary entry (a record with "word" in capitals, as the atlas gives
    // it), taken instead of a drawn one; a session shown without being played (the test menu's
    // sample game over) names its word.
    std::optional<nlohmann::json> firstPuzzleEntry{};
    // Draws of the next puzzle before the last one drawn is taken even if it has the same letters
    // as the current one (a list of one letter set would otherwise never end).
    int maxPuzzleDraws = 50;
};

// The points one accepted word brought.
struct gameScoreRecord {
    double scoreDelta = 0;  // points this word added
    double totalScore = 0;  // the game's score after it
    bool gotSpeedBonus = false;
    double speedScoreBonus = 0;          // bonus points added (0 without the bonus)
    double additionalTimeInSeconds = 0;  // the mode's additionalTimePerWord (before the cap)
};

// What submitWord decided.
struct wordVerdict {
    enum class result {
        notInPlay,  // outside the play phase: nothing counted
        wrong,      // not a word of the master list: the puzzle stays, its find time runs on
        accepted,   // scored; the next puzzle is drawn
    };
    result outcome = result::notInPlay;
    gameScoreRecord score{};   // when accepted
    std::string nextPuzzle{};  // when accepted: the next puzzle word, in capitals
};

// What skip decided.
struct skipResult {
    bool skipped = false;      // false outside play or once out of skips
    bool outOfSkips = false;   // this skip used the last one
    std::string nextPuzzle{};  // when skipped: the next puzzle word, in capitals
};

class gameSession {
  public:
    explicit gameSession(gameSessionOptions options);

    // --- The game's course.
    gamePhase phase() const { return phase_; }
    // From starting to play: the first puzzle appears and its find time starts. Returns the
    // puzzle word (in capitals), or "" outside the starting phase.
    std::string beginPlay();
    // `ms` of game time passed. The elapsed time grows in every phase but quit; in play, a timed
    // mode's clock falls by dt + elapsed x timeDecayRatePerSecond x dt (dt in seconds, elapsed
    // already grown). True when this step ran the clock out: the phase is then timeUp.
    bool advance(double ms);
    // Judges a full stage, spelled in capitals as the board spells it (the word is kept as it
    // comes): accepted when it is a word of the master list, whatever
    // arrangement of the letters it is. An accepted word scores (speed bonus when found within
    // the mode's cutoff of its puzzle's appearance, the cutoff included), adds the mode's time
    // up to its start time (not zen) and draws the next puzzle.
    wordVerdict submitWord(std::string_view word);
    // Replaces the puzzle without scoring, while skips are left (always in zen).
    skipResult skip();
    // The player leaves; from then on nothing counts.
    void quit();
    // Whether the game is to be recorded: a timed game whose time is up, or a zen game quit.
    bool isFinished() const;

    // --- The record. Times in seconds.
    const std::string& modeId() const { return mode_.id; }
    const res::GameMode& gameMode() const { return mode_; }
    bool isZen() const { return mode_.id == "zen"; }
    // This game's name, unique among the games of this run ("1", "2", ...): it goes with each
    // score submission, so that a game service that keeps every game keeps this one once
    // however often its score is submitted.
    std::string gameId() const { return std::to_string(number_); }
    double gameTimeInSeconds() const { return gameTimeInSeconds_; }  // left; -1 for zen
    double elapsedGameTimeInSeconds() const { return elapsedSeconds_; }
    double getScore() const { return score_; }
    double startingScore() const { return startingScore_; }
    // Every accepted word (in capitals) to itself; a word found twice is there once.
    const std::map<std::string, std::string>& wordsFound() const { return wordsFound_; }
    int numberOfWordsFound() const { return numberOfWordsFound_; }  // repeats included
    double averageSolveTimeInSeconds() const { return averageSolveTimeInSeconds_; }
    int skipWordCount() const { return skipWordCount_; }
    int skipWordLeft() const;  // -1 for zen
    int numberOfTimesSpeedBonusEarned() const { return numberOfTimesSpeedBonusEarned_; }
    // The current puzzle's dictionary entry (the one on the board when the game ended); an
    // empty record before the first puzzle.
    const nlohmann::json& wordEntry() const { return wordEntry_; }
    // Its word, in capitals ("" before the first puzzle).
    std::string puzzleWord() const;
    bool isOutOfSkips() const;
    // "Skip" in zen; otherwise "15 skips", "1 skip", "0 skips".
    std::string getSkipsLeftString() const;
    // 0 to 3; 0 for a mode without stars.
    int getStarsEarned() const;
    // The score of the next star, or -1 when all three are earned (or the mode has no stars).
    double getScoreForNextStar() const;

    // --- The words the last puzzle's letters make, of its length, the puzzle among them:
    // found once with the finder, then kept (nothing before the first call).
    const std::vector<std::string>& findAnagrams(const anagramFinder& finder);
    const std::optional<std::vector<std::string>>& anagrams() const { return anagrams_; }

    // --- The statistics. Folds the game into the statistics record and saves it, once per
    // game; false when it had already been done, a field could not be updated (the others still
    // are) or the save failed.
    bool updateAppStatsWithGameData(lib::twk_dataVault& statistics);
    bool appStatsUpdated() const { return appStatsUpdated_; }

    // The score a new game of the mode starts from, given the statistics record: the stored zen
    // high score (the running zen total; 0 unless a finite number above 0) for zen, else 0.
    static double carriedOverScore(std::string_view modeId, const nlohmann::json& statistics);

  private:
    std::string drawPuzzle();
    void showPuzzle(std::string word);

    std::uint64_t number_;
    res::GameMode mode_;
    const dictionaryAtlas* atlas_;
    int maxPuzzleDraws_;
    gamePhase phase_ = gamePhase::starting;
    double nowMs_ = 0;  // game time since the session began (every advance)
    double elapsedSeconds_ = 0;
    double gameTimeInSeconds_ = 0;
    double score_ = 0;
    double startingScore_ = 0;
    std::map<std::string, std::string> wordsFound_;
    int numberOfWordsFound_ = 0;
    double averageSolveTimeInSeconds_ = 0;
    int skipWordCount_ = 0;
    int numberOfTimesSpeedBonusEarned_ = 0;
    nlohmann::json wordEntry_ = nlohmann::json::object();
    std::optional<double> startWordFindMs_;
    std::optional<std::vector<std::string>> anagrams_;
    bool appStatsUpdated_ = false;
};

}  // namespace game
