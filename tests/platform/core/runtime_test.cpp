/*
 * Checks the frame loop on virtual time: what one frame runs and in which order, when frames fall
 * due, how the loop ends, and how listeners, sinks and between-frame work come and go. Most of the
 * runtime tests use a headless runtime whose clock moves only when the test advances it, so frame
 * counts and times can be compared exactly. Callbacks append to a shared log or counter, which is
 * compared after the frames have run. The random generator and the event dispatcher are also
 * tested on their own, without a runtime.
 */
#include "platform/runtime.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/shapes.h"

namespace platform {
namespace {

// The clock is declared before the runtime because members are initialised in that order and the
// runtime's initialiser reads it. Both share it, so a test can still read the time through
// `clock`.
struct ClockedHeadless {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Runtime runtime;
    explicit ClockedHeadless(Runtime::Options o = {}) : runtime(withClock(std::move(o), clock)) {}
    static Runtime::Options withClock(Runtime::Options o, std::shared_ptr<VirtualClock> c) {
        o.clock = std::move(c);
        o.headless = true;
        // A seed given by the test is kept. Without one the runtime would seed itself from the
        // calendar time, so a fixed one is set here.
        if (!o.seed) {
            o.seed = 1;
        }
        return o;
    }
};

// An object that records when it is drawn.
class Probe : public DisplayObject {
  public:
    explicit Probe(std::vector<std::string>& log) : log_(log) {}
    const char* kindName() const override { return "probe"; }
    void draw(DrawContext&, const Affine&, float) override { log_.push_back("draw"); }

  private:
    // A reference, so that draws land in the same log as the callbacks' entries and their relative
    // order shows.
    std::vector<std::string>& log_;
};

SDL_Event userEvent(int code) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

TEST(Runtime, OneFrameRunsInputTimersTransitionsListenersDrawingThenBetweenFrames) {
    ClockedHeadless h;
    Runtime& rt = h.runtime;
    EXPECT_EQ(Runtime::current(), &rt);
    std::vector<std::string> log;
    rt.addInputSink(processWide, [&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) {
            log.push_back("input");
        }
        return false;
    });
    rt.pushEvent(userEvent(1));
    // A delay of 0 still waits for the frame: it fires after the input, not inside this call.
    rt.timers().after(processWide, 0, [&] { log.push_back("timer"); });
    // Far longer than one frame, so the transition is still under way when the log is compared.
    TransitionOptions o;
    o.timeMs = 1000;
    rt.transitions().value(
        processWide, 0, 1, [&](double) { log.push_back("transition"); }, o);
    rt.addFrameListener(processWide, [&](const FrameEvent&) { log.push_back("frame"); });
    rt.stage().insert(std::make_shared<Probe>(log));
    rt.runBetweenFrames(processWide, [&] { log.push_back("between"); });
    rt.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "timer", "transition", "frame", "draw",
                                             "between"}));
}

// A frame lasts 1000 / 60, about 16.67 ms. Ten steps of 10 ms reach frames at 16.67, 33.33, 50,
// 66.67, 83.33 and 100 ms: six, the last exactly on the final step, so rounding must not lose it.
TEST(Runtime, FramesAreAtExactTimesAndFractionsCarryOver) {
    ClockedHeadless a;
    std::vector<FrameEvent> frames;
    a.runtime.addFrameListener(processWide, [&](const FrameEvent& e) { frames.push_back(e); });
    for (int i = 0; i < 10; ++i) {
        a.runtime.advanceMs(10);
    }
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames.back().frame, 6u);
    EXPECT_NEAR(frames.back().timeMs, 100.0, 1e-9);
    EXPECT_NEAR(frames.back().deltaMs, Runtime::kFrameMs, 1e-9);
    EXPECT_NEAR(a.runtime.getTimer(), 100.0, 1e-9);

    ClockedHeadless b;
    b.runtime.advanceMs(100);
    EXPECT_EQ(b.runtime.frameCount(), 6u);
    b.runtime.advanceMs(8);  // half a frame: nothing yet
    EXPECT_EQ(b.runtime.frameCount(), 6u);
    // 100 + 8 + 9 = 117 ms, just past the seventh frame at 116.67 ms.
    b.runtime.advanceMs(9);
    EXPECT_EQ(b.runtime.frameCount(), 7u);
    b.runtime.advanceFrames(60);
    // Time is counted from the last frame, not from the 117 ms asked for: 7 + 60 frames give 67
    // whole frame lengths.
    EXPECT_NEAR(b.runtime.getTimer(), 67 * Runtime::kFrameMs, 1e-9);
}

TEST(Runtime, RunOnVirtualTimeStopsAtQuitWithItsCode) {
    ClockedHeadless h;
    Runtime& rt = h.runtime;
    rt.addFrameListener(processWide, [&](const FrameEvent& e) {
        if (e.frame == 5) {
            rt.quit(3);
        }
    });
    EXPECT_EQ(rt.run(), 3);
    // The frame that calls quit is the last one; no sixth is started.
    EXPECT_EQ(rt.frameCount(), 5u);
    EXPECT_NEAR(h.clock->nowMs(), 5 * Runtime::kFrameMs, 1e-9);

    // A quit event from SDL ends the loop too.
    SDL_Event e{};
    e.type = SDL_QUIT;
    rt.pushEvent(e);
    // The earlier code 3 does not linger in a second run, and the frame that reads the quit event
    // still counts.
    EXPECT_EQ(rt.run(), 0);
    EXPECT_EQ(rt.frameCount(), 6u);
}

