#pragma once
// What the local game service keeps on disk: the ten best scores of every leaderboard, with the
// calendar time each was made, the player's one total on the total board, and the progress and
// unlock time of every achievement.
//
// The record is a data vault file of its own (written with the vault's safe save after every
// change):
//   {"leaderboards": {"<leaderboard id>": [{"score": 120, "date": 1700000000}, ...]},
//    "achievements": {"<achievement id>": {"percent": 100, "unlockedAt": 1700000000}}}
// A board holds at most `maxEntries` entries, best first; of equal scores the older one ranks
// first. The total board (the key `totalBoardKey`) holds one entry: the player's latest total.
// Progress never goes down, and an achievement keeps the time it was first unlocked.
//
// The file is outside input: one that is too large, nested too deeply, or holds anything but the
// shape above with whole scores and dates in range and at most `maxEntries` entries a board is
// refused whole, kept beside as "<name>.corrupt" by the vault, and the record starts empty.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/twk_dataVault.h"

namespace services {

struct twk_localGameRecordOptions {
    // The vault's file name and folder (the documents folder when absent).
    std::string filename = "localGameServiceData.json";
    std::optional<std::filesystem::path> baseDir{};
    // Key -> id maps of the selected game network (leaderboardIds, achievementIds); only ids
    // named there are kept. None: no boards or achievements.
    std::optional<nlohmann::json> leaderboardIds{};
    std::optional<nlohmann::json> achievementIds{};
    // Required: calendar time in seconds (the dates of scores and unlocks). A record built
    // without it throws std::invalid_argument.
    std::function<std::int64_t()> calendarSeconds{};
    // Entries kept per board.
    std::size_t maxEntries = 10;
    // The key of the board whose submissions are the player's running total, not one game's
    // score: it keeps one entry, the latest total.
    std::string totalBoardKey = "allTimeScore";
    // Saves written off the UI thread (lib::twk_dataVaultOptions::saveInBackground).
    bool saveInBackground = false;
};

struct twk_localScore {
    std::int64_t score = 0;
    std::int64_t date = 0;  // calendar seconds
    bool operator==(const twk_localScore&) const = default;
};

struct twk_localAchievement {
    double percent = 0;                        // 0..100
    std::optional<std::int64_t> unlockedAt{};  // calendar seconds, once at 100
    bool unlocked() const { return unlockedAt.has_value(); }
};

class twk_localGameRecord {
  public:
    // Scores and dates outside these bounds are refused, in submissions and in the file.
    static constexpr std::int64_t kMaxScore = 1'000'000'000'000;
    static constexpr std::int64_t kMaxDate = 253'402'300'799;  // the last second of year 9999

    explicit twk_localGameRecord(twk_localGameRecordOptions options);
    // The vault's check refers to this record: it stays where it was made.
    twk_localGameRecord(const twk_localGameRecord&) = delete;
    twk_localGameRecord& operator=(const twk_localGameRecord&) = delete;

    // The keys of the network's boards and achievements that have an id, in key order.
    const std::vector<std::string>& leaderboardKeys() const { return boardKeys_; }
    const std::vector<std::string>& achievementKeys() const { return achievementKeys_; }
    std::optional<std::string> leaderboardId(const std::string& key) const;
    std::optional<std::string> achievementId(const std::string& key) const;

    // Whether the id is one of the network's boards.
    bool hasLeaderboard(const std::string& leaderboardId) const;
    // A whole number in 0..kMaxScore.
    static bool isValidScore(double value);
    // Whether the id is the total board's.
    bool isTotalBoard(const std::string& leaderboardId) const;

    // Enters a score on the board, dated now: the entry made, or nothing when the board is not
    // one of the network's, the value is not a whole number in 0..kMaxScore, or the score did
    // not reach the board's ten best (a refused value is logged). On the total board the value
    // replaces the player's total; the same total again changes nothing and gives the entry
    // that holds it.
    std::optional<twk_localScore> submitScore(const std::string& leaderboardId, double value);
    // The board's entries, best first; empty for an unknown board. The total board gives at
    // most one, its best (a file written before it kept one total may hold several, and a
    // running total only grows).
    std::vector<twk_localScore> scores(const std::string& leaderboardId) const;

    // Raises the achievement's progress to `percent` (clamped to 0..100; a lower value leaves it
    // as it is); at 100 it is unlocked, dated now, once. False for an unknown id or a value that
    // is not a number.
    bool updateAchievement(const std::string& achievementId, double percent);
    twk_localAchievement achievement(const std::string& achievementId) const;

    // The reason a stored record is refused, or nothing when it is sound.
    std::optional<std::string> check(const nlohmann::json& stored) const;

  private:
    bool save();

    twk_localGameRecordOptions options_;
    std::vector<std::string> boardKeys_, achievementKeys_;
    std::unique_ptr<lib::twk_dataVault> vault_;
};

}  // namespace services
