#include "platform/timers.h"

#include <algorithm>

namespace platform {

Timers::Timers(Options options) : nowMs_(options.startMs) {}

TimerHandle Timers::performWithDelay(double delayMs, Callback callback, int iterations,
                                     const Scope* scope) {
    if (!callback) {
        return {};
    }
    if (delayMs < 0) {
        delayMs = 0;
    }
    uint64_t id = nextId_++;
    Entry entry{id, nowMs_ + delayMs,    delayMs,        iterations <= 0 ? 0 : iterations,
                0,  std::move(callback), tokenOf(scope), false};
    // While the list is walked, new timers wait so they cannot fire in the same step.
    (walking_ ? added_ : active_).push_back(std::move(entry));
    return TimerHandle{id};
}

TimerHandle Timers::after(double delayMs, std::function<void()> callback, const Scope* scope) {
    if (!callback) {
        return {};
    }
    return performWithDelay(
        delayMs, [cb = std::move(callback)](const TimerEvent&) { cb(); }, 1, scope);
}

bool Timers::cancel(TimerHandle handle) {
    if (!handle) {
        return false;
    }
    for (auto* list : {&active_, &added_}) {
        for (auto& entry : *list) {
            if (entry.id == handle.id) {
                if (entry.cancelled || entry.scope.expired()) {
                    return false;
                }
                entry.cancelled = true;
                if (!walking_) {
                    std::erase_if(*list, [](const Entry& e) { return e.cancelled; });
                }
                return true;
            }
        }
    }
    return false;
}

void Timers::cancelAll() {
    if (walking_) {
        for (auto& entry : active_) {
            entry.cancelled = true;
        }
        for (auto& entry : added_) {
            entry.cancelled = true;
        }
        return;
    }
    active_.clear();
    added_.clear();
}

void Timers::update(double nowMs) {
    nowMs_ = nowMs;
    walking_ = true;
    // Index loop: callbacks only append to added_, so active_ never reallocates during the walk.
    for (size_t i = 0; i < active_.size(); ++i) {
        Entry& entry = active_[i];
        if (entry.cancelled) {
            continue;
        }
        if (entry.scope.expired()) {
            entry.cancelled = true;
            continue;
        }
        if (nowMs < entry.dueMs) {
            continue;
        }
        ++entry.count;
        const bool last = entry.remaining > 0 && entry.count >= entry.remaining;
        if (last) {
            entry.cancelled = true;  // ended: a cancel from inside the callback reports false
        } else {
            entry.dueMs += entry.delayMs;
            if (entry.dueMs <= nowMs) {
                entry.dueMs = nowMs + entry.delayMs;
            }
        }
        TimerEvent event{TimerHandle{entry.id}, entry.count, nowMs};
        if (last) {
            // The entry is finished; move the callback out so captured state dies with it.
            Callback callback = std::move(entry.callback);
            callback(event);
        } else {
            entry.callback(event);
        }
    }
    walking_ = false;
    std::erase_if(active_, [](const Entry& e) { return e.cancelled; });
    for (auto& entry : added_) {
        if (!entry.cancelled) {
            active_.push_back(std::move(entry));
        }
    }
    added_.clear();
}

}  // namespace platform
