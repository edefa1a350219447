/*
 * Checks a vault that holds one JSON record in memory and keeps it in a file. Loading lays the
 * stored values over the defaults, and a file it cannot read is set aside under a backup name
 * before the defaults take its place. An update finds a field by dotted key, tests a condition,
 * applies a modifier and changes the record in memory; the file follows on saveDataToFile() or,
 * with saveOnDataUpdate, on the update itself. Cases that touch files work in a TempFolder of
 * their own, and vaultIn() gives them the same defaults.
 */
#include "lib/twk_dataVault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "lib/twk_tableSerializer.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace {

using nlohmann::json;

// The kinds matter as much as the values, because a stored value is accepted only where it fits
// the kind of its default. The -1 for zen's stars lets a test tell a kept default from a plain
// zero.
const json kDefaults = {
    {"gameModes",
     {{"classic", {{"highScore", 0}, {"stars", 0}, {"last5Scores", json::array()}}},
      {"zen", {{"highScore", 0}, {"stars", -1}}}}},
    {"allTimeScore", 0},
    {"allWordsMade", json::object()},
};

lib::twk_dataVault vaultIn(const TempFolder& dir, bool saveOnDataUpdate = false) {
    return lib::twk_dataVault({.filename = "stats.json",
                               .baseDir = dir.path,
                               .saveOnDataUpdate = saveOnDataUpdate,
                               .defaultData = kDefaults});
}

json fileIn(const TempFolder& dir, const std::string& name = "stats.json") {
    return json::parse(dir.read(name));
}

TEST(DataVault, FirstStartWritesTheDefaults) {
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir);
    // Loading can write as well: with no file present it stores the defaults at once, without
    // saveOnDataUpdate or an explicit save.
    vault.loadDataFromFile();
    EXPECT_EQ(vault.data, kDefaults);
    EXPECT_EQ(fileIn(dir), kDefaults);
}

TEST(DataVault, StoredValuesWinAtEveryDepthAndNewDefaultsAppear) {
    TempFolder dir;
    // Written by an older version: no zen record, no allWordsMade, and a field of its own.
    dir.write(
        "stats.json",
        R"({"gameModes":{"classic":{"highScore":12,"last5Scores":[12,3]}},"allTimeScore":40,"retired":"x"})");
    lib::twk_dataVault vault = vaultIn(dir);
    vault.loadDataFromFile();
    // Starting from the defaults means that what the file lacks (classic's stars, zen,
    // allWordsMade) has to be filled in by the load. The stored list [12, 3] replaces the default
    // list whole, and "retired", which no default names, is carried along instead of dropped.
    json expected = kDefaults;
    expected["gameModes"]["classic"]["highScore"] = 12;
    expected["gameModes"]["classic"]["last5Scores"] = {12, 3};
    expected["allTimeScore"] = 40;
    expected["retired"] = "x";
    EXPECT_EQ(vault.data, expected);
}

TEST(DataVault, AnEmptyStoredRecordLoadsAsTheDefaults) {
    for (const std::string text : {"{}", " { } \n"}) {
        TempFolder dir;
        dir.write("stats.json", text);
        lib::twk_dataVault vault = vaultIn(dir);
        vault.loadDataFromFile();
        EXPECT_EQ(vault.data, kDefaults) << text;
        // An empty record is valid, so no backup may appear beside the file.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"stats.json"}) << text;
    }
}

// `levels` objects nested inside each other: {"a":{"a":...{}...}}.
std::string nestedObjects(std::size_t levels) {
    std::string text;
    // Starts at 1 because the innermost {} counts as a level: 3 gives {"a":{"a":{}}}. levels must
    // be at least 1, as levels - 1 is unsigned and would wrap at 0.
    for (std::size_t i = 1; i < levels; ++i) {
        text += "{\"a\":";
    }
    return text + "{}" + std::string(levels - 1, '}');
}

