/*
 * Checks two easing curves, first by calling them with fixed times and then by letting the
 * platform's transitions drive them. A curve takes the elapsed time, the duration, the start value
 * and the change. The shake draws from the library's shared random source, so tests replace that
 * source to get exact numbers and must put the built-in one back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/tarnwickLib.h"
#include "lib/twk_easingFunctions.h"
#include "platform/shapes.h"
#include "platform/transition.h"

namespace tl = tarnwickLib;
namespace ease = twk_easingFunctions;

TEST(Easing, SinSwingsAroundTheEndValueStartingThere) {
    // Start 100 and change 10 make the end value 110. The curve swings 5 to either side of it, so
    // a quarter of the way gives 115 and three quarters 105.
    const auto curve = ease::sin(1, 5);
    const struct {
        double elapsed, value;
    } cases[] = {
        {0, 110}, {250, 115}, {500, 110}, {750, 105}, {1000, 110},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(curve(c.elapsed, 1000, 100, 10), c.value, 1e-9) << c.elapsed;
    }
    // Frequency 2 completes two swings in one duration.
    EXPECT_NEAR(ease::sin(2, 0.05)(125, 1000, 1, 0.1), 1.15, 1e-12);
}

TEST(Easing, ShakeJittersAroundTheStartWithAShrinkingAmplitude) {
    std::vector<std::int64_t> highs;
    // Switches the injected source between its lowest and highest draw without replacing it.
    bool drawHighest = false;
    tl::setRandomIntSource([&](std::int64_t lo, std::int64_t hi) {
        highs.push_back(hi);
        return drawHighest ? hi : lo;
    });
    // s = 100 * (d - t) / d + 1; value = start + r - s / 2 with r from 1 to floor(s).
    EXPECT_DOUBLE_EQ(ease::shake(0, 1000, 200, 999), 200 + 1 - 50.5);
    EXPECT_DOUBLE_EQ(ease::shake(500, 1000, 200, 999), 200 + 1 - 25.5);
    EXPECT_DOUBLE_EQ(ease::shake(1000, 1000, 200, 999), 200 + 1 - 0.5);
    drawHighest = true;
    EXPECT_DOUBLE_EQ(ease::shake(0, 1000, 200, 999), 200 + 101 - 50.5);
    EXPECT_DOUBLE_EQ(ease::shake(995, 1000, 0, 0), 1 - 0.75);  // s = 1.5, floor 1
    tl::setRandomIntSource({});
    // Each call draws once, up to the rounded-down s: halfway s is 51, and at the end it is 1.
    EXPECT_EQ(highs, (std::vector<std::int64_t>{101, 51, 1, 101, 1}));
}

TEST(Easing, CurvesDriveTransitions) {
    platform::Transitions transitions;
    // A tile floating in an endless loop: its end value is where it stands.
    auto tile = std::make_shared<platform::Rect>(10.0f, 10.0f);
    tile->setY(100);
    platform::TransitionOptions floating;
    // Equal to the present y, so the change is 0 and only the sine moves the tile.
    floating.y = 100;
    floating.timeMs = 1000;
    floating.iterations = -1;
    floating.easing = ease::sin(1, 5);
    transitions.to(platform::processWide, tile, floating);
    const struct {
        double nowMs;
        float y;
    } floats[] = {{250, 105}, {750, 95}, {1250, 105}, {10500, 100}};
    // 1250 ms is a quarter into the second round and gives 105 like 250 ms; 10500 ms is halfway
    // through a round and gives 100.
    for (const auto& c : floats) {
        transitions.update(c.nowMs);
        EXPECT_NEAR(tile->y(), c.y, 1e-3) << c.nowMs;
    }

    // A one-shot shake jitters on the way and ends where it was sent.
    tl::setRandomIntSource([](std::int64_t, std::int64_t hi) { return hi; });
    auto board = std::make_shared<platform::Rect>(10.0f, 10.0f);
    board->setX(200);
    platform::TransitionOptions shaking;
    shaking.x = 200;
    shaking.timeMs = 1000;
    shaking.easing = ease::shake;
    // Begins at the last update, 10500 ms, so 11000 is halfway and 12000 is past the end.
    transitions.to(platform::processWide, board, shaking);
    transitions.update(11000);
    EXPECT_FLOAT_EQ(board->x(), 200 + 51 - 25.5f);  // halfway: s = 51
    // The curve itself would end at 200 + 1 - 0.5, so the exact 200 shows that the transition sets
    // the final value directly.
    transitions.update(12000);
    EXPECT_FLOAT_EQ(board->x(), 200);
    tl::setRandomIntSource({});
}
