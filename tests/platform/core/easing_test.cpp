/*
 * Checks the easing curves as functions of elapsed time, duration, start value and change. One
 * test looks curves up by name and holds them to their end values over several ranges; the other
 * tells them apart by values in between, by overshoot and by symmetry.
 */
#include "platform/easing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A curve missing from this list is not checked at its ends, so a new one needs its name added
// here.
const std::vector<std::string> kAllCurves = {
    "linear",       "inQuad",    "outQuad",   "inOutQuad",  "outInQuad", "inCubic",   "outCubic",
    "inOutCubic",   "inQuart",   "outQuart",  "inOutQuart", "inQuint",   "outQuint",  "inOutQuint",
    "inSine",       "outSine",   "inOutSine", "inExpo",     "outExpo",   "inOutExpo", "inCirc",
    "outCirc",      "inOutCirc", "inBack",    "outBack",    "inOutBack", "inElastic", "outElastic",
    "inOutElastic", "inBounce",  "outBounce", "inOutBounce"};

TEST(Easing, EveryCurveStartsAtStartAndEndsAtStartPlusChange) {
    for (const auto& name : kAllCurves) {
        SCOPED_TRACE(name);
        Easing curve = easing::byName(name);
        ASSERT_TRUE(curve);
        // Each pair is a start and a change, not a start and an end: 10 with -4 has to finish at
        // 6.
        for (auto [b, c] : {std::pair{0.0, 1.0}, std::pair{10.0, -4.0}, std::pair{-3.0, 250.0}}) {
            // The tolerance grows with the change, as rounding does: about 2.5e-7 for a change of
            // 250.
            EXPECT_NEAR(curve(0, 300, b, c), b, 1e-9 * (1 + std::abs(c)));
            EXPECT_NEAR(curve(300, 300, b, c), b + c, 1e-9 * (1 + std::abs(c)));
        }
    }
    // An unknown name gives an empty result, not some default curve.
    EXPECT_FALSE(easing::byName("noSuchCurve"));
}

// Characteristic midpoints tell the curves apart (a swapped in/out would fail here).
TEST(Easing, CurvesHaveTheirShapes) {
    struct Case {
        const char* name;
        double atQuarter;  // value at t = d / 4 for b = 0, c = 1
    };
    const Case cases[] = {
        {"linear", 0.25},
        {"inQuad", 0.0625},
        {"outQuad", 0.4375},
        {"inOutQuad", 0.125},
        {"inCubic", 0.015625},
        {"inSine", 1 - 0.9238795325112867},
        {"outSine", 0.3826834323650898},
        {"outExpo", 1 - 0.1767766952966369},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A quarter of the way, inQuad gives 0.25 * 0.25 = 0.0625 and outQuad 1 - 0.75 * 0.75 =
        // 0.4375, so swapped names show at once.
        EXPECT_NEAR(easing::byName(k.name)(25, 100, 0, 1), k.atQuarter, 1e-9);
    }
    // Back curves overshoot: inBack dips below the start, outBack passes the end.
    EXPECT_LT(easing::inBack(20, 100, 0, 1), 0.0);
    EXPECT_GT(easing::outBack(80, 100, 0, 1), 1.0);
    // In-out curves are symmetric about the middle.
    for (const char* name : {"inOutQuad", "inOutCubic", "inOutSine", "inOutBack", "inOutExpo"}) {
        SCOPED_TRACE(name);
        auto f = easing::byName(name);
        EXPECT_NEAR(f(50, 100, 0, 1), 0.5, 1e-9);
        // For inOutQuad the two sides are 0.18 and 1 - 0.82.
        EXPECT_NEAR(f(30, 100, 0, 1), 1 - f(70, 100, 0, 1), 1e-9);
    }
}

}  // namespace
}  // namespace platform
