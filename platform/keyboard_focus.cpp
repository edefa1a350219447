/*
 * Moves a keyboard focus over the controls on screen and turns key presses into taps. Keys arrive
 * in onKey, which moves the focus, presses the control or scrolls a page; raw SDL events arrive in
 * onEvent, which ends the focus on a click or touch and handles the wheel. move, press and follow
 * all rely on isReachable, so a control that gets covered or hidden loses the focus. The focused
 * control is held weakly, and follow runs each frame to bring the ring into line with it.
 */
#include "platform/keyboard_focus.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"

namespace platform {
namespace {

// The taps of presses come from this touch device, so that they do not end the focus.
constexpr SDL_TouchID kKeyboardTouch = 0x4b4559;

// A ring drawn around the focused control; it is never hit, so a click on its edge reaches the
// control below.
class FocusRing final : public Rect {
  public:
    FocusRing() : Rect(1, 1) {}
    // The ring lies in the top layer around the control's middle. If it could be hit, isReachable
    // would find the ring instead of the control, and follow would end the focus it had just
    // drawn.
    DisplayObject* hitTestInParent(float, float, bool) override { return nullptr; }

  protected:
    bool localHitReach(Bounds& local) const override {
        local = Bounds{1, 1, 0, 0};  // empty: holds no point
        return true;
    }
};

Point middleOf(const Bounds& b) {
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

bool isAncestorOrSelf(const DisplayObject* ancestor, const DisplayObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

// A hidden or fully transparent parent hides the object too, so the whole chain up to the root has
// to pass.
bool shownAlongTheWay(const DisplayObject& object) {
    for (const DisplayObject* o = &object; o != nullptr; o = o->parent()) {
        if (!o->isVisible || o->alpha <= 0.0f) {
            return false;
        }
    }
    return true;
}

void collectFocusable(DisplayObject& object, std::vector<DisplayObject*>& out) {
    if (!object.isVisible || object.alpha <= 0.0f) {
        return;
    }
    // The walk does not go below a focusable object, so focusable parts inside a control are not
    // separate stops.
    if (object.isKeyboardFocusable) {
        out.push_back(&object);
        return;
    }
    if (auto* group = dynamic_cast<Group*>(&object)) {
        for (const auto& child : group->children()) {
            collectFocusable(*child, out);
        }
    }
}

}  // namespace

ScrollView* scrollViewHolding(DisplayObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (auto* view = dynamic_cast<ScrollView*>(object)) {
            return view;
        }
    }
    return nullptr;
}

// Throws before anything is registered when the runtime or the key dispatcher is null. All three
// registrations share scope_, which bounds how long they last.
KeyboardFocus::KeyboardFocus(Options options) : options_(options) {
    if (options_.runtime == nullptr || options_.keys == nullptr) {
        throw std::invalid_argument("KeyboardFocus needs the runtime and the key dispatcher");
    }
    options_.keys->addHandler(scope_, [this](const KeyEvent& event) { return onKey(event); });
    options_.runtime->addFirstInputSink(scope_,
                                        [this](const SDL_Event& event) { return onEvent(event); });
    options_.runtime->addFrameListener(scope_, [this](const FrameEvent&) { follow(); });
}

KeyboardFocus::~KeyboardFocus() {
    // The registered callbacks capture this, so they are cancelled before the ring and the members
    // go.
    scope_.cancelAll();
    if (ring_) {
        ring_->removeSelf();
    }
}

// Null when nothing has the focus or the control has been destroyed. The temporary lock ends on
// return, so the pointer is good only while something else owns the control.
DisplayObject* KeyboardFocus::focused() const {
    return focused_.lock().get();
}

// Asks the stage what a tap at the object's middle would hit. A middle exactly on the window's
// edge still counts as inside.
bool KeyboardFocus::isReachable(DisplayObject& object) {
    if (!shownAlongTheWay(object)) {
        return false;
    }
    const Point middle = middleOf(object.contentBounds());
    if (middle.x < 0 || middle.y < 0 || middle.x > options_.runtime->contentWidth() ||
        middle.y > options_.runtime->contentHeight()) {
        return false;
    }
    // The hit may be a child of the control, such as its label, so any descendant counts as the
    // control itself.
    return isAncestorOrSelf(&object, options_.runtime->stage().hitTest(middle.x, middle.y));
}

std::vector<DisplayObject*> KeyboardFocus::reachable() {
    std::vector<DisplayObject*> all;
    collectFocusable(options_.runtime->stage(), all);
    std::vector<std::pair<Point, DisplayObject*>> found;
    for (DisplayObject* object : all) {
        if (isReachable(*object)) {
            found.emplace_back(middleOf(object->contentBounds()), object);
        }
    }
    // Rows can only be cut from a list sorted by height. The sort is stable, so controls at the
    // same height keep their order in the display tree.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
    // Rows: each starts at the highest middle not yet placed; then each row from the left.
    for (size_t start = 0; start < found.size();) {
        // The distance is measured from the row's first middle, not from the previous one. With a
        // tolerance of 30, middles at 100, 120 and 135 give the rows {100, 120} and {135}, though
        // 135 is only 15 below 120.
        size_t end = start + 1;
        while (end < found.size() &&
               found[end].first.y - found[start].first.y <= options_.rowTolerance) {
            ++end;
        }
        std::stable_sort(found.begin() + static_cast<std::ptrdiff_t>(start),
                         found.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        start = end;
    }
    std::vector<DisplayObject*> ordered;
    ordered.reserve(found.size());
    for (const auto& entry : found) {
        ordered.push_back(entry.second);
    }
    return ordered;
}

// True means the key is taken. The release of a navigation key is taken as well as its press, so
// other handlers do not see half of a keystroke.
bool KeyboardFocus::onKey(const KeyEvent& event) {
    const std::string& key = event.keyName;
    const bool down = event.phase == KeyPhase::down;
    if (key == "tab" || key == "left" || key == "right" || key == "up" || key == "down") {
        if (down) {
            const bool back = key == "left" || key == "up" || (key == "tab" && event.shift);
            move(back ? -1 : 1);
        }
        return true;
    }
    if (key == "pageUp" || key == "pageDown") {
        if (down) {
            scrollPage(key == "pageUp" ? -1 : 1);
        }
        return true;
    }
    // Shift is let through without ending the focus; otherwise the Shift of Shift+Tab would clear
    // it before the Tab arrived, and the step back would start from the last control.
    if (key == "leftShift" || key == "rightShift") {
        return false;
    }
    if ((key == "enter" || key == "space") && focused() != nullptr) {
        if (down) {
            press();
        }
        return true;
    }
    if (down) {
        clear();  // another key: the screen's own keys work again
    }
    return false;
}

bool KeyboardFocus::onEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            clear();
            break;
        case SDL_FINGERDOWN:
            // press sends its tap through the same event path, so its finger-down comes back here
            // and is told apart by the touch device.
            if (event.tfinger.touchId != kKeyboardTouch) {
                clear();
            }
            break;
        case SDL_MOUSEWHEEL: {
            const Letterbox& box = options_.runtime->letterbox();
            // Window coordinates become content units. With a scale of 2 and an originX of 10, a
            // pointer at 100 is at 100 / 2 - 10 = 40. A scale that is not positive counts as 1,
            // which avoids dividing by zero.
            const double scale = box.scale > 0 ? box.scale : 1;
            const float x = static_cast<float>(event.wheel.mouseX / scale - box.originX);
            const float y = static_cast<float>(event.wheel.mouseY / scale - box.originY);
            if (ScrollView* view = scrollViewHolding(options_.runtime->stage().hitTest(x, y))) {
                float notches = event.wheel.preciseY;
                // SDL reports the opposite sign when the system reverses the scroll direction, so
                // it is turned back here.
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    notches = -notches;
                }
                // The wheel turned away from the player shows what lies above.
                view->scrollToY(view->scrollY() - notches * options_.wheelStep);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

void KeyboardFocus::move(int step) {
    const std::vector<DisplayObject*> controls = reachable();
    if (controls.empty()) {
        clear();
        return;
    }
    // Not found covers both no focus and a focused control that is no longer reachable; either way
    // the walk starts from an end of the list.
    const auto at = std::find(controls.begin(), controls.end(), focused());
    const int count = static_cast<int>(controls.size());
    int index = 0;
    if (at == controls.end()) {
        index = step > 0 ? 0 : count - 1;
    } else {
        // C++ remainders keep the sign, hence the added count: from index 0 of 5, a step of -1
        // gives -1, then 4, the last control.
        index = ((static_cast<int>(at - controls.begin()) + step) % count + count) % count;
    }
    focused_ = controls[static_cast<size_t>(index)]->shared_from_this();
    // Draws the ring at once instead of at the next frame.
    follow();
}

void KeyboardFocus::press() {
    DisplayObject* object = focused();
    // Something may have covered the control since the last frame, and the tap would then land on
    // that instead.
    if (object == nullptr || !isReachable(*object)) {
        clear();
        return;
    }
    // A finger down and up at the control's middle, as the script driver taps.
    const Point middle = middleOf(object->contentBounds());
    const Letterbox& box = options_.runtime->letterbox();
    SDL_Event event{};
    event.tfinger.touchId = kKeyboardTouch;
    event.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions from 0 to 1. With an originX of 10 and a
    // visibleWidth of 200, a middle at 90 becomes 0.5.
    event.tfinger.x = static_cast<float>((middle.x + box.originX) / box.visibleWidth);
    event.tfinger.y = static_cast<float>((middle.y + box.originY) / box.visibleHeight);
    event.tfinger.pressure = 1;
    event.type = SDL_FINGERDOWN;
    options_.runtime->pushEvent(event);
    // SDL_Event is a union whose members all begin with the type, so changing it keeps the finger
    // data and the release matches the press.
    event.type = SDL_FINGERUP;
    options_.runtime->pushEvent(event);
}

void KeyboardFocus::scrollPage(int direction) {
    ScrollView* view = scrollViewHolding(focused());
    if (view == nullptr) {
        std::vector<DisplayObject*> views;
        std::vector<DisplayObject*> stack{&options_.runtime->stage()};
        while (!stack.empty() && view == nullptr) {
            DisplayObject* object = stack.back();
            stack.pop_back();
            if (!object->isVisible) {
                continue;
            }
            if (auto* found = dynamic_cast<ScrollView*>(object)) {
                view = found;
            } else if (auto* group = dynamic_cast<Group*>(object)) {
                // Children go on the stack in reverse so that the first child is popped first; the
                // search thus meets the views in tree order, and hidden branches are skipped
                // whole.
                for (auto it = group->children().rbegin(); it != group->children().rend(); ++it) {
                    stack.push_back(it->get());
                }
            }
        }
    }
    if (view != nullptr) {
        // A view 500 units high moves by 400, so a fifth of the old page stays in sight.
        view->scrollToY(view->scrollY() + direction * view->height() * 0.8f);
    }
}

// The ring is only detached, not destroyed; follow uses the same object for the next focus.
void KeyboardFocus::clear() {
    focused_.reset();
    if (ring_ && ring_->parent() != nullptr) {
        ring_->removeSelf();
    }
}

void KeyboardFocus::follow() {
    DisplayObject* object = focused();
    if (object == nullptr) {
        // The control was destroyed while it had the focus, so its ring has to be taken down.
        if (ring_ && ring_->parent() != nullptr) {
            clear();
        }
        return;
    }
    if (!isReachable(*object)) {
        clear();  // gone, hidden or covered: a new Tab starts again from the first
        return;
    }
    if (!ring_) {
        ring_ = std::make_shared<FocusRing>();
        ring_->name = "keyboardFocusRing";
        ring_->fillColor = Color{0, 0, 0, 0};
        ring_->strokeColor = options_.ringColor;
        ring_->strokeWidth = options_.ringWidth;
        ring_->setAnchor(0, 0);
    }
    const Bounds b = object->contentBounds();
    // The margin is added on both sides. With the default 6 + 6 = 12, a control at x 100 and 200
    // wide gets a ring at 88, 224 wide.
    const float margin = options_.ringMargin + options_.ringWidth;
    const float x = b.xMin - margin, y = b.yMin - margin;
    const float w = b.width() + 2 * margin, h = b.height() + 2 * margin;
    // Only a change moves it, so a still screen stays still.
    if (ring_->x() != x || ring_->y() != y) {
        ring_->setPosition(x, y);
    }
    if (ring_->width() != w || ring_->height() != h) {
        ring_->setSize(w, h);
    }
    Group& top = options_.runtime->topLayer();
    // Inserted again when another object has been added to the top layer after it, so the ring
    // stays last. back() is reached only when the ring is already a child, so the list is not
    // empty then.
    if (ring_->parent() != &top || top.children().back() != ring_) {
        top.insert(ring_);
    }
}

}  // namespace platform
