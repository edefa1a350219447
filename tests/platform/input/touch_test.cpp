/*
 * Checks how a TouchDispatcher finds the object for a touch, passes the event up through its
 * ancestors and lets an object keep a touch by holding its focus. Most tests call dispatch
 * directly with content coordinates and an id that ties the phases of one touch together. Others
 * push SDL events into the runtime and run a frame, which covers unit conversion, copied events
 * and lost window focus. Handlers record what they receive, and each test compares that record
 * with the expected order.
 */
#include "platform/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/shapes.h"

using namespace platform;
using testing_support::finger;
using testing_support::headlessOptions;
using testing_support::mouseButton;

namespace {

struct Recorder {
    std::vector<std::string> calls;
    // A handler that logs "<who>:<phase>" and answers `consume`.
    std::function<bool(const TouchEvent&)> handler(const std::string& who, bool consume) {
        // The returned function keeps a pointer to this recorder, so handlers of different objects
        // write into one list and their relative order can be checked.
        return [this, who, consume](const TouchEvent& event) {
            calls.push_back(who + ":" + touchPhaseName(event.phase));
            return consume;
        };
    }
};

// With the anchor at 0, 0 the position is the top-left corner, so the rectangle covers x to x + w
// and y to y + h. A newly inserted child lies above its earlier siblings, so the order of these
// calls sets the stacking.
std::shared_ptr<Rect> rectAt(Group& parent, float x, float y, float w, float h,
                             const std::string& name) {
    auto rect = std::make_shared<Rect>(w, h);
    rect->setAnchor(0, 0);
    rect->setPosition(x, y);
    rect->name = name;
    parent.insert(rect);
    return rect;
}

class TouchTest : public ::testing::Test {
  protected:
    // Built before the dispatcher and destroyed after it, since members are destroyed in reverse
    // order.
    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    Recorder recorder;

