#pragma once
// Keyboard focus over the controls on screen, so that every screen can be used without a mouse.
//
// A control is a display object marked `isKeyboardFocusable` (the buttons mark their view). The
// controls the keyboard reaches are those a tap at their middle would reach now: visible, in the
// window, and not under anything that takes the touch first (an overlay's cover, the top layer),
// so the focus always stays on the topmost thing on screen. They are visited in reading order:
// rows from the top (middles within `rowTolerance` units of a row's first are on that row), each
// row from the left.
//
// Keys: Tab or Right or Down moves the focus to the next control, Shift+Tab or Left or Up to the
// previous one (wrapping round; the first press focuses the first or the last). While a control
// has the focus, a ring is drawn around it in the runtime's top layer (it takes no touch), and
// Enter or Space presses it: a tap at its middle through the same input path as a person's, so
// the control reacts exactly as to a finger. PageUp and PageDown scroll the scroll view under the
// focus (or the first one on screen) by most of its height. Every other key, a touch or a click
// ends the focus and goes on as before: the back key keeps its route, and a screen's own keys
// (the game's letters, Space to shuffle) work again after one of them.
//
// The mouse wheel scrolls the scroll view under the pointer (the innermost one).
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/input_types.h"
#include "platform/scope.h"

union SDL_Event;

namespace platform {

class KeyDispatcher;
class Rect;
class Runtime;
class ScrollView;

class KeyboardFocus {
  public:
    struct Options {
        // Required (std::invalid_argument without them).
        Runtime* runtime = nullptr;
        KeyDispatcher* keys = nullptr;
        Color ringColor{1.0f, 0.84f, 0.25f, 1};
        float ringWidth = 6;   // content units
        float ringMargin = 6;  // between the control's bounds and the ring
        float rowTolerance = 30;
        float wheelStep = 60;  // content units per notch of the wheel
    };
    explicit KeyboardFocus(Options options);
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // The controls the keyboard reaches now, in reading order.
    std::vector<DisplayObject*> reachable();
    // The focused control, or null.
    DisplayObject* focused() const;

  private:
    bool onKey(const KeyEvent& event);
    bool onEvent(const SDL_Event& event);
    void move(int step);
    void press();
    void scrollPage(int direction);
    void clear();
    void follow();  // each frame: the ring follows the control, or the focus ends
    bool isReachable(DisplayObject& object);

    Options options_;
    std::weak_ptr<DisplayObject> focused_;
    std::shared_ptr<Rect> ring_;
    bool pressing_ = false;  // the tap of a press is on its way: it does not end the focus
    Scope scope_;
};

// The innermost scroll view that holds `object` (or is it), or null.
ScrollView* scrollViewHolding(DisplayObject* object);

}  // namespace platform