TEST(DataVault, AnUnreadableFileIsKeptUnderAFreeBackupNameBeforeTheDefaultsReplaceIt) {
    const std::vector<std::string> texts = {
        "not json at all", "", "{\"allTimeScore\": 4", "42", "\"text\"",
        // A list at the top is no record of ours either: it used to load as "nothing stored"
        // and be overwritten by the next save.
        "[]", "[1,2]",
        // Deeper than any record we write; used to overflow the stack on every start.
        std::string(100000, '[') + std::string(100000, ']'), nestedObjects(65)};
    for (const std::string& text : texts) {
        // Cut short because one of the texts is 200000 characters long and would flood a failure
        // message.
        const std::string label = text.substr(0, 20);
        TempFolder dir;
        // Takes the first backup name, so the vault has to go on to "stats.json.corrupt.1" instead
        // of writing over the older backup.
        dir.write("stats.json.corrupt", "an older backup");
        dir.write("stats.json", text);
        btw_test::LogCapture log;  // the record printer runs while logging is on
        lib::twk_dataVault vault = vaultIn(dir);
        vault.loadDataFromFile();
        EXPECT_EQ(vault.data, kDefaults) << label;
        EXPECT_EQ(fileIn(dir), kDefaults) << label;
        EXPECT_EQ(dir.read("stats.json.corrupt"), "an older backup") << label;
        EXPECT_EQ(dir.read("stats.json.corrupt.1"), text) << "kept byte for byte: " << label;
    }
}

// No stored file is read whatever its size: past the vault's bound (4 MiB unless its owner
// gives another) a well-formed file is as unreadable as a damaged one.
TEST(DataVault, AStoredFileLargerThanItsBoundIsKeptAsideUnread) {
    // The text is well-formed JSON at any length, so size alone can be the reason for refusing it.
    // The file is slightly longer than `bytes`, by the fields around the padding.
    const auto bigRecord = [](std::size_t bytes) {
        return "{\"allTimeScore\": 7, \"pad\": \"" + std::string(bytes, 'x') + "\"}";
    };
    struct Case {
        const char* what;
        std::optional<std::uintmax_t> bound;  // nullopt: the vault's default
        std::size_t bytes;
        bool loads;
    };
    // 5 MiB is 5242880 bytes against a default bound of 4194304, while 300000 bytes fit easily.
    // The last case shows that an owner's bound of 1024 refuses a file the default would accept.
    const Case cases[] = {
        {"default bound, a large statistics file", std::nullopt, 300'000, true},
        {"default bound, 5 MiB", std::nullopt, 5u << 20, false},
        {"an owner's bound", 1024, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string text = bigRecord(c.bytes);
        dir.write("stats.json", text);
        btw_test::LogCapture log(false);
        lib::twk_dataVaultOptions options{
            .filename = "stats.json", .baseDir = dir.path, .defaultData = kDefaults};
        // Set only when the case names a bound, so the first two cases run with what the options
        // hold by themselves.
        if (c.bound) {
            options.maxFileBytes = c.bound;
        }
        lib::twk_dataVault vault(options);
        vault.loadDataFromFile();
        // "pad" is in no default, so finding it proves that the file's own record was loaded.
        EXPECT_EQ(vault.data.contains("pad"), c.loads);
        if (!c.loads) {
            EXPECT_EQ(vault.data, kDefaults);
            EXPECT_EQ(dir.read("stats.json.corrupt").size(), text.size());
        }
    }
}

TEST(DataVault, NestingUpToTheLimitLoads) {
    TempFolder dir;
    // The limit itself still loads; the 65 levels refused in the test above show that it lies
    // below that.
    dir.write("stats.json", nestedObjects(twk_tableSerializer::kMaxRecordDepth));
    lib::twk_dataVault vault = vaultIn(dir);
    vault.loadDataFromFile();
    EXPECT_TRUE(vault.data["a"].is_object());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"stats.json"});
}

TEST(DataVault, ABackupNeverRemovesWhatHoldsItsName) {
    TempFolder dir;
    // A folder with a file in it holds the first name here. Clearing the way for the backup would
    // lose keep.txt, so the vault tries .corrupt, then .corrupt.1, and settles on .corrupt.2.
    std::filesystem::create_directory(dir / "stats.json.corrupt");
    dir.write("stats.json.corrupt/keep.txt", "mine");
    dir.write("stats.json.corrupt.1", "older");
    dir.write("stats.json", "broken");
    lib::twk_dataVault vault = vaultIn(dir);
    vault.loadDataFromFile();
    EXPECT_EQ(dir.read("stats.json.corrupt/keep.txt"), "mine");
    EXPECT_EQ(dir.read("stats.json.corrupt.1"), "older");
    EXPECT_EQ(dir.read("stats.json.corrupt.2"), "broken");
    EXPECT_EQ(fileIn(dir), kDefaults);
}

