/*
 * Checks a loader that runs a list of steps on timers: a step is announced through
 * onActionItemExecute, its work runs one delay later, and the next announcement or the completion
 * follows right after that work. LoaderRun supplies the timers and one log that the callbacks and
 * the work write to with the current time, so a single comparison covers order and timing. Steps
 * are added before startLoad(), and time moves only through advanceTo(). The other cases cover
 * missing steps and callbacks, and a loader that ends in the middle of a run.
 */
#include "lib/twk_genericLoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/timers.h"
#include "tests/support/logCapture.h"

namespace {

using nlohmann::json;

// Drives a loader's timers by hand and writes down what happens at which time.
struct LoaderRun {
    // The options point at these timers, and the callbacks from options() and step() capture
    // `this`, so a LoaderRun must outlive its loader and must not be moved or copied while one
    // uses it.
    platform::Timers timers;
    double now = 0;
    std::vector<std::string> log;

    void advanceTo(double ms) {
        // One timer step per millisecond, as frames would.
        for (; now <= ms; now += 1) {
            timers.update(now);
        }
        // The loop ends one past ms; stepping back makes the next call begin by updating at ms
        // again, which repeats a time but skips none.
        now = ms;
    }
    lib::twk_genericLoaderOptions options(double delay = 200) {
        lib::twk_genericLoaderOptions o;
        o.timers = &timers;
        o.delayBetweenExecutionsInMilliseconds = delay;
        o.onActionItemExecute = [this](const json& p) {
            log.push_back(std::to_string(int(timers.now())) + " say " + p.value("text", ""));
        };
        o.onComplete = [this](const json& e) {
            log.push_back(std::to_string(int(timers.now())) + " done " + e.dump());
        };
        return o;
    }
    lib::twk_addActionItemOptions step(const std::string& text) {
        return {.actionItem = lib::twk_actionItem{
                    .onActionItemExecuteParams = {{"text", text}}, .execute = [this, text] {
                        log.push_back(std::to_string(int(timers.now())) + " work " + text);
                    }}};
    }
};

TEST(GenericLoader, AnnouncesEachStepAFullPauseBeforeItsWorkAndNeverOverlaps) {
    // Two delays show that the pause follows the option. With 50 the log reads 0 say a, 50 work a,
    // 50 say b, up to 150 done.
    for (const double delay : {200.0, 50.0}) {
        LoaderRun run;
        lib::twk_genericLoader loader(run.options(delay));
        for (const char* text : {"a", "b", "c"}) {
            loader.addActionItem(run.step(text));
        }
        ASSERT_TRUE(loader.startLoad());
        EXPECT_EQ(run.log, std::vector<std::string>{"0 say a"}) << "announced at once";
        run.advanceTo(delay - 1);
        EXPECT_EQ(run.log.size(), 1u) << "no work before the full pause";
        run.advanceTo(10 * delay);
        const int d = static_cast<int>(delay);
        const std::vector<std::string> expected = {
            "0 say a",
            std::to_string(d) + " work a",
            std::to_string(d) + " say b",
            std::to_string(2 * d) + " work b",
            std::to_string(2 * d) + " say c",
            std::to_string(3 * d) + " work c",
            std::to_string(3 * d) + " done {}",
        };
        EXPECT_EQ(run.log, expected) << "delay " << delay;
        EXPECT_FALSE(loader.isLoading());
        EXPECT_EQ(loader.toString(), "twk_genericLoader");
    }
}

TEST(GenericLoader, AStepWithoutItsRecordBecomesAnEmptyStepAndTheRunStillCompletes) {
    btw_test::LogCapture logs;
    LoaderRun run;
    lib::twk_genericLoader loader(run.options());
    loader.addActionItem(run.step("a"));
    // Options without an actionItem still add a step, so the count below is 3, and this is the one
    // call of the three that logs an error.
    loader.addActionItem({});
    loader.addActionItem(run.step("c"));
    ASSERT_EQ(loader.actionItems().size(), 3u);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0],
              "ERROR: No actionItem given; an empty step takes its place-twk_genericLoader-- "
              "addActionItem()");
    loader.startLoad();
    run.advanceTo(1000);
    const std::vector<std::string> expected = {"0 say a",   "200 work a", "200 say ",
                                               "400 say c", "600 work c", "600 done {}"};
    EXPECT_EQ(run.log, expected) << "the empty step keeps its pause";
}

