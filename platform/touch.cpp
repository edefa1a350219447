/*
 * Turns SDL mouse and finger events into touches with their own ids and routes them through the
 * display tree. handleSdlEvent() maps the source to an id and a content point, dispatch() keeps
 * the touch's record and builds the event, and deliver() picks the receivers: the focus holder, or
 * else the hit object and its ancestors. depth_ counts the deliveries in progress; cancellations
 * queued by handOver() wait in deferred_ until it is back at zero. Objects are remembered weakly
 * with their lifetime generation, and one whose generation has changed counts as gone.
 */
#include "platform/touch.h"

#include <SDL.h>

#include "platform/runtime.h"

namespace platform {
namespace {

TouchDispatcher* gCurrentTouch = nullptr;

int64_t fingerKey(SDL_TouchID device, SDL_FingerID finger) {
    // Devices are few and small numbers; fold both into one key.
    return (static_cast<int64_t>(device) << 32) ^ static_cast<int64_t>(finger);
}

bool alive(const std::weak_ptr<DisplayObject>& object, uint32_t generation) {
    auto locked = object.lock();
    return locked && locked->lifetimeGeneration() == generation;
}

}  // namespace

TouchDispatcher::TouchDispatcher(Options options) : options_(std::move(options)) {
    if (!options_.runtime) {
        options_.runtime = Runtime::current();
    }
    // The runtime default has to be settled first, because the root falls back to that runtime's
    // stage.
    if (!options_.root && options_.runtime) {
        options_.root = options_.runtime->stagePtr();
    }
    if (options_.listen && options_.runtime) {
        options_.runtime->addInputSink(
            scope_, [this](const SDL_Event& event) { return handleSdlEvent(event); });
    }
    previous_ = gCurrentTouch;
    gCurrentTouch = this;
}

TouchDispatcher::~TouchDispatcher() {
    // scope_ goes with this object and takes the input sink with it.
    if (gCurrentTouch == this) {
        gCurrentTouch = previous_;
    }
}

TouchDispatcher* TouchDispatcher::current() {
    return gCurrentTouch;
}

double TouchDispatcher::nowMs() const {
    return options_.runtime ? options_.runtime->getTimer() : 0.0;
}

bool TouchDispatcher::contentPoint(const SDL_Event& event, float& x, float& y) const {
    // Window points and finger fractions cover the whole window, bars included.
    Letterbox box;
    if (options_.runtime) {
        box = options_.runtime->renderer().letterbox();
    }
    const double scale = box.scale > 0 ? box.scale : 1;
    auto fromPoints = [&](double px, double py) {
        // The origin is in content units, so the scale is divided out before it is subtracted:
        // with scale 2 and originX 10, window x 100 gives 100 / 2 - 10 = 40. A point on the left
        // bar comes out negative.
        x = static_cast<float>(px / scale - box.originX);
        y = static_cast<float>(py / scale - box.originY);
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            fromPoints(event.button.x, event.button.y);
            return true;
        case SDL_MOUSEMOTION:
            fromPoints(event.motion.x, event.motion.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // Finger positions are fractions of the window, so no scale is needed: with
            // visibleWidth 340 and originX 10, 0.5 gives 170 - 10 = 160.
            x = static_cast<float>(event.tfinger.x * box.visibleWidth - box.originX);
            y = static_cast<float>(event.tfinger.y * box.visibleHeight - box.originY);
            return true;
        default:
            return false;
    }
}

bool TouchDispatcher::handleSdlEvent(const SDL_Event& event) {
    float x = 0, y = 0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // A mouse event SDL made up from a finger: the finger itself is delivered.
            uint32_t which =
                event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
            if (which == SDL_TOUCH_MOUSEID) {
                return true;
            }
            contentPoint(event, x, y);
            if (event.type == SDL_MOUSEMOTION) {
                if (mouseTouch_ != 0) {
                    dispatch(TouchPhase::Moved, x, y, mouseTouch_);
                }
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) {
                return true;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // A press while a touch is still recorded means its release never arrived. The old
                // touch is cancelled first, so its handlers are not left waiting for an end.
                if (mouseTouch_ != 0) {
                    dispatch(TouchPhase::Cancelled, x, y, mouseTouch_);
                }
                mouseTouch_ = nextTouchId();
                dispatch(TouchPhase::Began, x, y, mouseTouch_);
            } else if (mouseTouch_ != 0) {
                int64_t id = mouseTouch_;
                // Cleared before the handlers run, so during "ended" the mouse already counts as
                // released.
                mouseTouch_ = 0;
                dispatch(TouchPhase::Ended, x, y, id);
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // A finger SDL made up from the mouse: the mouse itself is delivered.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                return true;
            }
            contentPoint(event, x, y);
            int64_t key = fingerKey(event.tfinger.touchId, event.tfinger.fingerId);
            auto found = fingerIds_.find(key);
            if (event.type == SDL_FINGERDOWN) {
                if (found != fingerIds_.end()) {
                    // The id is copied out because erasing the entry invalidates the iterator.
                    int64_t stale = found->second;
                    fingerIds_.erase(found);
                    dispatch(TouchPhase::Cancelled, x, y, stale);
                }
                int64_t id = nextTouchId();
                fingerIds_[key] = id;
                dispatch(TouchPhase::Began, x, y, id);
            } else if (found != fingerIds_.end()) {
                int64_t id = found->second;
                if (event.type == SDL_FINGERUP) {
                    fingerIds_.erase(found);
                    dispatch(TouchPhase::Ended, x, y, id);
                } else {
                    dispatch(TouchPhase::Moved, x, y, id);
                }
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                cancelAll();
            }
            return false;  // the runtime may want window events too
        default:
            return false;
    }
}

bool TouchDispatcher::offer(DisplayObject& object, TouchEvent& event) {
    // A copy, so a handler that replaces itself does not destroy the function it runs in.
    auto handler = object.touchHandler;
    event.target = &object;
    return handler(event);
}

bool TouchDispatcher::deliver(TouchEvent& event) {
    auto found = touches_.find(event.id);
    // An expired focus also covers a touch that never had one; both go on to the hit test.
    if (found != touches_.end() && !found->second.focus.expired()) {
        auto holder = found->second.focus.lock();
        if (holder && holder->lifetimeGeneration() == found->second.focusGeneration) {
            // A live holder without a handler still keeps the touch to itself: the event goes
            // unconsumed and is not offered to the tree.
            return holder->touchHandler ? offer(*holder, event) : false;
        }
        found->second.focus.reset();  // destroyed or taken out of the tree
    }
    if (!options_.root) {
        return false;
    }
    DisplayObject* hit = options_.root->hitTest(event.x, event.y);
    if (!hit) {
        return false;
    }
    // Hold the whole chain: a handler may remove or drop any of these objects.
    struct Link {
        std::shared_ptr<DisplayObject> object;
        uint32_t generation;
    };
    std::vector<Link> chain;
    for (DisplayObject* object = hit; object; object = object->parent()) {
        if (object->touchHandler) {
            // An object that no shared_ptr owns gives null here and is left out of the chain,
            // since it could not be kept alive during the offers.
            auto held = object->weak_from_this().lock();
            if (held) {
                chain.push_back({std::move(held), object->lifetimeGeneration()});
            }
        }
        // The root may itself sit inside a larger tree; its own parents are not offered the event.
        if (object == options_.root.get()) {
            break;
        }
    }
    for (Link& link : chain) {
        if (link.object->lifetimeGeneration() != link.generation || !link.object->touchHandler) {
            continue;
        }
        if (offer(*link.object, event)) {
            return true;
        }
    }
    return false;
}

bool TouchDispatcher::dispatch(TouchPhase phase, float x, float y, int64_t id) {
    if (phase == TouchPhase::Began) {
        Touch fresh;
        fresh.xStart = fresh.x = x;
        fresh.yStart = fresh.y = y;
        // Replaces a record already stored under this id, which also drops its focus.
        touches_[id] = fresh;
    }
    auto found = touches_.find(id);
    if (found == touches_.end()) {
        return false;
    }
    found->second.x = x;
    found->second.y = y;

    TouchEvent event;
    event.phase = phase;
    event.x = x;
    event.y = y;
    event.xStart = found->second.xStart;
    event.yStart = found->second.yStart;
    event.id = id;
    event.timeMs = nowMs();
    event.dispatcher = this;

    // Handlers may call dispatch() or handOver() again. The count keeps queued cancellations back
    // until the outermost delivery has returned, so an old holder is not called in the middle of
    // another handler.
    ++depth_;
    bool consumed = deliver(event);
    --depth_;

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Erased by id rather than through the earlier iterator, because handlers may have changed
        // the map meanwhile. It happens after delivery, so handlers of the last event can still
        // query the focus, but before the deferred calls run.
        touches_.erase(id);
    }
    if (depth_ == 0) {
        runDeferred();
    }
    return consumed;
}

