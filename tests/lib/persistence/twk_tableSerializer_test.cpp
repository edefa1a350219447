/*
 * Saves JSON records to real files in temporary folders and checks what a later load finds there.
 * The tests move from plain round trips, through damaged and too deeply nested input, to saves
 * that fail or are killed halfway. Loads are checked through two entry points: loadTable gives a
 * record or nothing, while readTable also tells why nothing came back. The rule behind the failure
 * tests is that a file under its final name holds one whole record, old or new, and that a failed
 * save leaves no second file beside it.
 */
#include "lib/twk_tableSerializer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "tests/support/failingWrite.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace {

using nlohmann::json;
namespace ser = twk_tableSerializer;

TEST(TableSerializer, WritesRecordsThatReadBackTheSame) {
    TempFolder dir;
    // The text holds a two-byte UTF-8 character, quotes and a line break, so escaping done on
    // writing has to be undone on reading. The empty object and the empty list must stay distinct
    // from each other.
    const std::vector<json> records = {
        {{"name", "caf\xC3\xA9 \"quoted\"\n"}, {"n", 3}, {"x", -2.5}, {"on", true}},
        {{"gameModes", {{"classic", {{"highScore", 12}, {"last5Scores", {3, 2, 1}}}}}}},
        json::array({"a", 1, json::array({2, 3})}),
        json::object(),
        json::array(),
    };
    // One file name serves all the records, so each save after the first also replaces an existing
    // file.
    for (const json& record : records) {
        ASSERT_TRUE(
            ser::saveTable({.targetTable = record, .filename = "r.json", .baseDir = dir.path}));
        const std::optional<json> back =
            ser::loadTable({.filename = "r.json", .baseDir = dir.path});
        ASSERT_TRUE(back) << record;
        EXPECT_EQ(*back, record);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"r.json"}) << "no temporary file left";
    }
}

TEST(TableSerializer, GivesNothingForMissingOrDamagedFiles) {
    TempFolder dir;
    // A folder under the requested name exists but cannot be read as a file, which is why the last
    // check expects unreadable and not missing.
    std::filesystem::create_directory(dir / "folder.json");
    // The last text is a complete object followed by one more brace; a parser that stopped after
    // the first value would accept it.
    const std::vector<std::pair<std::string, ser::LoadResult::Status>> cases = {
        {"", ser::LoadResult::Status::notJson},
        {"not json", ser::LoadResult::Status::notJson},
        {"{\"a\": 1", ser::LoadResult::Status::notJson},
        {"{\"a\": 1}}", ser::LoadResult::Status::notJson},
    };
    for (const auto& [text, status] : cases) {
        dir.write("bad.json", text);
        EXPECT_FALSE(ser::loadTable({.filename = "bad.json", .baseDir = dir.path})) << text;
        EXPECT_EQ(ser::readTable({.filename = "bad.json", .baseDir = dir.path}).status, status);
    }
    EXPECT_EQ(ser::readTable({.filename = "absent.json", .baseDir = dir.path}).status,
              ser::LoadResult::Status::missing);
    EXPECT_EQ(ser::readTable({.filename = "folder.json", .baseDir = dir.path}).status,
              ser::LoadResult::Status::unreadable);
}

TEST(TableSerializer, RefusesRecordsNestedBeyondTheLimit) {
    TempFolder dir;
    const std::size_t limit = ser::kMaxRecordDepth;
    // Gives as many nested lists as asked for: lists(2) is "[[]]".
    auto lists = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // Objects and lists count towards the same depth: an object around lists(limit) has limit + 1
    // levels and is refused, though lists(limit) alone passes. The 200000 levels stand for input
    // that could exhaust the stack of a parser that recurses without a limit.
    const std::vector<std::pair<std::string, ser::LoadResult::Status>> cases = {
        {lists(limit), ser::LoadResult::Status::ok},
        {lists(limit + 1), ser::LoadResult::Status::notJson},
        {lists(200000), ser::LoadResult::Status::notJson},
        {"{\"a\":" + lists(limit) + "}", ser::LoadResult::Status::notJson},
        // Brackets inside texts are no nesting, escaped quotes do not end a text.
        {"{\"s\":\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"}",
         ser::LoadResult::Status::ok},
    };
    for (const auto& [text, status] : cases) {
        dir.write("deep.json", text);
        const ser::LoadResult result =
            ser::readTable({.filename = "deep.json", .baseDir = dir.path});
        EXPECT_EQ(result.status, status) << text.substr(0, 40);
        // A refusal for depth shares the status notJson with plain syntax errors, so the reason
        // text is what tells them apart.
        if (status != ser::LoadResult::Status::ok) {
            EXPECT_NE(result.reason.find("nested deeper than"), std::string::npos) << result.reason;
        }
    }
}

