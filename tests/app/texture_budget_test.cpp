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
#include "screens/sceneRequests.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/support/screenHarness.h"

namespace {

constexpr size_t kBudgetBytes = size_t{64} << 20;

struct SceneVisit {
    std::string label;
    // Brings the scene on; false when it could not.
    std::function<bool(testsupport::screenHarness&)> open;
};

bool openScene(testsupport::screenHarness& h, const std::string& scene,
               nlohmann::json params = nullptr) {
    return h.open(scene, std::move(params));
}

// Runs frames until the boot has opened the main menu (at most 5 s).
bool bootToMenu(testsupport::screenHarness& h) {
    for (int frame = 0; frame < 300; ++frame) {
        if (h.scenes().getSceneName("current") == "scene_mainMenu" && !h.scenes().isChanging()) {
            return true;
        }
        h.advanceFrames(1);
    }
    return false;
}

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
    ASSERT_TRUE(bootToMenu(h));

    const nlohmann::json fromMenu = {{"backSceneName", "scene_mainMenu"}};
    const std::vector<SceneVisit> visits = {
        {"scene_mainMenu", [](auto& h) { return openScene(h, "scene_mainMenu"); }},
        {"scene_selectGameMode", [](auto& h) { return openScene(h, "scene_selectGameMode"); }},
        {"scene_game",
         [](auto& h) {
             return h.open("scene_game", nullptr,
                           screens::gameRequest{.modeId = "classic", .skipCountdown = true});
         }},
        {"scene_gameOver",
         [](auto& h) {
             // The menu's test entry records a finished classic game, then opens game over.
             return openScene(h, "scene_mainMenu") && h.tap("test_3") &&
                    (h.advanceMs(400), h.scenes().getSceneName("current") == "scene_gameOver");
         }},
        {"scene_stats", [&](auto& h) { return openScene(h, "scene_stats", fromMenu); }},
        {"scene_settings", [&](auto& h) { return openScene(h, "scene_settings", fromMenu); }},
        {"scene_help", [](auto& h) { return openScene(h, "scene_help"); }},
        {"scene_rules",
         [](auto& h) {
             return openScene(h, "scene_rules",
                              {{"ruleDescriptorId", "lightning"},
                               {"backTargetScene", "scene_help"},
                               {"continueTargetScene", "scene_help"}});
         }},
        {"scene_tutorial",
         [](auto& h) {
             return openScene(h, "scene_tutorial",
                              {{"tutorialDescriptorId", "classic"},
                               {"backTargetScene", "scene_mainMenu"},
                               {"continueTargetScene", "scene_selectGameMode"}});
         }},
        {"scene_rateAppUpsellOverlay over the menu",
         [](auto& h) {
             if (!openScene(h, "scene_mainMenu") || !h.services().rateAppUpsellController) {
                 return false;
             }
             h.services().rateAppUpsellController->forceUpsell();
             h.advanceMs(400);
             return h.scenes().getScene("scene_rateAppUpsellOverlay") != nullptr;
         }},
        {"scene_interstitialAd",
         [](auto& h) {
             return openScene(h, "scene_interstitialAd", {{"nextScene", "scene_mainMenu"}});
         }},
        {"scene_interstitialCrossPromotion",
         [](auto& h) {
             return openScene(h, "scene_interstitialCrossPromotion",
                              {{"nextScene", "scene_mainMenu"}});
         }},
    };

    std::cout << "texture budget: scene_splash holds " << splash << " bytes ("
              << static_cast<double>(splash) / (1 << 20) << " MiB) at @2x\n";
    EXPECT_GT(splash, 0u);
    EXPECT_LE(splash, kBudgetBytes);
    for (const SceneVisit& visit : visits) {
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
