/*
 * Keeps leaderboards and achievement progress on the device, in one JSON record held by a data
 * vault. The constructor loads the record through check(), which judges its shape; reads then turn
 * JSON into plain values, and writes change the vault's data and save it at once. Entries are
 * stored under the service ids from the configured maps, not under the game's keys. Scores and
 * dates are brought within the limits of check() before they are stored, so that a saved record
 * can be loaded again.
 */
#include "services/twk_localGameRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "lib/tarnwickLib.h"

namespace services {

namespace {

using nlohmann::json;

constexpr std::string_view kFile = "twk_localGameRecord";
// Far more than a well-formed record needs (a few kilobytes), far less than would hurt.
constexpr std::uintmax_t kMaxRecordBytes = 256 * 1024;
// root -> "leaderboards" -> board -> entry
constexpr int kMaxDepth = 4;
// These limits bound what check() accepts from a file. They count every id found there, including
// ids that the configured maps do not have.
constexpr std::size_t kMaxBoards = 64;
constexpr std::size_t kMaxAchievements = 256;

json emptyGameRecord() {
    return json{{"leaderboards", json::object()}, {"achievements", json::object()}};
}

// Key -> id of the string entries of a network map, and the keys in order.
std::vector<std::string> keysWithIds(const std::optional<json>& ids) {
    // nlohmann::json keeps an object's members sorted by key by default, so the keys come out in
    // that order and not as the configuration lists them.
    std::vector<std::string> keys;
    if (ids.has_value() && ids->is_object()) {
        for (const auto& [key, id] : ids->items()) {
            if (id.is_string()) {
                keys.push_back(key);
            }
        }
    }
    return keys;
}

// Looks up by the game's key, while isIdOf() below searches the values for a service id. Both
// treat a missing map, or an entry that is not a string, as not found.
std::optional<std::string> idOf(const std::optional<json>& ids, const std::string& key) {
    if (!ids.has_value() || !ids->is_object()) {
        return std::nullopt;
    }
    const auto found = ids->find(key);
    if (found == ids->end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

bool isIdOf(const std::optional<json>& ids, const std::string& id) {
    if (!ids.has_value() || !ids->is_object()) {
        return false;
    }
    return std::any_of(ids->begin(), ids->end(),
                       [&](const json& value) { return value.is_string() && value == id; });
}

// A whole number in low..high (both not negative).
bool isWholeIn(const json& value, std::int64_t low, std::int64_t high) {
    // The parser stores a non-negative whole number as unsigned, while values written here from
    // int64_t are signed, so both forms must be handled. Unsigned goes first because
    // is_number_integer() is true for it too, and a number above the int64_t range would turn
    // negative in the second branch. A value such as 5.0 is a float and is refused.
    if (value.is_number_unsigned()) {
        const std::uint64_t v = value.get<std::uint64_t>();
        return v >= static_cast<std::uint64_t>(low) && v <= static_cast<std::uint64_t>(high);
    }
    if (!value.is_number_integer()) {
        return false;
    }
    const std::int64_t v = value.get<std::int64_t>();
    return v >= low && v <= high;
}

// One section of the live record; an empty one when it is not there.
const json& sectionOf(const json& data, const char* name) {
    // Static because a reference to it is returned. A reference into the live record is valid only
    // until that section is replaced.
    static const json empty = json::object();
    const auto found = data.find(name);
    return found != data.end() && found->is_object() ? *found : empty;
}

// at() throws when a key is missing, so this relies on entries having the shape that check()
// demands.
twk_localScore scoreOf(const json& entry) {
    return {.score = entry.at("score").get<std::int64_t>(),
            .date = entry.at("date").get<std::int64_t>()};
}

}  // namespace

// The keys are read from options_, not from the moved-from parameter, so options_ must be declared
// before them in the class. The vault's check calls back into this object, so options_ must also
// be complete before the load at the end.
twk_localGameRecord::twk_localGameRecord(twk_localGameRecordOptions options)
    : options_(std::move(options)),
      boardKeys_(keysWithIds(options_.leaderboardIds)),
      achievementKeys_(keysWithIds(options_.achievementIds)) {
    if (!options_.calendarSeconds) {
        throw std::invalid_argument("twk_localGameRecord needs a calendar clock");
    }
    vault_ = std::make_unique<lib::twk_dataVault>(
        lib::twk_dataVaultOptions{.filename = options_.filename,
                                  .baseDir = options_.baseDir,
                                  .saveInBackground = options_.saveInBackground,
                                  .defaultData = emptyGameRecord(),
                                  .maxFileBytes = kMaxRecordBytes,
                                  .maxDepth = kMaxDepth,
                                  .check = [this](const json& stored) { return check(stored); }});
    vault_->loadDataFromFile();
}

// Returns the reason for refusing a record, or nothing when it fits. Missing sections are
// accepted, since reads take them as empty and writes create them. Ids are not compared with the
// configured maps.
std::optional<std::string> twk_localGameRecord::check(const json& stored) const {
    if (!stored.is_object()) {
        return "not an object";
    }
    if (const auto boards = stored.find("leaderboards"); boards != stored.end()) {
        if (!boards->is_object() || boards->size() > kMaxBoards) {
            return "leaderboards: not an object of at most " + std::to_string(kMaxBoards);
        }
        for (const auto& [id, entries] : boards->items()) {
            // The limit is the current maxEntries, whatever it was when the file was written: a
            // list of 10 entries fails when maxEntries is 5.
            if (!entries.is_array() || entries.size() > options_.maxEntries) {
                return "leaderboard " + id + ": not a list of at most " +
                       std::to_string(options_.maxEntries) + " entries";
            }
            for (const json& entry : entries) {
                // contains() has to come before the const operator[], which must not be used with
                // a key that is absent.
                if (!entry.is_object() || !entry.contains("score") || !entry.contains("date") ||
                    !isWholeIn(entry["score"], 0, kMaxScore) ||
                    !isWholeIn(entry["date"], 0, kMaxDate)) {
                    return "leaderboard " + id + ": an entry without a whole score and date";
                }
            }
        }
    }
    if (const auto achievements = stored.find("achievements"); achievements != stored.end()) {
        if (!achievements->is_object() || achievements->size() > kMaxAchievements) {
            return "achievements: not an object of at most " + std::to_string(kMaxAchievements);
        }
        for (const auto& [id, state] : achievements->items()) {
            if (!state.is_object() || !state.contains("percent") || !state["percent"].is_number()) {
                return "achievement " + id + ": no progress";
            }
            const double percent = state["percent"].get<double>();
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused as well.
            if (!(percent >= 0 && percent <= 100)) {
                return "achievement " + id + ": progress out of range";
            }
            const auto unlockedAt = state.find("unlockedAt");
            // An unlock date may stand only beside full progress: 100 with a date passes, 99.5
            // with one does not. Full progress without a date passes too, and updateAchievement()
            // can add it later.
            if (unlockedAt != state.end() &&
                (percent < 100 || !isWholeIn(*unlockedAt, 0, kMaxDate))) {
                return "achievement " + id + ": a bad unlock date";
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> twk_localGameRecord::leaderboardId(const std::string& key) const {
    return idOf(options_.leaderboardIds, key);
}

std::optional<std::string> twk_localGameRecord::achievementId(const std::string& key) const {
    return idOf(options_.achievementIds, key);
}

bool twk_localGameRecord::hasLeaderboard(const std::string& leaderboardId) const {
    return isIdOf(options_.leaderboardIds, leaderboardId);
}

// Only whole numbers pass: 12 equals its floor, while 12.5 has floor 12 and is refused.
// submitScore() depends on the range test, because casting a double that does not fit to an
// integer is undefined.
bool twk_localGameRecord::isValidScore(double value) {
    return std::isfinite(value) && value >= 0 && value <= static_cast<double>(kMaxScore) &&
           std::floor(value) == value;
}

// If the total key has no id, the empty optional equals no string, and every board is then an
// ordinary ranked one.
bool twk_localGameRecord::isTotalBoard(const std::string& leaderboardId) const {
    return idOf(options_.leaderboardIds, options_.totalBoardKey) == leaderboardId;
}

bool twk_localGameRecord::save() {
    return vault_->saveDataToFile();
}

// Returns the entry that now stands for the score, or nothing when the id is unknown, the value is
// refused or the score does not make the board.
std::optional<twk_localScore> twk_localGameRecord::submitScore(const std::string& leaderboardId,
                                                               double value) {
    if (!isIdOf(options_.leaderboardIds, leaderboardId)) {
        tarnwickLib::printError("No leaderboard of id " + leaderboardId, kFile, "submitScore");
        return std::nullopt;
    }
    if (!isValidScore(value)) {
        tarnwickLib::printError("Refused score " + tarnwickLib::numberToString(value), kFile,
                                "submitScore");
        return std::nullopt;
    }
    // The clock is clamped to the range that check() accepts, so a device clock set before 1970 or
    // far ahead cannot produce a record that fails to load.
    const twk_localScore made{
        .score = static_cast<std::int64_t>(value),
        .date = std::clamp<std::int64_t>(options_.calendarSeconds(), 0, kMaxDate)};
    // scores() returns the list sorted and cut to size, and the search for the insertion place
    // below needs that order.
    std::vector<twk_localScore> entries = scores(leaderboardId);
    // The total board holds one running value, which is replaced and not ranked: 450 after 500
    // leaves 450. Submitting 500 again returns the stored entry with its first date and writes
    // nothing.
    if (isTotalBoard(leaderboardId)) {
        if (!entries.empty() && entries.front().score == made.score) {
            return entries.front();
        }
        json total = json::array();
        total.push_back({{"score", made.score}, {"date", made.date}});
        vault_->data["leaderboards"][leaderboardId] = std::move(total);
        save();
        return made;
    }
    // After every entry at least as good: of equal scores the older keeps its rank.
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [&](const twk_localScore& e) { return e.score < made.score; });
    // With maxEntries 3 and scores 90, 70, 70, a new 70 would land at index 3 and is turned away
    // without a write. A new 80 goes in at index 1, and the cut below then drops the last 70.
    if (static_cast<std::size_t>(at - entries.begin()) >= options_.maxEntries) {
        return std::nullopt;
    }
    entries.insert(at, made);
    if (entries.size() > options_.maxEntries) {
        entries.resize(options_.maxEntries);
    }
    json list = json::array();
    for (const twk_localScore& e : entries) {
        list.push_back({{"score", e.score}, {"date", e.date}});
    }
    vault_->data["leaderboards"][leaderboardId] = std::move(list);
    save();
    return made;
}

std::vector<twk_localScore> twk_localGameRecord::scores(const std::string& leaderboardId) const {
    std::vector<twk_localScore> out;
    const json& boards = sectionOf(vault_->data, "leaderboards");
    const auto board = boards.find(leaderboardId);
    if (board == boards.end()) {
        return out;
    }
    for (const json& entry : *board) {
        out.push_back(scoreOf(entry));
    }
    // The file was checked, but not for its order: keep the board's rules whatever it held.
    std::stable_sort(out.begin(), out.end(), [](const twk_localScore& a, const twk_localScore& b) {
        return a.score != b.score ? a.score > b.score : a.date < b.date;
    });
    // The cut comes after the sort, so the best entries stay. For the total board only one is
    // kept, even if the file held more.
    const std::size_t kept = isTotalBoard(leaderboardId) ? 1 : options_.maxEntries;
    if (out.size() > kept) {
        out.resize(kept);
    }
    return out;
}

// Progress never goes down. True means that the report was accepted, even when it changed nothing;
// false is for an unknown id or NaN.
bool twk_localGameRecord::updateAchievement(const std::string& achievementId, double percent) {
    if (!isIdOf(options_.achievementIds, achievementId)) {
        tarnwickLib::printError("No achievement of id " + achievementId, kFile,
                                "updateAchievement");
        return false;
    }
    // Comparisons with NaN are false, so the clamp below could not bring it into range. Infinities
    // need no such test, as they clamp to 0 or 100.
    if (std::isnan(percent)) {
        return false;
    }
    twk_localAchievement state = achievement(achievementId);
    // With 40 stored, a report of 25 gives 40 and returns below without a write, while 130 is
    // clamped to 100 and unlocks. If 100 is stored but not yet unlocked, the early return is
    // passed over so that the date gets added.
    const double raised = std::max(state.percent, std::clamp(percent, 0.0, 100.0));
    if (raised == state.percent && (state.unlocked() || raised < 100)) {
        return true;  // nothing changes: no write
    }
    json entry = {{"percent", raised}};
    // The entry is built anew and replaces the old one whole, so an existing unlock date has to be
    // carried over or it would be lost.
    if (state.unlocked()) {
        entry["unlockedAt"] = *state.unlockedAt;
    } else if (raised >= 100) {
        entry["unlockedAt"] = std::clamp<std::int64_t>(options_.calendarSeconds(), 0, kMaxDate);
    }
    vault_->data["achievements"][achievementId] = std::move(entry);
    save();
    return true;
}

// An achievement without an entry gives the default state, so callers need not tell "never
// reported" apart.
twk_localAchievement twk_localGameRecord::achievement(const std::string& achievementId) const {
    const json& achievements = sectionOf(vault_->data, "achievements");
    const auto found = achievements.find(achievementId);
    if (found == achievements.end()) {
        return {};
    }
    twk_localAchievement state{.percent = found->at("percent").get<double>()};
    if (const auto at = found->find("unlockedAt"); at != found->end()) {
        state.unlockedAt = at->get<std::int64_t>();
    }
    return state;
}

}  // namespace services
