// Resident texture bytes of every scene a player reaches, at two pixels per content unit (@2x
// images), against the budget of 64 MiB. The app boots through the splash (so every service is
// the real one), then each scene is opened as the game opens it and the textures are sampled on
// every frame of its first second, entrance animations included. Each peak is printed, so the
// test run is also the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/app/sceneVisits.h"
#include "tests/support/screenHarness.h"

namespace {

constexpr size_t kBudgetBytes = size_t{64} << 20;

// The most texture bytes held on any frame of `ms`.
size_t peakTextureBytes(testsupport::screenHarness& h, double ms) {
    size_t peak = h.runtime().renderer().textureBytes();
    for (double waited = 0; waited < ms; waited += 1000.0 / 60) {
        h.advanceFrames(1);
        peak = std::max(peak, h.runtime().renderer().textureBytes());
    }
    return peak;
}

TEST(TextureBudget, EverySceneAPlayerReachesHoldsAtMost64MiBOfTexturesAt2x) {
    testsupport::screenHarness::Options options;
    options.windowWidth = 1280;
    options.windowHeight = 1920;
    options.enableTestMenu = true;  // its "Game Over" entry makes a finished game to show
    testsupport::screenHarness h(options);
    ASSERT_DOUBLE_EQ(h.runtime().pixelsPerContentUnit(), 2.0);
    ASSERT_TRUE(h.open("scene_splash"));
    const size_t splash = peakTextureBytes(h, 500);
    ASSERT_TRUE(sceneVisits::bootToMenu(h));

    const std::vector<sceneVisits::SceneVisit> visits = sceneVisits::everyScene();

    std::cout << "texture budget: scene_splash holds " << splash << " bytes ("
              << static_cast<double>(splash) / (1 << 20) << " MiB) at @2x\n";
    EXPECT_GT(splash, 0u);
    EXPECT_LE(splash, kBudgetBytes);
    for (const sceneVisits::SceneVisit& visit : visits) {
        SCOPED_TRACE(visit.label);
        ASSERT_TRUE(visit.open(h));
        const size_t bytes = peakTextureBytes(h, 1000);
        std::cout << "texture budget: " << visit.label << " holds " << bytes << " bytes ("
                  << static_cast<double>(bytes) / (1 << 20) << " MiB) at @2x\n";
        EXPECT_GT(bytes, 0u);  // something was drawn and counted
        EXPECT_LE(bytes, kBudgetBytes);
    }
}

}  // namespace
