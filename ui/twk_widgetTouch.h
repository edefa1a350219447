#pragma once
// The touch model that every button of the toolkit shares.
//
// A button's view is a twk_widgetView: of the button's own parts only the hit box is hit-tested
// (the images and the label are drawn, never hit), so a touch that begins anywhere on the hit box
// reaches the button even where an image or the label covers it, and a touch on a part that
// sticks out of the hit box does not. While the button is disabled its hit box is passed over as
// well, so the touch reaches whatever lies below, a sibling included. A view that is fully
// transparent (opacity 0) or invisible takes no touches: the platform's hit test skips it.
//
// One touch at a time: the touch that last began on the button is the one it tracks (focus held
// for it, over or default look following the finger, release when it ends on the button). Events
// of any other touch that reach the hit box are only passed to onEvent.
//
// Lifetime: each call into the owner (onPress, onRelease, onEvent) may destroy the button, or
// delete it outright; the handler checks the button's scope after every call and stops at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/input_types.h"
#include "platform/scope.h"
#include "platform/touch.h"

namespace ui {

// The platform's touch event with its target replaced by the button whose handler runs.
template <class Widget>
struct twk_widgetTouchEvent {
    platform::TouchPhase phase = platform::TouchPhase::Began;
    float x = 0, y = 0;            // content units
    float xStart = 0, yStart = 0;  // where the touch began
    int64_t id = 0;                // the touch
    double timeMs = 0;
    Widget* target = nullptr;

    // "began", "moved", "ended" or "cancelled".
    const char* phaseName() const { return platform::touchPhaseName(phase); }
};

// A button's display group: hit-tests only its hit box among the button's own parts.
class twk_widgetView : public platform::Group {
  public:
    // The one part that takes touches.
    void setHitBox(const platform::DisplayObject* hitBox) { hitBox_ = hitBox; }
    // A part that is drawn but never hit.
    void addDrawnPart(const platform::DisplayObject* part) { drawnParts_.push_back(part); }
    // False while the button is disabled: the hit box is passed over.
    void setTakesTouches(bool takes) { takesTouches_ = takes; }
    bool takesTouches() const { return takesTouches_; }

    platform::DisplayObject* hitTestInParent(float parentX, float parentY,
                                             bool hiddenAbove) override;

  private:
    // Compared by identity with the children only; never dereferenced.
    const platform::DisplayObject* hitBox_ = nullptr;
    std::vector<const platform::DisplayObject*> drawnParts_;
    bool takesTouches_ = true;
};

// True when (x, y) lies within the object's screen bounds, edges included; true without an
// object.
bool twk_isWithinBounds(const platform::DisplayObject* object, float x, float y);

// A colour of 3 or 4 components 0..255 (a missing alpha is 255) as fractions. Anything else is a
// programming error (tarnwickLib::ColorError).
platform::Color twk_colorFrom255(const std::vector<double>& components);

// Tints an image: the colour's red, green and blue tint it, its alpha is the image's opacity.
void twk_tintImage(platform::DisplayObject& image, const std::vector<double>& components);

// Releases the touch's focus in `dispatcher` when `holder` holds it; a focus that was handed over
// to another object (a scroll view) stays with it.
void twk_releaseFocusIfHeld(platform::TouchDispatcher& dispatcher,
                            const platform::DisplayObject& holder, int64_t touchId);

// Logs that a button was handed a touch event no dispatcher delivered.
void twk_refuseUndispatchedTouch();

// The state of the touch model inside a button.
struct twk_buttonTouchState {
    bool isEnabled = true;
    bool isFocus = false;
    int64_t focusTouchId = 0;  // the tracked touch while isFocus
    // Ends with the button or at its destroy(): a handler that sees it expired stops.
    platform::Scope alive;
};

template <class Widget>
struct twk_buttonHandlers {
    using Handler = std::function<void(const twk_widgetTouchEvent<Widget>&)>;
    Handler onPress;
    Handler onRelease;
    Handler onEvent;
};

// Runs the touch model for one event that reached the hit box. `widget` shows its looks through
// setToOverAppearance() / setToDefaultAppearance(); `boundsOf` gives the object whose screen
// bounds decide whether the finger is on the button. The focus is taken and released in the
// event's dispatcher; an event that no dispatcher delivered is not handled (false, with a log
// line). Returns whether the event was handled.
template <class Widget>
bool twk_handleButtonTouch(Widget& widget, twk_buttonTouchState& state,
                           const twk_buttonHandlers<Widget>& handlers,
                           platform::DisplayObject& hitBox,
                           const std::function<const platform::DisplayObject*()>& boundsOf,
                           const platform::TouchEvent& touch) {
    using platform::TouchPhase;
    const platform::ScopeToken alive = state.alive.token();
    if (touch.dispatcher == nullptr) {
        twk_refuseUndispatchedTouch();
        return false;
    }
    platform::TouchDispatcher& dispatcher = *touch.dispatcher;
    if (!state.isEnabled) {
        twk_releaseFocusIfHeld(dispatcher, hitBox, touch.id);
        state.isFocus = false;
        return false;
    }
    twk_widgetTouchEvent<Widget> event{touch.phase,  touch.x,  touch.y,      touch.xStart,
                                       touch.yStart, touch.id, touch.timeMs, &widget};
    // A copy: the owner may replace the handler, or destroy the button, while it runs.
    const auto call = [&](const typename twk_buttonHandlers<Widget>::Handler& handler) {
        auto held = handler;
        held(event);
        return !alive.expired();
    };

    if (touch.phase == TouchPhase::Began) {
        widget.setToOverAppearance();
        if (handlers.onPress && !call(handlers.onPress)) {
            return true;
        }
        dispatcher.setFocus(hitBox, touch.id);
        state.isFocus = true;
        state.focusTouchId = touch.id;
    } else if (state.isFocus && state.focusTouchId == touch.id) {
        const bool within = twk_isWithinBounds(boundsOf(), touch.x, touch.y);
        if (touch.phase == TouchPhase::Moved) {
            if (within) {
                widget.setToOverAppearance();
            } else {
                widget.setToDefaultAppearance();
            }
        } else {
            widget.setToDefaultAppearance();
            twk_releaseFocusIfHeld(dispatcher, hitBox, touch.id);
            state.isFocus = false;
            if (handlers.onRelease && within && !call(handlers.onRelease)) {
                return true;
            }
        }
    }

    if (!handlers.onRelease && !handlers.onPress && handlers.onEvent) {
        call(handlers.onEvent);
    }
    return true;
}

}  // namespace ui
