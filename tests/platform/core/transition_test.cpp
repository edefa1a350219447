/*
 * Checks how transitions move an object's properties, or a free value, as time is pushed forward
 * by hand. Each test owns a Transitions, starts work on it with to, from or value, and then calls
 * update with rising absolute times in milliseconds, so no real clock is involved. After a step
 * the tests read the object back and look at counters that the callbacks fill. The later ones
 * cover endings that must not report completion: a cancel, a target destroyed or taken off the
 * stage, and an owner scope that ends.
 */
#include "platform/transition.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/shapes.h"

namespace platform {
namespace {

// The tests count on the defaults of a new rectangle: x at 0, alpha and scales at 1, rotation at
// 0.
std::shared_ptr<Rect> makeRect() {
    return std::make_shared<Rect>(10.f, 10.f);
}

TEST(Transitions, ToFromAndDeltaReachTheirTargets) {
    // The given value is the target for "to" and the origin for "from". With delta set it is added
    // to startX first.
    struct Case {
        const char* what;
        bool useFrom;
        bool delta;
        float startX;
        float given;
        float atHalf;
        float atEnd;
    };
    // With no easing set the motion is linear. "To by delta" runs from 10 to 10 + 30 = 40 and
    // passes 25 halfway; "from by delta" starts at 100 - 50 = 50 and returns to 100, passing 75.
    const Case cases[] = {
        {"to absolute", false, false, 10, 110, 60, 110},
        {"to by delta", false, true, 10, 30, 25, 40},
        {"from absolute", true, false, 100, 0, 50, 100},
        {"from by delta", true, true, 100, -50, 75, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new Transitions for each case starts its clock at 0 again, so the same update times
        // fit every row.
        Transitions tr;
        auto r = makeRect();
        r->setX(k.startX);
        int completed = 0;
        TransitionOptions o;
        o.x = k.given;
        o.timeMs = 100;
        o.delta = k.delta;
        o.onComplete = [&](DisplayObject& obj) {
            ++completed;
            EXPECT_EQ(&obj, r.get());
        };
        if (k.useFrom) {
            tr.from(processWide, r, o);
            // A "from" jumps to its origin at once.
            EXPECT_FLOAT_EQ(r->x(), k.delta ? k.startX + k.given : k.given);
        } else {
            tr.to(processWide, r, o);
        }
        tr.update(50);
        EXPECT_FLOAT_EQ(r->x(), k.atHalf);
        EXPECT_EQ(completed, 0);
        tr.update(100);
        EXPECT_FLOAT_EQ(r->x(), k.atEnd);
        EXPECT_EQ(completed, 1);
        // A step past the end must neither complete the transition again nor leave it in the
        // active list.
        tr.update(200);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(tr.activeCount(), 0u);
    }
}

TEST(Transitions, SeveralPropertiesAndEasing) {
    Transitions tr;
    auto r = makeRect();
    TransitionOptions o;
    o.alpha = 0;
    o.xScale = 3;
    o.rotation = 90;
    o.timeMs = 200;
    o.easing = easing::outQuad;
    tr.to(processWide, r, o);
    tr.update(100);
    // The expected values come from the same easing function, called with elapsed time, duration,
    // start and change. Alpha goes from 1 to 0, a change of -1; xScale goes from 1 to 3, a change
    // of 2.
    EXPECT_FLOAT_EQ(r->alpha, static_cast<float>(easing::outQuad(100, 200, 1, -1)));
    EXPECT_FLOAT_EQ(r->xScale(), static_cast<float>(easing::outQuad(100, 200, 1, 2)));
    EXPECT_FLOAT_EQ(r->rotation(), static_cast<float>(easing::outQuad(100, 200, 0, 90)));
    EXPECT_FLOAT_EQ(r->yScale(), 1.0f);  // untouched
    // 250 is past the 200 ms duration, and the values must stop exactly on their targets instead
    // of following the curve further.
    tr.update(250);
    EXPECT_FLOAT_EQ(r->alpha, 0.0f);
    EXPECT_FLOAT_EQ(r->xScale(), 3.0f);
    EXPECT_FLOAT_EQ(r->rotation(), 90.0f);
}

TEST(Transitions, CustomCurveGetsElapsedDurationStartAndChange) {
    Transitions tr;
    auto r = makeRect();
    r->setY(5);
    std::vector<std::array<double, 4>> calls;
    TransitionOptions o;
    o.y = 25;
    o.timeMs = 80;
    o.easing = [&](double t, double d, double b, double c) {
        calls.push_back({t, d, b, c});
        // At 40 of 80 ms this gives 5 + 20 * 0.5 * 0.5 = 10, the y expected below.
        return b + c * (t / d) * (t / d);
    };
    tr.to(processWide, r, o);
    tr.update(40);
    // One property and one step mean one call. The assertion stops the test here if there was
    // none, since the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(calls[0][0], 40);
    EXPECT_DOUBLE_EQ(calls[0][1], 80);
    EXPECT_DOUBLE_EQ(calls[0][2], 5);
    EXPECT_DOUBLE_EQ(calls[0][3], 20);
    EXPECT_FLOAT_EQ(r->y(), 10.0f);
}

TEST(Transitions, DelayWaitsAndReadsStartValuesWhenItEnds) {
    Transitions tr;
    auto r = makeRect();
    int started = 0;
    TransitionOptions o;
    o.x = 100;
    o.timeMs = 100;
    o.delayMs = 100;
    o.onStart = [&](DisplayObject&) { ++started; };
    tr.to(processWide, r, o);
    tr.update(60);
    EXPECT_FLOAT_EQ(r->x(), 0.0f);
    EXPECT_EQ(started, 0);
    r->setX(20);  // moved by someone else during the delay
    // The delay ended at 100, so the step to 150 is 50 ms into the motion: 20 + 80 * 0.5 = 60. Had
    // the start been read when to() was called, x would be 50.
    tr.update(150);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(r->x(), 60.0f);  // halfway from 20 to 100
    tr.update(200);
    EXPECT_FLOAT_EQ(r->x(), 100.0f);
    EXPECT_EQ(started, 1);
}

TEST(Transitions, IterationsRepeatAndCompleteOnceAfterTheLast) {
    Transitions tr;
    auto r = makeRect();
    int completed = 0;
    TransitionOptions o;
    o.x = 100;
    o.timeMs = 100;
    o.iterations = 3;
    o.onComplete = [&](DisplayObject&) { ++completed; };
    tr.to(processWide, r, o);
    // 150 ms is one full iteration plus 50 ms of the second; 290 ms below is 90 ms into the third.
    tr.update(150);
    EXPECT_FLOAT_EQ(r->x(), 50.0f);  // second iteration restarts from the start value
    tr.update(290);
    EXPECT_NEAR(r->x(), 90.0f, 1e-3);
    EXPECT_EQ(completed, 0);
    tr.update(300);
    EXPECT_FLOAT_EQ(r->x(), 100.0f);
    EXPECT_EQ(completed, 1);

    // Endless ones never complete and keep cycling.
    auto e = makeRect();
    int endlessCompleted = 0;
    TransitionOptions forever;
    forever.alpha = 0;
    forever.timeMs = 100;
    forever.iterations = -1;
    forever.onComplete = [&](DisplayObject&) { ++endlessCompleted; };
    auto handle = tr.to(processWide, e, forever);
    // The transition began with the clock at 300, so 10,050 ms have passed: 100 whole cycles and
    // half of another, which puts alpha at 0.5.
    tr.update(300 + 10'050);
    EXPECT_NEAR(e->alpha, 0.5f, 1e-3);
    EXPECT_EQ(endlessCompleted, 0);
    // A true result shows the endless transition was still live after all those cycles, and
    // cancelling it does not count as completing.
    EXPECT_TRUE(tr.cancel(handle));
    EXPECT_EQ(endlessCompleted, 0);
}

// The state at a time does not depend on how the time was cut into steps, across delays,
// iterations and completions that start the next transition.
TEST(Transitions, LeftOverTimeCarriesOverWhateverTheStepSize) {
    struct Final {
        float x, y, alpha;
        int completions;
    };
    // Plays a chain of three transitions, each started by the completion of the one before, and
    // returns where the object stands after the given steps.
    auto runWithSteps = [](const std::vector<double>& steps) {
        Transitions tr;
        auto r = makeRect();
        int completions = 0;
        TransitionOptions first;
        first.x = 100;
        first.timeMs = 23;
        first.delayMs = 7;
        first.iterations = 2;
        first.easing = easing::inOutQuad;
        // tr and completions are locals of the enclosing run, so references to them stay good
        // while update is running. The rectangle is copied into each callback, so a nested one
        // does not refer to a copy held by the callback that created it.
        first.onComplete = [&, r](DisplayObject&) {
            ++completions;
            TransitionOptions second;
            second.y = 50;
            second.timeMs = 40;
            second.onComplete = [&, r](DisplayObject&) {
                ++completions;
                TransitionOptions third;
                third.alpha = 0;
                third.timeMs = 50;
                third.easing = easing::outSine;
                tr.to(processWide, r, third);
            };
            tr.to(processWide, r, second);
        };
        tr.to(processWide, r, first);
        double now = 0;
        for (double s : steps) {
            now += s;
            tr.update(now);
        }
        return Final{r->x(), r->y(), r->alpha, completions};
    };
    // A single step has to cross the delay (7), both iterations (2 * 23, ending at 53) and the
    // whole second transition (ending at 93). Each follow-up therefore starts at the moment its
    // predecessor ended, not at 100.
    const Final oneStep = runWithSteps({100});
    // Ends at 53 + 40: third transition is 7 ms in at t = 100.
    EXPECT_FLOAT_EQ(oneStep.x, 100.0f);
    EXPECT_FLOAT_EQ(oneStep.y, 50.0f);
    EXPECT_NEAR(oneStep.alpha, easing::outSine(7, 50, 1, -1), 1e-5);
    EXPECT_EQ(oneStep.completions, 2);
    // Every list adds up to 100 ms. Steps of 1 ms land on the boundaries at 7, 30, 53 and 93,
    // while the coarser ones jump over them. The comparison allows a small tolerance because the
    // sums and positions are rounded.
    for (const auto& steps : std::vector<std::vector<double>>{
             std::vector<double>(10, 10.0),
             std::vector<double>(100, 1.0),
             {33, 33, 34},
             {1000.0 / 60, 1000.0 / 60, 1000.0 / 60, 1000.0 / 60, 1000.0 / 60, 1000.0 / 60}}) {
        SCOPED_TRACE(steps.size());
        const Final f = runWithSteps(steps);
        EXPECT_NEAR(f.x, oneStep.x, 1e-4);
        EXPECT_NEAR(f.y, oneStep.y, 1e-4);
        EXPECT_NEAR(f.alpha, oneStep.alpha, 1e-4);
        EXPECT_EQ(f.completions, oneStep.completions);
    }
}

TEST(Transitions, CancelIsQuietAndOnlyTouchesWhatItNames) {
    Transitions tr;
    auto a = makeRect();
    auto b = makeRect();
    int completed = 0;
    TransitionOptions o;
    o.x = 100;
    o.timeMs = 100;
    o.onComplete = [&](DisplayObject&) { ++completed; };
    auto ax = tr.to(processWide, a, o);
    // The copy keeps the duration and the completion counter. Clearing x leaves y as its only
    // property, so cancelling the x transition can be told apart from this one.
    TransitionOptions oy = o;
    oy.x.reset();
    oy.y = 100;
    tr.to(processWide, a, oy);
    tr.to(processWide, b, o);
    tr.update(50);

    EXPECT_TRUE(tr.cancel(ax));
    EXPECT_FALSE(tr.cancel(ax));
    tr.update(60);
    EXPECT_FLOAT_EQ(a->x(), 50.0f);  // left where it was
    EXPECT_FLOAT_EQ(a->y(), 60.0f);  // the other one on a still runs

    // Cancelling by object ends what is left on a, here the y transition, and leaves b alone.
    tr.cancelAll(*a);
    tr.update(200);
    EXPECT_FLOAT_EQ(a->y(), 60.0f);
    EXPECT_FLOAT_EQ(b->x(), 100.0f);  // b's ran to its end
    EXPECT_EQ(completed, 1);
}

TEST(Transitions, CancelFromACompletionStopsAnotherInTheSameStep) {
    Transitions tr;
    auto a = makeRect();
    auto b = makeRect();
    bool bCompleted = false;
    // The first callback refers to this handle before it has a value. It is filled in below,
    // before the update that runs the callback.
    TransitionHandle hb;
    TransitionOptions oa;
    oa.x = 10;
    oa.timeMs = 50;
    oa.onComplete = [&](DisplayObject&) { tr.cancel(hb); };
    TransitionOptions ob;
    ob.x = 10;
    ob.timeMs = 50;
    ob.onComplete = [&](DisplayObject&) { bCompleted = true; };
    tr.to(processWide, a, oa);
    hb = tr.to(processWide, b, ob);
    // Both are due in this very step. The one on a was started first, and its completion must
    // still be able to stop b's.
    tr.update(50);
    EXPECT_FALSE(bCompleted);
}

TEST(Transitions, TargetGoneOrRemovedEndsQuietly) {
    Transitions tr;
    int completed = 0;
    TransitionOptions o;
    o.x = 100;
    o.timeMs = 100;
    o.onComplete = [&](DisplayObject&) { ++completed; };

    // Destroyed while pending.
    auto dead = makeRect();
    tr.to(processWide, dead, o);
    tr.update(10);
    dead.reset();

    // Taken off the stage while pending (and its child with it); putting it back does not
    // revive the old transitions.
    auto parent = std::make_shared<Group>();
    auto group = std::make_shared<Group>();
    auto child = makeRect();
    parent->insert(group);
    group->insert(child);
    // Both start with the clock at 10, so the step to 20 takes the child a tenth of the way, to x
    // = 10.
    tr.to(processWide, group, o);
    tr.to(processWide, child, o);
    tr.update(20);
    // Only the group is removed, yet the child's transition must end as well, since the child
    // leaves the stage with it.
    group->removeSelf();
    tr.update(30);
    parent->insert(group);
    tr.update(200);
    EXPECT_FLOAT_EQ(child->x(), 10.0f);  // started at 10, stopped at 20
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tr.activeCount(), 0u);

    // Moving between groups keeps it running.
    auto other = std::make_shared<Group>();
    auto moved = makeRect();
    parent->insert(moved);
    tr.to(processWide, moved, o);
    // Inserting into another group without a removeSelf() first counts as a move. The transition
    // began at 200 and so ends at 300.
    other->insert(moved);
    tr.update(300);
    EXPECT_FLOAT_EQ(moved->x(), 100.0f);
    EXPECT_EQ(completed, 1);
}

TEST(Transitions, OwnerScopeDestroyedEndsQuietly) {
    struct Owner {
        Scope scope;
        int calls = 0;
        std::shared_ptr<Rect> view = std::make_shared<Rect>(1.f, 1.f);
    };
    Transitions tr;
    auto owner = std::make_unique<Owner>();
    // A raw pointer lets the callbacks reach the owner without keeping it alive, so resetting the
    // owner below really destroys it.
    Owner* raw = owner.get();
    TransitionOptions o;
    o.alpha = 0;
    o.timeMs = 100;
    o.onComplete = [raw](DisplayObject&) { ++raw->calls; };  // would be a use after free
    std::vector<double> seen;
    TransitionOptions vo;
    vo.timeMs = 100;
    vo.onFinish = [raw] { ++raw->calls; };
    tr.value(
        owner->scope, 0, 1, [&seen, raw](double v) { seen.push_back(v + raw->calls); }, vo);
    // Holding the view rules out the target's death as the reason for the ending; only the owner's
    // scope is left to cause it.
    auto view = owner->view;  // the view outlives its owner
    tr.to(owner->scope, view, o);
    tr.update(50);
    ASSERT_EQ(seen.size(), 1u);
    owner.reset();
    tr.update(100);
    tr.update(200);
    EXPECT_EQ(seen.size(), 1u);
    // The view keeps the halfway value from the last step before the scope ended; it is neither
    // finished nor put back.
    EXPECT_FLOAT_EQ(view->alpha, 0.5f);
    EXPECT_EQ(tr.activeCount(), 0u);
}

TEST(Transitions, FreeValuesReportEachStepAndFinish) {
    Transitions tr;
    std::vector<double> values;
    bool finished = false;
    TransitionOptions o;
    o.timeMs = 100;
    o.onFinish = [&] { finished = true; };
    tr.value(
        processWide, 10, 20, [&](double v) { values.push_back(v); }, o);
    // 25 of 100 ms gives 10 + 10 * 0.25 = 12.5. The next step overshoots, so the value is reported
    // once more as exactly 20.
    tr.update(25);
    tr.update(150);
    EXPECT_EQ(values, (std::vector<double>{12.5, 20}));
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace platform
