// The desktop stand-in ads, read back from headless frames.
#include "services/desktopAdProvider.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scenes.h"
#include "platform/shapes.h"
#include "platform/touch.h"
#include "tests/platform/input/input_fixture.h"
#include "tests/ui/text/text_fixture.h"

namespace {

using platform::Color;

// Colour channels are floats from 0 to 1, so they are scaled to 255 before comparing; a difference
// of up to 3 passes, which absorbs blending and rounding. For 69, a channel of 0.28 gives 71.4 and
// passes, while 0.29 gives 73.95 and fails. Alpha is not compared.
bool near(Color c, int r, int g, int b) {
    auto close = [](float have, int want) { return std::fabs(have * 255 - want) <= 3; };
    return close(c.r, r) && close(c.g, g) && close(c.b, b);
}

// A scene that fills the content area with red and counts the touches it gets.
class RedScene : public platform::Scene {
  public:
    // The counter is a reference to the fixture's, so "red" and "red2" add to one count. It has to
    // outlive the scenes.
    explicit RedScene(int& touches) : touches_(touches) {}

  protected:
    void create(const platform::SceneEvent&) override {
        auto fill = std::make_shared<platform::Rect>(2000, 2000, Color{1, 0, 0, 1});
        fill->setAnchor(0, 0);
        // Any phase counts, not just Began, so a count of zero also proves that no release or move
        // leaked through to the scene. Returning true marks the touch as handled.
        fill->touchHandler = [this](const platform::TouchEvent&) {
            ++touches_;
            return true;
        };
        view().insert(fill);
    }

  private:
    int& touches_;
};

// A 320 x 480 headless window for the 640 x 960 content area: two content units a pixel.
class DesktopAdsTest : public ::testing::Test {
  protected:
    // Static because it runs in the initializer of `runtime`, before the fixture is fully built.
    static platform::Runtime::Options options(std::shared_ptr<platform::VirtualClock> clock) {
        platform::Runtime::Options o;
        o.clock = std::move(clock);
        o.headless = true;
        o.windowWidth = 320;
        o.windowHeight = 480;
        o.seed = 1;
        o.resourceDir = uitest::resourceDir();
        return o;
    }
    // The order matters: fonts first, then a scene with one drawn frame, and the provider last.
    // The ads are therefore laid over a stage that is already running, and a pixel that turns red
    // again means the ad has gone.
    void SetUp() override {
        ASSERT_TRUE(runtime.renderer().ok());
        ASSERT_TRUE(ui::twk_bitmapText::registerFonts(globals.bitmapFonts,
                                                      globals.paths.bitmapFonts, false));
        scenes.registerScene("red", [this] { return std::make_unique<RedScene>(sceneTouches); });
        scenes.registerScene("red2", [this] { return std::make_unique<RedScene>(sceneTouches); });
        scenes.gotoScene("red");
        runtime.advanceFrames(1);
        ads = std::make_unique<services::desktopAdProvider>(
            services::desktopAdProviderOptions{.runtime = &runtime});
        ads->start(
            "admob", "banner-id",
            [this](const platform::AdEvent& e) {
                // The frame drawn last when the event arrives.
                phases.push_back(e.phase);
                // Content point (6, 900) is window pixel (3, 450), far below the banner, so only
                // the full-screen cover can give it the ground colour. Each event overwrites the
                // flag, so it must be checked after "shown" and before "closed" arrives.
                coverDrawnAtEvent = near(pixel(6, 900), 69, 69, 76);
            },
            &scope);
    }
    // The fonts are registered process-wide, not in the fixture, and would otherwise stay
    // registered for the next test.
    void TearDown() override { platform::BitmapFonts::unregisterAll(); }
    // The pixel at a content point.
    Color pixel(int x, int y) { return runtime.renderer().readPixels().at(x / 2, y / 2); }
    // White pixels between two content heights.
    int whitePixelsIn(int y0, int y1) {
        // One readback serves the whole count. Heights are content units and are halved to rows:
        // 380 to 480 scans rows 190 to 239. Columns are already window pixels and cover the full
        // width.
        const platform::Pixels pixels = runtime.renderer().readPixels();
        int n = 0;
        for (int y = y0 / 2; y < y1 / 2; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                n += near(pixels.at(x, y), 255, 255, 255);
            }
        }
        return n;
    }

    // Must stay above `runtime`: members are initialized in declaration order, and the runtime's
    // options take this clock.
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::Runtime runtime{options(clock)};
    res::Globals globals = res::makeGlobals(res::GlobalsOptions{});
    platform::SceneManager scenes{{.runtime = &runtime}};
    platform::TouchDispatcher touches{{}};
    int sceneTouches = 0;
    platform::Scope scope;
    std::unique_ptr<services::desktopAdProvider> ads;
    std::vector<std::string> phases;
    bool coverDrawnAtEvent = false;
};

