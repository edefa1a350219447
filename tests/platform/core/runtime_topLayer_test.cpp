// The runtime's top layer and the input sinks offered first.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/shapes.h"
#include "tests/support/headlessRuntime.h"

namespace platform {
namespace {

Runtime::Options headless() {
    return btw_test::headlessOptions({.windowWidth = 640, .windowHeight = 960});
}

// Anchor and position are both (0, 0), so each square spreads 100 units from the same corner and
// the probes at (50, 50) fall inside all of them. What they find then depends on stacking alone.
std::shared_ptr<Rect> square(Color color) {
    auto rect = std::make_shared<Rect>(100, 100, color);
    rect->setAnchor(0, 0);
    rect->setPosition(0, 0);
    return rect;
}

TEST(TopLayer, StaysAboveWhatIsInsertedLaterAndLeavesTheStageWhenEmpty) {
    Runtime runtime(headless());
    runtime.topLayer().insert(square({1, 0, 0, 1}));
    // This frame runs while only the top layer has content, so the scenes group really is the
    // later arrival.
    runtime.advanceFrames(1);
    // A layer inserted into the stage after the top layer (as a scene manager made later would).
    auto scenes = std::make_shared<Group>();
    scenes->insert(square({0, 0, 1, 1}));
    runtime.stage().insert(scenes);
    runtime.advanceFrames(1);
    ASSERT_EQ(runtime.stage().numChildren(), 2u);
    EXPECT_EQ(runtime.stage().child(1), &runtime.topLayer());
    // Red and blue cover the same spot, so a red pixel with almost no blue means the top layer was
    // drawn last.
    const Pixels pixels = runtime.renderer().readPixels();
    const Color c = pixels.at(50, 50);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.b, 0.1f) << "the later layer is drawn below the top layer";
    // Touches follow the same order as drawing: the hit is the red square itself, not the layer
    // that holds it.
    EXPECT_EQ(runtime.stage().hitTest(50, 50), runtime.topLayer().child(0));

    runtime.topLayer().clear();
    runtime.advanceFrames(1);
    ASSERT_EQ(runtime.stage().numChildren(), 1u) << "an empty top layer is not on the stage";
    EXPECT_EQ(runtime.stage().child(0), scenes.get());
    EXPECT_GT(runtime.renderer().readPixels().at(50, 50).b, 0.9f);
}

TEST(TopLayer, FirstInputSinksSeeEventsBeforeTheOthersLatestFirst) {
    Runtime runtime(headless());
    std::vector<std::string> heard;
    Scope scope;
    // The name and answer are copied because the returned sink outlives this call. The log is
    // shared by reference; scope is declared after it, so the sinks' scope ends before the log is
    // destroyed.
    auto sink = [&heard](std::string name, bool takes) {
        return [&heard, name, takes](const SDL_Event&) {
            heard.push_back(name);
            return takes;
        };
    };
    // The plain sink is added first and takes the event. Were registration order followed, it
    // would be the only one heard.
    runtime.addInputSink(scope, sink("plain", true));
    runtime.addFirstInputSink(scope, sink("first", false));
    ListenerHandle later = runtime.addFirstInputSink(scope, sink("later", false));
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    runtime.pushEvent(event);
    runtime.advanceFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"later", "first", "plain"}));

    // A first sink that takes the event keeps it from the others; one added during a dispatch
    // is offered the next event, still ahead of the plain sinks.
    heard.clear();
    runtime.removeInputSink(later);
    auto inner = std::make_unique<Scope>();
    // The sink registers another one through inner while it is itself being offered an event, so
    // inner must still hold a scope at that moment.
    runtime.addFirstInputSink(*inner, [&](const SDL_Event&) {
        heard.push_back("taker");
        runtime.addFirstInputSink(*inner, sink("added", false));
        return true;
    });
    runtime.pushEvent(event);
    runtime.advanceFrames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"taker"});
    heard.clear();
    // Ending the scope drops both "taker" and "added" without a handle for either, so the next
    // event reaches "first" and "plain" again.
    inner.reset();
    runtime.addFirstInputSink(scope, sink("again", false));
    runtime.pushEvent(event);
    runtime.advanceFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"again", "first", "plain"}))
        << "a sink whose scope ended is never offered anything";
}

}  // namespace
}  // namespace platform