TEST(DataVault, AStoredValueOfAnotherKindKeepsTheDefault) {
    struct Case {
        std::string stored;
        json::json_pointer where;
        json expected;
    };
    // Each file is a readable record with one field in question. "7" and true are no numbers, and
    // 18446744073709551615 is 2^64 - 1, past the signed maximum of 9223372036854775807 that a
    // later case accepts. "retired" has no default to fall back on, so its out-of-range number is
    // left out altogether, which the expected null stands for.
    const std::vector<Case> cases = {
        {R"({"gameModes":{"classic":"oops"}})", json::json_pointer("/gameModes/classic"),
         kDefaults["gameModes"]["classic"]},
        {R"({"allTimeScore":"7"})", json::json_pointer("/allTimeScore"), 0},
        {R"({"allTimeScore":true})", json::json_pointer("/allTimeScore"), 0},
        {R"({"allWordsMade":[1]})", json::json_pointer("/allWordsMade"), json::object()},
        {R"({"gameModes":{"zen":{"stars":{}}}})", json::json_pointer("/gameModes/zen/stars"), -1},
        // Whole numbers beyond the signed 64-bit range would read as other values.
        {R"({"allTimeScore":18446744073709551615})", json::json_pointer("/allTimeScore"), 0},
        {R"({"allTimeScore":1e300})", json::json_pointer("/allTimeScore"), 0},
        {R"({"retired":18446744073709551615})", json::json_pointer("/retired"), nullptr},
        // Values of the default's kind still win, fractions where whole numbers were included.
        {R"({"allTimeScore":9223372036854775807})", json::json_pointer("/allTimeScore"),
         9223372036854775807},
        {R"({"allTimeScore":2.5})", json::json_pointer("/allTimeScore"), 2.5},
        {R"({"retired":"x"})", json::json_pointer("/retired"), "x"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        dir.write("stats.json", c.stored);
        btw_test::LogCapture log;
        lib::twk_dataVault vault = vaultIn(dir);
        vault.loadDataFromFile();
        // Asks contains() first, because operator[] on a non-const json would insert a missing
        // field instead of reporting it.
        const json found = vault.data.contains(c.where) ? vault.data[c.where] : json();
        EXPECT_EQ(found, c.expected) << c.stored;
        // True when the load turned the stored value down. For "7" the vault holds 0, the two
        // differ, and a log line must say so; for 2.5 they are equal and no such line may appear.
        const bool kept = found != json::parse(c.stored)[c.where];
        const bool logged = std::any_of(log.lines.begin(), log.lines.end(), [](const auto& l) {
            return l.find("the default is kept") != std::string::npos;
        });
        EXPECT_EQ(logged, kept) << c.stored;
        // One unfit value costs only that value: the file stays in place and no backup is made.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"stats.json"}) << "not a damaged file";
    }
}

TEST(DataVault, WholeNumberArithmeticSaturatesAtTheEndsOfItsRange) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        json start;
        std::string modifier;
        json by;
        json after;
    };
    // The first five cases sit at or next to an end of the range, where a plain signed addition
    // could overflow, which C++ leaves undefined. A negative step turns the direction round, so
    // each modifier is tried at both ends. -5 + kMax fits and must come out exact, which a detour
    // through double would not give. 1e308 + 1e308 exceeds the largest double and stops there
    // instead of becoming infinity, which JSON cannot hold.
    const std::vector<Case> cases = {
        {kMax, "increment", 1, kMax},
        {kMax - 1, "increment", 1, kMax},
        {kMin, "decrement", 1, kMin},
        {kMin, "increment", -1, kMin},
        {kMax, "decrement", -1, kMax},
        {-5, "increment", kMax, kMax - 5},
        {1e308, "increment", 1e308, 1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        lib::twk_dataVault vault = vaultIn(dir);
        vault.data["allTimeScore"] = c.start;
        // Stopping at an end of the range still counts as applied, so a caller learns of it only
        // from the value.
        EXPECT_EQ(
            vault.update({.key = "allTimeScore", .value = c.by, .modifier = {.id = c.modifier}}),
            lib::twk_dataVaultUpdateResult::applied)
            << c.start << " " << c.modifier << " " << c.by;
        EXPECT_EQ(vault.data["allTimeScore"], c.after)
            << c.start << " " << c.modifier << " " << c.by;
    }
    // A number out of range put into the record directly is not counted on.
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir);
    // 2^64 - 1 is held as an unsigned number. The update fails and leaves it alone, where loading
    // a file would have replaced it by the default.
    vault.data["allTimeScore"] = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(vault.update({.key = "allTimeScore", .value = 1, .modifier = {.id = "increment"}}),
              lib::twk_dataVaultUpdateResult::failed);
    EXPECT_EQ(vault.data["allTimeScore"], std::numeric_limits<std::uint64_t>::max());
}