void TouchDispatcher::runDeferred() {
    while (!deferred_.empty()) {
        // Taken out of the queue before its handler runs, because that handler may call handOver()
        // and append to the vector. Raising depth_ around the offer makes such a call only queue
        // its entry, which this loop then reaches in order.
        Deferred next = std::move(deferred_.front());
        deferred_.erase(deferred_.begin());
        if (!alive(next.object, next.generation)) {
            continue;
        }
        auto object = next.object.lock();
        if (object->touchHandler) {
            ++depth_;
            offer(*object, next.event);
            --depth_;
        }
    }
}

void TouchDispatcher::setFocus(DisplayObject& object, int64_t touchId) {
    auto found = touches_.find(touchId);
    if (found == touches_.end()) {
        return;
    }
    // Replaces an earlier holder without telling it; handOver() is the way that sends it
    // "cancelled". The generation stored beside the pointer lets later lookups notice that the
    // object has since left the tree.
    found->second.focus = object.weak_from_this();
    found->second.focusGeneration = object.lifetimeGeneration();
}

void TouchDispatcher::releaseFocus(int64_t touchId) {
    auto found = touches_.find(touchId);
    if (found != touches_.end()) {
        found->second.focus.reset();
    }
}

DisplayObject* TouchDispatcher::focusOf(int64_t touchId) const {
    auto found = touches_.find(touchId);
    if (found == touches_.end()) {
        return nullptr;
    }
    auto holder = found->second.focus.lock();
    if (!holder || holder->lifetimeGeneration() != found->second.focusGeneration) {
        return nullptr;
    }
    return holder.get();
}

