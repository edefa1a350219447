/*
 * Decides which part of a button a touch can land on, and supplies the helpers the button kinds
 * share for bounds, colour, focus and logging. The view's hit test passes over the parts
 * registered as drawn, so a touch falls through to the hit box, whose handler then runs the touch
 * model of the header. The colour helpers turn 0..255 components into the fractions that the
 * platform's tint and opacity take.
 */
#include "ui/twk_widgetTouch.h"

#include <algorithm>
#include <string>

#include "lib/tarnwickLib.h"

namespace ui {

platform::DisplayObject* twk_widgetView::hitTestInParent(float parentX, float parentY,
                                                         bool hiddenAbove) {
    const bool hidden = hitHidden(hiddenAbove);
    if (children().empty()) {
        return nullptr;
    }
    platform::Point local;
    if (!parentToLocal(parentX, parentY, local)) {
        return nullptr;
    }
    const auto& all = children();
    // Runs from the last child to the first, so the topmost one wins. The index is tested before
    // it is decremented, which ends the loop at 0 without wrapping.
    for (size_t i = all.size(); i-- > 0;) {
        platform::DisplayObject* child = all[i].get();
        if (child == hitBox_) {
            if (!takesTouches_) {
                continue;
            }
        } else if (std::find(drawnParts_.begin(), drawnParts_.end(), child) != drawnParts_.end()) {
            continue;
        }
        if (platform::DisplayObject* hit = child->hitTestInParent(local.x, local.y, hidden)) {
            return hit;
        }
    }
    return nullptr;
}

bool twk_isWithinBounds(const platform::DisplayObject* object, float x, float y) {
    if (object == nullptr) {
        return true;
    }
    return object->contentBounds().contains(x, y);
}

platform::Color twk_colorFrom255(const std::vector<double>& c) {
    if (c.size() != 3 && c.size() != 4) {
        throw tarnwickLib::ColorError("a colour needs 3 or 4 components, got " +
                                      std::to_string(c.size()));
    }
    const auto f = tarnwickLib::convertRGBA(
        c[0], c[1], c[2], c.size() == 4 ? std::optional<double>(c[3]) : std::nullopt);
    return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
            static_cast<float>(f[3])};
}

void twk_tintImage(platform::DisplayObject& image, const std::vector<double>& components) {
    const platform::Color color = twk_colorFrom255(components);
    // The tint's own alpha stays 1 and the opacity goes to image.alpha alone: {255, 0, 0} gives a
    // full red tint at opacity 1.
    image.tint = {color.r, color.g, color.b, 1};
    image.alpha = color.a;
}

void twk_releaseFocusIfHeld(platform::TouchDispatcher& dispatcher,
                            const platform::DisplayObject& holder, int64_t touchId) {
    if (dispatcher.focusOf(touchId) == &holder) {
        dispatcher.releaseFocus(touchId);
    }
}

void twk_refuseUndispatchedTouch() {
    tarnwickLib::printError("a touch event without its dispatcher", "twk_widgetTouch",
                            "handleButtonTouch");
}

}  // namespace ui
