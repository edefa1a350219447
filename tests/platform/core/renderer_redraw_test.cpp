// Drawing only what changed: a frame whose stage did not change presents nothing, and the last
// frame stays readable.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/text.h"

namespace platform {
namespace {

Runtime::Options options(bool headless) {
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.headless = headless;
    o.windowWidth = 320;
    o.windowHeight = 480;
    o.seed = 1;
    return o;
}

// A 100 x 100 red square at the content's top left, under a name.
std::shared_ptr<Rect> square(Runtime& rt) {
    auto rect = std::make_shared<Rect>(100, 100, Color{1, 0, 0, 1});
    rect->setAnchor(0, 0);
    rect->name = "square";
    rt.stage().insert(rect);
    return rect;
}

uint64_t presentsOver(Runtime& rt, int frames) {
    const uint64_t before = rt.renderer().presentCount();
    rt.advanceFrames(frames);
    return rt.renderer().presentCount() - before;
}

TEST(Redraw, AStaticSceneIsPresentedOnceAndAnAnimatingOneEveryFrame) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        if (!headless) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        }
        Runtime rt(options(headless));
        auto rect = square(rt);
        EXPECT_EQ(presentsOver(rt, 60), 1u);

        TransitionOptions o;
        o.timeMs = 2000;
        o.x = 200;
        rt.transitions().to(processWide, rect, o);
        EXPECT_EQ(presentsOver(rt, 60), 60u);

        // Once it has ended the scene is still again, and the last frame is what a screenshot
        // shows: the square where the transition left it, windowed too.
        rt.advanceFrames(70);
        EXPECT_EQ(presentsOver(rt, 60), 0u);
        const Pixels pixels = rt.renderer().readPixels();
        const double ppcu = rt.renderer().pixelsPerContentUnit();
        EXPECT_EQ(pixels.at(static_cast<int>(250 * ppcu), 10).r, 1.0f);
        EXPECT_EQ(pixels.at(static_cast<int>(50 * ppcu), 10).r, 0.0f);
    }
}

// Every kind of change a frame can carry presents exactly one frame, and a still frame after it
// none; the read-back shows the change.
TEST(Redraw, EachKindOfChangePresentsOneFrame) {
    Runtime rt(options(true));
    auto rect = square(rt);
    Text::Options textOptions;
    textOptions.text = "a";
    textOptions.fontSize = 20;
    auto label = std::make_shared<Text>(textOptions);
    label->setPosition(300, 300);
    rt.stage().insert(label);
    auto image = std::make_shared<Image>(nullptr, 50, 50);
    image->setPosition(400, 400);
    rt.stage().insert(image);
    auto group = std::make_shared<Group>();
    rt.stage().insert(group);
    rt.advanceFrames(1);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"alpha", [&] { rect->alpha = 0.5f; }},
        {"visibility", [&] { rect->isVisible = false; }},
        {"shown again", [&] { rect->isVisible = true; }},
        {"tint",
         [&] {
             rect->tint = Color{0, 1, 0, 1};
         }},
        {"fill colour",
         [&] {
             rect->fillColor = Color{0, 0, 1, 1};
         }},
        {"blend mode", [&] { rect->blendMode = BlendMode::Additive; }},
        {"geometry", [&] { rect->setX(5); }},
        {"text", [&] { label->setText("b"); }},
        {"text colour",
         [&] {
             label->setColor(Color{1, 1, 0, 1});
         }},
        {"picture",
         [&] {
             Pixels p{1, 1, {0, 255, 0, 255}};
             image->setPicture(Picture::fromPixels(p));
         }},
        {"insert", [&] { group->insert(std::make_shared<Rect>(10, 10)); }},
        {"remove", [&] { group->clear(); }},
        {"top layer", [&] { rt.topLayer().insert(std::make_shared<Rect>(10, 10)); }},
        {"clear colour",
         [&] {
             rt.renderer().setClearColor(Color{0, 0, 1, 1});
         }},
        {"explicit mark", [&] { rect->markLookChanged(); }},
        {"resize",
         [&] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
             e.window.data1 = 400;
             e.window.data2 = 600;
             rt.pushEvent(e);
         }},
        {"expose",
         [&] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_EXPOSED;
             rt.pushEvent(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(presentsOver(rt, 1), 1u);
        EXPECT_EQ(presentsOver(rt, 5), 0u);
    }
    // The last state is what is read back: the new clear colour around the objects, at the new
    // window size.
    const Pixels pixels = rt.renderer().readPixels();
    ASSERT_EQ(pixels.width, 400);
    const double ppcu = rt.renderer().pixelsPerContentUnit();
    const Color empty = pixels.at(static_cast<int>(600 * ppcu), static_cast<int>(900 * ppcu));
    EXPECT_EQ(empty.b, 1.0f);
    EXPECT_EQ(empty.r, 0.0f);
}

TEST(Redraw, ChangesInsideAHiddenGroupDoNotRedrawButShowingItDoes) {
    Runtime rt(options(true));
    auto group = std::make_shared<Group>();
    auto rect = std::make_shared<Rect>(10, 10);
    group->insert(rect);
    rt.stage().insert(group);
    group->isVisible = false;
    rt.advanceFrames(1);
    rect->alpha = 0.25f;  // not drawn, so nothing to present
    EXPECT_EQ(presentsOver(rt, 3), 0u);
    group->isVisible = true;
    EXPECT_EQ(presentsOver(rt, 3), 1u);
}

}  // namespace
}  // namespace platform
