#include "platform/keyboard_focus.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/keys.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "platform/touch.h"

using namespace platform;
using testing_support::headlessOptions;

namespace {

class KeyboardFocusTest : public ::testing::Test {
  protected:
    Runtime runtime{headlessOptions()};
    TouchDispatcher touch{{}};
    KeyDispatcher keys{{}};
    KeyboardFocus focus{{.runtime = &runtime, .keys = &keys}};
    std::vector<std::string> pressed;
    std::vector<std::string> screenKeys;

    KeyboardFocusTest() {
        // A screen's own key handler, after the focus's.
        keys.addHandler(processWide, [this](const KeyEvent& event) {
            if (event.phase == KeyPhase::down) {
                screenKeys.push_back(event.keyName);
            }
            return true;
        });
    }

    // A control of the screen: a press (a touch that ends on it) is recorded by name.
    std::shared_ptr<Rect> control(Group& parent, const std::string& name, float x, float y,
                                  float w = 80, float h = 60) {
        auto rect = std::make_shared<Rect>(w, h);
        rect->setAnchor(0, 0);
        rect->setPosition(x, y);
        rect->name = name;
        rect->isKeyboardFocusable = true;
        rect->touchHandler = [this, name](const TouchEvent& event) {
            if (event.phase == TouchPhase::Ended) {
                pressed.push_back(name);
            }
            return true;
        };
        parent.insert(rect);
        return rect;
    }

    void press(SDL_Keycode code, bool shift = false) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event = testing_support::key(type, code);
            event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
            runtime.pushEvent(event);
        }
        runtime.advanceFrames(2);  // the key, then the tap a press makes
    }

    std::string focusedName() const {
        return focus.focused() ? focus.focused()->name : std::string("(none)");
    }

    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (DisplayObject* object : focus.reachable()) {
            names.push_back(object->name);
        }
        return names;
    }
};

// Rows from the top (slightly uneven middles are one row), each from the left; what is hidden,
// outside the content or under a cover that takes touches is out of reach.
TEST_F(KeyboardFocusTest, ReachesTheControlsATapWouldReachInReadingOrder) {
    Group& stage = runtime.stage();
    control(stage, "rowTwoRight", 400, 500);
    control(stage, "rowOneRight", 420, 100);
    control(stage, "rowOneLeft", 40, 112);  // 12 units lower: the same row
    control(stage, "rowTwoLeft", 40, 490);
    control(stage, "hidden", 200, 300)->isVisible = false;
    control(stage, "offScreen", 700, 300);
    auto covered = control(stage, "covered", 200, 800);
    auto cover = std::make_shared<Rect>(200, 120);
    cover->setAnchor(0, 0);
    cover->setPosition(180, 780);
    cover->touchHandler = [](const TouchEvent&) { return true; };
    stage.insert(cover);
    runtime.advanceFrames(1);
    EXPECT_EQ(order(),
              (std::vector<std::string>{"rowOneLeft", "rowOneRight", "rowTwoLeft", "rowTwoRight"}));
    cover->removeSelf();
    EXPECT_EQ(order().back(), "covered");
}