TEST(DataVault, UpdateTellsAConditionNotMetFromAnUpdateThatCannotBeMade) {
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir);
    vault.data["allTimeScore"] = 10;
    vault.data["gameModes"]["zen"]["stars"] = "x";
    using R = lib::twk_dataVaultUpdateResult;
    // The condition reads "new value against stored value": 4 > 10 does not hold, while 40 > 10
    // below does.
    EXPECT_EQ(vault.update({.key = "allTimeScore", .value = 4, .condition = ">"}),
              R::conditionNotMet);
    EXPECT_EQ(vault.update({.key = "allTimeScore", .value = 40, .condition = ">"}), R::applied);
    // A number cannot be compared with the text "x", so this is a failure and not an unmet
    // condition, which a caller may take as a normal outcome such as no new high score.
    EXPECT_EQ(vault.update({.key = "gameModes.zen.stars", .value = 4, .condition = ">"}),
              R::failed);
    EXPECT_EQ(
        vault.update({.key = "gameModes.zen.stars", .value = 4, .modifier = {.id = "increment"}}),
        R::failed);
    // The record "nothing" does not exist, and an update does not create records on the way to a
    // field.
    EXPECT_EQ(vault.update({.key = "gameModes.nothing.stars", .value = 4}), R::failed);
}

TEST(DataVault, UpdateValueAppliesConditionsAndModifiers) {
    struct Case {
        const char* what;
        json current;
        json value;
        // Both comparisons are strict, so an equal value changes nothing. A condition the vault
        // does not know, such as ">=", refuses the update instead of being ignored.
        std::string condition;
        // The moving average shifts the current value by its distance to the new one over the
        // divisor: 10 + (20 - 10) / 2 = 15, and with divisor 1 it lands on 20. Combining weighs
        // both averages by their counts and does not use `value`: (2.0 * 3 + 4.0 * 1) / 4 = 2.5.
        lib::twk_dataVaultModifier modifier;
        bool applied;
        json after;
    };
    // The two averages treat a zero count differently. A moving average with divisor 0 is refused,
    // while combining with both divisors 0 reports success and keeps 2.0. Fractional results show
    // up as fractions even where the field held a whole number, as 3 + 0.5 = 3.5 does.
    const std::vector<Case> cases = {
        {"replace", 3, 9, "none", {}, true, 9},
        {"replace by any type", 3, "text", "none", {}, true, "text"},
        {"> with a greater value", 3, 4, ">", {}, true, 4},
        {"> with an equal value", 3, 3, ">", {}, false, 3},
        {"> with a smaller value", 3, 2, ">", {}, false, 3},
        {"< with a smaller value", 3, 2, "<", {}, true, 2},
        {"< with an equal value", 3, 3, "<", {}, false, 3},
        {"unknown condition", 3, 9, ">=", {}, false, 3},
        {"increment", 3, 2, "none", {.id = "increment"}, true, 5},
        {"increment by a fraction", 3, 0.5, "none", {.id = "increment"}, true, 3.5},
        {"decrement", 3, 5, "none", {.id = "decrement"}, true, -2},
        {"moving average of two",
         10,
         20,
         "none",
         {.id = "cumulativeMovingAverage", .divisor = 2},
         true,
         15.0},
        {"moving average of one",
         10,
         20,
         "none",
         {.id = "cumulativeMovingAverage", .divisor = 1},
         true,
         20.0},
        {"moving average over no samples",
         10,
         20,
         "none",
         {.id = "cumulativeMovingAverage", .divisor = 0},
         false,
         10},
        {"combined averages",
         2.0,
         nullptr,
         "none",
         {.id = "combineAverages",
          .existingAverageDivisor = 3,
          .additionalAverage = 4.0,
          .additionalAverageDivisor = 1},
         true,
         2.5},
        {"combined averages over no samples",
         2.0,
         nullptr,
         "none",
         {.id = "combineAverages",
          .existingAverageDivisor = 0,
          .additionalAverage = 4.0,
          .additionalAverageDivisor = 0},
         true,
         2.0},
        {"unknown modifier", 3, 2, "none", {.id = "multiply"}, false, 3},
        {"increment of a text", "3", 2, "none", {.id = "increment"}, false, "3"},
        {"> against a text", "3", 2, ">", {}, false, "3"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        lib::twk_dataVault vault = vaultIn(dir);
        // Written straight into data, which skips the checks made on loading and so allows a text
        // in a field whose default is a number.
        vault.data["gameModes"]["classic"]["highScore"] = c.current;
        const bool applied = vault.updateValue({.key = "gameModes.classic.highScore",
                                                .value = c.value,
                                                .condition = c.condition,
                                                .modifier = c.modifier});
        EXPECT_EQ(applied, c.applied) << c.what;
        EXPECT_EQ(vault.data["gameModes"]["classic"]["highScore"], c.after) << c.what;
        // A neighbouring field must come through untouched, whether or not the update was applied.
        EXPECT_EQ(vault.data["gameModes"]["classic"]["stars"], 0) << c.what;
    }
}

TEST(DataVault, UpdateValueRefusesKeysThatNameNoField) {
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir, /*saveOnDataUpdate=*/true);
    // In turn: no key at all, a record that does not exist, a path that goes on below a number,
    // and an empty part between two dots. Only the last part of a key may be missing from the
    // record, as the final update here shows.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("gameModes.timeTrial.highScore"),
          std::optional<std::string>("allTimeScore.deeper"),
          std::optional<std::string>("gameModes..highScore")}) {
        EXPECT_FALSE(vault.updateValue({.key = key, .value = 5})) << key.value_or("(none)");
        EXPECT_EQ(vault.data, kDefaults) << key.value_or("(none)");
    }
    // The vault was never loaded, so the folder is still empty, and a refused key must not trigger
    // a save even with saveOnDataUpdate on.
    EXPECT_EQ(dir.names(), std::vector<std::string>{}) << "nothing to save for a bad key";

    // A field the defaults lack is created at an existing record.
    EXPECT_TRUE(vault.updateValue({.key = "gameModes.zen.visits", .value = 1}));
    EXPECT_EQ(vault.data["gameModes"]["zen"]["visits"], 1);
}