TEST_F(DesktopAdsTest, TheBannerBandIsDrawnAcrossTheTopAboveEveryScene) {
    EXPECT_EQ(ads->bannerHeight(), 100);
    ads->showBanner({.x = 0, .y = 0});
    runtime.advanceFrames(1);
    scenes.gotoScene("red2");  // a scene shown after the banner
    runtime.advanceFrames(2);
    ASSERT_EQ(scenes.getSceneName(platform::SceneSlot::current), "red2");
    // Rows are half the content height. Height 10 is row 5, 98 is row 49, the last of the band's
    // 50 rows, and 102 is row 51, already the scene. The three columns check that the band reaches
    // both sides.
    for (const int x : {2, 300, 636}) {
        EXPECT_TRUE(near(pixel(x, 10), 69, 69, 76)) << "the band's ground at x " << x;
        EXPECT_TRUE(near(pixel(x, 98), 88, 192, 181)) << "its edge at x " << x;
        EXPECT_TRUE(near(pixel(x, 102), 255, 0, 0)) << "the scene below it at x " << x;
    }
    EXPECT_GT(whitePixelsIn(0, 100), 150) << "the ADVERTISEMENT label is drawn";
    EXPECT_EQ(whitePixelsIn(100, 960), 0);

    // A tap on the band is the ad's; below it the scene's.
    touches.dispatch(platform::TouchPhase::Began, 300, 50, 1001);
    EXPECT_EQ(sceneTouches, 0);
    // A separate id makes this a new touch; 1001 is never ended here.
    touches.dispatch(platform::TouchPhase::Began, 300, 150, 1002);
    EXPECT_EQ(sceneTouches, 1);

    // The node leaves the stage as well as the picture, and the frame that follows is needed
    // before the readback can show the scene.
    ads->hide();
    runtime.advanceFrames(1);
    EXPECT_FALSE(ads->isBannerShown());
    EXPECT_TRUE(near(pixel(300, 10), 255, 0, 0));
    EXPECT_EQ(runtime.stage().findByName("adBanner"), nullptr);
}

TEST_F(DesktopAdsTest, TheInterstitialReportsShownAfterItsFirstFrameAndClosesOnAPressOrIn5s) {
    enum class Close { Click, Finger, Key, Back, TreeTap, Timeout };
    for (const Close how :
         {Close::Click, Close::Finger, Close::Key, Close::Back, Close::TreeTap, Close::Timeout}) {
        // The trace prints the position in the enum, from 0 for Click to 5 for Timeout. One
        // provider serves all six passes, so each pass also proves that the previous close left it
        // reusable.
        SCOPED_TRACE(static_cast<int>(how));
        phases.clear();
        // The dispatcher, scope and counter belong to one pass. The handler would consume a key,
        // so a count of zero means the cover took it first.
        int keys = 0;
        platform::KeyDispatcher keyDispatcher({});
        platform::Scope keyScope;
        keyDispatcher.addHandler(keyScope, [&keys](const platform::KeyEvent&) {
            ++keys;
            return true;
        });
        ads->showBanner({});
        ads->loadInterstitial("interstitial-id", false);
        EXPECT_TRUE(ads->isInterstitialLoaded());
        ads->showInterstitial({});
        EXPECT_TRUE(phases.empty()) << "not drawn yet";
        runtime.advanceFrames(1);
        ASSERT_EQ(phases, std::vector<std::string>{"shown"});
        EXPECT_TRUE(coverDrawnAtEvent) << "reported once a frame with it was drawn";
        EXPECT_FALSE(ads->isInterstitialLoaded()) << "the loaded one is used up";
        // At (320, 98) the banner alone would show its coloured edge. Finding the ground colour
        // there proves that the cover lies above the banner too.
        for (const auto& [x, y] : {std::pair{2, 2}, {320, 98}, {636, 956}, {6, 500}}) {
            EXPECT_TRUE(near(pixel(x, y), 69, 69, 76)) << "covered at " << x << "," << y;
        }
        EXPECT_GT(whitePixelsIn(380, 480), 150) << "its label";

        EXPECT_TRUE(ads->isInterstitialShown());
        switch (how) {
            case Close::Click:
                // Mouse positions are window pixels: (150, 300) is content point (300, 600), the
                // same spot TreeTap uses. Finger positions are fractions of the window, so 0.5 is
                // the middle.
                runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONDOWN, 150, 300));
                runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONUP, 150, 300));
                break;
            case Close::Finger:
                runtime.pushEvent(testing_support::finger(SDL_FINGERDOWN, 0.5f, 0.5f));
                runtime.pushEvent(testing_support::finger(SDL_FINGERUP, 0.5f, 0.5f));
                break;
            case Close::Key:
                runtime.pushEvent(testing_support::key(SDL_KEYDOWN, SDLK_a));
                runtime.pushEvent(testing_support::key(SDL_KEYUP, SDLK_a));
                break;
            case Close::Back:
                runtime.pushEvent(testing_support::key(SDL_KEYDOWN, SDLK_ESCAPE));
                runtime.pushEvent(testing_support::key(SDL_KEYUP, SDLK_ESCAPE));
                break;
            case Close::TreeTap:
                // Goes straight to the dispatcher in content units, bypassing the runtime's event
                // queue.
                touches.dispatch(platform::TouchPhase::Began, 300, 600, 2001);
                touches.dispatch(platform::TouchPhase::Ended, 300, 600, 2001);
                break;
            case Close::Timeout:
                // 4950 and 40 add up to 4990 ms; the frames advanced before and after supply the
                // rest of the 5 s.
                runtime.advanceMs(4950);
                EXPECT_TRUE(ads->isInterstitialShown()) << "before 5 s";
                runtime.advanceMs(40);
                break;
        }
        runtime.advanceFrames(2);
        EXPECT_FALSE(ads->isInterstitialShown());
        EXPECT_EQ(phases, (std::vector<std::string>{"shown", "closed"}));
        EXPECT_EQ(sceneTouches, 0) << "the press was the ad's";
        EXPECT_EQ(keys, 0) << "the key was the ad's";
        EXPECT_FALSE(runtime.quitRequested());
        EXPECT_TRUE(near(pixel(6, 500), 255, 0, 0)) << "the scene is back";
        EXPECT_TRUE(near(pixel(6, 10), 69, 69, 76)) << "the banner stays";
        // 5100 ms is longer than the cover's own time, so a timer still running would add a third
        // phase.
        if (how == Close::Click) {
            runtime.advanceMs(5100);
            EXPECT_EQ(phases.size(), 2u) << "its timer ended with it";
        }
    }
}