void TouchDispatcher::handOver(DisplayObject& newHolder, const TouchEvent& event) {
    auto found = touches_.find(event.id);
    if (found == touches_.end()) {
        return;
    }
    // Has to be read before setFocus() below overwrites it. A holder that is gone comes back as
    // null and gets no cancellation, nor does one handing the touch to itself.
    DisplayObject* old = focusOf(event.id);
    if (old && old != &newHolder) {
        Deferred cancel;
        cancel.object = old->weak_from_this();
        cancel.generation = old->lifetimeGeneration();
        cancel.event = event;
        // Only the copy for the old holder is "cancelled". It goes straight to that object through
        // offer(), not through dispatch(), so the touch stays active for the new holder.
        cancel.event.phase = TouchPhase::Cancelled;
        cancel.event.dispatcher = this;
        deferred_.push_back(std::move(cancel));
    }
    setFocus(newHolder, event.id);
    // Outside any delivery nothing else would drain the queue, so the old holder is told at once.
    if (depth_ == 0) {
        runDeferred();
    }
}

void TouchDispatcher::cancelAll() {
    // Works on a copy, because each dispatch() below erases its touch from touches_. The source
    // ids are cleared first, so a finger or button still held down produces no further events
    // until it is pressed again. Each cancellation carries the touch's last known position.
    std::vector<std::pair<int64_t, Touch>> active(touches_.begin(), touches_.end());
    fingerIds_.clear();
    mouseTouch_ = 0;
    for (auto& [id, touch] : active) {
        dispatch(TouchPhase::Cancelled, touch.x, touch.y, id);
    }
}

void setFocus(DisplayObject& object, int64_t touchId) {
    if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
        dispatcher->setFocus(object, touchId);
    }
}

void releaseFocus(int64_t touchId) {
    if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
        dispatcher->releaseFocus(touchId);
    }
}

}  // namespace platform