    void tap(float x, float y) {
        int64_t id = touch.nextTouchId();
        touch.dispatch(TouchPhase::Began, x, y, id);
        touch.dispatch(TouchPhase::Ended, x, y, id);
    }
};

TEST_F(TouchTest, TopmostHandlerConsumesOtherwiseTheEventBubblesToAncestors) {
    // outer group > inner group > {button (consumes), label on top of it (no handler)}
    auto outer = std::make_shared<Group>();
    auto inner = std::make_shared<Group>();
    runtime.stage().insert(outer);
    outer->insert(inner);
    auto button = rectAt(*inner, 0, 0, 100, 100, "button");
    auto label = rectAt(*inner, 50, 0, 100, 100, "label");
    auto under = rectAt(runtime.stage(), 0, 0, 400, 400, "under");
    // Inserting an object that is already on the stage moves it to the top instead of adding it
    // twice.
    runtime.stage().insert(outer);  // keep the groups above `under`
    outer->touchHandler = recorder.handler("outer", false);
    under->touchHandler = recorder.handler("under", true);

    struct Case {
        float x, y;
        bool buttonConsumes;
        std::vector<std::string> expected;
    };
    // The button covers x 0 to 100 and the label x 50 to 150. So x 20 meets only the button, x 120
    // only the label, and 300, 300 lies outside both but inside the 400-unit rectangle beneath.
    const std::vector<Case> cases = {
        // Only the button is under the point and takes it: nothing else hears of it.
        {20, 50, true, {"button:began"}},
        // The button declines: its ancestors get it, not the unrelated object underneath.
        {20, 50, false, {"button:began", "outer:began"}},
        // The label (no handler) is on top: the event bubbles from it to the groups.
        {120, 50, true, {"outer:began"}},
        // Nothing of the groups there: the object underneath.
        {300, 300, true, {"under:began"}},
    };
    for (const Case& c : cases) {
        button->touchHandler = recorder.handler("button", c.buttonConsumes);
        recorder.calls.clear();
        bool consumed = touch.dispatch(TouchPhase::Began, c.x, c.y, 100);
        // Ends the touch so the next case can use id 100 for a new one. What the handlers log for
        // this phase is filtered out below.
        touch.dispatch(TouchPhase::Cancelled, c.x, c.y, 100);
        std::vector<std::string> began;
        for (auto& call : recorder.calls) {
            if (call.ends_with(":began")) {
                began.push_back(call);
            }
        }
        EXPECT_EQ(began, c.expected) << "at " << c.x << "," << c.y;
        // The handler of the outer group always declines, while the last handler in the other
        // cases takes the event. The last expected entry therefore also tells what dispatch should
        // return.
        EXPECT_EQ(consumed, c.expected.back() != "outer:began") << "at " << c.x << "," << c.y;
    }
}

TEST_F(TouchTest, InvisibleAndTransparentObjectsAreSkippedUnlessHitTestable) {
    auto below = rectAt(runtime.stage(), 0, 0, 200, 200, "below");
    auto above = rectAt(runtime.stage(), 0, 0, 200, 200, "above");
    below->touchHandler = recorder.handler("below", true);
    above->touchHandler = recorder.handler("above", true);

    struct Case {
        const char* what;
        bool visible;
        float alpha;
        bool hitTestable;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", true, 1.0f, false, "above:began"},
        {"faint but not transparent", true, 0.01f, false, "above:began"},
        {"fully transparent", true, 0.0f, false, "below:began"},
        {"invisible", false, 1.0f, false, "below:began"},
        {"transparent, hit-testable", true, 0.0f, true, "above:began"},
        {"invisible, hit-testable", false, 1.0f, true, "above:began"},
    };
    // Both rectangles cover the point 100, 100, so only the three properties set here decide which
    // one is hit. Being hit-testable outweighs both invisibility and zero alpha.
    for (const Case& c : cases) {
        above->isVisible = c.visible;
        above->alpha = c.alpha;
        above->isHitTestable = c.hitTestable;
        recorder.calls.clear();
        touch.dispatch(TouchPhase::Began, 100, 100, 5);
        touch.dispatch(TouchPhase::Cancelled, 100, 100, 5);
        // Must stop the test here, because calling front on an empty vector is undefined.
        ASSERT_FALSE(recorder.calls.empty()) << c.what;
        EXPECT_EQ(recorder.calls.front(), c.expected) << c.what;
    }
}

TEST_F(TouchTest, FocusSendsEveryLaterEventOfThatTouchToTheHolderOnly) {
    auto holder = rectAt(runtime.stage(), 0, 0, 100, 100, "holder");
    auto other = rectAt(runtime.stage(), 300, 300, 100, 100, "other");
    holder->touchHandler = [&](const TouchEvent& event) {
        recorder.calls.push_back(std::string("holder:") + touchPhaseName(event.phase) + "@" +
                                 std::to_string(int(event.x)) + "," + std::to_string(int(event.y)));
        EXPECT_EQ(event.target, holder.get());
        // The start position stays that of the Began event, however far the touch moves
        // afterwards.
        EXPECT_EQ(event.xStart, 50);
        if (event.phase == TouchPhase::Began) {
            // Focus is taken per touch id, so it binds this touch alone and says nothing about
            // others.
            setFocus(*holder, event.id);
        }
        return false;  // even a holder that declines keeps the touch
    };
    other->touchHandler = recorder.handler("other", true);

    int64_t id = touch.nextTouchId();
    touch.dispatch(TouchPhase::Began, 50, 50, id);
    EXPECT_EQ(touch.focusOf(id), holder.get());
    touch.dispatch(TouchPhase::Moved, 350, 350, id);  // over `other`
    // The point lies outside the holder and every other object, yet the event still arrives,
    // because a focused touch skips the hit test.
    touch.dispatch(TouchPhase::Moved, 900, 900, id);  // over nothing
    touch.dispatch(TouchPhase::Ended, 350, 350, id);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"holder:began@50,50", "holder:moved@350,350",
                                        "holder:moved@900,900", "holder:ended@350,350"}));
    // The end of the touch clears both its focus and its record; nothing has to release the focus
    // by hand.
    EXPECT_EQ(touch.focusOf(id), nullptr);
    EXPECT_EQ(touch.activeTouchCount(), 0u);

    // The next touch is hit-tested afresh.
    recorder.calls.clear();
    tap(350, 350);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"other:began", "other:ended"}));
}