// A touch delivered to the tree is held by the dispatcher that delivered it, even when another
// dispatcher was made later (the live one).
TEST_F(DesktopAdsTest, ATouchOnTheCoverIsHeldByTheDispatcherThatDeliveredIt) {
    ads->showInterstitial({});
    runtime.advanceFrames(1);
    // The dispatcher made last becomes the current one. Code that took the focus through current()
    // would give the touch to `later` and leave `touches` without a holder.
    platform::TouchDispatcher later({.runtime = &runtime, .root = nullptr, .listen = false});
    ASSERT_EQ(platform::TouchDispatcher::current(), &later);
    touches.dispatch(platform::TouchPhase::Began, 300, 600, 2002);
    const platform::DisplayObject* holder = touches.focusOf(2002);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name, "adInterstitialCover");
    EXPECT_EQ(later.focusOf(2002), nullptr);
    touches.dispatch(platform::TouchPhase::Ended, 300, 600, 2002);
    runtime.advanceFrames(2);
    EXPECT_FALSE(ads->isInterstitialShown());
    EXPECT_EQ(sceneTouches, 0);
}

// Covers two ways out: hide() before a frame is drawn, and destruction after "shown". In both,
// waiting 5100 ms shows that neither the frame callback nor the timer outlives the ad.
TEST_F(DesktopAdsTest, DestroyedOrHiddenItLeavesNothingBehind) {
    ads->showBanner({});
    ads->showInterstitial({});
    ads->hide();
    runtime.advanceMs(5100);
    EXPECT_TRUE(phases.empty()) << "hidden before it was drawn: neither shown nor closed";
    EXPECT_TRUE(near(pixel(6, 10), 255, 0, 0));

    ads->showBanner({});
    ads->showInterstitial({});
    runtime.advanceFrames(1);
    ads.reset();
    runtime.advanceMs(5100);
    EXPECT_EQ(phases, std::vector<std::string>{"shown"});
    EXPECT_EQ(runtime.stage().findByName("adInterstitial"), nullptr);
    EXPECT_EQ(runtime.stage().findByName("adBanner"), nullptr);
    EXPECT_TRUE(near(pixel(6, 10), 255, 0, 0));
    // With the ad gone, input reaches the scene again.
    runtime.pushEvent(testing_support::mouseButton(SDL_MOUSEBUTTONDOWN, 150, 300));
    // Only a press is pushed, because the scene's handler counts touches of any phase and exactly
    // one is expected.
    runtime.advanceFrames(1);
    EXPECT_EQ(sceneTouches, 1);
}

}  // namespace
