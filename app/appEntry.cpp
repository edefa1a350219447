/*
 * Starts the program and decides which scenes exist. At first registerAppScenes gives the scene
 * manager the splash alone; the splash reports back through onServicesReady, and
 * registerAppScreens then adds the others. appEntry::start wires the back key and asks for the
 * first scene by name, so with the default name registerAppScenes has to come before it. The
 * splash's factory holds the shell by reference, so the shell must outlive every use of that
 * factory.
 */
#include "app/appEntry.h"

#include <stdexcept>

#include "app/appShell.h"
#include "app/scene_splash.h"
#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/system_ui.h"
#include "screens/scene_game.h"
#include "screens/scene_gameOver.h"
#include "screens/scene_help.h"
#include "screens/scene_interstitialAd.h"
#include "screens/scene_interstitialCrossPromotion.h"
#include "screens/scene_mainMenu.h"
#include "screens/scene_rateAppUpsellOverlay.h"
#include "screens/scene_rules.h"
#include "screens/scene_selectGameMode.h"
#include "screens/scene_settings.h"
#include "screens/scene_stats.h"
#include "screens/scene_tutorial.h"

namespace app {

// For example, "main.cpp", "onKeyEvent()" and "hi" give "INFO: main.cpp-onKeyEvent()-- hi".
std::string formatInfoLine(const std::string& file, const std::string& method,
                           const std::string& message) {
    return "INFO: " + file + "-" + method + "-- " + message;
}

platform::ContentSettings displaySettings() {
    platform::ContentSettings settings;
    settings.width = 640;
    settings.height = 960;
    settings.framesPerSecond = 60;
    // A 480 x 720 window draws at 480 / 640 = 0.75 pixels per unit, below both thresholds; 2240 x
    // 3360 gives 3.5 and reaches the second.
    settings.suffix2xFrom = 1.5;
    settings.suffix4xFrom = 3.5;
    return settings;
}

void registerAppScreens(const screens::screenContext& context) {
    // One line per scene, in alphabetical order.
    screens::registerScreen(context, "scene_game", [](const screens::screenContext& c) {
        // This scene takes an options struct, so it needs a factory of its own. It is given the
        // context's address, so the context must live as long as the scene.
        return std::make_unique<screens::scene_game>(screens::scene_gameOptions{.context = &c});
    });
    screens::registerScreen<screens::scene_gameOver>(context, "scene_gameOver");
    screens::registerScreen<screens::scene_help>(context, "scene_help");
    screens::registerScreen<screens::scene_interstitialAd>(context, "scene_interstitialAd");
    screens::registerScreen<screens::scene_interstitialCrossPromotion>(
        context, "scene_interstitialCrossPromotion");
    screens::registerScreen<screens::scene_mainMenu>(context, "scene_mainMenu");
    screens::registerScreen<screens::scene_rateAppUpsellOverlay>(context,
                                                                 "scene_rateAppUpsellOverlay");
    screens::registerScreen<screens::scene_rules>(context, "scene_rules");
    screens::registerScreen<screens::scene_selectGameMode>(context, "scene_selectGameMode");
    screens::registerScreen<screens::scene_settings>(context, "scene_settings");
    screens::registerScreen<screens::scene_stats>(context, "scene_stats");
    screens::registerScreen<screens::scene_tutorial>(context, "scene_tutorial");
}

void registerAppScenes(appShell& shell, appSceneOptions options) {
    screens::registerScreen(
        shell.context(), "scene_splash",
        [&shell, options](const screens::screenContext& c) -> std::unique_ptr<platform::Scene> {
            // The factory has its own copy of the options, so afterBootStep is still there
            // whenever the splash is made.
            return std::make_unique<scene_splash>(
                c, scene_splashOptions{.shell = &shell,
                                       .afterStepWork = options.afterBootStep,
                                       .onServicesReady = [&c] { registerAppScreens(c); }});
        });
}

appEntry::appEntry(Options options) : options_(std::move(options)) {
    if (!options_.runtime || !options_.scenes || !options_.keys) {
        throw std::invalid_argument("the entry needs the runtime, the scene manager and the keys");
    }
    // Replaces any manager the caller put into the router's options, so the router asks the same
    // one that start() opens the first scene on.
    options_.router.sceneManager = options_.scenes;
}

appEntry::~appEntry() = default;

void appEntry::start() {
    if (started_) {
        return;
    }
    // Set before the steps, so a call to start() made from within them returns at once.
    started_ = true;
    // No status bar for the whole run.
    platform::setStatusBarHidden(true);
    // One handler for every key, for the whole run.
    router_ = std::make_unique<backKeyRouter>(options_.router);
    // The handler holds a bare pointer to the router. scope_ is declared after router_ and is
    // therefore destroyed before it; keep that member order.
    options_.keys->addHandler(scope_, [router = router_.get()](const platform::KeyEvent& event) {
        return router->onKeyEvent(event);
    });
    // The first scene, without an effect.
    options_.scenes->gotoScene(options_.firstScene, {platform::SceneEffect::None, 0, nullptr});
}

}  // namespace app
