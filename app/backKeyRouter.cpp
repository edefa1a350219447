#include "app/backKeyRouter.h"

#include "app/appEntry.h"
#include "lib/tarnwickLib.h"
#include "platform/scenes.h"

namespace app {

backKeyRouter::backKeyRouter(Options options) : options_(std::move(options)) {}

void backKeyRouter::info(const std::string& message) const {
    if (options_.log) {
        options_.log(formatInfoLine(kEntryFileName, "onKeyEvent()", message));
    } else {
        tarnwickLib::printInfo(message, kEntryFileName, "onKeyEvent()");
    }
}

bool backKeyRouter::onKeyEvent(const platform::KeyEvent& event) {
    info("Key '" + event.keyName + "' was pressed " + platform::keyPhaseName(event.phase));
    if (event.keyName != "back" || event.phase != platform::KeyPhase::down) {
        info("Default key handler: returning false");
        return false;
    }
    platform::SceneManager* scenes =
        options_.sceneManager ? options_.sceneManager : platform::SceneManager::current();
    std::string currentName = scenes ? scenes->getSceneName("current") : "";
    info("The current scene is: " + currentName);
    platform::Scene* scene = scenes ? scenes->getScene(currentName) : nullptr;
    if (!scene) {
        info("Couldn't get the current scene object!");
        return false;
    }
    if (scene->currentOverlaySceneName) {
        const std::string overlayName = *scene->currentOverlaySceneName;
        info("The active overlay scene is: " + overlayName);
        scene = scenes->getScene(overlayName);
        if (!scene) {
            info("Couldn't get the current scene overlay object!");
            return false;
        }
    }
    if (scene->onBackKey) {
        info("Calling the scene's onBackKey method...");
        // A copy: the handler may replace itself or remove its scene.
        auto handler = scene->onBackKey;
        return handler(event);
    }
    info("No scene onBackKey() handler, returning false without doing anything.");
    return false;
}

}  // namespace app
