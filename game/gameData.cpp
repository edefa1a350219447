/*
 * Keeps the running account of one game and adds it to the stored statistics at the end. The
 * constructor copies the rules of the chosen mode; after that, each puzzle is bracketed by a start
 * and a stop time, from which `scoreWord` works out the bonus, the score and the average solve
 * time. Skips and stars are derived from the same counters and mode. `updateAppStatsWithGameData`
 * comes last, because it takes the totals as they stand and does its work only once per game.
 */
#include "game/gameData.h"

#include <chrono>
#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "platform/runtime.h"

namespace game {

using nlohmann::json;

namespace {

constexpr const char* kFile = "gameData";

std::uint64_t nextGameNumber() {
    static std::uint64_t made = 0;  // only the UI thread makes games
    return ++made;
}

// A steady clock does not jump when the system time is changed. Its zero is the first call, so
// only the difference between two readings means anything.
double steadyMsSinceFirstUse() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// A missing field, a field of another type and a record that is no object all give the fallback,
// so odd stored data does not throw here.
double numberAt(const json& record, const char* key, double fallback) {
    if (!record.is_object()) {
        return fallback;
    }
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

// The field `key` of a record, or null when there is none.
json fieldAt(const json& record, const std::string& key) {
    // Null for a non-object lets calls be nested: a missing outer record simply makes the inner
    // lookup null too. The result is a copy, so later changes to the vault do not show in it.
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(key);
    return it != record.end() ? *it : json();
}

// Whole numbers go into the statistics as integers, so the file keeps "12" rather than "12.0".
json asNumber(double value) {
    // The cast drops the fraction, and comparing back shows whether there was one: 12.0 becomes
    // the integer 12, while 12.5 comes back as 12, differs and stays a double. The value has to
    // fit a 64-bit integer.
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) {
        return whole;
    }
    return value;
}

}  // namespace

gameData::gameData(gameDataOptions options)
    : number_(nextGameNumber()),
      modeId_(std::move(options.gameModeId)),
      stats_(options.appStatsDataVault),
      clockMs_(std::move(options.clockMs)) {
    const res::GameModes* modes = options.gameModes;
    if (modes == nullptr) {
        throw std::invalid_argument("gameData needs the game modes");
    }
    if (stats_ == nullptr) {
        throw std::invalid_argument("gameData needs the statistics vault");
    }
    // An unknown mode id is logged but does not stop the game, which then runs on a mode made from
    // the id alone; only a missing mode table or vault throws.
    const res::GameMode* mode = modes->find(modeId_);
    if (mode != nullptr) {
        gameMode = *mode;
    } else {
        gameMode = res::GameMode(modeId_, std::nullopt);
        tarnwickLib::printError("Unknown game mode: " + modeId_, kFile, "new()");
    }
    gameTimeInSeconds = gameMode.gameTimeInSeconds;
    skipWordLeft = isZen() ? -1 : gameMode.skipWordLimit - skipWordCount;
}

// Takes the supplied clock first, then the running platform's, then the steady one. These need not
// share a zero, so a start and a stop time are comparable only when both come from the same
// source.
double gameData::now() const {
    if (clockMs_) {
        return clockMs_();
    }
    if (platform::Runtime* runtime = platform::Runtime::current()) {
        return runtime->clock().nowMs();
    }
    return steadyMsSinceFirstUse();
}

// Overwrites the current score as well, so it has to be called before the first word is scored.
void gameData::setStartingScore(const setStartingScoreOptions& options) {
    startingScore = options.startingScore;
    score = options.startingScore;
}

void gameData::setStartWordFindTime() {
    startWordFindTime = now();
}

void gameData::setStopWordFindTime() {
    stopWordFindTime = now();
}

gameScoreRecord gameData::scoreWord(const scoreWordOptions& options) {
    // Without a stop time, the moment of scoring counts as the stop. Neither time is cleared here,
    // so both must be set anew for each puzzle before its word is scored.
    const double stop = stopWordFindTime.value_or(now());
    double solveMs = 0;
    bool timed = startWordFindTime.has_value();
    if (timed) {
        solveMs = stop - *startWordFindTime;
    } else {
        // Without the puzzle's start there is no solve time to judge a bonus by.
        tarnwickLib::printError("Word scored before its puzzle's start time was set", kFile,
                                "scoreWord()");
    }

    gameScoreRecord result;
    // The cutoff itself still earns the bonus: with a cutoff of 5000, 5000 ms does and 5001 ms
    // does not. `timed` is needed because an untimed word has a solve time of 0, which would pass
    // the comparison.
    if (timed && solveMs <= gameMode.speedScoreBonusCutoffInMilliseconds) {
        result.gotSpeedBonus = true;
        result.speedScoreBonus = gameMode.speedScoreBonus;
        ++numberOfTimesSpeedBonusEarned;
    }
    result.scoreDelta = result.speedScoreBonus + gameMode.scorePerWord;
    score += result.scoreDelta;
    result.totalScore = score;
    // The extra time is only handed back in the record; the game time kept here stays as it is.
    result.additionalTimeInSeconds = gameMode.additionalTimePerWord;

    // Keyed by the word, so a word found twice is stored once, while the counter below still
    // counts both finds.
    wordsFound[options.word] = options.word;
    ++numberOfWordsFound;
    const double n = numberOfWordsFound;
    // Updates the mean without keeping the single times; n already includes this word. With an
    // average of 4 s over two words and a third solved in 7 s, (4 * 2 + 7) / 3 gives 5 s.
    averageSolveTimeInSeconds = (averageSolveTimeInSeconds * (n - 1) + solveMs / 1000) / n;
    return result;
}

void gameData::incrementSkipWordCount() {
    ++skipWordCount;
    skipWordLeft = gameMode.skipWordLimit - skipWordCount;
}

bool gameData::isOutOfSkips() const {
    // A limit of -1 never runs out. With a limit of 3, the answer turns true at the third skip.
    return gameMode.skipWordLimit != -1 && skipWordCount >= gameMode.skipWordLimit;
}

std::string gameData::getSkipsLeftString() const {
    if (isZen()) {
        return "Skip";
    }
    return tarnwickLib::numberToString(skipWordLeft) + (skipWordLeft == 1 ? " skip" : " skips");
}

int gameData::getStarsEarned() const {
    if (!gameMode.hasStars()) {
        return 0;
    }
    const res::StarThresholds& stars = gameMode.stars();
    // Tested from the highest threshold down, because a score that reaches the third also reaches
    // the lower ones. Reaching a threshold exactly is enough.
    if (score >= stars.star3Score) {
        return 3;
    }
    if (score >= stars.star2Score) {
        return 2;
    }
    return score >= stars.star1Score ? 1 : 0;
}

double gameData::getScoreForNextStar() const {
    if (!gameMode.hasStars()) {
        return -1;
    }
    const res::StarThresholds& stars = gameMode.stars();
    // The stars already earned pick the next threshold: with thresholds 100, 200 and 300, a score
    // of 200 has two stars and gives 300. With three stars there is no next one, hence -1.
    switch (getStarsEarned()) {
        case 0:
            return stars.star1Score;
        case 1:
            return stars.star2Score;
        case 2:
            return stars.star3Score;
        default:
            return -1;
    }
}

bool gameData::updateAppStatsWithGameData() {
    if (appStatsUpdated) {
        tarnwickLib::printInfo("This game is already in the statistics", kFile,
                               "updateAppStatsWithGameData()");
        return false;
    }
    if (stats_ == nullptr) {
        tarnwickLib::printError("No statistics vault", kFile, "updateAppStatsWithGameData()");
        return false;
    }
    lib::twk_dataVault& vault = *stats_;
    const std::string path = "gameModes." + modeId_;
    const json scoreValue = asNumber(score);
    const json elapsed = asNumber(elapsedGameTimeInSeconds);
    // Every field is attempted; one that cannot be updated (a stored value of the wrong kind
    // that has no default to fall back on, say) makes the whole update report false.
    bool allUpdated = true;
    auto apply = [&vault, &allUpdated](const lib::twk_dataVaultUpdateOptions& options) {
        if (vault.update(options) == lib::twk_dataVaultUpdateResult::failed) {
            allUpdated = false;
        }
    };
    auto increment = [&apply](const std::string& key, json by) {
        apply({.key = key, .value = std::move(by), .modifier = {.id = "increment"}});
    };

    apply({.key = path + ".highScore", .value = scoreValue, .condition = ">"});
    increment(path + ".totalGamesPlayed", 1);
    increment(path + ".totalPlayTimeInSeconds", elapsed);
    if (!isZen()) {
        // Read after the increments above, so that the divisor of the average counts this game
        // too: if 9 games were stored before, it is 10.
        const json modeStats = fieldAt(fieldAt(vault.data, "gameModes"), modeId_);
        const double gamesPlayed = numberAt(modeStats, "totalGamesPlayed", 1);
        apply({.key = path + ".averageScore",
               .value = scoreValue,
               .modifier = {.id = "cumulativeMovingAverage", .divisor = gamesPlayed}});

        const json stored = fieldAt(modeStats, "last5Scores");
        // Newest score first. A full list loses its last entry before the new one goes in front:
        // 9, 8, 7, 6, 5 and a new 10 become 10, 9, 8, 7, 6. Anything stored that is not an array
        // is replaced by a fresh list.
        json last5 = stored.is_array() ? stored : json::array();
        if (last5.size() >= 5) {
            last5.erase(last5.size() - 1);
        }
        last5.insert(last5.begin(), scoreValue);
        apply({.key = path + ".last5Scores", .value = std::move(last5)});

        apply({.key = path + ".stars", .value = getStarsEarned(), .condition = ">"});
    }
    increment("totalAllGamesPlayed", 1);
    increment("totalAllPlayTimeInSeconds", elapsed);
    // In zen mode only the points gained in this game are added, leaving out those it started
    // with: a start at 500 and an end at 620 add 120.
    increment("allTimeScore", isZen() ? asNumber(score - startingScore) : scoreValue);
    increment("totalNumberOfTimesSpeedBonusEarned", numberOfTimesSpeedBonusEarned);
    // Has to come before totalNumberWordsMade is raised below, since the existing average belongs
    // to the words of earlier games only. With 10 words stored and 5 found now, the divisors are
    // 10 and 5.
    apply({.key = "averageSolveTimeInSeconds",
           .modifier = {.id = "combineAverages",
                        .existingAverageDivisor = numberAt(vault.data, "totalNumberWordsMade", 0),
                        .additionalAverage = averageSolveTimeInSeconds,
                        .additionalAverageDivisor = static_cast<double>(numberOfWordsFound)}});
    increment("totalNumberWordsMade", numberOfWordsFound);

    const json storedWords = fieldAt(vault.data, "allWordsMade");
    // The object serves as a set: the words are its keys, so one made again in a later game adds
    // nothing. It starts from the stored words because the whole object is written back.
    json allWords = storedWords.is_object() ? storedWords : json::object();
    for (const auto& [word, spelled] : wordsFound) {
        allWords[word] = 1;
    }
    apply({.key = "allWordsMade", .value = std::move(allWords)});

    const bool saved = vault.saveDataToFile();
    // Set even when saving or an update failed: the vault has already taken the increments, and a
    // second call would count the game twice.
    appStatsUpdated = true;
    if (!allUpdated) {
        tarnwickLib::printError("Some statistics could not be updated", kFile,
                                "updateAppStatsWithGameData()");
    }
    return saved && allUpdated;
}

}  // namespace game
