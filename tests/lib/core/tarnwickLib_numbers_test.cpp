/*
 * Checks rounding, range mapping and the two ways of writing a time, using tables of inputs and
 * expected results. The cases sit on the edges where a rewrite would most easily differ: halves
 * below zero, reversed or empty ranges, and seconds just under a full minute. Only the empty
 * ranges need a log capture, as they also write a warning.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib/tarnwickLib.h"
#include "tests/support/logCapture.h"

namespace tl = tarnwickLib;

// Halves go up, not away from zero: -2.5 gives -2, while -2.7 gives -3. Negative places round left
// of the decimal point, so 1234.5 at -2 gives 1200.
TEST(Round, RoundsHalfUpwardAtTheGivenPlaces) {
    const struct {
        double number;
        int places;
        double result;
    } cases[] = {
        {2.5, 0, 3},        {-2.5, 0, -2},    {1.25, 1, 1.3}, {2.4, 0, 2},        {-2.7, 0, -3},
        {3.14159, 2, 3.14}, {0.005, 2, 0.01}, {7, 0, 7},      {1234.5, -2, 1200},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(tl::round(c.number, c.places), c.result) << c.number << " @ " << c.places;
    }
}

// The result follows the share of the input range covered: 2 on the way from 10 to 0 is 8/10,
// which gives 80 of 0..100. Values outside the range carry on along the same line.
TEST(Remap, MapsLinearlyAcrossForwardAndReversedRanges) {
    const struct {
        double value, inFrom, inTo, outFrom, outTo, result;
    } cases[] = {
        {5, 0, 10, 0, 100, 50}, {2, 0, 10, 100, 200, 120},  // forward
        {2, 10, 0, 0, 100, 80},                             // reversed input
        {2, 0, 10, 100, 0, 80},                             // reversed output
        {2, 10, 0, 100, 0, 20},                             // both reversed
        {15, 0, 10, 0, 1, 1.5}, {-5, 0, 10, 0, 1, -0.5},    // not clamped
    };
    for (const auto& c : cases) {
        const auto mapped = tl::remap(c.value, c.inFrom, c.inTo, c.outFrom, c.outTo);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_DOUBLE_EQ(*mapped, c.result) << c.value << " from " << c.inFrom << ".." << c.inTo
                                            << " to " << c.outFrom << ".." << c.outTo;
    }
}

// An input range of 3..3 would mean dividing by zero. A flat output range is refused as well,
// although 4 could be computed.
TEST(Remap, EmptyRangeGivesNothingWithAWarning) {
    btw_test::LogCapture log;
    EXPECT_EQ(tl::remap(1, 3, 3, 0, 1), std::nullopt);
    EXPECT_EQ(tl::remap(1, 0, 1, 4, 4), std::nullopt);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"INFO: --- Warning: Zero input range",
                                                   "INFO: --- Warning: Zero output range"}));
}

// Fractions are cut, not rounded, so 59.9 stays "0:59" and -0.3 becomes "0:00" without a sign.
// Minutes run on past 60: 3601 gives "60:01".
TEST(TimeStrings, ClockFormHasTwoDigitSeconds) {
    const std::pair<double, const char*> cases[] = {
        {65, "1:05"}, {600, "10:00"}, {0, "0:00"}, {59.9, "0:59"}, {3601, "60:01"}, {-0.3, "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(tl::convertSecondsToTimeString(seconds), text) << seconds;
    }
}

// The unit is chosen before rounding, and each unit has its own number of places. 4000 seconds is
// 1.11 hours and gives "1.1 hours" even with secondsDecimalPlaces at 0.
TEST(TimeStrings, DurationInWordsPicksTheLargestUnitAndStaysPlural) {
    const struct {
        tl::SecondsToTimeStringOptions options;
        const char* text;
    } cases[] = {
        {{.seconds = 0}, "0 seconds"},
        {{.seconds = 7}, "7 seconds"},
        {{.seconds = 61}, "1 minutes"},
        {{.seconds = 90}, "1.5 minutes"},
        {{.seconds = 3600}, "1 hours"},
        {{.seconds = 5400}, "1.5 hours"},
        {{.seconds = 59.999}, "60 seconds"},   // rounding never moves to the next unit
        {{.seconds = 3.456}, "3.46 seconds"},  // average solve time: the defaults
        {{.seconds = 45.6, .secondsDecimalPlaces = 0}, "46 seconds"},  // play time
        {{.seconds = 4000, .secondsDecimalPlaces = 0}, "1.1 hours"},
        {{.seconds = 100, .minutesDecimalPlaces = 2}, "1.67 minutes"},
        {{.seconds = 1.0 / 3, .secondsDecimalPlaces = 20}, "0.33333333333333 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tl::secondsToTimeString(c.options), c.text) << c.options.seconds;
    }
}
