/*
 * Pins the behaviour of the table helpers: merging, copying, shuffling, walking by key and binary
 * search, plus the random source behind randomInt. The merge tests change a target record in place
 * and mostly compare the whole result, so a field lost or added by accident shows as well. The
 * random source is set through a free function and would outlast a test, so a test that injects
 * one holds a RandomScope, which sets an empty source when it ends. Positions count from one, in
 * the shuffle's draws as in the search results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"
#include "tests/support/headlessRuntime.h"

using nlohmann::json;
namespace tl = tarnwickLib;

namespace {

// Restores the built-in random generator when a test that injected one ends.
struct RandomScope {
    // The source may capture locals of the test by reference, so declare those before the scope:
    // locals are destroyed in reverse order, and the source is then replaced before anything it
    // refers to goes away.
    explicit RandomScope(tl::RandomIntSource source) { tl::setRandomIntSource(std::move(source)); }
    ~RandomScope() { tl::setRandomIntSource({}); }
};

}  // namespace

TEST(TableMerge, WithoutOverwriteTheTargetWinsAtEveryDepth) {
    json target = R"({"sound": false, "nested": {"keep": 0, "deeper": {"x": "mine"}},
                      "list": [1]})"_json;
    const json source = R"({"sound": true, "added": 5, "nested": {"keep": 9, "new": 1,
                            "deeper": {"x": "theirs", "y": 2}}, "list": [7, 8]})"_json;
    // Without overwrite only fields the target lacks are taken over: "added", "nested.new" and
    // "nested.deeper.y". Both sides hold a record at "nested", so the merge goes down into it. A
    // list counts as one value, so [1] stays and gains nothing from [7, 8].
    tl::tableMerge(target, source, false);
    EXPECT_EQ(target, R"({"sound": false, "added": 5, "list": [1],
                         "nested": {"keep": 0, "new": 1, "deeper": {"x": "mine", "y": 2}}})"_json);
}

TEST(TableMerge, WithOverwriteTheSourceWinsButNestedTargetFieldsStay) {
    json defaults = R"({"isSoundEnabled": true, "classic": {"highScore": 0, "stars": 0,
                        "last5Scores": [0, 0, 0]}, "onlyDefault": 1})"_json;
    const json stored = R"({"isSoundEnabled": false, "classic": {"highScore": 12,
                            "last5Scores": [12]}, "onlyStored": "s"})"_json;
    json& result = tl::tableMerge(defaults, stored, true);
    // The target itself comes back, not a copy, so a caller may go on with either name.
    EXPECT_EQ(&result, &defaults);
    EXPECT_EQ(defaults, R"({"isSoundEnabled": false, "onlyDefault": 1, "onlyStored": "s",
                           "classic": {"highScore": 12, "stars": 0, "last5Scores": [12]}})"_json);
}

TEST(TableMerge, NullCountsAsAMissingFieldBothWays) {
    for (const bool overwrite : {false, true}) {
        json target = R"({"font": null, "size": 12, "nested": {"n": 1}})"_json;
        const json source = R"({"font": "CicleSemi", "size": null, "nested": null})"_json;
        // A null in the target is filled even without overwrite, and a null in the source erases
        // nothing even with it, so both rounds give the same record.
        tl::tableMerge(target, source, overwrite);
        EXPECT_EQ(target, R"({"font": "CicleSemi", "size": 12, "nested": {"n": 1}})"_json)
            << "overwrite " << overwrite;
    }
}

TEST(TableMerge, RecordReplacesScalarOnlyWhenOverwriting) {
    json a = {{"k", 1}};
    json b = {{"k", 1}};
    const json source = {{"k", {{"x", 1}}}};
    tl::tableMerge(a, source, true);
    tl::tableMerge(b, source, false);
    EXPECT_EQ(a, source);
    EXPECT_EQ(b, json({{"k", 1}}));
}

// `levels` objects nested inside each other, the innermost holding {"leaf": leaf}. Parsed from
// text, as the parser, unlike a copy, needs no stack per level.
json deepRecord(std::size_t levels, int leaf) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
        text += "{\"a\":";
    }
    // The leaf lies `levels` steps of "a" below the root: deepRecord(2, 7) gives
    // {"a":{"a":{"leaf":7}}}.
    text += "{\"leaf\":" + std::to_string(leaf) + "}" + std::string(levels, '}');
    return json::parse(text);
}

TEST(TableMerge, MergesRecordsOfAnyDepthWithoutRecursion) {
    constexpr std::size_t kLevels = 200000;
    json target = deepRecord(kLevels, 1);
    const json source = deepRecord(kLevels, 2);
    tl::tableMerge(target, source, /*overwrite=*/true);
    // Walks down by pointer and checks the leaf alone, since copying or comparing whole records
    // would recurse once per level and could exhaust the stack at this depth.
    const json* at = &target;
    for (std::size_t i = 0; i < kLevels; ++i) {
        at = &(*at)["a"];
    }
    EXPECT_EQ((*at)["leaf"], 2);
}

TEST(Tables, ContainsAndLengthLookAtEveryField) {
    const json record = {{"a", 1}, {"b", "two"}, {"c", false}};
    EXPECT_TRUE(tl::tableContains(record, "two"));
    EXPECT_TRUE(tl::tableContains(record, false));
    EXPECT_FALSE(tl::tableContains(record, 2));
    EXPECT_TRUE(tl::tableContains(json{3, 4}, 4));
    EXPECT_EQ(tl::tableLength(record), 3u);
    EXPECT_EQ(tl::tableLength(json{1, 2, 3, 4}), 4u);
    // A text is no table, so its length is 0 and not its three characters.
    EXPECT_EQ(tl::tableLength(json("abc")), 0u);
}

