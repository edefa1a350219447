/*
 * Checks the statistics screen at two levels. Most tests call scene_stats::sections directly with
 * statistics and a dictionary size, and pick single lines out of the result with valueOf. They
 * start from a copy of the configured defaults and overwrite just the keys of interest. The last
 * test opens the real screen on a sparse statistics file and reads the same figures from its text
 * objects, then leaves it with the back key.
 */
#include "screens/scene_stats.h"

#include <gtest/gtest.h>

#include "tests/screens/loopWorld.h"

namespace {

using looptest::world;
using screens::scene_stats;

// The value shown for the label in the section of that title.
std::string valueOf(const std::vector<scene_stats::section>& sections, const std::string& title,
                    const std::string& label) {
    for (const auto& s : sections) {
        if (s.title != title) {
            continue;
        }
        for (const auto& [l, v] : s.lines) {
            if (l == label) {
                return v;
            }
        }
        // The search stops at the first section with the title. The two marker texts let a failed
        // comparison say whether the line or the whole section was absent.
        return "<no line>";
    }
    return "<no section>";
}

// The configuration's default statistics, read once from a world built for that alone.
nlohmann::json freshStats() {
    // Building a world is done once, on the first call. Callers receive a copy, so a test that
    // edits its statistics cannot affect the next one.
    static const nlohmann::json defaults = [] {
        world w;
        return w.harness.context().globals.defaultAppStatsData;
    }();
    return defaults;
}

TEST(Stats, AFreshInstallShowsZerosEverywhere) {
    const auto sections = scene_stats::sections(freshStats(), 1234);
    // The size is asserted before the sections are indexed. The lifetime figures come first and
    // the game modes follow, with zen last.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].title, "LIFETIME");
    EXPECT_EQ(sections[2].title, "TIMETRIAL");
    EXPECT_EQ(valueOf(sections, "LIFETIME", "Games Played"), "0");
    EXPECT_EQ(valueOf(sections, "LIFETIME", "Play Time"), "0 seconds");
    EXPECT_EQ(valueOf(sections, "LIFETIME", "Average Solve Time"), "0 seconds");
    EXPECT_EQ(valueOf(sections, "LIFETIME", "Dictionary Completion"), "0 % (0 of 1234)");
    EXPECT_EQ(valueOf(sections, "CLASSIC", "Stars Earned"), "0 of 3");
    EXPECT_EQ(valueOf(sections, "LIGHTNING", "Average Score (Last 5 Games)"), "0");
    // Zen has only its three lines.
    ASSERT_EQ(sections[4].title, "ZEN");
    std::vector<std::string> zen;
    for (const auto& line : sections[4].lines) {
        zen.push_back(line.first);
    }
    EXPECT_EQ(zen, (std::vector<std::string>{"High Score", "Games Played", "Play Time"}));
    // Classic has six lines where zen has three, so the shorter list is particular to zen.
    EXPECT_EQ(sections[1].lines.size(), 6u);
}

TEST(Stats, FiguresAreWrittenInTheirShortForms) {
    // The classic entries are written under gameModes.classic and the lifetime entries at the top
    // level. Empty braces change nothing, which leaves the defaults in place.
    struct Case {
        nlohmann::json classic;
        nlohmann::json lifetime;
        std::string title, label, expected;
    };
    // Seconds turn into larger units at 60 and 3600, so 90 gives 1.5 minutes while 59 stays as it
    // is. Times keep at most two decimals (3.2666 becomes 3.27), and average scores round to whole
    // numbers with halves going up (12.5 becomes 13). The last scores average to (10 + 11 + 12) /
    // 3 = 11, and 3 words of 1000 make 0.3 %. Stars are held between 0 and 3, and a negative or
    // non-numeric score or count shows as 0.
    const Case cases[] = {
        {{}, {{"totalAllPlayTimeInSeconds", 90}}, "LIFETIME", "Play Time", "1.5 minutes"},
        {{}, {{"totalAllPlayTimeInSeconds", 59}}, "LIFETIME", "Play Time", "59 seconds"},
        {{}, {{"totalAllPlayTimeInSeconds", 3600}}, "LIFETIME", "Play Time", "1 hours"},
        {{},
         {{"averageSolveTimeInSeconds", 3.2666}},
         "LIFETIME",
         "Average Solve Time",
         "3.27 seconds"},
        {{{"averageScore", 12.5}}, {}, "CLASSIC", "Average Score", "13"},
        {{{"averageScore", 12.49}}, {}, "CLASSIC", "Average Score", "12"},
        {{{"last5Scores", {10, 11, 12}}}, {}, "CLASSIC", "Average Score (Last 5 Games)", "11"},
        {{{"stars", 7}}, {}, "CLASSIC", "Stars Earned", "3 of 3"},
        {{{"stars", -2}}, {}, "CLASSIC", "Stars Earned", "0 of 3"},
        {{{"highScore", -5}}, {}, "CLASSIC", "High Score", "0"},
        {{{"highScore", "lots"}}, {}, "CLASSIC", "High Score", "0"},
        {{}, {{"totalAllGamesPlayed", "many"}}, "LIFETIME", "Games Played", "0"},
        {{},
         {{"allWordsMade", {{"CAT", 1}, {"DOG", 1}, {"EMU", 1}}}},
         "LIFETIME",
         "Dictionary Completion",
         "0.3 % (3 of 1000)"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that values set by an earlier case do not carry over.
        nlohmann::json stats = freshStats();
        for (const auto& [key, value] : c.lifetime.items()) {
            stats[key] = value;
        }
        for (const auto& [key, value] : c.classic.items()) {
            stats["gameModes"]["classic"][key] = value;
        }
        EXPECT_EQ(valueOf(scene_stats::sections(stats, 1000), c.title, c.label), c.expected)
            << c.label << " of " << stats.dump();
    }
}

TEST(Stats, AnEmptySevenLetterListShowsNoPercentRatherThanADivisionByZero) {
    nlohmann::json stats = freshStats();
    // One word made out of a list of none: the count is still shown, but the percentage is 0.
    stats["allWordsMade"] = {{"CAT", 1}};
    EXPECT_EQ(valueOf(scene_stats::sections(stats, 0), "LIFETIME", "Dictionary Completion"),
              "0 % (1 of 0)");
    // A missing key is treated like an empty collection of words.
    stats.erase("allWordsMade");
    EXPECT_EQ(valueOf(scene_stats::sections(stats, 0), "LIFETIME", "Dictionary Completion"),
              "0 % (0 of 0)");
}

TEST(Stats, TheScreenListsTheStoredFiguresAndGoesBack) {
    // Most keys are absent here, so the screen has to open and fill its lines from incomplete
    // statistics.
    nlohmann::json stats = {{"totalAllGamesPlayed", 4},
                            {"gameModes", {{"zen", {{"highScore", 45}}}}}};
    world w({.statsFile = stats});
    ASSERT_TRUE(w.harness.open("scene_stats", {{"backSceneName", "scene_mainMenu"}}));
    // The value texts are named after the section title and the label, joined by "_value_".
    // Changing a label therefore changes the name looked up here.
    EXPECT_EQ(w.textOf("LIFETIME_value_Games Played"), "4");
    EXPECT_EQ(w.textOf("ZEN_value_High Score"), "45");
    // The total is taken from the loaded dictionary, so the test does not depend on the length of
    // the word list.
    const size_t words =
        w.harness.services().dictionaryAtlas->getDictionaryLength("wordListLength7");
    EXPECT_EQ(w.textOf("LIFETIME_value_Dictionary Completion"),
              "0 % (0 of " + std::to_string(words) + ")");
    // The sections stack downwards without overlapping.
    const platform::Bounds lifetime = w.harness.find("header_LIFETIME")->contentBounds();
    const platform::Bounds classic = w.harness.find("header_CLASSIC")->contentBounds();
    // The gap of more than 700 units between the headers leaves room for the lifetime lines, which
    // lie between them.
    EXPECT_GT(classic.yMin, lifetime.yMax + 700);
    // The key leads to the scene that was passed as backSceneName when the screen was opened.
    w.harness.pressKey("back");
    w.settle();
    EXPECT_EQ(w.current(), "scene_mainMenu");
}

}  // namespace