TEST(GenericLoader, WithoutStepsOrCallbacksItCompletesQuietly) {
    LoaderRun run;
    bool completed = false;
    lib::twk_genericLoader empty(
        {.onComplete = [&](const json&) { completed = true; }, .timers = &run.timers});
    // Completion comes from inside startLoad(), before any timer update.
    empty.startLoad();
    EXPECT_TRUE(completed) << "no step: complete at once";

    // No announcement and no completion given: the steps still run.
    int worked = 0;
    lib::twk_genericLoader bare({.timers = &run.timers});
    bare.addActionItem({.actionItem = lib::twk_actionItem{.execute = [&] { ++worked; }}});
    bare.addActionItem({.actionItem = lib::twk_actionItem{.execute = [&] { ++worked; }}});
    bare.startLoad();
    EXPECT_FALSE(bare.startLoad()) << "one run at a time";
    // Both steps end within 400 ms on the loader's own default delay. The refused second start
    // must not queue them again, or worked would pass 2.
    run.advanceTo(400);
    EXPECT_EQ(worked, 2);
}

TEST(GenericLoader, ALoaderDestroyedOrStoppedMidRunDoesNothingMore) {
    {
        LoaderRun run;
        auto loader = std::make_unique<lib::twk_genericLoader>(run.options());
        loader->addActionItem(run.step("a"));
        loader->addActionItem(run.step("b"));
        loader->startLoad();
        run.advanceTo(250);
        // At 250 step b is announced and its work is due at 400. The pending count below shows
        // that the timer was taken back, not merely ignored when it fired.
        loader.reset();
        run.advanceTo(2000);
        EXPECT_EQ(run.log, (std::vector<std::string>{"0 say a", "200 work a", "200 say b"}));
        EXPECT_EQ(run.timers.pendingCount(), 0u);
    }
    {
        // The work itself destroys its loader (as a scene that is left would).
        LoaderRun run;
        std::unique_ptr<lib::twk_genericLoader> loader;
        loader = std::make_unique<lib::twk_genericLoader>(run.options());
        loader->addActionItem(
            {.actionItem = lib::twk_actionItem{.execute = [&] { loader.reset(); }}});
        loader->addActionItem(run.step("b"));
        loader->startLoad();
        // The loader is gone when the work returns at 200, so the code that called the work must
        // not go on to step b or to the completion.
        run.advanceTo(2000);
        EXPECT_EQ(loader, nullptr);
        EXPECT_EQ(run.log, std::vector<std::string>{"0 say "});
    }
    {
        // destroy() from the announcement.
        LoaderRun run;
        lib::twk_genericLoaderOptions o = run.options();
        lib::twk_genericLoader* self = nullptr;
        // The first announcement is made inside startLoad(), so destroy() runs while that call is
        // still active. This callback replaces the logging one, so an empty log means that neither
        // the work nor the completion ran.
        o.onActionItemExecute = [&](const json&) { self->destroy(); };
        lib::twk_genericLoader loader(o);
        self = &loader;
        loader.addActionItem(run.step("a"));
        loader.startLoad();
        run.advanceTo(2000);
        EXPECT_TRUE(run.log.empty());
        EXPECT_FALSE(loader.isLoading());
    }
}

TEST(GenericLoader, NeedsTimers) {
    EXPECT_THROW(lib::twk_genericLoader(lib::twk_genericLoaderOptions{}), std::invalid_argument);
}

}  // namespace