TEST_F(KeyboardFocusTest, TabAndTheArrowsMoveRoundEnterAndSpacePress) {
    Group& stage = runtime.stage();
    control(stage, "a", 40, 100);
    control(stage, "b", 200, 100);
    control(stage, "c", 40, 400);
    runtime.advanceFrames(1);
    EXPECT_EQ(focusedName(), "(none)");
    struct Step {
        SDL_Keycode key;
        bool shift;
        const char* focusedAfter;
    };
    const Step steps[] = {
        {SDLK_TAB, false, "a"},  {SDLK_TAB, false, "b"}, {SDLK_RIGHT, false, "c"},
        {SDLK_DOWN, false, "a"},  // wraps round
        {SDLK_TAB, true, "c"},   {SDLK_UP, false, "b"},  {SDLK_LEFT, false, "a"},
    };
    for (const Step& step : steps) {
        press(step.key, step.shift);
        EXPECT_EQ(focusedName(), step.focusedAfter) << SDL_GetKeyName(step.key);
    }
    // From nothing, backwards starts at the last control.
    press(SDLK_a);
    press(SDLK_UP);
    EXPECT_EQ(focusedName(), "c");

    press(SDLK_RETURN);
    press(SDLK_LEFT);
    press(SDLK_SPACE);
    EXPECT_EQ(pressed, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(focusedName(), "b") << "the tap of a press keeps the focus";
    // None of these reached the screen's own handler; the letter did.
    EXPECT_EQ(screenKeys, std::vector<std::string>{"a"});
    const DisplayObject* ring = runtime.stage().findByName("keyboardFocusRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_GT(ring->contentBounds().width(), 80);
}

// The focus shows only while the keyboard is used: another key, a click or the control going away
// ends it, and then Space and Enter are the screen's again (the game shuffles on Space).
TEST_F(KeyboardFocusTest, AnotherKeyAClickOrTheControlLeavingEndsTheFocus) {
    Group& stage = runtime.stage();
    auto a = control(stage, "a", 40, 100);
    control(stage, "b", 200, 100);
    runtime.advanceFrames(1);

    press(SDLK_TAB);
    press(SDLK_x);
    EXPECT_EQ(focusedName(), "(none)");
    press(SDLK_SPACE);
    EXPECT_EQ(screenKeys, (std::vector<std::string>{"x", "space"}));
    EXPECT_TRUE(pressed.empty());

    press(SDLK_TAB);
    runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONDOWN, 400, 600));
    runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONUP, 400, 600));
    runtime.advanceFrames(1);
    EXPECT_EQ(focusedName(), "(none)");

    press(SDLK_TAB);
    ASSERT_EQ(focusedName(), "a");
    a->removeSelf();
    runtime.advanceFrames(1);
    EXPECT_EQ(focusedName(), "(none)");
    EXPECT_EQ(runtime.stage().findByName("keyboardFocusRing"), nullptr);
    press(SDLK_TAB);
    EXPECT_EQ(focusedName(), "b");
}

// A click on the ring's edge reaches the control below it: the ring takes no touch.
TEST_F(KeyboardFocusTest, TheRingTakesNoTouch) {
    Group& stage = runtime.stage();
    control(stage, "wide", 100, 100, 300, 100);
    runtime.advanceFrames(1);
    press(SDLK_TAB);
    const DisplayObject* ring = runtime.stage().findByName("keyboardFocusRing");
    ASSERT_NE(ring, nullptr);
    const Bounds b = ring->contentBounds();
    EXPECT_EQ(runtime.stage().hitTest(b.xMin + 2, (b.yMin + b.yMax) / 2), nullptr);
    EXPECT_EQ(runtime.stage().hitTest(150, 150)->name, "wide");
}

// The wheel scrolls the innermost scroll view under the pointer; PageDown and PageUp scroll the
// one on screen by most of its height.
TEST_F(KeyboardFocusTest, TheWheelAndThePageKeysScrollTheScrollView) {
    ScrollView::Options options;
    options.width = 400;
    options.height = 400;
    options.runtime = &runtime;
    auto view = std::make_shared<ScrollView>(options);
    view->setPosition(100, 100);
    runtime.stage().insert(view);
    auto tall = std::make_shared<Rect>(400, 2000);
    tall->setAnchor(0, 0);
    view->insert(tall);
    runtime.advanceFrames(1);
    auto wheel = [&](int x, int y, float notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = static_cast<Sint32>(notches);
        event.wheel.preciseY = notches;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        runtime.pushEvent(event);
        runtime.advanceFrames(1);
    };
    // Window points: 0.75 a content unit.
    wheel(200, 200, -2);  // towards the player: further down
    EXPECT_FLOAT_EQ(view->scrollY(), 120);
    wheel(200, 200, 1);
    EXPECT_FLOAT_EQ(view->scrollY(), 60);
    wheel(10, 10, -3);  // not over the view
    EXPECT_FLOAT_EQ(view->scrollY(), 60);
    wheel(200, 200, 5);  // no further than the top
    EXPECT_FLOAT_EQ(view->scrollY(), 0);
    press(SDLK_PAGEDOWN);
    EXPECT_FLOAT_EQ(view->scrollY(), 320);
    press(SDLK_PAGEUP);
    EXPECT_FLOAT_EQ(view->scrollY(), 0);
}

TEST(KeyboardFocus, NeedsTheRuntimeAndTheKeys) {
    EXPECT_THROW(KeyboardFocus({}), std::invalid_argument);
}

}  // namespace
