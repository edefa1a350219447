/*
 * Tests the base class of the screens through a small concrete screen, boxScreen, run inside a
 * full harness. The harness registers four such screens by name, and each test opens some of them,
 * sends touches or keys, and looks at the scene manager, the log, the drawn pixels or the counters
 * in the screen. Each test, and each case of the top offset test, builds its own harness, so no
 * scene, log line or quit request carries over. A screen pointer is good only until another screen
 * is opened, because that removes the previous one.
 */
#include "screens/screenBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/shapes.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/screenHarness.h"

namespace {

using screens::screenBaseOptions;
using screens::screenContext;

// The two colours differ by a full 1 in both red and blue, far beyond the 0.02 that expectColor
// allows, so a pixel can't pass for the wrong one.
constexpr platform::Color kBlue{0, 0, 1, 1};
constexpr platform::Color kRed{1, 0, 0, 1};

// A screen with a blue background and a red 100 x 100 box named "<scene>_box" at (100, 200).
class boxScreen : public screens::screenBase {
  public:
    boxScreen(const screenContext& context, screenBaseOptions options)
        : screenBase(with(context, options)) {}

    // Finished touches on the box; a press and its release count as one.
    int taps = 0;
    int backKeys = 0;

  protected:
    void create(const platform::SceneEvent&) override {
        auto box = std::make_shared<platform::Rect>(100.0f, 100.0f, kRed);
        box->name = name() + "_box";
        box->setPosition(100, 200);
        // Returns true for every phase, so the box claims the whole touch, but only the Ended
        // phase is counted.
        box->touchHandler = [this](const platform::TouchEvent& event) {
            taps += event.phase == platform::TouchPhase::Ended ? 1 : 0;
            return true;
        };
        view().insert(box);
        // Added after the box, drawn behind it.
        addBackgroundColor(kBlue);
    }
    // Returning true marks the key as handled, which keeps the platform from quitting.
    bool onBackKeyPressed(const platform::KeyEvent&) override {
        ++backKeys;
        return true;
    }