TEST(Tables, CopiesShareNothingWithTheirSource) {
    json source = {{"a", {{"b", {1, 2}}}}};
    json deep = tl::deepTableCopy(source);
    json shallow = tl::shallowTableCopy(source);
    // Changes a value two levels down, where a copy that shared its nested records would show 99
    // too.
    source["a"]["b"][0] = 99;
    EXPECT_EQ(deep["a"]["b"][0], 1);
    EXPECT_EQ(shallow["a"]["b"][0], 1);
    EXPECT_EQ(tl::deepTableCopy(json(5)), 5);
}

TEST(TableShuffle, SwapsEachPositionWithADrawnOneFromTheEnd) {
    std::vector<std::pair<std::int64_t, std::int64_t>> draws;
    RandomScope random([&](std::int64_t lo, std::int64_t hi) {
        draws.emplace_back(lo, hi);
        return lo;  // always swap with the first position
    });
    json list = {"a", "b", "c", "d"};
    tl::tableShuffle(list);
    // i = 4: swap 4,1 -> d b c a; i = 3: swap 3,1 -> c b d a; i = 2: swap 2,1 -> b c d a.
    EXPECT_EQ(list, json({"b", "c", "d", "a"}));
    // The upper bound shrinks with i, and position 1 gets no draw because nothing is left to swap
    // it with. Drawing from the full 1 to 4 each time would still keep every element but favour
    // some orders over others.
    EXPECT_EQ(draws, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 4}, {1, 3}, {1, 2}}));
}

TEST(TableShuffle, KeepsEveryElementWithTheRealGenerator) {
    json list = json::array();
    for (int i = 0; i < 50; ++i) {
        list.push_back(i);
    }
    json shuffled = list;
    tl::tableShuffle(shuffled);
    // Fifty elements come back in their old order with a chance of 1 in 50!, so this does not fail
    // by luck. Sorting afterwards shows that none was lost or doubled.
    EXPECT_NE(shuffled, list);
    std::vector<int> values = shuffled.get<std::vector<int>>();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(json(values), list);
}

TEST(RandomIntSourceBinding, DrawsFromTheRuntimesGeneratorWhileItLivesThenRestores) {
    btw_test::HeadlessRuntime bound({.seed = 7});
    // This outer source returns the lower bound, which lets the last check tell "the previous
    // source is back" (always 5) from "the built-in generator is back" (5 to 9).
    RandomScope injected([](std::int64_t lo, std::int64_t) { return lo; });
    {
        platform::Random twin = bound.runtime.random();  // the same state, drawn in step
        tl::RandomIntSourceBinding binding(bound.runtime);
        std::vector<std::int64_t> drawn, expected;
        for (int i = 0; i < 20; ++i) {
            drawn.push_back(tl::randomInt(1, 1000));
            expected.push_back(twin.range(1, 1000));
        }
        EXPECT_EQ(drawn, expected);
        // A range wider than an int is drawn elsewhere, still within it.
        constexpr std::int64_t kWide = std::int64_t{1} << 40;
        const std::int64_t wide = tl::randomInt(kWide, kWide + 3);
        EXPECT_GE(wide, kWide);
        EXPECT_LE(wide, kWide + 3);
        // The wide draw must leave the runtime's generator where it was: twin made no such draw,
        // so the two agree here only if neither is ahead.
        EXPECT_EQ(twin.range(1, 1000), bound.runtime.random().range(1, 1000));
    }
    EXPECT_EQ(tl::randomInt(5, 9), 5);  // the injected source is back
}

TEST(PairsByKeys, WalksKeysInByteOrderOrByComparator) {
    const json record = {{"b", 2}, {"a", 1}, {"Z", 26}};
    std::vector<std::string> keys;
    for (const auto& [key, value] : tl::pairsByKeys(record)) {
        keys.push_back(key + "=" + value->dump());
    }
    // Bytes decide the order, so "Z" (0x5A) comes before "a" (0x61).
    EXPECT_EQ(keys, (std::vector<std::string>{"Z=26", "a=1", "b=2"}));

    keys.clear();
    for (const auto& [key, value] :
         tl::pairsByKeys(record, [](const std::string&x, const std::string&y) { return x > y; })) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "Z"}));
}

TEST(BinarySearch, FindsPositionsFromOneOrNothing) {
    // The search halves the list, so it must already be sorted by the searched field in the order
    // the search compares by, here uppercase before lowercase.
    const json words = R"([{"word": "ALPHA"}, {"word": "Zebra"}, {"word": "apple"},
                           {"word": "mango"}, {"word": "zz"}])"_json;
    const json nested = R"([{"a": {"b": 1}}, {"a": {"b": 4}}, {"a": {"b": 9}}])"_json;
    const struct {
        const json* list;
        json value;
        const char* path;
        std::optional<std::size_t> position;
    } cases[] = {
        {&words, "ALPHA", "word", 1},                                 // the first
        {&words, "zz", "word", 5},                                    // the last
        {&words, "apple", "word", 3},                                 // "Z" sorts before "a"
        {&words, "mango", "word", 4},   {&words, "AAA", "word", {}},  // below the first
        {&words, "zzz", "word", {}},                                  // above the last
        {&words, "banana", "word", {}},                               // between two keys
        {&nested, 4, "a.b", 2},                                       // dotted path
        {&nested, 9.0, "a.b", 3},                                     // numbers compare by value
        {&nested, 5, "a.b", {}},        {&nested, 4, "a.c", {}},      // a path that leads nowhere
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tl::binarySearch(*c.list, c.value, c.path), c.position)
            << c.value << " at " << c.path;
    }
    EXPECT_EQ(tl::binarySearch(json::array(), "a", "word"), std::nullopt);
}
