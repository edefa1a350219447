#pragma once
// Property transitions on display objects (and on free values), driven once per frame.
//
// Timing is computed from the transition's start time, never accumulated per step: at time T the
// state is a function of T alone, so one 100 ms step ends where ten 10 ms steps end, across delay
// and iteration boundaries. Start values are read when the delay ends. Each iteration runs from
// the start values to the end values again; the completion runs once, after the last iteration
// (never for endless ones, never after a cancel). Work started inside a completion counts from the
// moment the transition ended, and a transition started that way is stepped to the current time
// within the same update, so chains too end in the same state whatever the step size.
//
// Lifetime: a transition holds its target weakly and remembers the target's lifetime generation.
// When the target is destroyed, or removed from its parent (which bumps the generation of it and
// its descendants), the transition ends quietly without its completion. A transition started with
// a Scope also ends quietly once that scope is gone or cancelled. The list follows the walk rules
// of platform/callback_list.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/callback_list.h"
#include "platform/easing.h"
#include "platform/scope.h"

namespace platform {

class DisplayObject;

// The animatable properties of a display object.
enum class Property { X, Y, XScale, YScale, Rotation, Alpha, Width, Height };

struct TransitionOptions {
    // Targets (to) or origins (from); unset properties are not touched.
    std::optional<float> x, y, xScale, yScale, rotation, alpha, width, height;
    double timeMs = 500;
    double delayMs = 0;
    int iterations = 1;                              // -1 (or 0): endless
    Easing easing = {};                              // empty: linear
    bool delta = false;                              // values are offsets from the current values
    std::function<void(DisplayObject&)> onStart;     // when the delay ends
    std::function<void(DisplayObject&)> onComplete;  // after the last iteration
    std::function<void()> onFinish;  // after the last iteration too; also for free values
};

class Transitions {
  public:
    struct Options {
        double startMs = 0;
    };
    Transitions() : Transitions(Options{}) {}
    explicit Transitions(Options options);

    // Animates the target from its current values to the given ones (or by them, with delta).
    TransitionHandle to(ScopeRef scope, const std::shared_ptr<DisplayObject>& target,
                        TransitionOptions options);
    // Sets the target to the given values (or current + delta) and animates back to the current.
    TransitionHandle from(ScopeRef scope, const std::shared_ptr<DisplayObject>& target,
                          TransitionOptions options);
    // Animates a free value; `apply` receives each new value. Only the scope bounds its life.
    TransitionHandle value(ScopeRef scope, double fromValue, double toValue,
                           std::function<void(double)> apply, TransitionOptions options);

    // Quiet cancels: no completion is called. False when it had already ended, been cancelled,
    // or its scope is gone.
    bool cancel(TransitionHandle handle);
    // Cancels every transition of this object (not of its children).
    void cancelAll(const DisplayObject& target);
    void cancelAll();

    void setNow(double nowMs) { nowMs_ = nowMs; }
    double now() const { return nowMs_; }
    void update(double nowMs);
    // Transitions still registered (ones whose target died count until the next update).
    size_t activeCount() const { return list_.size(); }
    // Transitions still running whose scope is there (a dead target counts until the update).
    size_t liveCount() const { return list_.liveCount(); }

  private:
    struct Channel {
        Property property;
        float start;
        float end;
        float given;  // value from the options
    };
    struct Entry {
        std::weak_ptr<DisplayObject> target;
        const DisplayObject* targetKey;
        uint32_t generation;
        bool hasTarget;
        bool from;
        bool started;
        double startMs;
        std::vector<Channel> channels;
        std::function<void(double)> apply;
        double valueFrom, valueTo;
        TransitionOptions options;
    };
    TransitionHandle add(ScopeRef scope, Entry entry);
    // Returns true when the entry is finished (or must end quietly).
    bool step(CallbackList<Entry>::Item& item, double nowMs);

    CallbackList<Entry> list_;
    double nowMs_;
};

}  // namespace platform
