#include "platform/timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Timers, OneShotFiresOnceWhenDue) {
    Timers timers;
    std::vector<double> fired;
    timers.performWithDelay(processWide, 100, [&](const TimerEvent& e) {
        EXPECT_EQ(e.count, 1);
        fired.push_back(e.timeMs);
    });
    timers.update(99.9);
    EXPECT_TRUE(fired.empty());
    timers.update(116);
    timers.update(500);
    EXPECT_EQ(fired, std::vector<double>{116});
    EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST(Timers, RepeatingCountsAndKeepsItsRhythm) {
    Timers timers;
    std::vector<std::pair<int, double>> fired;
    timers.performWithDelay(
        processWide, 50, [&](const TimerEvent& e) { fired.emplace_back(e.count, e.timeMs); }, 3);
    for (double t : {40.0, 55.0, 101.0, 149.0, 160.0, 300.0}) {
        timers.update(t);
    }
    // Due at 50, 100, 150: each fires in the first step at or after it.
    EXPECT_EQ(fired, (std::vector<std::pair<int, double>>{{1, 55}, {2, 101}, {3, 160}}));

    // Endless: at most once per step, then back in step after a stall.
    Timers endless;
    int count = 0;
    endless.performWithDelay(
        processWide, 10, [&](const TimerEvent&) { ++count; }, Timers::kForever);
    endless.update(1000);  // a long stall fires once, not a hundred times
    EXPECT_EQ(count, 1);
    endless.update(1005);
    EXPECT_EQ(count, 1);
    endless.update(1010);
    EXPECT_EQ(count, 2);
    endless.update(1020);
    EXPECT_EQ(count, 3);
}

TEST(Timers, ListChangedDuringTheWalkChangesAfterIt) {
    Timers timers;
    std::vector<std::string> log;
    TimerHandle second;
    timers.after(processWide, 10, [&] {
        log.push_back("first");
        // Started inside a timer: even with no delay it waits for the next step.
        timers.after(processWide, 0, [&] { log.push_back("started-inside"); });
        // Cancelled while the walk has yet to reach it: never fires.
        EXPECT_TRUE(timers.cancel(second));
    });
    second = timers.after(processWide, 10, [&] { log.push_back("second"); });
    timers.update(10);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    timers.update(11);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "started-inside"}));
}

TEST(Timers, CancelStopsARepeatingTimerAndReportsWhetherItWasLive) {
    Timers timers;
    int count = 0;
    TimerHandle h = timers.performWithDelay(
        processWide, 10,
        [&](const TimerEvent& e) {
            ++count;
            if (e.count == 2) {
                EXPECT_TRUE(timers.cancel(e.handle));  // from inside its own callback
            }
        },
        0);
    for (int i = 1; i <= 5; ++i) {
        timers.update(i * 10.0);
    }
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(timers.cancel(h));

    TimerHandle done = timers.after(processWide, 1, [] {});
    timers.update(100);
    EXPECT_FALSE(timers.cancel(done));  // already ended
    EXPECT_FALSE(timers.cancel(TimerHandle{}));

    int all = 0;
    timers.after(processWide, 5, [&] {
        ++all;
        timers.cancelAll();
    });
    timers.after(processWide, 5, [&] { ++all; });
    timers.update(105);
    timers.update(200);
    EXPECT_EQ(all, 1);
}

TEST(Timers, StartTimeIsTheFrameTimeAndOwnerScopeEndsThemQuietly) {
    Timers timers;
    timers.setNow(1000);
    int early = 0;
    timers.after(processWide, 50, [&] { ++early; });
    timers.update(1049);
    EXPECT_EQ(early, 0);
    timers.update(1050);
    EXPECT_EQ(early, 1);

    struct Owner {
        Scope scope;
        int calls = 0;
    };
    auto owner = std::make_unique<Owner>();
    Owner* raw = owner.get();
    timers.performWithDelay(
        owner->scope, 10, [raw](const TimerEvent&) { ++raw->calls; }, Timers::kForever);
    timers.update(1060);
    EXPECT_EQ(raw->calls, 1);
    owner.reset();  // anything touching raw now is a use after free, which asan would report
    timers.update(1070);
    timers.update(1080);
    EXPECT_EQ(timers.pendingCount(), 0u);

    // cancelAll() on a scope keeps the scope usable for new work.
    Scope scope;
    int n = 0;
    timers.after(scope, 10, [&] { ++n; });
    scope.cancelAll();
    timers.after(scope, 10, [&] { n += 10; });
    timers.update(2000);
    EXPECT_EQ(n, 10);
}

}  // namespace
}  // namespace platform
