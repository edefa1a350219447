#include "platform/callback_list.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/timers.h"
#include "platform/transition.h"

namespace platform {
namespace {

using Log = std::vector<std::string>;
using List = CallbackList<std::function<void()>>;

void walkAll(List& list) {
    list.walk([](List::Item& item) { item.payload(); });
}

TEST(CallbackList, ChangesDuringAWalkFollowTheWalkRules) {
    List list;
    Log log;
    CallbackHandle later, self;
    list.add(processWide, [&] {
        log.push_back("a");
        // Added during the walk: not in this walk, nor in one started now (nested).
        list.add(processWide, [&] { log.push_back("added"); });
        // Removed before the walk reaches it: not called, not even later in this walk.
        EXPECT_TRUE(list.remove(later));
        EXPECT_FALSE(list.remove(later));
    });
    self = list.add(processWide, [&] {
        log.push_back("self");
        EXPECT_TRUE(list.remove(self));  // removing itself while it runs is safe
    });
    later = list.add(processWide, [&] { log.push_back("later"); });
    walkAll(list);
    EXPECT_EQ(log, (Log{"a", "self"}));
    EXPECT_EQ(list.size(), 2u);  // the removed ones are dropped when the walk ends

    log.clear();
    list.clear();
    CallbackHandle outer;
    outer = list.add(processWide, [&] {
        log.push_back("outer");
        list.remove(outer);
        list.add(processWide, [&] { log.push_back("new"); });
        walkAll(list);  // nested: the entry added just now waits for the outer walk to end
        log.push_back("nested walk done");
    });
    list.add(processWide, [&] { log.push_back("second"); });
    walkAll(list);
    // The nested walk is a whole walk of its own; then the outer one goes on to "second".
    EXPECT_EQ(log, (Log{"outer", "second", "nested walk done", "second"}));
    log.clear();
    walkAll(list);
    EXPECT_EQ(log, (Log{"second", "new"}));
}

TEST(CallbackList, AWalkStopsWhenAskedAndCanTakeInWhatItsCallbacksAdd) {
    CallbackList<int> numbers;
    for (int n : {1, 2, 3}) {
        numbers.add(processWide, n);
    }
    std::vector<int> seen;
    numbers.walk([&](CallbackList<int>::Item& item) {
        seen.push_back(item.payload);
        return item.payload == 2;  // true stops the walk
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    // walkIncludingAdded: what a callback adds runs in the same walk, after the others, in
    // rounds; an entry that re-adds itself forever is stopped by the round limit.
    seen.clear();
    CallbackList<int> chain;
    chain.add(processWide, 0);
    chain.add(processWide, 100);
    chain.walkIncludingAdded(
        [&](CallbackList<int>::Item& item) {
            seen.push_back(item.payload);
            if (item.payload < 100) {
                chain.add(processWide, item.payload + 1);
            }
        },
        3);
    EXPECT_EQ(seen, (std::vector<int>{0, 100, 1, 2, 3}));
}

TEST(CallbackList, EntriesOfAGoneScopeAreNeverCalledAndCannotBeRemoved) {
    List list;
    int calls = 0;
    auto scope = std::make_unique<Scope>();
    const CallbackHandle gone = list.add(*scope, [&] { ++calls; });
    Scope cancelled;
    const CallbackHandle cancelledEntry = list.add(cancelled, [&] { ++calls; });
    const CallbackHandle live = list.add(processWide, [&] { calls += 100; });
    scope.reset();
    cancelled.cancelAll();
    EXPECT_FALSE(list.remove(gone));
    EXPECT_FALSE(list.remove(cancelledEntry));
    walkAll(list);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.remove(live));

    EXPECT_FALSE(list.add(processWide, {}));  // an empty callback is not added
    EXPECT_EQ(list.size(), 0u);

    // Handles never match an entry of another list.
    List other;
    const CallbackHandle mine = other.add(processWide, [] {});
    EXPECT_FALSE(list.remove(mine));
    EXPECT_TRUE(other.remove(mine));
}

// Every scheduler built on the list treats a gone scope alike: the work never runs and
// cancelling it reports false; live work cancels with true.
TEST(CallbackList, EverySchedulerCancelsTheSameWayAfterItsScopeIsGone) {
    struct Scheduler {
        const char* name;
        std::function<CallbackHandle(ScopeRef, int& calls)> schedule;
        std::function<bool(CallbackHandle)> cancel;
        std::function<void()> drive;
    };
    Timers timers;
    Transitions transitions;
    Events events;
    auto target = std::make_shared<Rect>(10, 10);
    Runtime::Options options;
    options.headless = true;
    options.clock = std::make_shared<VirtualClock>();
    Runtime runtime(options);
    KeyDispatcher::Options keyOptions;
    keyOptions.runtime = &runtime;
    keyOptions.listen = false;
    keyOptions.defaultHandling = [](const KeyEvent&) {};
    KeyDispatcher keys(keyOptions);
    double now = 0;
    const std::vector<Scheduler> schedulers = {
        {"timers",
         [&](ScopeRef scope, int& calls) { return timers.after(scope, 10, [&calls] { ++calls; }); },
         [&](CallbackHandle h) { return timers.cancel(h); }, [&] { timers.update(now += 20); }},
        {"transitions",
         [&](ScopeRef scope, int& calls) {
             TransitionOptions o;
             o.x = 50;
             o.timeMs = 10;
             o.onComplete = [&calls](DisplayObject&) { ++calls; };
             return transitions.to(scope, target, o);
         },
         [&](CallbackHandle h) { return transitions.cancel(h); },
         [&] { transitions.update(now += 20); }},
        {"named events",
         [&](ScopeRef scope, int& calls) {
             return events.addListener(scope, "ping", [&calls](const nlohmann::json&) {
                 ++calls;
                 return nlohmann::json();
             });
         },
         [&](CallbackHandle h) { return events.removeListener(h); },
         [&] { events.dispatch("ping", nullptr); }},
        {"keys",
         [&](ScopeRef scope, int& calls) {
             return keys.addHandler(scope, [&calls](const KeyEvent&) { return ++calls, false; });
         },
         [&](CallbackHandle h) { return keys.removeHandler(h); },
         [&] {
             keys.dispatch(KeyEvent{"a", KeyPhase::down});
         }},
        {"frame listeners",
         [&](ScopeRef scope, int& calls) {
             return runtime.addFrameListener(scope, [&calls](const FrameEvent&) { ++calls; });
         },
         [&](CallbackHandle h) { return runtime.removeFrameListener(h); },
         [&] { runtime.advanceFrames(1); }},
        {"input sinks",
         [&](ScopeRef scope, int& calls) {
             return runtime.addInputSink(scope,
                                         [&calls](const SDL_Event&) { return ++calls, false; });
         },
         [&](CallbackHandle h) { return runtime.removeInputSink(h); },
         [&] {
             SDL_Event event{};
             event.type = SDL_USEREVENT;
             runtime.pushEvent(event);
             runtime.advanceFrames(1);
         }},
    };
    for (const Scheduler& s : schedulers) {
        int goneCalls = 0, cancelledCalls = 0, liveCalls = 0;
        auto owner = std::make_unique<Scope>();
        Scope cancelled;
        const CallbackHandle gone = s.schedule(*owner, goneCalls);
        const CallbackHandle wasCancelled = s.schedule(cancelled, cancelledCalls);
        Scope liveScope;
        const CallbackHandle live = s.schedule(liveScope, liveCalls);
        owner.reset();
        cancelled.cancelAll();
        EXPECT_FALSE(s.cancel(gone)) << s.name;
        EXPECT_FALSE(s.cancel(wasCancelled)) << s.name;
        s.drive();
        EXPECT_EQ(goneCalls + cancelledCalls, 0) << s.name;
        EXPECT_EQ(liveCalls, 1) << s.name;
        int lateCalls = 0;
        const CallbackHandle late = s.schedule(liveScope, lateCalls);
        EXPECT_TRUE(s.cancel(late)) << s.name;
        EXPECT_FALSE(s.cancel(late)) << s.name;
        s.drive();
        EXPECT_EQ(lateCalls, 0) << s.name;
        s.cancel(live);
    }
}

}  // namespace
}  // namespace platform
