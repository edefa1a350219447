/*
 * Logs each key event and lets the target named by the scene manager answer a back press. The
 * answer of that target's handler is returned unchanged as the result of onKeyEvent, and the
 * router keeps nothing from one event to the next.
 */
#include "app/backKeyRouter.h"

#include <stdexcept>

#include "app/appEntry.h"
#include "lib/tarnwickLib.h"
#include "platform/scenes.h"

namespace app {

backKeyRouter::backKeyRouter(Options options) : options_(std::move(options)) {
    if (options_.sceneManager == nullptr) {
        throw std::invalid_argument("the back-key router needs the scene manager");
    }
}

void backKeyRouter::info(const std::string& message) const {
    // The caller's log gets one finished line, while printInfo takes the message, file and method
    // separately.
    if (options_.log) {
        options_.log(formatInfoLine(kEntryFileName, "onKeyEvent()", message));
    } else {
        tarnwickLib::printInfo(message, kEntryFileName, "onKeyEvent()");
    }
}

bool backKeyRouter::onKeyEvent(const platform::KeyEvent& event) {
    info("Key '" + event.keyName + "' was pressed " + platform::keyPhaseName(event.phase));
    // Acting on "down" alone keeps the release of the same press from calling the handler a second
    // time.
    if (event.keyName != "back" || event.phase != platform::KeyPhase::down) {
        info("Default key handler: returning false");
        return false;
    }
    platform::SceneManager& scenes = *options_.sceneManager;
    info("The current scene is: " + scenes.getSceneName(platform::SceneSlot::current));
    const platform::BackKeyTarget target = scenes.backKeyTarget();
    // The kinds differ only in what is logged, except None, which ends here. Layer, Overlay and
    // Scene all go on to the same handler call.
    switch (target.kind) {
        case platform::BackKeyTarget::Kind::None:
            info("Couldn't get the current scene object!");
            return false;
        case platform::BackKeyTarget::Kind::Layer:
            info("The back key goes to: " + target.name);
            break;
        case platform::BackKeyTarget::Kind::Overlay:
            info("The active overlay scene is: " + target.name);
            break;
        case platform::BackKeyTarget::Kind::Scene:
            break;
    }
    if (!target.handler) {
        info("No scene onBackKey() handler, returning false without doing anything.");
        return false;
    }
    info("Calling the scene's onBackKey method...");
    return target.handler(event);
}

}  // namespace app