TEST(TableSerializer, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    struct Case {
        WriteRestriction restriction;
        std::string log;
    };
    // The two restrictions stop a save at different steps, one while writing and one while
    // opening, and the log line has to name the right one.
    const std::vector<Case> cases = {
        {fullDisk(), "ERROR: Could not write file: "},
        {unwritableFolder(), "ERROR: Could not open file: Permission denied"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string old = "{\"score\":7}";
        dir.write("stats.json", old);
        const json bigger = {{"score", 8}, {"padding", std::string(4096, 'x')}};
        // The second callable owns its LogCapture, so the log has to be checked inside it; one
        // bool is all that comes out.
        const bool failed = holdsInChild([&] { c.restriction.apply(dir.path); },
                                         [&] {
                                             btw_test::LogCapture log;
                                             return !ser::saveTable({.targetTable = bigger,
                                                                     .filename = "stats.json",
                                                                     .baseDir = dir.path}) &&
                                                    !log.lines.empty() &&
                                                    log.lines.back().starts_with(c.log);
                                         });
        // Comes before the folder is read again and before dir goes out of scope.
        restoreFolder(dir.path);
        EXPECT_TRUE(failed) << c.restriction.what;
        EXPECT_EQ(dir.read("stats.json"), old) << c.restriction.what;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"stats.json"}) << c.restriction.what;
    }

    TempFolder dir;
    btw_test::LogCapture log;
    EXPECT_FALSE(ser::saveTable({.targetTable = json::object(),
                                 .filename = "stats.json",
                                 .baseDir = dir / "no-such-folder"}));
    ASSERT_FALSE(log.lines.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the system's own reason unchecked.
    EXPECT_EQ(log.lines.back().rfind("ERROR: Could not open file: ", 0), 0u) << log.lines.back();
}

// A process killed at any moment of a save leaves the old record or the new one, never a
// broken file.
TEST(TableSerializer, AKilledSaveLeavesTheOldOrTheNewFile) {
    TempFolder dir;
    // Two records of the same size, so that a kill is as likely to land in a save of either and
    // both outcomes are seen; large enough that a save takes several writes.
    const json small = {{"version", "a"}, {"padding", std::string(128 * 1024, 'x')}};
    const json large = {{"version", "b"}, {"padding", std::string(128 * 1024, 'y')}};
    // Puts a whole record in place before any child runs, so a kill during the very first save
    // still leaves something to load.
    ASSERT_TRUE(ser::saveTable({.targetTable = small, .filename = "v.json", .baseDir = dir.path}));

    // The fixed seed repeats the same save counts and delays on each run; where exactly a kill
    // lands still depends on scheduling.
    std::mt19937 rng(12345);
    int sawLarge = 0;
    for (int round = 0; round < 40; ++round) {
        // The child sends one byte through this pipe for each finished save, which lets the parent
        // count them.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child leaves this loop only by SIGKILL or _exit. Neither runs destructors, so
            // the child's copy of dir never acts on the folder the parent is still using.
            for (int i = 0;; ++i) {
                // Even turns save the first record and odd turns the second. After two reported
                // saves the file holds the second record, unless a further save has already
                // replaced it.
                ser::saveTable({.targetTable = i % 2 ? large : small,
                                .filename = "v.json",
                                .baseDir = dir.path});
                const char done = 1;
                if (::write(ready[1], &done, 1) != 1) {
                    ::_exit(1);
                }
            }
        }
        ::close(ready[1]);
        // Let a varying number of saves finish, then kill the child somewhere inside the next.
        const int saves = static_cast<int>(rng() % 4);
        // Each read blocks until the child reports a save. As the parent has closed its own write
        // end, a child that died early makes the read return 0 and fail the check instead of
        // hanging.
        for (int i = 0; i < saves; ++i) {
            char done;
            ASSERT_EQ(::read(ready[0], &done, 1), 1);
        }
        // Being volatile keeps the compiler from removing the empty delay loop.
        volatile unsigned spin = 0;
        const unsigned spins = rng() % 2'000'000;
        for (unsigned i = 0; i < spins; ++i) {
            spin = spin + 1;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);

        // The child has been waited for by now, so nothing can change the file during this load.
        const std::optional<json> back =
            ser::loadTable({.filename = "v.json", .baseDir = dir.path});
        ASSERT_TRUE(back) << "round " << round;
        ASSERT_TRUE(*back == small || *back == large) << "round " << round;
        sawLarge += *back == large;
    }
    // Without this check the test would also pass if the first record were the only one ever
    // found.
    EXPECT_GT(sawLarge, 0) << "no kill ever landed after a save of the second record";

    // The next save sweeps away what killed saves left.
    ASSERT_TRUE(ser::saveTable({.targetTable = small, .filename = "v.json", .baseDir = dir.path}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"v.json"});
}

}  // namespace
