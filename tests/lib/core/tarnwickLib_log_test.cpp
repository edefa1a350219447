/*
 * Pins down the exact text the library writes for numbers, log lines and JSON records. Most tests
 * hold a log capture, which gathers the lines in order and also sets whether logging is on, then
 * compare them with literal strings. The switch is shared with the platform layer and decides more
 * than output: with logging off, an error is not raised and the deep text form is empty. A change
 * to spacing, order or punctuation in these formats therefore shows up here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/tarnwickLib.h"
#include "platform/log.h"
#include "tests/support/logCapture.h"

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace tl = tarnwickLib;

// Fourteen significant digits hide binary rounding: 0.1 + 0.2 is stored slightly above 0.3 and
// still gives "0.3". The value 123456789012345 has fifteen digits, so it turns to exponent form
// and loses its last one.
TEST(NumberToString, WritesShortestFormWithFourteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3, "3"},        {1.5, "1.5"},       {1.0 / 3, "0.33333333333333"},
        {-2.5, "-2.5"},  {0.1 + 0.2, "0.3"}, {123456789012345.0, "1.2345678901234e+14"},
        {1e-5, "1e-05"}, {600, "600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tl::numberToString(c.value), c.text) << c.value;
    }
}

TEST(Logging, InfoAndErrorLinesPutTheirPartsInDifferentOrders) {
    btw_test::LogCapture log;
    // The arguments come in the same order for both kinds, message, file, method, but the message
    // ends up last in an info line and first in an error line.
    tl::printInfo("loaded", "twk_dataVault.cpp", "loadDataFromFile()");
    tl::printError("no file", "twk_dataVault.cpp", "loadDataFromFile()");
    tl::printInfo("count", 12, 0.5);
    // A null part is written as nothing while its separators stay: "true", "-", nothing, "-- ",
    // "m()" join to "true--- m()".
    tl::printError(true, nullptr, std::string("m()"));
    tl::printInfo("only a message");
    EXPECT_THAT(log.lines, ElementsAre("INFO: twk_dataVault.cpp-loadDataFromFile()-- loaded",
                                       "ERROR: no file-twk_dataVault.cpp-- loadDataFromFile()",
                                       "INFO: 12-0.5-- count", "ERROR: true--- m()",
                                       "INFO: --- only a message"));
}

TEST(Logging, WithLoggingOffNothingIsWrittenOrRaised) {
    btw_test::LogCapture log(false);
    const json record = {{"a", 1}, {"b", {{"c", 2}}}};
    tl::printInfo("x", "f", "m");
    tl::printError("x", "f", "m");
    tl::vardump(record, "f", "m");
    tl::deepTablePrint(record);
    // With logging off, doError returns to its caller, so code after such a call must be able to
    // run.
    EXPECT_NO_THROW(tl::doError("boom"));
    EXPECT_EQ(tl::deepTableToString(record), "");
    EXPECT_EQ(tl::remap(1, 2, 2, 0, 1), std::nullopt);
    EXPECT_TRUE(log.lines.empty());
    // shallowTableToString does not depend on the switch.
    EXPECT_EQ(tl::shallowTableToString(json{{"a", 1}}), "{ a: 1,  }");
}

TEST(Logging, OneSwitchServesThePlatformAndTheLibrary) {
    btw_test::LogCapture log(false);
    platform::setLoggingEnabled(true);  // what the --log flag turns on
    EXPECT_TRUE(tl::isLoggingEnabled());
    tl::printInfo("on", "f", "m");
    // The switch is turned on through the platform and off through the library, so both directions
    // are covered.
    tl::setLoggingEnabled(false);
    EXPECT_FALSE(platform::isLoggingEnabled());
    tl::printInfo("off", "f", "m");
    EXPECT_THAT(log.lines, ElementsAre("INFO: f-m-- on"));
}

TEST(Logging, DoErrorRaisesPrefixedMessageAttributedToItsCaller) {
    btw_test::LogCapture log;
    // The error is raised exactly two lines below this one. A line added or removed between them
    // breaks the line check, so keep notes above this point.
    const auto line = std::source_location::current().line() + 2;
    try {
        tl::doError("bad state");
        FAIL() << "doError did not raise while logging is on";
    } catch (const tl::Error& e) {
        EXPECT_STREQ(e.what(), "ERROR: bad state");
        EXPECT_EQ(e.where().line(), line);
        // The test macro builds the test's name into its class name, so part of it appears in the
        // name of the calling function.
        EXPECT_THAT(e.where().function_name(), ::testing::HasSubstr("DoErrorRaises"));
        EXPECT_EQ(e.level(), 1);
    }
}

TEST(Logging, VardumpWritesOneIndentedLinePerItem) {
    btw_test::LogCapture log;
    const json value = {{"name", "zen"}, {"on", false}, {"nested", {{"n", 1.5}}}, {"list", {7}}};
    tl::vardump(value, "f.cpp", "m()");
    // Keys come out in the record's own order; only the per-line shape matters.
    EXPECT_THAT(log.lines, UnorderedElementsAre("INFO: f.cpp-m()-- (table) ",
                                                "INFO: f.cpp-m()--   [name] = (string) zen",
                                                "INFO: f.cpp-m()--   [on] = (boolean) false",
                                                "INFO: f.cpp-m()--   [nested] = (table) ",
                                                "INFO: f.cpp-m()--     [n] = (number) 1.5",
                                                "INFO: f.cpp-m()--   [list] = (table) ",
                                                "INFO: f.cpp-m()--     [1] = (number) 7"));
    // The match above accepts any order, so the heading line is checked for its place separately.
    EXPECT_EQ(log.lines.front(), "INFO: f.cpp-m()-- (table) ");

    log.lines.clear();
    tl::vardump(json(3), "f.cpp", "m()");
    // Depth 1 indents by two spaces. The null is written bare, without the name "gone" that was
    // passed in.
    tl::vardump(json(nullptr), "f.cpp", "m()", 1, "gone");
    EXPECT_THAT(log.lines, ElementsAre("INFO: f.cpp-m()-- (number) 3", "INFO: f.cpp-m()--   null"));
}

TEST(Logging, TableTextsFollowTheirFormats) {
    btw_test::LogCapture log;
    // Each item ends in ", ", also the last one in a record, hence the two spaces before the
    // closing brace.
    EXPECT_EQ(tl::deepTableToString(json{{"a", 1}, {"b", {{"c", 2}}}}), "a=1, b={ c=2,  }, ");
    EXPECT_EQ(tl::deepTableToString(json{{"s", "x"}, {"t", true}}), "s=x, t=true, ");
    EXPECT_EQ(tl::shallowTableToString(json{{"a", 1}}), "{ a: 1,  }");
    EXPECT_EQ(tl::shallowTableToString(json::object()), "{  }");
    EXPECT_EQ(tl::shallowTableToString(json("plain")), "plain");
    EXPECT_EQ(tl::shallowTableToString(json(0.25)), "0.25");

    // Starts with an indent of 2, and the nested record adds 4 more. A key and its value are
    // parted by a tab; a key that holds a record stands alone.
    tl::deepTablePrint(json{{"a", 1}, {"b", {{"c", "x"}}}}, 2);
    EXPECT_THAT(log.lines, ElementsAre("  a\t1", "  b", "      c\tx"));
}

TEST(Logging, TableTextsOfDeepRecordsDoNotExhaustTheStack) {
    btw_test::LogCapture log;
    constexpr std::size_t kLevels = 200000;
    // The outermost list has no key of its own, so the text holds one opening less than there are
    // levels. With two levels, [[7]] gives "1={ 1=7,  }, ".
    const json deep = json::parse(std::string(kLevels, '[') + "7" + std::string(kLevels, ']'));
    std::string expected;
    for (std::size_t i = 0; i < kLevels - 1; ++i) {
        expected += "1={ ";
    }
    expected += "1=7, ";
    for (std::size_t i = 0; i < kLevels - 1; ++i) {
        expected += " }, ";
    }
    EXPECT_EQ(tl::deepTableToString(deep), expected);
}