TEST(DataVault, SaveOnDataUpdateWritesEvenWhenTheConditionFails) {
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir, /*saveOnDataUpdate=*/true);
    vault.data["allTimeScore"] = 50;  // written into data directly, saved by the next update
    // 10 > 50 does not hold, so the call returns false, yet the whole record is saved. A false
    // result therefore does not mean that the file is unchanged.
    EXPECT_FALSE(vault.updateValue({.key = "allTimeScore", .value = 10, .condition = ">"}));
    EXPECT_EQ(fileIn(dir)["allTimeScore"], 50);

    // This vault never loads the file, so its save replaces the stored record with its own: the
    // defaults plus the 99.
    lib::twk_dataVault quiet = vaultIn(dir);
    EXPECT_TRUE(quiet.updateValue({.key = "allTimeScore", .value = 99}));
    EXPECT_EQ(fileIn(dir)["allTimeScore"], 50) << "only an explicit save writes";
    EXPECT_TRUE(quiet.saveDataToFile());
    EXPECT_EQ(fileIn(dir)["allTimeScore"], 99);
}

TEST(DataVault, CountersStayWholeNumbersInTheFile) {
    TempFolder dir;
    lib::twk_dataVault vault = vaultIn(dir);
    ASSERT_TRUE(
        vault.updateValue({.key = "allTimeScore", .value = 4, .modifier = {.id = "increment"}}));
    ASSERT_TRUE(vault.saveDataToFile());
    // The comma is part of the check, as "4," matches neither 4.0 nor 40. It is there because
    // nlohmann's json writes keys in sorted order, which puts allWordsMade right after
    // allTimeScore.
    EXPECT_NE(dir.read("stats.json").find("\"allTimeScore\":4,"), std::string::npos)
        << dir.read("stats.json");
}

TEST(DataVault, DefaultsAreCopiedAndTheDefaultNameUsesTheClock) {
    json defaults = {{"a", {{"b", 1}}}};
    // The fixed clock makes the generated name predictable: 1234.0 appears in it as 1234, without
    // a fraction.
    lib::twk_dataVault vault({.defaultData = defaults, .clockMs = [] { return 1234.0; }});
    // Changes a nested field, where a vault that shared the caller's record would turn the
    // caller's 1 into 2.
    vault.data["a"]["b"] = 2;
    EXPECT_EQ(defaults["a"]["b"], 1);
    EXPECT_EQ(vault.filename(), "dataVault-1234.json");
}

}  // namespace
