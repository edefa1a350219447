// Every scene a player reaches, each opened as the game opens it, for tests that look at all of
// them over the booted app (the harness with every real service). The game over comes from the
// main menu's test entry, so the harness needs the test menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scenes.h"
#include "screens/sceneRequests.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/support/screenHarness.h"

namespace sceneVisits {

struct SceneVisit {
    std::string label;
    // Brings the scene on; false when it could not.
    std::function<bool(testsupport::screenHarness&)> open;
};

inline bool openScene(testsupport::screenHarness& h, const std::string& scene,
                      nlohmann::json params = nullptr) {
    return h.open(scene, std::move(params));
}

// Runs frames until the boot has opened the main menu (at most 5 s).
inline bool bootToMenu(testsupport::screenHarness& h) {
    for (int frame = 0; frame < 300; ++frame) {
        if (h.scenes().getSceneName(platform::SceneSlot::current) == "scene_mainMenu" &&
            !h.scenes().isChanging()) {
            return true;
        }
        h.advanceFrames(1);
    }
    return false;
}

// The visits, in the order a player meets them (test menu on, for the game over).
inline std::vector<SceneVisit> everyScene() {
    const nlohmann::json fromMenu = {{"backSceneName", "scene_mainMenu"}};
    return {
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
                    (h.advanceMs(400),
                     h.scenes().getSceneName(platform::SceneSlot::current) == "scene_gameOver");
         }},
        {"scene_stats", [fromMenu](auto& h) { return openScene(h, "scene_stats", fromMenu); }},
        {"scene_settings",
         [fromMenu](auto& h) { return openScene(h, "scene_settings", fromMenu); }},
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
}

}  // namespace sceneVisits
