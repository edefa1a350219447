#pragma once
// The one list of scheduled work that may change while it is walked: timers, transitions, the
// runtime's input sinks and frame listeners, named-event listeners and key handlers all keep their
// entries in a CallbackList.
//
// Walk rules:
//   - A walk visits the entries present when it starts, in the order they were added.
//   - An entry added during a walk joins the list when the outermost walk ends, so the next walk
//     visits it (walkIncludingAdded() visits it in the same walk, after the others); a walk
//     started inside a callback (a nested walk) does not see it yet.
//   - An entry removed during a walk is not visited any more, not even later in the same walk.
//   - An entry whose scope is gone or cancelled is never visited and counts as removed: remove()
//     reports false for it, exactly as for an entry that was removed or ended before.
// Entries stay where they are while any walk runs (so a callback may add and remove freely);
// removed ones are dropped when the outermost walk ends, or at once outside a walk. The entries
// lie in one vector, so a walk is a pass over contiguous memory.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scope.h"

namespace platform {

// Identifies one entry of any CallbackList (a timer, a transition, a listener) for removal.
// Ids are unique in the process, so a handle never matches an entry of another list.
struct CallbackHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CallbackHandle&) const = default;
};
using ListenerHandle = CallbackHandle;
using TimerHandle = CallbackHandle;
using TransitionHandle = CallbackHandle;

namespace detail {
inline uint64_t nextCallbackId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <typename Payload>
class CallbackList {
  public:
    // One entry as a walk hands it over.
    class Item {
      public:
        CallbackHandle handle() const { return handle_; }
        // False once the entry was removed or ended, or its scope is gone (also when that
        // happened inside the callback that is running).
        bool live() const { return !removed_ && !scope_.expired(); }
        Payload payload;

      private:
        friend class CallbackList;
        Item(CallbackHandle handle, ScopeToken scope, Payload p)
            : payload(std::move(p)), handle_(handle), scope_(std::move(scope)) {}
        CallbackHandle handle_;
        ScopeToken scope_;
        bool removed_ = false;
    };

    // An empty callback (a payload that is an empty std::function) is not added: the handle is
    // empty.
    CallbackHandle add(ScopeRef scope, Payload payload) {
        if constexpr (requires(const Payload& p) { p.target_type(); }) {
            if (!payload) {
                return {};
            }
        }
        const CallbackHandle handle{detail::nextCallbackId()};
        // While a walk runs the walked vector must not move: new entries wait beside it.
        (depth_ > 0 ? added_ : entries_).push_back(Item(handle, scope.token(), std::move(payload)));
        return handle;
    }

    // False when the entry is not in the list, was removed or ended, or its scope is gone.
    bool remove(CallbackHandle handle) {
        if (!handle) {
            return false;
        }
        for (std::vector<Item>* list : {&entries_, &added_}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->handle_ == handle) {
                    if (!it->live()) {
                        return false;
                    }
                    it->removed_ = true;
                    if (depth_ == 0) {
                        list->erase(it);
                    }
                    return true;
                }
            }
        }
        return false;
    }

    // Ends the entry a walk handed over (it is not called again; remove() reports false for it)
    // without searching the list.
    void finish(Item& item) { item.removed_ = true; }

    // Removes every entry whose payload satisfies `pred`.
    template <typename Pred>
    void removeIf(Pred&& pred) {
        for (std::vector<Item>* list : {&entries_, &added_}) {
            for (Item& entry : *list) {
                if (!entry.removed_ && pred(std::as_const(entry.payload))) {
                    entry.removed_ = true;
                }
            }
        }
        compact();
    }
    void clear() {
        removeIf([](const Payload&) { return true; });
    }

    // Calls fn(item) for each live entry present when the walk starts. When fn returns bool, true
    // stops the walk.
    template <typename Fn>
    void walk(Fn&& fn) {
        ++depth_;
        walkRange(0, entries_.size(), fn);
        --depth_;
        compact();
    }

    // Like walk(), from the newest entry present at the start to the oldest.
    template <typename Fn>
    void walkNewestFirst(Fn&& fn) {
        ++depth_;
        for (size_t i = entries_.size(); i > 0; --i) {
            if (visit(entries_[i - 1], fn)) {
                break;
            }
        }
        --depth_;
        compact();
    }

    // Like walk(), then visits the entries added meanwhile too, in rounds (at most `maxRounds`
    // after the first), so that work started by a callback runs within the same walk.
    template <typename Fn>
    void walkIncludingAdded(Fn&& fn, int maxRounds) {
        ++depth_;
        size_t begin = 0;
        for (int round = 0; round <= maxRounds && begin < entries_.size(); ++round) {
            const size_t end = entries_.size();
            if (walkRange(begin, end, fn)) {
                break;
            }
            begin = end;
            // Between two entries of the outermost walk no callback holds an entry: the added
            // ones may join the walked vector now.
            if (depth_ == 1) {
                takeInAdded();
            }
        }
        --depth_;
        compact();
    }

    template <typename Pred>
    bool any(Pred&& pred) const {
        for (const std::vector<Item>* list : {&entries_, &added_}) {
            for (const Item& entry : *list) {
                if (entry.live() && pred(entry.payload)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Entries held, including removed or expired ones that are not dropped yet.
    size_t size() const { return entries_.size() + added_.size(); }
    // Entries still live: neither removed nor ended, their scope still there.
    size_t liveCount() const {
        size_t live = 0;
        for (const std::vector<Item>* list : {&entries_, &added_}) {
            for (const Item& entry : *list) {
                live += entry.live() ? 1 : 0;
            }
        }
        return live;
    }
    bool walking() const { return depth_ > 0; }

  private:
    // True when fn asked to stop.
    template <typename Fn>
    bool walkRange(size_t begin, size_t end, Fn& fn) {
        for (size_t i = begin; i < end; ++i) {
            // The entry stays in place: adding during the call goes to added_.
            if (visit(entries_[i], fn)) {
                return true;
            }
        }
        return false;
    }

    // Calls fn on a live entry (an expired one is marked removed); true when fn asked to stop.
    template <typename Fn>
    static bool visit(Item& entry, Fn& fn) {
        if (entry.removed_) {
            return false;
        }
        if (entry.scope_.expired()) {
            entry.removed_ = true;
            return false;
        }
        if constexpr (std::is_same_v<decltype(fn(entry)), bool>) {
            return fn(entry);
        } else {
            fn(entry);
            return false;
        }
    }

    void takeInAdded() {
        for (Item& entry : added_) {
            entries_.push_back(std::move(entry));
        }
        added_.clear();
    }

    void compact() {
        if (depth_ == 0) {
            std::erase_if(entries_, [](const Item& e) { return !e.live(); });
            std::erase_if(added_, [](const Item& e) { return !e.live(); });
            takeInAdded();
        }
    }

    std::vector<Item> entries_;
    std::vector<Item> added_;
    int depth_ = 0;
};

}  // namespace platform
