// Windows of any size and shape, through the real boot: the 640 x 960 content keeps its shape in
// the middle of the window, the bars beside it (left and right, or above and below) show the
// screen's background and nothing else, and a live resize re-lays out at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/sceneRequests.h"
#include "tests/support/screenHarness.h"

namespace {

using testsupport::screenHarness;

// What may cover the bars: the screens' backgrounds and the dimmed covers of overlays and views.
const std::set<std::string> kWindowCovers = {"background",          "pauseCover",
                                             "modalBackground",     "popoverBackground",
                                             "adInterstitialCover", "localGameServiceCover"};

// Frames whose drawing nobody looks at: the waits below draw only their last frame.
void undrawnFrames(screenHarness& h, int frames) {
    const bool draws = h.runtime().drawsFrames();
    h.runtime().setDrawsFrames(false);
    h.advanceFrames(frames);
    h.runtime().setDrawsFrames(draws);
}

bool bootToShownMenu(screenHarness& h) {
    if (!h.open("scene_splash")) {
        return false;
    }
    for (int frame = 0; frame < 60 * 6; ++frame) {
        if (h.scenes().getSceneName(platform::SceneSlot::current) == "scene_mainMenu" &&
            !h.scenes().isChanging()) {
            h.advanceMsDrawingLast(1500);  // the menu's entrance
            return true;
        }
        undrawnFrames(h, 1);
    }
    return false;
}

bool holdsCover(const platform::DisplayObject& object) {
    if (kWindowCovers.contains(object.name)) {
        return true;
    }
    if (const auto* group = dynamic_cast<const platform::Group*>(&object)) {
        for (const auto& child : group->children()) {
            if (holdsCover(*child)) {
                return true;
            }
        }
    }
    return false;
}

// Hides every visible object that is neither a window cover nor holds one; notes what it hid.
void hideAllButCovers(platform::DisplayObject& object, std::vector<platform::DisplayObject*>& hid) {
    if (kWindowCovers.contains(object.name)) {
        return;
    }
    if (!holdsCover(object)) {
        if (object.isVisible) {
            object.isVisible = false;
            hid.push_back(&object);
        }
        return;
    }
    for (const auto& child : dynamic_cast<platform::Group&>(object).children()) {
        hideAllButCovers(*child, hid);
    }
}

struct PixelBox {
    int x0, y0, x1, y1;
};

// The window's bars in pixels, a pixel short of the content's edge (its rounding).
std::vector<PixelBox> barsOf(const platform::Letterbox& box, int width, int height) {
    const double ppcu = box.pixelsPerContentUnit;
    const int sideX = static_cast<int>(std::floor(box.originX * ppcu)) - 1;
    const int sideY = static_cast<int>(std::floor(box.originY * ppcu)) - 1;
    std::vector<PixelBox> bars;
    if (sideX > 0) {
        bars.push_back({0, 0, sideX, height});
        bars.push_back({width - sideX, 0, width, height});
    }
    if (sideY > 0) {
        bars.push_back({0, 0, width, sideY});
        bars.push_back({0, height - sideY, width, height});
    }
    return bars;
}

// Every pixel of the bars is the window covers' own (drawing the frame again with everything else
// hidden changes none of them) and none is the bare clear colour (the covers reach the edges).
void expectBarsHoldOnlyBackground(screenHarness& h, const std::string& where) {
    SCOPED_TRACE(where);
    h.advanceFrames(1);
    const platform::Pixels shown = h.windowPixels();
    const auto bars = barsOf(h.runtime().letterbox(), shown.width, shown.height);
    std::vector<platform::DisplayObject*> hid;
    hideAllButCovers(h.runtime().stage(), hid);
    h.advanceFrames(1);
    const platform::Pixels coversOnly = h.windowPixels();
    for (auto* object : hid) {
        object->isVisible = true;
    }
    undrawnFrames(h, 1);  // shown again; what follows draws its own frames
    ASSERT_EQ(shown.width, coversOnly.width);
    int differing = 0, bare = 0, sampled = 0;
    for (const PixelBox& bar : bars) {
        for (int y = bar.y0; y < bar.y1; y += 3) {
            for (int x = bar.x0; x < bar.x1; x += 3) {
                const uint8_t* a = shown.pixel(x, y);
                const uint8_t* b = coversOnly.pixel(x, y);
                ++sampled;
                for (int k = 0; k < 3; ++k) {
                    if (std::abs(a[k] - b[k]) > 2) {
                        ++differing;
                        break;
                    }
                }
                bare += a[0] == 0 && a[1] == 0 && a[2] == 0;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << sampled << " bar pixels show more than the background";
    EXPECT_EQ(bare, 0) << "of " << sampled << " bar pixels show no background";
}

// The content area sits in the middle with its own shape: the window's width or height is
// filled and the rest split evenly between two bars.
void expectCentredContent(screenHarness& h, int width, int height) {
    const platform::Letterbox& box = h.runtime().letterbox();
    EXPECT_DOUBLE_EQ(box.contentWidth, 640);
    EXPECT_DOUBLE_EQ(box.contentHeight, 960);
    EXPECT_NEAR(box.pixelsPerContentUnit, std::min(width / 640.0, height / 960.0), 1e-9);
    EXPECT_NEAR((640 + 2 * box.originX) * box.pixelsPerContentUnit, width, 1e-6);
    EXPECT_NEAR((960 + 2 * box.originY) * box.pixelsPerContentUnit, height, 1e-6);
    EXPECT_TRUE(box.originX < 1e-9 || box.originY < 1e-9) << "bars on one axis only";
}

void openGame(screenHarness& h) {
    ASSERT_TRUE(h.open("scene_game", nullptr,
                       screens::gameRequest{.modeId = "classic", .skipCountdown = true}));
    h.advanceMsDrawingLast(1000);
}

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{360, 640}, {480, 720}, {720, 1280}, {1024, 768}, {1920, 1080}};

// Started in a landscape window, then resized to each shape in turn; each screen is opened at
// that shape.
TEST(WindowShapes, EveryScreenKeepsItsShapeInTheMiddleWithBackgroundOnTheBars) {
    screenHarness::Options options;
    options.windowWidth = 1024;
    options.windowHeight = 768;
    screenHarness h(options);
    ASSERT_TRUE(bootToShownMenu(h));
    const nlohmann::json back = {{"backSceneName", "scene_mainMenu"}};
    const std::vector<std::pair<std::string, nlohmann::json>> screens = {
        {"scene_mainMenu", nullptr},
        {"scene_selectGameMode", nullptr},
        {"scene_stats", back},
        {"scene_settings", back},
        {"scene_help", nullptr}};
    for (const Shape shape : kShapes) {
        const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        SCOPED_TRACE(size);
        h.resizeWindow(shape.width, shape.height);
        expectCentredContent(h, shape.width, shape.height);
        for (const auto& [scene, params] : screens) {
            ASSERT_TRUE(h.open(scene, params)) << scene;
            h.advanceMsDrawingLast(600);
            expectBarsHoldOnlyBackground(h, scene);
        }
        openGame(h);
        expectBarsHoldOnlyBackground(h, "scene_game");
    }
}

// A click lands where the player sees the button, bars or not: the mouse's window point and a
// finger's fraction of the window both map past the bar.
TEST(WindowShapes, PressesReachTheButtonUnderThemInAWideWindow) {
    screenHarness::Options options;
    options.windowWidth = 1024;
    options.windowHeight = 768;
    screenHarness h(options);
    // Nothing here reads pixels: no frame is drawn.
    h.runtime().setDrawsFrames(false);
    ASSERT_TRUE(bootToShownMenu(h));
    const platform::DisplayObject* play = h.find("play");
    ASSERT_NE(play, nullptr);
    const platform::Bounds bounds = play->contentBounds();
    const platform::Letterbox& box = h.runtime().letterbox();
    // Window points of the button's middle (headless: a point is a pixel).
    const int x = static_cast<int>(((bounds.xMin + bounds.xMax) / 2 + box.originX) * box.scale);
    const int y = static_cast<int>(((bounds.yMin + bounds.yMax) / 2 + box.originY) * box.scale);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        h.runtime().pushEvent(event);
    }
    h.advanceMs(1000);
    // The first game starts with its tutorial.
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_tutorial");

    ASSERT_TRUE(h.open("scene_mainMenu"));
    h.advanceMs(1500);
    EXPECT_TRUE(h.tap("play"));
    h.advanceMs(1000);
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_tutorial");
}

// Portrait to landscape and back while the program runs: the screen, the view of the local
// leaderboards in the top layer, an overlay and the game's pause cover all follow at once.
TEST(WindowShapes, ALiveResizeReLaysOutAtOnceOnEveryLayer) {
    screenHarness h;  // 480 x 720
    ASSERT_TRUE(bootToShownMenu(h));
    h.resizeWindow(1024, 768);
    expectCentredContent(h, 1024, 768);
    expectBarsHoldOnlyBackground(h, "menu, portrait to landscape");

    ASSERT_TRUE(h.tap("leaderboards"));
    h.advanceMsDrawingLast(500);
    ASSERT_NE(h.find("localGameServiceCover"), nullptr);
    h.resizeWindow(720, 1280);
    expectCentredContent(h, 720, 1280);
    expectBarsHoldOnlyBackground(h, "leaderboards, landscape to portrait");
    h.pressKey("back");
    h.advanceMsDrawingLast(500);
    ASSERT_EQ(h.find("localGameServiceCover"), nullptr);

    ASSERT_TRUE(h.scenes().showOverlay("scene_rateAppUpsellOverlay"));
    h.advanceMsDrawingLast(1000);
    h.resizeWindow(1920, 1080);
    expectBarsHoldOnlyBackground(h, "rating overlay, portrait to landscape");
    h.scenes().hideOverlay();
    h.advanceMsDrawingLast(1000);

    openGame(h);
    h.resizeWindow(360, 640);
    expectBarsHoldOnlyBackground(h, "game, landscape to portrait");
    h.resizeWindow(1024, 768);
    expectBarsHoldOnlyBackground(h, "game, portrait to landscape");
}

}  // namespace
