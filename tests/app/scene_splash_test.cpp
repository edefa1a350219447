#include "app/scene_splash.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/text.h"
#include "tests/support/screenHarness.h"

namespace {

TEST(SceneSplash, ShowsTheTitleOverTheFullScreenBackgroundAndOffersNoBackKey) {
    testsupport::screenHarness h;
    ASSERT_TRUE(h.open("scene_splash"));
    platform::Scene* splash = h.current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(h.find("scene_splash"), &splash->view());

    // The title is centred on the actual content centre.
    const platform::DisplayObject* title = h.find("splashTitle");
    ASSERT_NE(title, nullptr);
    const platform::Bounds titleBounds = title->contentBounds();
    EXPECT_NEAR((titleBounds.xMin + titleBounds.xMax) / 2, 320, 1);
    EXPECT_NEAR((titleBounds.yMin + titleBounds.yMax) / 2, 480, 1);

    // The background covers the whole content area in the splash colour, the title is drawn on
    // it: some pixel of the title's row differs from the background.
    const platform::Color corner = h.pixel(3, 3);
    EXPECT_NEAR(corner.r, 0.11, 0.02);
    EXPECT_NEAR(corner.g, 0.16, 0.02);
    EXPECT_NEAR(corner.b, 0.27, 0.02);
    const platform::Color far = h.pixel(636, 956);
    EXPECT_NEAR(far.b, 0.27, 0.02);
    bool titleDrawn = false;
    for (float x = titleBounds.xMin; x < titleBounds.xMax && !titleDrawn; x += 1) {
        titleDrawn = h.pixel(x, 480).r > 0.5;
    }
    EXPECT_TRUE(titleDrawn);

    // No back key of its own while booting: the platform's default (leave) runs.
    EXPECT_FALSE(splash->onBackKey);
    h.pressKey("back");
    EXPECT_TRUE(h.runtime().quitRequested());
}

TEST(SceneSplash, ShownItRemovesTheScenesLeftBehind) {
    testsupport::screenHarness h;
    h.scenes().registerScene("scene_before", [] { return std::make_unique<platform::Scene>(); });
    ASSERT_TRUE(h.open("scene_before"));
    ASSERT_TRUE(h.open("scene_splash"));
    EXPECT_EQ(h.scenes().getScene("scene_before"), nullptr);
}

}  // namespace
