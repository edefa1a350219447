/*
 * Drives a bitmap text through its timed animations on a virtual clock and checks the characters
 * at known moments. The entrance and exit act on each character's holder, while the idle wobble
 * shows up in the glyphs, so a test can read the two apart even when both run. A typical test puts
 * a tiny-font text on the stage, passes animation settings together with the runtime, advances
 * frames or milliseconds, then compares against values computed from the elapsed time. The closing
 * tests read the runtime's counts of transitions and timers to show that a text gone from the
 * display leaves nothing running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/easing.h"
#include "tests/ui/text/text_fixture.h"
#include "ui/twk_bitmapText.h"

namespace uitest {
namespace {

using ui::twk_bitmapText;
using InOut = twk_bitmapText::InOutAnimation;
using Idle = twk_bitmapText::IdleAnimation;
using Order = twk_bitmapText::Order;

// Each test gets a fixture, and so a clock and runtime, of its own. That is why the tests can use
// absolute times such as 540 ms for an animation set up at the very beginning.
class AnimationTest : public UiTest {
  protected:
    // A text of the tiny font at scale 1, on the stage; the test keeps no other reference
    // unless it asks for one.
    std::shared_ptr<twk_bitmapText> makeText(const std::string& text) {
        twk_bitmapText::Options o;
        o.text = text;
        o.fontId = "tiny";
        o.fontSize = kTinySize;
        o.x = 320;
        o.y = 480;
        // The stage shares ownership of the text from the insert on. A caller that drops the
        // returned pointer leaves the stage as the only owner, which the removal test relies on.
        auto t = std::make_shared<twk_bitmapText>(o);
        runtime.stage().insert(t);
        return t;
    }
    // Frames up to the one at or after `ms` since the start.
    void runUntil(double ms) { runtime.advanceMs(ms - runtime.getTimer()); }
};

// The entrance of the tutorial's step texts: hidden, then one by one, 20 ms apart, from four
// times the size and from below, over 500 ms with quadratic ease-out.
InOut entrance() {
    // Scales in inFrom are absolute values, but y is an offset added to the rest position. With
    // the text at y 480 and scale 1, an offset of 1440 starts the characters well below the
    // 960-pixel window.
    InOut a;
    a.hideBefore = true;
    a.startAtOnce = true;
    a.inStagger = 20;
    a.inOrder = Order::leftToRight;
    a.inFrom.xScale = 4;
    a.inFrom.yScale = 4;
    a.inFrom.y = 1440;
    a.inFrom.timeMs = 500;
    a.inFrom.easing = platform::easing::outQuad;
    return a;
}

// Looks at the holders alone and ignores the glyphs, so it also passes while an idle wobble is
// still moving the glyphs inside them.
void expectAtRest(const twk_bitmapText& text) {
    for (size_t i = 0; i < text.numCharacters(); ++i) {
        const auto& c = text.characters()[i];
        SCOPED_TRACE("character " + std::to_string(i));
        EXPECT_TRUE(c.holder->isVisible);
        EXPECT_FLOAT_EQ(c.holder->x(), c.restX);
        EXPECT_FLOAT_EQ(c.holder->y(), c.restY);
        EXPECT_FLOAT_EQ(c.holder->xScale(), 1);
        EXPECT_FLOAT_EQ(c.holder->yScale(), 1);
        EXPECT_FLOAT_EQ(c.holder->alpha, 1);
    }
}

// Three characters 20 ms apart start at 0, 20 and 40 ms and end at 500, 520 and 540 ms. The times
// checked below are chosen around these points.
TEST_F(AnimationTest, StaggeredEntranceRevealsCharactersInTurnAndEndsAtRest) {
    auto text = makeText("ABW");
    text->setInOutAnimation(runtime, entrance());
    ASSERT_EQ(text->numCharacters(), 3u);
    // No frame has run yet, so hideBefore has to take effect inside setInOutAnimation() itself.
    // Otherwise the characters would show at rest until the first frame.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(text->character(i).isVisible) << i;
    }
    runtime.advanceFrames(2);  // 33.3 ms: the first two steps have started, the third not
    EXPECT_TRUE(text->character(0).isVisible);
    EXPECT_TRUE(text->character(1).isVisible);
    EXPECT_FALSE(text->character(2).isVisible);

    runtime.advanceFrames(4);  // 100 ms
    const double t = runtime.getTimer();
    for (size_t i = 0; i < 3; ++i) {
        // Each character's progress counts from its own start, so at 100 ms the elapsed times are
        // 100, 80 and 60 ms. The easing takes elapsed time, duration, start value and change: for
        // the first character 1 - 0.8 * 0.8 = 0.36 of the way, giving a scale of 4 - 3 * 0.36 =
        // 2.92.
        const double elapsed = t - 20.0 * double(i);
        const auto& c = text->characters()[i];
        EXPECT_NEAR(c.holder->xScale(), platform::easing::outQuad(elapsed, 500, 4, -3), 1e-4) << i;
        EXPECT_NEAR(c.holder->y(), platform::easing::outQuad(elapsed, 500, c.restY + 1440, -1440),
                    1e-2)
            << i;
        EXPECT_FLOAT_EQ(c.holder->x(), c.restX);
    }

    runUntil(530);  // the last step ends at 540
    EXPECT_TRUE(text->isInOutAnimationRunning());
    EXPECT_GT(text->character(2).xScale(), 1.0f);
    runUntil(540);
    EXPECT_FALSE(text->isInOutAnimationRunning());
    expectAtRest(*text);
    // Half a second more shows that the end state holds and that no late step moves a character
    // again.
    runtime.advanceFrames(30);
    expectAtRest(*text);
    EXPECT_EQ(text->parent(), &runtime.stage());  // no out part: the text stays
}

// "TIME'S UP!": all characters grow together from 0.01 over 500 ms, stay 1000 ms and shrink
// together over 500 ms; here the text also removes itself at the end.
TEST_F(AnimationTest, TogetherGrowStayShrinkAndRemoveThemselvesWhenDone) {
    // A weak pointer lets the test watch the text without keeping it alive. The inner block ends
    // the test's only strong reference, so the text lives exactly as long as something in the
    // runtime holds it.
    std::weak_ptr<twk_bitmapText> weak;
    {
        auto text = makeText("A B");
        InOut a;
        a.startAtOnce = true;
        a.removeWhenDone = true;
        a.inOrder = Order::together;
        // A stagger that did count would start the third character 80 ms after the first, and the
        // equal scales expected at 250 ms would not come out.
        a.inStagger = 40;  // ignored when together
        a.inFrom.xScale = a.inFrom.yScale = 0.01;
        a.inFrom.timeMs = 500;
        a.inFrom.easing = platform::easing::outQuad;
        a.outWait = 1000;
        a.outOrder = Order::together;
        a.outTo.xScale = a.outTo.yScale = 0.01;
        a.outTo.timeMs = 500;
        a.outTo.easing = platform::easing::outQuad;
        text->setInOutAnimation(runtime, a);
        weak = text;
    }
    // Locking gives null once the text is gone, so callers must assert that the pointer has not
    // expired before they call this. During the loop it is the stage's reference that keeps the
    // characters alive.
    const auto scales = [&] {
        std::vector<float> s;
        for (const auto& c : weak.lock()->characters()) {
            s.push_back(c.holder->xScale());
        }
        return s;
    };
    // Growth takes 0 to 500 ms, the stay lasts until 1500 ms and the shrink until 2000 ms. Halfway
    // through a 500 ms step quadratic ease-out has covered 0.75 of the change, so the scale is
    // 0.01 + 0.99 * 0.75 = 0.7525 at 250 ms and 1 - 0.99 * 0.75 = 0.2575 at 1750 ms.
    const struct {
        double ms;
        double scale;
    } samples[] = {
        {250, platform::easing::outQuad(250, 500, 0.01, 0.99)}, {500, 1}, {1000, 1}, {1500, 1},
        {1750, platform::easing::outQuad(250, 500, 1, -0.99)},
    };
    for (const auto& s : samples) {
        runUntil(s.ms);
        ASSERT_FALSE(weak.expired());
        for (float scale : scales()) {
            EXPECT_NEAR(scale, s.scale, 1e-4) << s.ms << " ms";
        }
    }
    runUntil(1990);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->parent(), &runtime.stage());
    // Expiry proves more than a removal from the stage: a strong reference kept by a transition, a
    // timer or the animation itself would hold the text here.
    runUntil(2000);
    EXPECT_TRUE(weak.expired()) << "removed from the stage, which held it alone";
    EXPECT_EQ(runtime.stage().numChildren(), 0u);
}

TEST_F(AnimationTest, DisappearingCharactersStayHiddenOrAtTheirEndState) {
    for (bool hideAfter : {true, false}) {
        SCOPED_TRACE(hideAfter ? "hideAfter" : "kept");
        auto text = makeText("AB");
        InOut a;
        a.startAtOnce = true;
        a.hideAfter = hideAfter;
        a.inFrom.alpha = 0;
        // The first character appears until 100 ms, waits until 150 ms and disappears until 250
        // ms. The second starts its way out 100 ms later and ends at 350 ms, so it is still moving
        // at the first check and finished at the one at 400 ms.
        a.inFrom.timeMs = 100;
        a.outWait = 50;
        a.outStagger = 100;
        a.outTo.x = 30;
        a.outTo.alpha = 0.25;
        a.outTo.timeMs = 100;
        text->setInOutAnimation(runtime, a);
        // The second pass begins with the clock already advanced by the first, so its times are
        // taken relative to this moment.
        const double start = runtime.getTimer();
        runUntil(start + 250);  // the first character's disappear step has ended at 250
        const auto& first = text->characters()[0];
        EXPECT_EQ(first.holder->isVisible, !hideAfter);
        // The end state is checked in both passes: hiding a character does not put its position or
        // alpha back. The x of 30 is an offset from rest, the alpha an absolute value.
        EXPECT_FLOAT_EQ(first.holder->x(), first.restX + 30);
        EXPECT_FLOAT_EQ(first.holder->alpha, 0.25f);
        EXPECT_TRUE(text->character(1).isVisible);  // still on its way out
        runUntil(start + 400);
        EXPECT_EQ(text->character(1).isVisible, !hideAfter);
        EXPECT_EQ(text->parent(), &runtime.stage());  // not asked to remove itself
        text->remove();
    }
}

TEST_F(AnimationTest, AnAnimationNotStartedAtOnceWaitsForItsStart) {
    auto text = makeText("AB");
    InOut a = entrance();
    a.startAtOnce = false;
    text->setInOutAnimation(runtime, a);
    // A full second is longer than the 520 ms a two-character entrance takes, so an animation that
    // had started by mistake would show its characters by now.
    runtime.advanceFrames(60);
    EXPECT_FALSE(text->isInOutAnimationRunning());
    EXPECT_FALSE(text->character(0).isVisible);
    text->changeText("BAB");  // the new characters wait hidden too
    EXPECT_FALSE(text->character(2).isVisible);
    text->startInOutAnimation();
    runtime.advanceFrames(1);
    EXPECT_TRUE(text->character(0).isVisible);
    // A frame of 16.7 ms brings the scale from 4 to only about 3.8, so a value above 3 shows that
    // the entrance began at the explicit start and not during the earlier wait.
    EXPECT_GT(text->character(0).xScale(), 3.0f);
    runtime.advanceMs(600);
    expectAtRest(*text);
}

// Without the restart, the new characters must stand at rest as soon as changeText() returns. With
// it, they must be hidden and in their start state just as promptly, before a frame runs.
TEST_F(AnimationTest, ChangeTextRestartsTheAppearOnlyWhenAskedTo) {
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restartOnTextChange" : "no restart");
        auto text = makeText("AB");
        InOut a = entrance();
        a.restartOnTextChange = restart;
        text->setInOutAnimation(runtime, a);
        runtime.advanceMs(1000);
        expectAtRest(*text);
        text->changeText("WAB");
        if (restart) {
            EXPECT_TRUE(text->isInOutAnimationRunning());
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_FALSE(text->character(i).isVisible) << i;
                EXPECT_FLOAT_EQ(text->character(i).xScale(), 4) << i;
            }
            runtime.advanceFrames(1);
            EXPECT_TRUE(text->character(0).isVisible);
            // The restarted entrance now has three characters and ends 540 ms after changeText(),
            // so the extra 600 ms covers it.
            runtime.advanceMs(600);
        }
        expectAtRest(*text);
        text->remove();
    }
}

// ---- the idle wobble ------------------------------------------------------------------------

struct Extent {
    // The minima start huge and the maxima hugely negative, so the first sample replaces both.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minS = 1e9f, maxS = -1e9f;
    void add(const platform::DisplayObject& g) {
        minX = std::min(minX, g.x()), maxX = std::max(maxX, g.x());
        minY = std::min(minY, g.y()), maxY = std::max(maxY, g.y());
        minS = std::min(minS, g.xScale()), maxS = std::max(maxS, g.xScale());
    }
};

TEST_F(AnimationTest, IdleWobbleStaysWithinItsRangesAndRepeatsEachCycle) {
    const struct {
        const char* use;
        double cycle, moveX, moveY, scaleX, scaleY;
    } cases[] = {
        {"time up", 150, 2, 2, 0.05, 0.05},
        {"title", 300, 0, 0, 0.05, 0.05},
        {"new best", 250, 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        auto text = makeText("ABW");
        Idle idle;
        idle.startAtOnce = true;
        idle.perCharacter = true;
        idle.cycleTime = c.cycle;
        idle.moveRangeX = c.moveX;
        idle.moveRangeY = c.moveY;
        idle.scaleRangeX = c.scaleX;
        idle.scaleRangeY = c.scaleY;
        text->setIdleAnimation(runtime, idle);
        std::vector<Extent> extents(3);
        std::vector<float> firstYs;
        for (int frame = 0; frame < 60; ++frame) {
            runtime.advanceFrames(1);
            for (size_t i = 0; i < 3; ++i) {
                extents[i].add(text->glyph(i));
                // The character itself is the in/out animation's: the wobble leaves it alone.
                EXPECT_FLOAT_EQ(text->character(i).xScale(), 1);
            }
            // The sample is taken once per frame, which makes the index a frame number that the
            // period check below can use.
            firstYs.push_back(text->glyph(0).y());
        }
        for (const Extent& e : extents) {
            EXPECT_GE(e.minX, -c.moveX - 1e-4);
            EXPECT_LE(e.maxX, c.moveX + 1e-4);
            // The lower limit of 0.9 proves that the wobble really uses its range, while leaving
            // room for a peak that falls between two frames. With a range of 0 it only asks that
            // the value reaches 0.
            EXPECT_GE(e.maxY, 0.9 * c.moveY);
            EXPECT_LE(e.maxY, c.moveY + 1e-4);
            EXPECT_GE(e.minS, 1 - c.scaleX - 1e-4);
            EXPECT_LE(e.maxS, 1 + c.scaleX + 1e-4);
            EXPECT_GE(e.maxS, 1 + 0.9 * c.scaleX);
        }
        // Each character on its own: neighbours are not in step.
        if (c.moveY > 0) {
            // A case that does not move vertically has equal y values by design, so the neighbours
            // are compared by scale there.
            EXPECT_NE(text->glyph(0).y(), text->glyph(1).y());
        } else {
            EXPECT_NE(text->glyph(0).xScale(), text->glyph(1).xScale());
        }
        // One cycle later, the same state (the cycles here are whole numbers of frames when
        // taken three at a time: 450, 900 and 750 ms).
        const size_t period = size_t(std::lround(3 * c.cycle / (1000.0 / 60)));
        for (size_t f = 0; f + period < firstYs.size(); ++f) {
            EXPECT_NEAR(firstYs[f], firstYs[f + period], 1e-3) << f;
        }
        text->remove();
    }
}

TEST_F(AnimationTest, AWholeTextWobbleScalesTheTextAboutItsCentre) {
    auto text = makeText("WAB");
    Idle idle;
    idle.startAtOnce = true;
    idle.cycleTime = 400;
    idle.scaleRangeX = idle.scaleRangeY = 0.2;
    text->setIdleAnimation(runtime, idle);
    runtime.advanceFrames(5);
    const float s = text->glyph(0).xScale();
    // Near scale 1 the comparisons below would hold for a wobble that did nothing, so the test
    // first makes sure it is looking at a clearly scaled moment.
    ASSERT_GT(std::fabs(s - 1), 0.05f);
    // The block is centred on the origin, so every glyph's centre is its rest times the scale.
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = text->characters()[i];
        EXPECT_FLOAT_EQ(text->glyph(i).xScale(), s);
        // A glyph's x is its shift from the character's rest position, here restX * (s - 1). For
        // "WAB", 35 units wide, the centre of W rests at -17.5 + 7 = -10.5; at a scale of 1.2 it
        // belongs at -12.6, a shift of -2.1.
        EXPECT_NEAR(c.restX + text->glyph(i).x(), c.restX * s, 1e-3) << i;
        EXPECT_NEAR(c.restY + text->glyph(i).y(), c.restY * s, 1e-3) << i;
    }
}

TEST_F(AnimationTest, EntranceAndWobbleRunTogether) {
    auto text = makeText("AB");
    InOut in = entrance();
    in.startAtOnce = false;
    text->setInOutAnimation(runtime, in);
    Idle idle;
    idle.startAtOnce = false;  // started with the entrance
    idle.perCharacter = true;
    idle.cycleTime = 300;
    idle.scaleRangeX = idle.scaleRangeY = 0.05;
    text->setIdleAnimation(runtime, idle);
    runtime.advanceFrames(3);
    EXPECT_FALSE(text->isIdleAnimationRunning());
    // This one call has to start the wobble too, since its own startAtOnce is off and nothing else
    // starts it.
    text->startInOutAnimation();
    runtime.advanceFrames(3);
    EXPECT_TRUE(text->isIdleAnimationRunning());
    EXPECT_GT(text->character(0).xScale(), 1.5f);
    EXPECT_NE(text->glyph(0).xScale(), 1.0f);
    runtime.advanceMs(600);
    expectAtRest(*text);  // the wobble goes on in the glyphs only
    EXPECT_NE(text->glyph(1).xScale(), 1.0f);
}

// ---- lifetime -------------------------------------------------------------------------------

InOut endlessCycle() {
    // Repeating wins over removeWhenDone: the cycle has no last step, so the text stays up. For
    // three characters a cycle takes at most 620 ms, which is 260 in, 100 waiting and 260 out.
    InOut a;
    a.startAtOnce = true;
    a.repeatCycle = true;
    a.removeWhenDone = true;
    a.inStagger = 30;
    a.inFrom.y = -100;
    a.inFrom.timeMs = 200;
    a.outWait = 100;
    a.outStagger = 30;
    a.outTo.alpha = 0;
    a.outTo.timeMs = 200;
    return a;
}

Idle wobble() {
    Idle w;
    w.startAtOnce = true;
    w.perCharacter = true;
    w.cycleTime = 150;
    w.moveRangeX = w.moveRangeY = 2;
    return w;
}

TEST_F(AnimationTest, ATextTakenOffTheDisplayEndsItsAnimationsQuietly) {
    auto text = makeText("ABW");
    text->setInOutAnimation(runtime, endlessCycle());
    text->setIdleAnimation(runtime, wobble());
    runtime.advanceMs(1000);  // past the first cycle: it repeats
    EXPECT_TRUE(text->isInOutAnimationRunning());

    runtime.stage().remove(*text);  // the caller removes it, not remove()
    // The snapshot comes one frame after the removal, so a last change made during that frame does
    // not count as movement. From then on the values are compared exactly, because nothing may
    // write to them.
    runtime.advanceFrames(1);
    std::vector<std::array<float, 4>> frozen;
    for (size_t i = 0; i < 3; ++i) {
        frozen.push_back({text->character(i).y(), text->character(i).alpha, text->glyph(i).x(),
                          text->glyph(i).y()});
    }
    runtime.advanceMs(2000);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frozen[i], (std::array<float, 4>{text->character(i).y(), text->character(i).alpha,
                                                   text->glyph(i).x(), text->glyph(i).y()}))
            << i;
    }
    EXPECT_FALSE(text->isInOutAnimationRunning());
    EXPECT_FALSE(text->isIdleAnimationRunning());
    // The text is still held by the test here, so the empty lists come from its leaving the
    // display and not from its destruction. No other object in the test uses transitions or
    // timers.
    EXPECT_EQ(runtime.transitions().activeCount(), 0u);
    EXPECT_EQ(runtime.timers().pendingCount(), 0u);
    EXPECT_EQ(text->parent(), nullptr);
}

TEST_F(AnimationTest, RemovingOrDestroyingATextLeavesNothingScheduled) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "remove()");
        auto text = makeText("ABW");
        text->setInOutAnimation(runtime, endlessCycle());
        text->setIdleAnimation(runtime, wobble());
        // The entrance of three characters takes 260 ms, so at 150 ms its transitions are in
        // progress, which the next line confirms before the text is taken away.
        runtime.advanceMs(150);
        ASSERT_GT(runtime.transitions().activeCount(), 0u);
        if (destroy) {
            // Clearing the stage drops one owner and the reset drops the test's own, so the
            // destructor runs in the middle of the animations.
            runtime.stage().clear();
            text.reset();  // with every transition, timer and frame listener still pending
        } else {
            text->remove();
            EXPECT_EQ(text->parent(), nullptr);
            EXPECT_FALSE(text->isInOutAnimationRunning());
            EXPECT_FALSE(text->isIdleAnimationRunning());
        }
        // Long enough for callbacks left over from the cycle to come due. One that still reached
        // for a destroyed text would do so here.
        runtime.advanceMs(1500);
        EXPECT_EQ(runtime.transitions().activeCount(), 0u);
        EXPECT_EQ(runtime.timers().pendingCount(), 0u);
        if (text) {
            const float y = text->glyph(0).y();
            runtime.advanceFrames(5);
            EXPECT_EQ(text->glyph(0).y(), y);
            text->remove();  // a second call is harmless
        }
    }
}

}  // namespace
}  // namespace uitest
