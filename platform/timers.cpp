#include "platform/timers.h"

namespace platform {

Timers::Timers(Options options) : nowMs_(options.startMs) {}

TimerHandle Timers::performWithDelay(ScopeRef scope, double delayMs, Callback callback,
                                     int iterations) {
    if (!callback) {
        return {};
    }
    if (delayMs < 0) {
        delayMs = 0;
    }
    // A timer started during a walk joins after it, so it cannot fire in the same step.
    return timers_.add(scope, Timer{nowMs_ + delayMs, delayMs, iterations <= 0 ? 0 : iterations, 0,
                                    std::move(callback)});
}

TimerHandle Timers::after(ScopeRef scope, double delayMs, std::function<void()> callback) {
    if (!callback) {
        return {};
    }
    return performWithDelay(scope, delayMs,
                            [cb = std::move(callback)](const TimerEvent&) { cb(); });
}

bool Timers::cancel(TimerHandle handle) {
    return timers_.remove(handle);
}

void Timers::cancelAll() {
    timers_.clear();
}

void Timers::update(double nowMs) {
    nowMs_ = nowMs;
    timers_.walk([&](CallbackList<Timer>::Item& item) {
        Timer& timer = item.payload;
        const TimerHandle handle = item.handle();
        if (nowMs < timer.dueMs) {
            return;
        }
        ++timer.count;
        const bool last = timer.remaining > 0 && timer.count >= timer.remaining;
        const TimerEvent event{handle, timer.count, nowMs};
        if (last) {
            // Ended before the call: a cancel from inside the callback reports false, and the
            // callback is moved out so that its captured state dies with it.
            timers_.finish(item);
            Callback callback = std::move(timer.callback);
            callback(event);
            return;
        }
        timer.dueMs += timer.delayMs;
        if (timer.dueMs <= nowMs) {
            timer.dueMs = nowMs + timer.delayMs;
        }
        timer.callback(event);
    });
}

}  // namespace platform