TEST_F(TouchTest, ReleasedOrVanishedFocusFallsBackToHitTesting) {
    auto holder = rectAt(runtime.stage(), 0, 0, 100, 100, "holder");
    auto other = rectAt(runtime.stage(), 300, 300, 100, 100, "other");
    holder->touchHandler = [&](const TouchEvent& event) {
        recorder.calls.push_back(std::string("holder:") + touchPhaseName(event.phase));
        if (event.phase == TouchPhase::Began) {
            setFocus(*holder, event.id);
        }
        return true;
    };
    other->touchHandler = recorder.handler("other", true);

    // Released by hand.
    touch.dispatch(TouchPhase::Began, 50, 50, 1);
    touch.releaseFocus(1);
    // With the focus gone, the point 350, 350 is hit-tested and finds the other rectangle. This
    // touch is never ended, which is why the next two scenarios use ids of their own.
    touch.dispatch(TouchPhase::Moved, 350, 350, 1);
    // Removed from the tree while it holds the touch (still alive: the test holds it).
    touch.dispatch(TouchPhase::Began, 50, 50, 2);
    // The test's pointer keeps the object alive, so this shows that leaving the tree is enough to
    // lose the touch.
    holder->removeSelf();
    touch.dispatch(TouchPhase::Moved, 350, 350, 2);
    // Destroyed while it holds the touch.
    runtime.stage().insert(holder);
    touch.dispatch(TouchPhase::Began, 50, 50, 3);
    holder->removeSelf();
    // The handler captures this pointer by reference and not by copy, so it does not keep its own
    // object alive and the reset can destroy it.
    holder.reset();
    touch.dispatch(TouchPhase::Moved, 350, 350, 3);
    EXPECT_EQ(touch.focusOf(3), nullptr);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"holder:began", "other:moved", "holder:began",
                                        "other:moved", "holder:began", "other:moved"}));
}

TEST_F(TouchTest, HandOverCancelsTheOldHolderAfterItsHandlerReturns) {
    auto parent = std::make_shared<Group>();
    runtime.stage().insert(parent);
    auto child = rectAt(*parent, 0, 0, 100, 100, "child");
    bool insideChild = false;
    child->touchHandler = [&](const TouchEvent& event) {
        // A cancel sent from within the hand-over call would arrive while the flag is still set
        // and fail here.
        EXPECT_FALSE(insideChild) << "re-entered the child's handler";
        insideChild = true;
        recorder.calls.push_back(std::string("child:") + touchPhaseName(event.phase));
        if (event.phase == TouchPhase::Began) {
            setFocus(*child, event.id);
        } else if (event.phase == TouchPhase::Moved) {
            // The move to y 80 starts the hand-over and is not repeated for the parent. The child
            // is cancelled once this handler has returned, and the move to y 90 is the first event
            // the parent sees.
            touch.handOver(*parent, event);
        }
        insideChild = false;
        return true;
    };
    parent->touchHandler = recorder.handler("parent", true);

    touch.dispatch(TouchPhase::Began, 50, 50, 9);
    touch.dispatch(TouchPhase::Moved, 50, 80, 9);
    touch.dispatch(TouchPhase::Moved, 50, 90, 9);
    touch.dispatch(TouchPhase::Ended, 50, 90, 9);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"child:began", "child:moved", "child:cancelled",
                                        "parent:moved", "parent:ended"}));
}

