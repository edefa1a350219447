#pragma once
// Touch input: mouse buttons and SDL fingers become TouchEvents delivered to display objects.
//
// Sources. A left mouse press, its motion while held and its release are one touch; each SDL
// finger is one touch. Every new touch gets a fresh id (1, 2, 3, ...) that stays the same for all
// of its events, so a focus or a gesture can never leak into the next touch. SDL synthesizes mouse
// events from fingers (which == SDL_TOUCH_MOUSEID) and fingers from the mouse (touchId ==
// SDL_MOUSE_TOUCHID); both copies are dropped, so one tap is delivered exactly once. Positions are
// turned into content units through the renderer's letter-box (mouse: window points / scale;
// finger: normalised position x actual content size). Losing the window focus cancels every
// active touch.
//
// Frame by frame. Input runs first in a frame (see runtime.h), so a handler sees the frame's time
// in event.timeMs and anything it changes is drawn in the same frame.
//   press    ("began"): the display tree is hit-tested at the point, topmost object first,
//            skipping invisible and fully transparent objects unless they are hit-testable
//            (DisplayObject::hitTest). The object hit, then each of its ancestors up to the root,
//            is offered the event through its touchHandler; the first that returns true consumes
//            it and the offer stops. Objects removed from the tree by an earlier handler of the
//            same offer are skipped.
//   move     ("moved"): without a focus, offered exactly like a press at the new point (the
//            object under the finger may have changed). With a focus, see below.
//   release  ("ended") and "cancelled": offered like a move; afterwards the touch is forgotten and
//            its focus released.
//   focus    setFocus(object, touchId), usually from the object's own "began" handler, makes every
//            later event of that touch go to that object alone (no hit test, no ancestors),
//            wherever the finger goes, until the touch ends, releaseFocus() is called, or the
//            object is destroyed or removed from its parent; focus holds the object weakly, so
//            then the touch falls back to hit testing.
//   hand-over handOver(newHolder, event), called by a focus holder that decides the touch belongs
//            to someone else (a scroll view): focus moves to newHolder at once; the old holder
//            receives "cancelled" for that touch right after the current handler returns.
//
// event.target is the object whose handler is being called; xStart/yStart are where the touch
// began.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/display.h"
#include "platform/input_types.h"
#include "platform/scope.h"

union SDL_Event;

namespace platform {

class Runtime;

class TouchDispatcher {
  public:
    struct Options {
        // Where events come from and what time they carry. Default: Runtime::current(); with no
        // runtime at all, only dispatch() works and events carry time 0.
        Runtime* runtime = nullptr;
        // The tree that is hit-tested. Default: the runtime's stage.
        std::shared_ptr<Group> root;
        // Registers with the runtime as an input sink for SDL events.
        bool listen = true;
    };
    explicit TouchDispatcher(Options options);
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The most recently constructed live dispatcher (null when none), for handlers that need to
    // set focus.
    static TouchDispatcher* current();

    // Converts one SDL event. True when it was a touch source (delivered or filtered).
    bool handleSdlEvent(const SDL_Event& event);

    // Delivers a touch at content point (x, y). "began" starts touch `id` (ids of SDL touches come
    // from nextTouchId(), so pick your own outside that range or take one from it); other phases
    // of an id that is not active are ignored. True when a handler consumed the event.
    bool dispatch(TouchPhase phase, float x, float y, int64_t id);
    int64_t nextTouchId() { return nextId_++; }

    void setFocus(DisplayObject& object, int64_t touchId);
    void releaseFocus(int64_t touchId);
    // The live focus holder of the touch, or null.
    DisplayObject* focusOf(int64_t touchId) const;
    // Moves the touch's focus to `newHolder`; the previous holder gets "cancelled".
    void handOver(DisplayObject& newHolder, const TouchEvent& event);
    // Sends "cancelled" for every active touch and forgets them.
    void cancelAll();
    size_t activeTouchCount() const { return touches_.size(); }

  private:
    struct Touch {
        float xStart = 0, yStart = 0;
        float x = 0, y = 0;
        std::weak_ptr<DisplayObject> focus;
        uint32_t focusGeneration = 0;
    };
    struct Deferred {
        std::weak_ptr<DisplayObject> object;
        uint32_t generation = 0;
        TouchEvent event;
    };
    double nowMs() const;
    bool offer(DisplayObject& object, TouchEvent& event);
    bool deliver(TouchEvent& event);
    void runDeferred();
    bool contentPoint(const SDL_Event& event, float& x, float& y) const;

    Options options_;
    Scope scope_;  // bounds the input sink registered with the runtime
    std::unordered_map<int64_t, Touch> touches_;
    // SDL touch source -> our touch id.
    std::unordered_map<int64_t, int64_t> fingerIds_;
    int64_t mouseTouch_ = 0;  // 0: no mouse button held
    int64_t nextId_ = 1;
    int depth_ = 0;
    std::vector<Deferred> deferred_;
    TouchDispatcher* previous_ = nullptr;
};

// Focus through the current dispatcher (no-ops without one).
void setFocus(DisplayObject& object, int64_t touchId);
void releaseFocus(int64_t touchId);

}  // namespace platform
