// The local game service's record: the ten-best rule, achievement progress, the file on disk and
// what a damaged or hostile file does.
#include "services/twk_localGameRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace {

using nlohmann::json;
using services::twk_localGameRecord;
using services::twk_localScore;

// Maps the game's keys to board ids. Submissions and lookups go by the id on the right, and the
// board under allTimeScore follows a rule of its own: one running total in place of a list of
// games.
const json kBoards = {{"allTimeScore", "BOARD_ALL"}, {"classic", "BOARD_CLASSIC"}};
const json kAchievements = {{"oneGameCompleted", "ACH_ONE"}, {"earn1000Score", "ACH_1000"}};
constexpr const char* kName = "localGameServiceData.json";

class LocalGameRecord : public ::testing::Test {
  protected:
    // Each call builds a fresh record over the same folder, so a second make() reads what the
    // first one stored. The clock is read through the fixture, so moving now also changes the
    // dates a living record gives out.
    std::unique_ptr<twk_localGameRecord> make() {
        return std::make_unique<twk_localGameRecord>(
            services::twk_localGameRecordOptions{.baseDir = folder.path,
                                                 .leaderboardIds = kBoards,
                                                 .achievementIds = kAchievements,
                                                 .calendarSeconds = [this] { return now; }});
    }
    btw_test::LogCapture log;
    TempFolder folder;
    // Seconds on a clock that moves only when a test moves it, which makes each stored date
    // predictable.
    std::int64_t now = 1'800'000'000;
};

TEST_F(LocalGameRecord, KeepsTheTenBestBestFirstWithTheirDatesOlderFirstOnTies) {
    auto record = make();
    // score, whether it enters
    const std::vector<std::pair<double, bool>> submissions = {
        {50, true},  {70, true}, {50, true}, {90, true}, {10, true}, {20, true},
        {30, true},  {40, true}, {60, true}, {80, true}, {5, false},  // an eleventh below all ten
        {10, false},  // equal to the last: the older one keeps its place
        {65, true},   // pushes the 10 out
        {0, false}};
    for (const auto& [score, enters] : submissions) {
        // Moves on for refused scores too, so the nth submission is dated n minutes after the
        // start, whatever became of the earlier ones.
        now += 60;
        const auto made = record->submitScore("BOARD_CLASSIC", score);
        EXPECT_EQ(made.has_value(), enters) << score;
        if (made) {
            EXPECT_EQ(*made, (twk_localScore{static_cast<std::int64_t>(score), now}));
        }
    }
    const std::vector<twk_localScore> board = record->scores("BOARD_CLASSIC");
    std::vector<std::int64_t> scores;
    for (const twk_localScore& e : board) {
        scores.push_back(e.score);
    }
    // The first ten fill the board from 90 down to 10. The 5 and the second 10 are turned away,
    // the 65 goes in between 70 and 60 and drops the 10, and the 0 finds 20 in last place and is
    // refused.
    EXPECT_EQ(scores, (std::vector<std::int64_t>{90, 80, 70, 65, 60, 50, 50, 40, 30, 20}));
    // The two fifties: the first submitted (one minute in) ranks above the third (three in).
    EXPECT_EQ(board[5].date, 1'800'000'000 + 60);
    EXPECT_EQ(board[6].date, 1'800'000'000 + 180);
    EXPECT_TRUE(record->scores("BOARD_ALL").empty());
}

TEST_F(LocalGameRecord, TheTotalBoardHoldsThePlayersOneLatestTotal) {
    auto record = make();
    // total submitted, the board afterwards (the date is the minute of the latest change)
    struct Step {
        double total;
        std::vector<twk_localScore> board;
    };
    const std::int64_t t = now;
    const std::vector<Step> steps = {
        {120, {{120, t + 60}}},
        {200, {{200, t + 120}}},
        {200, {{200, t + 120}}},  // the same total again: no change, the date stays
        {150, {{150, t + 240}}},  // a total that fell (the statistics were reset) is the total
    };
    for (const Step& step : steps) {
        // The clock runs on at each step, so the unchanged date in the third step shows that the
        // entry was left alone and not rewritten with the same total.
        now += 60;
        const auto held = record->submitScore("BOARD_ALL", step.total);
        ASSERT_TRUE(held.has_value()) << step.total;
        EXPECT_EQ(*held, step.board.front()) << step.total;
        EXPECT_EQ(record->scores("BOARD_ALL"), step.board) << step.total;
    }
    // A new record reads the file, so the single row is what was stored and not just what the
    // first record shows.
    EXPECT_EQ(make()->scores("BOARD_ALL"), steps.back().board) << "as stored";
    EXPECT_TRUE(record->scores("BOARD_CLASSIC").empty());
}

TEST_F(LocalGameRecord, AnOlderFileWithARowPerGameOnTheTotalBoardStillReads) {
    // Written when the total board took a row per game: totals only grow, so the best is the
    // latest. Shown as that one total; the next submission leaves one row.
    folder.write(kName, R"({"leaderboards": {"BOARD_ALL": [
        {"score": 2, "date": 1}, {"score": 9, "date": 3}, {"score": 5, "date": 2}],
        "BOARD_CLASSIC": [{"score": 4, "date": 3}, {"score": 3, "date": 2}]}})");
    auto record = make();
    // No file was set aside, so three rows on the total board still count as sound input.
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(kName) + ".corrupt")));
    // The three old rows shrink to the highest, 9 with its own date 3, although it stood second in
    // the file.
    EXPECT_EQ(record->scores("BOARD_ALL"), (std::vector<twk_localScore>{{9, 3}}));
    EXPECT_EQ(record->scores("BOARD_CLASSIC"), (std::vector<twk_localScore>{{4, 3}, {3, 2}}));
    record->submitScore("BOARD_ALL", 11);
    // Reads the file itself, since the record would show one row even if the old ones were still
    // stored.
    const json stored = json::parse(folder.read(kName));
    EXPECT_EQ(stored["leaderboards"]["BOARD_ALL"],
              json::parse(R"([{"score": 11, "date": )" + std::to_string(now) + "}]"));
    // Storing the new total rewrites the file, and the other board's rows must come through that
    // unchanged.
    EXPECT_EQ(stored["leaderboards"]["BOARD_CLASSIC"].size(), 2U);
}