TEST_F(TouchTest, SdlMouseAndFingersBecomeTouchesInContentUnitsAndSynthesizedCopiesAreDropped) {
    auto target = rectAt(runtime.stage(), 0, 0, 640, 960, "target");
    std::vector<TouchEvent> seen;
    target->touchHandler = [&](const TouchEvent& event) {
        // Stores a copy of each event, so all fields can be compared after the frames have run.
        seen.push_back(event);
        return true;
    };
    // The window is 480 x 720 points: content = points / 0.75; fingers are window fractions.
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 240, 360));
    runtime.pushEvent(finger(SDL_FINGERDOWN, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));  // made from mouse
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONUP, 300, 450));
    runtime.pushEvent(finger(SDL_FINGERUP, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    runtime.advanceFrames(1);
    // A real finger, and the mouse copy SDL makes of it.
    runtime.pushEvent(finger(SDL_FINGERDOWN, 0.25f, 0.75f));
    // SDL marks mouse events made from a finger with this id. The point matches the finger, as
    // 0.25 of 480 is 120 and 0.75 of 720 is 540; without the filter one press would count as two
    // touches.
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 120, 540, SDL_TOUCH_MOUSEID));
    runtime.pushEvent(finger(SDL_FINGERMOTION, 0.5f, 0.75f));
    runtime.pushEvent(finger(SDL_FINGERUP, 0.5f, 0.75f));
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONUP, 240, 540, SDL_TOUCH_MOUSEID));
    runtime.advanceFrames(1);

    // Nine events were pushed and four of them are copies, which leaves the mouse's down and up
    // and the finger's down, motion and up. The count must hold before the loop indexes the
    // arrays.
    ASSERT_EQ(seen.size(), 5u);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                 TouchPhase::Moved, TouchPhase::Ended};
    // Mouse points are divided by 0.75: 240 gives 320 and 300 gives 400. Finger fractions are
    // multiplied by the content size: 0.25 of 640 gives 160, and 0.75 of 960 gives 720 in the row
    // below.
    const float xs[] = {320, 400, 160, 320, 320};
    const float ys[] = {480, 600, 720, 720, 720};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]) << i;
        EXPECT_FLOAT_EQ(seen[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(seen[i].y, ys[i]) << i;
    }
    EXPECT_EQ(seen[0].id, seen[1].id);
    EXPECT_EQ(seen[2].id, seen[4].id);
    EXPECT_NE(seen[0].id, seen[2].id);  // every touch gets its own id
    // The finger went down at 160 and ended at 320, so the start is carried through to the last
    // event.
    EXPECT_FLOAT_EQ(seen[4].xStart, 160);
}

TEST_F(TouchTest, LosingTheWindowFocusCancelsActiveTouches) {
    auto target = rectAt(runtime.stage(), 0, 0, 640, 960, "target");
    target->touchHandler = recorder.handler("target", true);
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    // SDL reports the loss of focus as a kind of window event, so both the type and the inner
    // event field have to be set.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    runtime.pushEvent(lost);
    runtime.pushEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));  // no touch left to end
    runtime.advanceFrames(1);
    // The cancel ends the touch, so the later button release finds nothing to finish and adds no
    // third entry.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"target:began", "target:cancelled"}));
}

TEST_F(TouchTest, AHandlerMayRemoveTheObjectsOfItsOwnChain) {
    auto parent = std::make_shared<Group>();
    runtime.stage().insert(parent);
    auto child = rectAt(*parent, 0, 0, 100, 100, "child");
    parent->touchHandler = recorder.handler("parent", true);
    child->touchHandler = [&](const TouchEvent&) {
        recorder.calls.push_back("child");
        // The child declines the event, which would normally pass it to the parent. The parent has
        // left the stage by then, so its handler must not be called.
        parent->removeSelf();  // takes the child with it
        parent.reset();
        // These resets come last because they drop the test's own references to the very objects
        // whose chain is being handled.
        child.reset();
        return false;
    };
    touch.dispatch(TouchPhase::Began, 50, 50, 1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"child"}));
}

}  // namespace
