/*
 * Tells a tap on a button from a drag that should scroll the view around it. began_ holds the id
 * of the one touch being followed; a long move, a cancel or the end clears it, and only an end
 * that still finds it can count as a press.
 */
#include "ui/twk_scrollViewTouchFilter.h"

#include <cmath>

#include "platform/input_types.h"

namespace ui {

namespace {

// Hands the touch to the scroll view once it has moved far enough; true when it did.
bool handDragToScrollView(const twk_widget_actionButton::Event& event,
                          twk_widget_actionButton& button, platform::ScrollView& scrollView) {
    // Both axes must stay within the distance: from a start of (100, 200), a move to (110, 190) is
    // still a tap, while (111, 200) becomes a scroll.
    if (std::abs(event.x - event.xStart) <= twk_scrollViewTouchFilter::kDragDistance &&
        std::abs(event.y - event.yStart) <= twk_scrollViewTouchFilter::kDragDistance) {
        return false;
    }
    button.setToDefaultAppearance();
    platform::TouchEvent touch;
    touch.phase = event.phase;
    touch.x = event.x;
    touch.y = event.y;
    touch.xStart = event.xStart;
    touch.yStart = event.yStart;
    touch.id = event.id;
    touch.timeMs = event.timeMs;
    touch.target = &scrollView;
    scrollView.takeFocus(touch);
    return true;
}

}  // namespace

bool twk_scrollViewTouchFilter::release(const twk_widget_actionButton::Event& event,
                                        twk_widget_actionButton& button,
                                        platform::ScrollView& scrollView) {
    switch (event.phase) {
        case platform::TouchPhase::Began:
            began_ = event.id;
            return false;
        case platform::TouchPhase::Moved:
            // Forgetting the id after the hand-over makes a later end of this touch return false,
            // even inside the hit box.
            if (began_ == event.id && handDragToScrollView(event, button, scrollView)) {
                began_.reset();
            }
            return false;
        case platform::TouchPhase::Cancelled:
            if (began_ == event.id) {
                began_.reset();
            }
            return false;
        case platform::TouchPhase::Ended:
            break;
    }
    // An empty began_ equals no id, so an end without a followed beginning stops here.
    if (began_ != event.id) {
        return false;
    }
    began_.reset();
    return twk_isWithinBounds(button.hitBox(), event.x, event.y);
}

}  // namespace ui