TEST_F(LocalGameRecord, RefusesBadSubmissionsAndUnknownBoards) {
    auto record = make();
    // Negative, fractional, not a number, infinite and beyond the limit. Each must be refused
    // before it is turned into a whole number, as converting a double that does not fit is
    // undefined.
    for (const double bad :
         {-1.0, 1.5, std::nan(""), std::numeric_limits<double>::infinity(), 1e13, 1e300}) {
        EXPECT_FALSE(record->submitScore("BOARD_CLASSIC", bad).has_value()) << bad;
    }
    EXPECT_FALSE(record->submitScore("BOARD_NOT_OURS", 10).has_value());
    EXPECT_FALSE(record->submitScore("classic", 10).has_value()) << "a key is not an id";
    EXPECT_TRUE(record->scores("BOARD_CLASSIC").empty());
    // The limit itself is still accepted; only scores above it are refused.
    EXPECT_TRUE(record->submitScore("BOARD_CLASSIC", twk_localGameRecord::kMaxScore));
}

TEST_F(LocalGameRecord, ProgressNeverGoesDownAndAnUnlockKeepsItsFirstDate) {
    auto record = make();
    EXPECT_TRUE(record->updateAchievement("ACH_1000", 30));
    // The lower value is accepted as a call and returns true, but the stored 30 stays. False is
    // left for unknown ids and values that are not numbers.
    EXPECT_TRUE(record->updateAchievement("ACH_1000", 10));
    EXPECT_EQ(record->achievement("ACH_1000").percent, 30);
    EXPECT_FALSE(record->achievement("ACH_1000").unlocked());

    // Taken before the clock moves on, so the later repeat at 100 would show up as a date one hour
    // too late if it replaced the first.
    const std::int64_t unlockedAt = now;
    EXPECT_TRUE(record->updateAchievement("ACH_1000", 100));
    now += 3600;
    EXPECT_TRUE(record->updateAchievement("ACH_1000", 100));  // twice: harmless
    EXPECT_TRUE(record->updateAchievement("ACH_1000", 20));
    EXPECT_EQ(record->achievement("ACH_1000").percent, 100);
    EXPECT_EQ(record->achievement("ACH_1000").unlockedAt, unlockedAt);

    EXPECT_TRUE(record->updateAchievement("ACH_ONE", 250));  // clamped: unlocked
    EXPECT_EQ(record->achievement("ACH_ONE").percent, 100);
    EXPECT_TRUE(record->achievement("ACH_ONE").unlocked());

    EXPECT_FALSE(record->updateAchievement("ACH_NOT_OURS", 100));
    EXPECT_FALSE(record->updateAchievement("ACH_1000", std::nan("")));
}

