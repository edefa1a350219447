/*
 * Runs one word game from its first puzzle to its entry in the player's statistics. The owner
 * feeds time in through advance, and submitWord and skip act only in the play phase, which
 * beginPlay opens. Both end the same way: drawPuzzle picks a word against the current one, then
 * showPuzzle makes it current and restarts the find time. Score, clock and counters pile up in the
 * session's fields until updateAppStatsWithGameData folds them into the vault, where the order of
 * the updates matters because some read totals that others change.
 */
#include "game/gameSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"

namespace game {

using nlohmann::json;

namespace {

constexpr const char* kFile = "gameSession";

// Numbers start at 1 and the counter has no lock. A session whose constructor throws has still
// used one up, so numbers are unique but may have gaps.
std::uint64_t nextGameNumber() {
    static std::uint64_t made = 0;  // only the UI thread makes games
    return ++made;
}

// A record that is no object, a missing key and a value that is no number all give the fallback,
// so a damaged statistics record does not throw here.
double numberAt(const json& record, const char* key, double fallback) {
    if (!record.is_object()) {
        return fallback;
    }
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

// The field `key` of a record, or null when there is none.
json fieldAt(const json& record, const std::string& key) {
    // Null for a non-object lets lookups be chained: fieldAt(fieldAt(record, "gameModes"), id)
    // ends in null when either level is missing.
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(key);
    return it != record.end() ? *it : json();
}

// Whole numbers go into the statistics as integers, so the file keeps "12" rather than "12.0".
json asNumber(double value) {
    const auto whole = static_cast<std::int64_t>(value);
    // Only a value that survives the round trip becomes an integer: 12.0 is stored as 12, while
    // 12.5 turns into 12, differs, and stays a double.
    if (static_cast<double>(whole) == value) {
        return whole;
    }
    return value;
}

}  // namespace

const char* gamePhaseName(gamePhase phase) {
    switch (phase) {
        case gamePhase::starting:
            return "starting";
        case gamePhase::play:
            return "play";
        case gamePhase::timeUp:
            return "timeUp";
        case gamePhase::quit:
            return "quit";
    }
    return "?";
}

// The mode is copied, so the game modes are needed only during construction. The atlas is kept as
// a pointer and must outlive the session. At least one draw is enforced, since drawPuzzle would
// otherwise return an empty word.
gameSession::gameSession(gameSessionOptions options)
    : number_(nextGameNumber()),
      atlas_(options.atlas),
      maxPuzzleDraws_(std::max(1, options.maxPuzzleDraws)) {
    if (options.gameModes == nullptr) {
        throw std::invalid_argument("a game session needs the game modes");
    }
    if (atlas_ == nullptr) {
        throw std::invalid_argument("a game session needs the word lists");
    }
    const res::GameMode* mode = options.gameModes->find(options.gameModeId);
    if (mode == nullptr) {
        throw std::invalid_argument("no game mode \"" + options.gameModeId + "\"");
    }
    mode_ = *mode;
    gameTimeInSeconds_ = mode_.gameTimeInSeconds;
    startingScore_ = options.startingScore;
    score_ = options.startingScore;
    if (options.firstPuzzleEntry && options.firstPuzzleEntry->is_object()) {
        wordEntry_ = *options.firstPuzzleEntry;
    }
}

std::string gameSession::beginPlay() {
    if (phase_ != gamePhase::starting) {
        return "";
    }
    phase_ = gamePhase::play;
    std::string word = puzzleWord();
    // A first entry given in the options already names the word; a draw is needed only without
    // one.
    if (word.empty()) {
        word = drawPuzzle();
    }
    showPuzzle(word);
    return word;
}

bool gameSession::advance(double ms) {
    // Written as !(ms > 0) so that NaN is turned away along with zero and negative steps.
    if (phase_ == gamePhase::quit || !(ms > 0)) {
        return false;
    }
    nowMs_ += ms;
    const double dt = ms / 1000;
    elapsedSeconds_ += dt;
    if (phase_ != gamePhase::play || isZen()) {
        return false;
    }
    // The drain grows with the time already played. With a decay rate of 0.01, a 500 ms step that
    // brings the elapsed time to 10 s takes 0.5 + 10 x 0.01 x 0.5 = 0.55 s off the clock.
    gameTimeInSeconds_ -= dt + elapsedSeconds_ * mode_.timeDecayRatePerSecond * dt;
    if (gameTimeInSeconds_ > 0) {
        return false;
    }
    // Leaving play here means that true is returned once per game, as later steps stop at the
    // phase check. The clock is not clamped and may end slightly below zero.
    phase_ = gamePhase::timeUp;
    return true;
}

wordVerdict gameSession::submitWord(std::string_view word) {
    wordVerdict verdict;
    if (phase_ != gamePhase::play) {
        return verdict;
    }
    if (!atlas_->isWord(dictionaryIds::master, word)) {
        verdict.outcome = wordVerdict::result::wrong;
        return verdict;
    }
    verdict.outcome = wordVerdict::result::accepted;
    // A wrong word does not stop the find time: the solve time includes the failed tries.
    const double solveMs = nowMs_ - startWordFindMs_.value_or(nowMs_);
    gameScoreRecord& scored = verdict.score;
    if (solveMs <= mode_.speedScoreBonusCutoffInMilliseconds) {
        scored.gotSpeedBonus = true;
        scored.speedScoreBonus = mode_.speedScoreBonus;
        ++numberOfTimesSpeedBonusEarned_;
    }
    scored.scoreDelta = scored.speedScoreBonus + mode_.scorePerWord;
    score_ += scored.scoreDelta;
    scored.totalScore = score_;
    scored.additionalTimeInSeconds = mode_.additionalTimePerWord;

    const std::string spelled(word);
    // Keyed by the word, so a repeat leaves the map unchanged, yet it still scores and raises the
    // count below.
    wordsFound_[spelled] = spelled;
    ++numberOfWordsFound_;
    const double n = numberOfWordsFound_;
    // Running mean without a list of times: an average of 4 s over two words and a new solve of 1
    // s give (4 x 2 + 1) / 3 = 3 s. The count must already include this word.
    averageSolveTimeInSeconds_ = (averageSolveTimeInSeconds_ * (n - 1) + solveMs / 1000) / n;

    if (!isZen()) {
        // Added time never lifts the clock above the mode's start time: with a start of 60 s, 58 s
        // left and 5 s earned, it stands at 60.
        gameTimeInSeconds_ = std::min(static_cast<double>(mode_.gameTimeInSeconds),
                                      gameTimeInSeconds_ + scored.additionalTimeInSeconds);
    }
    // Draw before showing: drawPuzzle compares against the entry that showPuzzle replaces.
    const std::string next = drawPuzzle();
    showPuzzle(next);
    verdict.nextPuzzle = next;
    return verdict;
}

skipResult gameSession::skip() {
    skipResult result;
    if (phase_ != gamePhase::play || isOutOfSkips()) {
        return result;
    }
    result.skipped = true;
    ++skipWordCount_;
    // Asked again after the count went up: with a limit of 3, the third skip still succeeds and
    // reports that none are left.
    result.outOfSkips = isOutOfSkips();
    const std::string next = drawPuzzle();
    showPuzzle(next);
    result.nextPuzzle = next;
    return result;
}

void gameSession::quit() {
    // Replaces whatever phase there was, timeUp included, so isFinished has to be asked first for
    // a timed game whose clock ran out.
    phase_ = gamePhase::quit;
}

bool gameSession::isFinished() const {
    return phase_ == gamePhase::timeUp || (phase_ == gamePhase::quit && isZen());
}

std::string gameSession::drawPuzzle() {
    const std::string current = puzzleWord();
    std::string word;
    for (int draw = 0; draw < maxPuzzleDraws_; ++draw) {
        word = atlas_->getRandomWord(dictionaryIds::wordListLength7);
        // Without a current puzzle the first draw stands. Otherwise a word with the same letters
        // is drawn again, until the draws run out and the last one is used.
        if (current.empty() || !anagramFinder::isSameLetters(word, current)) {
            break;
        }
    }
    return word;
}

// The word's entry becomes the current puzzle's (a given first entry without one in the list is
// kept as it is); its find time starts now.
void gameSession::showPuzzle(std::string word) {
    auto entry = atlas_->getWordEntry(dictionaryIds::master, word);
    if (entry) {
        wordEntry_ = std::move(*entry);
    } else if (puzzleWord() != word) {
        tarnwickLib::printError("the puzzle word \"" + word + "\" has no entry in the master list",
                                kFile, "showPuzzle");
        wordEntry_ = json{{"word", std::move(word)}};
    }
    // The kept anagrams belong to the previous puzzle; clearing them makes findAnagrams search
    // again.
    anagrams_.reset();
    startWordFindMs_ = nowMs_;
}

std::string gameSession::puzzleWord() const {
    const auto it = wordEntry_.find("word");
    return it != wordEntry_.end() && it->is_string() ? it->get<std::string>() : "";
}

int gameSession::skipWordLeft() const {
    return isZen() ? -1 : mode_.skipWordLimit - skipWordCount_;
}

bool gameSession::isOutOfSkips() const {
    // A limit of -1 means no limit.
    return mode_.skipWordLimit != -1 && skipWordCount_ >= mode_.skipWordLimit;
}

std::string gameSession::getSkipsLeftString() const {
    if (isZen()) {
        return "Skip";
    }
    const int left = skipWordLeft();
    return tarnwickLib::numberToString(left) + (left == 1 ? " skip" : " skips");
}

int gameSession::getStarsEarned() const {
    if (!mode_.hasStars()) {
        return 0;
    }
    const res::StarThresholds& stars = mode_.stars();
    // Tested from the highest threshold down, which relies on thresholds that rise from star 1 to
    // star 3. With 100, 200 and 300, a score of 200 earns two stars.
    if (score_ >= stars.star3Score) {
        return 3;
    }
    if (score_ >= stars.star2Score) {
        return 2;
    }
    return score_ >= stars.star1Score ? 1 : 0;
}

double gameSession::getScoreForNextStar() const {
    if (!mode_.hasStars()) {
        return -1;
    }
    const res::StarThresholds& stars = mode_.stars();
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

const std::vector<std::string>& gameSession::findAnagrams(const anagramFinder& finder) {
    // The search result is kept even when empty. The returned reference holds until the next
    // puzzle is shown.
    if (!anagrams_) {
        const std::string word = puzzleWord();
        anagrams_ = word.empty() ? std::vector<std::string>{}
                                 : finder.findAllWords(word, static_cast<int>(word.size()));
    }
    return *anagrams_;
}

double gameSession::carriedOverScore(std::string_view modeId, const json& statistics) {
    if (modeId != "zen") {
        return 0;
    }
    const double stored =
        numberAt(fieldAt(fieldAt(statistics, "gameModes"), "zen"), "highScore", 0);
    return std::isfinite(stored) && stored > 0 ? stored : 0;
}

bool gameSession::updateAppStatsWithGameData(lib::twk_dataVault& vault) {
    if (appStatsUpdated_) {
        tarnwickLib::printInfo("This game is already in the statistics", kFile,
                               "updateAppStatsWithGameData()");
        return false;
    }
    const std::string& modeId = mode_.id;
    const std::string path = "gameModes." + modeId;
    const json scoreValue = asNumber(score_);
    const json elapsed = asNumber(elapsedSeconds_);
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

    // For zen this stores the running total that carriedOverScore hands to the next game.
    apply({.key = path + ".highScore", .value = scoreValue, .condition = ">"});
    increment(path + ".totalGamesPlayed", 1);
    increment(path + ".totalPlayTimeInSeconds", elapsed);
    if (!isZen()) {
        // Read after totalGamesPlayed was incremented, so that the divisor takes this game into
        // account.
        const json modeStats = fieldAt(fieldAt(vault.data, "gameModes"), modeId);
        const double gamesPlayed = numberAt(modeStats, "totalGamesPlayed", 1);
        apply({.key = path + ".averageScore",
               .value = scoreValue,
               .modifier = {.id = "cumulativeMovingAverage", .divisor = gamesPlayed}});

        const json stored = fieldAt(modeStats, "last5Scores");
        json last5 = stored.is_array() ? stored : json::array();
        // Newest first: with 50, 40, 30, 20, 10 stored, a score of 60 drops the 10 and goes in
        // front of the 50.
        if (last5.size() >= 5) {
            last5.erase(last5.size() - 1);
        }
        last5.insert(last5.begin(), scoreValue);
        apply({.key = path + ".last5Scores", .value = std::move(last5)});

        apply({.key = path + ".stars", .value = getStarsEarned(), .condition = ">"});
    }
    increment("totalAllGamesPlayed", 1);
    increment("totalAllPlayTimeInSeconds", elapsed);
    // A zen score includes the total carried over, which earlier games already added, so only the
    // gain counts: from 100 to 130 adds 30.
    increment("allTimeScore", isZen() ? asNumber(score_ - startingScore_) : scoreValue);
    increment("totalNumberOfTimesSpeedBonusEarned", numberOfTimesSpeedBonusEarned_);
    // Must come before totalNumberWordsMade is incremented: the existing average is weighted by
    // the words made before this game, the new one by this game's words.
    apply({.key = "averageSolveTimeInSeconds",
           .modifier = {.id = "combineAverages",
                        .existingAverageDivisor = numberAt(vault.data, "totalNumberWordsMade", 0),
                        .additionalAverage = averageSolveTimeInSeconds_,
                        .additionalAverageDivisor = static_cast<double>(numberOfWordsFound_)}});
    increment("totalNumberWordsMade", numberOfWordsFound_);

    const json storedWords = fieldAt(vault.data, "allWordsMade");
    // Starts from the stored words so that writing the whole object back keeps them. The value is
    // a plain marker, not a count.
    json allWords = storedWords.is_object() ? storedWords : json::object();
    for (const auto& [word, spelled] : wordsFound_) {
        allWords[word] = 1;
    }
    apply({.key = "allWordsMade", .value = std::move(allWords)});

    const bool saved = vault.saveDataToFile();
    // Set even when an update or the save failed: the totals have been touched by then, and a
    // second pass would count the game twice.
    appStatsUpdated_ = true;
    if (!allUpdated) {
        tarnwickLib::printError("Some statistics could not be updated", kFile,
                                "updateAppStatsWithGameData()");
    }
    return saved && allUpdated;
}

}  // namespace game
