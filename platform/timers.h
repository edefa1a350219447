#pragma once
// One-shot and repeating timers, driven once per frame by the runtime.
//
// A timer started at frame time T with delay d is due at T + d and fires in the first timer step
// whose time is >= that. A repeating timer fires at most once per step; its next due time is the
// previous due time + d (or, after a stall, step time + d). A timer started from inside a timer
// callback joins the list after the walk, so it fires no earlier than the next step; a timer
// cancelled during the walk never fires again, even later in the same walk.
// The list follows the walk rules of platform/callback_list.h.
#include <cstdint>
#include <functional>

#include "platform/callback_list.h"
#include "platform/scope.h"

namespace platform {

struct TimerEvent {
    TimerHandle handle;
    int count = 0;  // 1 on the first firing
    double timeMs = 0;
};

class Timers {
  public:
    using Callback = std::function<void(const TimerEvent&)>;
    static constexpr int kForever = -1;

    struct Options {
        double startMs = 0;  // initial "now" for timers started before the first step
    };
    Timers() : Timers(Options{}) {}
    explicit Timers(Options options);

    // Fires `callback` after `delayMs`, `iterations` times (kForever or 0: endless), until the
    // scope is gone.
    TimerHandle performWithDelay(ScopeRef scope, double delayMs, Callback callback,
                                 int iterations = 1);
    // One-shot convenience.
    TimerHandle after(ScopeRef scope, double delayMs, std::function<void()> callback);
    // Returns false when the timer had already ended, been cancelled, or its scope is gone.
    bool cancel(TimerHandle handle);
    void cancelAll();

    // The time that new timers count from (the runtime sets it at the start of each frame).
    void setNow(double nowMs) { nowMs_ = nowMs; }
    double now() const { return nowMs_; }
    // Fires due timers for time `nowMs`.
    void update(double nowMs);
    // Timers still pending (scoped timers whose scope is gone count until the next update).
    size_t pendingCount() const { return timers_.size(); }
    // Timers still to fire whose scope is there.
    size_t liveCount() const { return timers_.liveCount(); }

  private:
    struct Timer {
        double dueMs;
        double delayMs;
        int remaining;  // <= 0: endless
        int count;
        Callback callback;
    };
    CallbackList<Timer> timers_;
    double nowMs_;
};

}  // namespace platform