TEST_F(LocalGameRecord, ARecordReadsBackWhatAnEarlierOneWrote) {
    {
        auto record = make();
        record->submitScore("BOARD_CLASSIC", 120);
        record->submitScore("BOARD_ALL", 300);
        record->updateAchievement("ACH_1000", 40);
        record->updateAchievement("ACH_ONE", 100);
    }
    auto again = make();
    // The clock has not moved since the submissions, so the dates read back must equal now
    // exactly.
    EXPECT_EQ(again->scores("BOARD_CLASSIC"), (std::vector<twk_localScore>{{120, now}}));
    EXPECT_EQ(again->scores("BOARD_ALL"), (std::vector<twk_localScore>{{300, now}}));
    EXPECT_EQ(again->achievement("ACH_1000").percent, 40);
    EXPECT_EQ(again->achievement("ACH_ONE").unlockedAt, now);
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(kName) + ".corrupt")));
}

TEST_F(LocalGameRecord, ASoundFileOutOfOrderIsShownByTheBoardsRules) {
    // The rows are stored in the wrong order on purpose: 5 of date 3, then 9 of date 2, then 9 of
    // date 1. Reading sorts by score downwards and then by date upwards, which turns the list
    // round.
    folder.write(kName, R"({"leaderboards": {"BOARD_CLASSIC": [
        {"score": 5, "date": 3}, {"score": 9, "date": 2}, {"score": 9, "date": 1}]}})");
    auto record = make();
    EXPECT_EQ(record->scores("BOARD_CLASSIC"),
              (std::vector<twk_localScore>{{9, 1}, {9, 2}, {5, 3}}));
}

// Builds a JSON list of equal, valid rows with a comma before each but the first, so a file made
// from it can be refused only for the number of its rows. A count of 0 gives an empty list.
std::string entries(int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        list += (i ? "," : "") + std::string(R"({"score": 1, "date": 1})");
    }
    return list + "]";
}

TEST_F(LocalGameRecord, ADamagedOrHostileFileIsKeptAsideAndTheRecordStartsEmpty) {
    // One broken rule per case, with the rest of the file kept plausible. Eleven rows is one more
    // than a board holds; the last case is valid JSON and is refused for its size alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not JSON", "{\"leaderboards\": "},
        {"a list", "[1, 2]"},
        {"boards not an object", R"({"leaderboards": []})"},
        {"a score as text", R"({"leaderboards": {"BOARD_CLASSIC": [{"score": "9", "date": 1}]}})"},
        {"a negative score", R"({"leaderboards": {"BOARD_CLASSIC": [{"score": -9, "date": 1}]}})"},
        {"a huge score", R"({"leaderboards": {"BOARD_CLASSIC": [{"score": 1e300, "date": 1}]}})"},
        {"a date far off",
         R"({"leaderboards": {"BOARD_CLASSIC": [{"score": 1, "date": 99999999999999}]}})"},
        {"eleven entries", R"({"leaderboards": {"BOARD_CLASSIC": )" + entries(11) + "}}"},
        {"thousands of entries", R"({"leaderboards": {"BOARD_CLASSIC": )" + entries(5000) + "}}"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"nested inside a board",
         R"({"leaderboards": {"B": [)" + std::string(50, '[') + std::string(50, ']') + "]}}"},
        {"progress over 100", R"({"achievements": {"ACH_ONE": {"percent": 500}}})"},
        {"unlocked below 100",
         R"({"achievements": {"ACH_ONE": {"percent": 50, "unlockedAt": 7}}})"},
        {"far too large", R"({"leaderboards": {}, "pad": ")" + std::string(300000, 'x') + "\"}"},
    };
    for (const auto& [what, contents] : cases) {
        // Removes the copy left by the previous case; otherwise the check below could read that
        // one.
        std::filesystem::remove(folder / (std::string(kName) + ".corrupt"));
        folder.write(kName, contents);
        auto record = make();
        // Read straight after construction, so the file is checked and set aside while the record
        // is being built, with its contents unchanged.
        EXPECT_EQ(folder.read(std::string(kName) + ".corrupt"), contents) << what;
        EXPECT_TRUE(record->scores("BOARD_CLASSIC").empty()) << what;
        EXPECT_FALSE(record->achievement("ACH_ONE").unlocked()) << what;
        // The game goes on: the record takes scores again and keeps them.
        EXPECT_TRUE(record->submitScore("BOARD_CLASSIC", 7)) << what;
        // A new record must find the one score just submitted, which shows that a sound file has
        // taken the place of the damaged one.
        EXPECT_EQ(make()->scores("BOARD_CLASSIC").size(), 1U) << what;
        std::filesystem::remove(folder / kName);
    }
}

}  // namespace