  private:
    // Static because it runs in the initialiser, before the base exists. It fills in the context's
    // address on its own copy of the options, so callers can pass options without one; the base
    // refuses to be built if the context is missing.
    static screenBaseOptions with(const screenContext& context, screenBaseOptions options) {
        options.context = &context;
        return options;
    }
};

// The name given here is also the scene's name, from which the box gets its own: opening "a"
// creates "a_box".
void registerBoxScreens(const screenContext& context) {
    for (const char* name : {"a", "b"}) {
        screens::registerScreen(context, name, [](const screenContext& c) {
            return std::make_unique<boxScreen>(c, screenBaseOptions{});
        });
    }
    screens::registerScreen(context, "keeper", [](const screenContext& c) {
        return std::make_unique<boxScreen>(c, screenBaseOptions{});
    });
    // The only one of the four that offers the back key; the others count on the platform's
    // handling.
    screens::registerScreen(context, "backer", [](const screenContext& c) {
        return std::make_unique<boxScreen>(c, screenBaseOptions{.offersBackKey = true});
    });
}

testsupport::screenHarness::Options boxOptions() {
    return {.registerScenes = registerBoxScreens};
}

// Looks for the text anywhere within a line, so prefixes that the log adds don't matter.
bool logged(const testsupport::screenHarness& h, const std::string& text) {
    return std::any_of(h.logLines().begin(), h.logLines().end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// Allows 0.02 a channel for rounding in the drawn picture; alpha is not compared.
void expectColor(platform::Color actual, platform::Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 0.02);
    EXPECT_NEAR(actual.g, expected.g, 0.02);
    EXPECT_NEAR(actual.b, expected.b, 0.02);
}

TEST(ScreenBase, OnlyTheScreenOnShowStaysCreated) {
    testsupport::screenHarness h(boxOptions());
    ASSERT_TRUE(h.open("a"));
    ASSERT_TRUE(h.open("b"));
    EXPECT_EQ(h.scenes().getScene("a"), nullptr);
    // Opening "a" a second time checks the removal in the other direction, and that a removed
    // screen can be created again.
    ASSERT_TRUE(h.open("a"));
    EXPECT_EQ(h.scenes().getScene("b"), nullptr);
}

TEST(ScreenBase, TracksTheOverlayAboveItWithItsLogLines) {
    testsupport::screenHarness h(boxOptions());
    ASSERT_TRUE(h.open("a"));
    platform::Scene* below = h.current();
    h.scenes().showOverlay("keeper");
    h.advanceFrames(2);
    EXPECT_EQ(h.scenes().overlayNames(), std::vector<std::string>{"keeper"});
    EXPECT_NE(below, nullptr);
    EXPECT_TRUE(logged(h, "Showing overlay: keeper"));
    // Checked before hiding, so the line found at the end must come from hideOverlay and not from
    // the showing.
    EXPECT_FALSE(logged(h, "Overlay removed: "));

    h.scenes().hideOverlay();
    h.advanceFrames(2);
    EXPECT_TRUE(h.scenes().overlayNames().empty());
    EXPECT_TRUE(logged(h, "Overlay removed: keeper"));
}

TEST(ScreenBase, TheBackgroundIsCentredBehindEverythingAndTheRootIsNamedAfterTheScene) {
    testsupport::screenHarness h(boxOptions());
    ASSERT_TRUE(h.open("a"));
    platform::Scene* scene = h.current();
    EXPECT_EQ(h.find("a"), &scene->view());

    // Child 0 is drawn first. The box was inserted before the background, so finding the
    // background here shows that it was put behind and not simply appended.
    const platform::DisplayObject* background = scene->view().child(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->name, "background");
    const platform::Bounds bounds = background->contentBounds();
    const double cx = h.context().globals.actualContentCenterX;
    const double cy = h.context().globals.actualContentCenterY;
    // The background is 720 x 1140 about the content centre: 360 to each side, 570 up and down.
    EXPECT_NEAR(bounds.xMin, cx - 360, 1e-3);
    EXPECT_NEAR(bounds.xMax, cx + 360, 1e-3);
    EXPECT_NEAR(bounds.yMin, cy - 570, 1e-3);
    EXPECT_NEAR(bounds.yMax, cy + 570, 1e-3);

    // Drawn: the background fills the corners, the box sits on top of it.
    expectColor(h.pixel(2, 2), kBlue);
    expectColor(h.pixel(637, 957), kBlue);
    expectColor(h.pixel(100, 200), kRed);
}

TEST(ScreenBase, TapsByNameReachTheObjectThroughTheTouchPath) {
    testsupport::screenHarness h(boxOptions());
    ASSERT_TRUE(h.open("a"));
    auto* screen = dynamic_cast<boxScreen*>(h.current());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(h.tap("a_box"));
    EXPECT_EQ(screen->taps, 1);
    // An unknown name makes tap return false, so the tests can assert on tap to catch a missing
    // button.
    EXPECT_FALSE(h.tap("no_such_object"));
    h.tapAt(600, 900);  // the background only
    EXPECT_EQ(screen->taps, 1);
}

TEST(ScreenBase, TheBackKeyReachesOnlyAScreenThatOffersIt) {
    testsupport::screenHarness h(boxOptions());
    ASSERT_TRUE(h.open("backer"));
    auto* backer = dynamic_cast<boxScreen*>(h.current());
    ASSERT_NE(backer, nullptr);
    h.pressKey("back");
    EXPECT_EQ(backer->backKeys, 1);
    EXPECT_FALSE(h.runtime().quitRequested());

    // A screen that offers none leaves the key to the platform, which quits.
    ASSERT_TRUE(h.open("a"));
    h.pressKey("back");
    EXPECT_TRUE(h.runtime().quitRequested());
}

TEST(ScreenBase, TheTopOffsetIsTheBannerHeightOnlyWithAdsAndAKnownHeight) {
    struct Case {
        bool adsEnabled;
        bool hasAdsManager;
        // No value means that the provider doesn't know the banner's height yet.
        std::optional<double> bannerHeight;
        // The fallback the caller passes to topOffset. With a height of 100 and a fallback of 70
        // the result is 100; if the height is unknown or ads are off, it is 70.
        double withoutBanner;
        double expected;
    };
    const Case cases[] = {
        {true, true, 100, 0, 100},          {true, true, 100, 70, 100},
        {true, true, std::nullopt, 70, 70}, {true, false, std::nullopt, 0, 0},
        {false, true, 100, 0, 0},           {false, true, 100, 70, 70},
    };
    for (const Case& c : cases) {
        auto options = boxOptions();
        options.isAdEnabled = c.adsEnabled;
        testsupport::screenHarness h(options);
        // The provider's height and the manager are set before the screen opens, so the screen
        // finds them from its creation on. Without a manager the fallback applies even with ads
        // enabled.
        if (c.hasAdsManager) {
            auto provider = std::make_shared<testsupport::RecordingAdProvider>();
            provider->height = c.bannerHeight;
            h.services().adsManager = h.makeAdsManager(provider);
        }
        ASSERT_TRUE(h.open("a"));
        auto* screen = dynamic_cast<boxScreen*>(h.current());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->topOffset(c.withoutBanner), c.expected)
            << "ads " << c.adsEnabled << ", manager " << c.hasAdsManager << ", height "
            << c.bannerHeight.value_or(-1);
    }
}

TEST(ScreenBase, AScreenWithoutItsContextIsNotBuilt) {
    // Builds the base directly, since boxScreen would fill in the context itself.
    EXPECT_THROW(screens::screenBase(screenBaseOptions{}), std::invalid_argument);
}

}  // namespace
