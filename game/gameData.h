#pragma once
// The record of one game: its mode, clock, score, skips, the words found and the timing of each
// find, and the step that folds a finished game into the player's statistics.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "res/globals.h"

namespace lib {
class twk_dataVault;
}

namespace game {

struct gameDataOptions {
    // Key of the mode in gameModes: "classic", "timeTrial", "lightning" or "zen".
    std::string gameModeId{};
    // Required: the game modes (gameModes of the configuration record).
    const res::GameModes* gameModes = nullptr;
    // Required: the statistics vault that updateAppStatsWithGameData changes and saves (the app's
    // appStatsDataVault). A record built without either throws std::invalid_argument.
    lib::twk_dataVault* appStatsDataVault = nullptr;
    // The millisecond clock since start, read when a puzzle appears and is solved; the running
    // platform's clock when empty (a steady clock from first use without one).
    std::function<double()> clockMs{};
};

struct setStartingScoreOptions {
    double startingScore = 0;
};

struct scoreWordOptions {
    std::string word{};  // as spelled on the board, in capitals
};

// What scoreWord returns.
struct gameScoreRecord {
    double scoreDelta = 0;  // points this word added
    double totalScore = 0;  // the game's score after it
    bool gotSpeedBonus = false;
    double speedScoreBonus = 0;          // bonus points added (0 without the bonus)
    double additionalTimeInSeconds = 0;  // the mode's additionalTimePerWord
};

class gameData {
  public:
    explicit gameData(gameDataOptions options);

    // --- The record. Times in milliseconds are readings of the clock since start.
    res::GameMode gameMode;                               // the mode's parameters
    bool appStatsUpdated = false;                         // true once folded into the statistics
    nlohmann::json wordEntry = nlohmann::json::object();  // the current puzzle's entry
    std::optional<std::vector<std::string>> anagrams{};   // set by the game-over screen
    std::optional<int> anagramCount{};
    double gameTimeInSeconds = 0;  // seconds left; -1 for zen
    double elapsedGameTimeInSeconds = 0;
    double score = 0;
    double startingScore = 0;
    std::map<std::string, std::string> wordsFound{};  // each accepted word, to itself
    int numberOfWordsFound = 0;                       // repeats included
    double averageSolveTimeInSeconds = 0;
    int skipWordCount = 0;
    int skipWordLeft = 0;  // -1 for zen
    int numberOfTimesSpeedBonusEarned = 0;
    std::optional<double> startWordFindTime{};
    std::optional<double> stopWordFindTime{};

    // --- Operations
    void setStartingScore(const setStartingScoreOptions& options = {});
    void setStartWordFindTime();
    void setStopWordFindTime();
    gameScoreRecord scoreWord(const scoreWordOptions& options);
    void addScore(double points) { score += points; }
    double getScore() const { return score; }
    void incrementSkipWordCount();
    bool isOutOfSkips() const;
    // "Skip" in zen; otherwise "15 skips", "1 skip", "0 skips".
    std::string getSkipsLeftString() const;
    // 0 to 3; 0 for a mode without stars.
    int getStarsEarned() const;
    // The score of the next star, or -1 when all three are earned (or the mode has no stars).
    double getScoreForNextStar() const;
    // Folds the game into the statistics record and saves it, once per game; false when it had
    // already been done, there is no vault, a field could not be updated (the others still
    // are) or the save failed.
    bool updateAppStatsWithGameData();

    const std::string& modeId() const { return modeId_; }
    bool isZen() const { return modeId_ == "zen"; }
    // This game's name, unique among the games of this run ("1", "2", ...): it goes with each
    // score submission, so that a game service that keeps every game keeps this one once
    // however often its score is submitted.
    std::string gameId() const { return std::to_string(number_); }

  private:
    double now() const;

    std::uint64_t number_;
    std::string modeId_;
    lib::twk_dataVault* stats_;
    std::function<double()> clockMs_;
};

}  // namespace game