TEST(Runtime, ListenersAddedOrRemovedDuringAFrameChangeAfterIt) {
    ClockedHeadless h;
    Runtime& rt = h.runtime;
    std::vector<std::string> log;
    // Declared ahead of the first listener, which captures it by reference and reads it only once
    // frame 1 runs, after it has been assigned below.
    ListenerHandle second;
    rt.addFrameListener(processWide, [&](const FrameEvent& e) {
        log.push_back("first" + std::to_string(e.frame));
        if (e.frame == 1) {
            rt.removeFrameListener(second);
            rt.addFrameListener(processWide, [&](const FrameEvent& f) {
                log.push_back("added" + std::to_string(f.frame));
            });
        }
    });
    second = rt.addFrameListener(processWide, [&](const FrameEvent&) { log.push_back("second"); });
    rt.advanceFrames(2);
    // The removal holds at once: "second" had not had its turn in frame 1 and never gets it. The
    // addition waits, so "added" starts with frame 2.
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "added2"}));

    // Input sinks: the first that returns true consumes the event.
    int later = 0;
    rt.addInputSink(processWide, [](const SDL_Event& e) { return e.type == SDL_USEREVENT; });
    rt.addInputSink(processWide, [&](const SDL_Event& e) {
        later += e.type == SDL_USEREVENT;
        return false;
    });
    rt.pushEvent(userEvent(2));
    rt.advanceFrames(1);
    EXPECT_EQ(later, 0);
}

TEST(Runtime, ScopedListenersAndBetweenFrameWorkEndWithTheirOwner) {
    ClockedHeadless h;
    Runtime& rt = h.runtime;
    int frames = 0, work = 0;
    {
        Scope scope;
        rt.addFrameListener(scope, [&](const FrameEvent&) { ++frames; });
        rt.runBetweenFrames(scope, [&] { ++work; });
        rt.advanceFrames(1);
    }
    rt.runBetweenFrames(processWide, [&] {
        work += 10;
        rt.runBetweenFrames(processWide, [&] { work += 100; });  // waits for the next frame
    });
    rt.advanceFrames(1);
    EXPECT_EQ(frames, 1);
    // 1 from the scoped work and 10 from this one. Work runs once per request: the next frame adds
    // only the nested 100, giving 111.
    EXPECT_EQ(work, 11);
    rt.advanceFrames(1);
    EXPECT_EQ(work, 111);
}

TEST(Runtime, SeedsTheGeneratorWithTheCalendarTimeUnlessTold) {
    auto clock = std::make_shared<VirtualClock>(VirtualClock::Options{0, 1'234'567});
    Runtime::Options o;
    o.clock = clock;
    o.headless = true;
    std::vector<int> drawn;
    {
        Runtime rt(o);
        EXPECT_EQ(rt.calendarSeconds(), 1'234'567);
        for (int i = 0; i < 5; ++i) {
            drawn.push_back(rt.random().range(1, 1000));
        }
        // 2.5 seconds on, the calendar shows whole seconds, rounded down: 1,234,567 + 2.
        rt.advanceMs(2500);
        EXPECT_EQ(rt.calendarSeconds(), 1'234'569);
    }
    // Matches only because the five numbers were the first drawn from the runtime's generator.
    Random same(1'234'567);
    for (int v : drawn) {
        EXPECT_EQ(v, same.range(1, 1000));
    }
    // The runtime was destroyed with its block, which clears the current one.
    EXPECT_EQ(Runtime::current(), nullptr);
}

TEST(Random, RangesStayInBoundsAndSeedsRepeat) {
    Random r(7);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        sawLo |= v == -2;
        sawHi |= v == 2;
        double u = r.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_TRUE(sawLo && sawHi);
    EXPECT_EQ(r.range(5, 5), 5);
    // Bounds the wrong way round give the lower argument, here 5, instead of failing.
    EXPECT_EQ(r.range(5, 1), 5);
    Random a(99), b(99);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.next(), b.next());
    }
}

TEST(Events, FirstAnswerWinsAndListChangesWaitForTheNextDispatch) {
    Events events;
    std::vector<std::string> log;
    ListenerHandle removed;
    // Returning null means no answer, so the dispatch moves on. This listener also edits the list
    // being walked: the removed one is skipped at once, the new one is not called in this
    // dispatch.
    events.addListener(processWide, "ping", [&](const nlohmann::json& p) -> nlohmann::json {
        log.push_back("a" + p.value("n", std::string()));
        events.removeListener(removed);
        events.addListener(processWide, "ping", [&](const nlohmann::json&) -> nlohmann::json {
            log.push_back("late");
            return nullptr;
        });
        return nullptr;
    });
    removed = events.addListener(processWide, "ping", [&](const nlohmann::json&) -> nlohmann::json {
        log.push_back("removed");
        return nullptr;
    });
    events.addListener(processWide, "ping", [&](const nlohmann::json&) -> nlohmann::json {
        log.push_back("answer");
        return 42;
    });
    events.addListener(processWide, "other",
                       [&](const nlohmann::json&) -> nlohmann::json { return "no"; });
    // The 42 comes from the third listener, the first to return something other than null; "other"
    // is not asked, as its name differs.
    EXPECT_EQ(events.dispatch("ping", {{"n", "1"}}), 42);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "answer"}));
    EXPECT_TRUE(events.dispatch("nobody", {}).is_null());
    EXPECT_FALSE(events.hasListener("nobody"));

    Events scoped;
    {
        Scope scope;
        scoped.addListener(scope, "x", [](const nlohmann::json&) -> nlohmann::json { return 1; });
        EXPECT_TRUE(scoped.hasListener("x"));
    }
    EXPECT_FALSE(scoped.hasListener("x"));
    EXPECT_TRUE(scoped.dispatch("x", {}).is_null());
}

}  // namespace
}  // namespace platform
