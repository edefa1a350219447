#pragma once
// Hands the device's back key to the scene manager, which gives it to the topmost thing on screen
// (platform/scenes.h: a popover or a service's view, an overlay, else the current scene).
//
// For every key event: log "Key '<keyName>' was pressed <phase>". For "back" "down": ask the
// manager afresh (so every scene change, overlay and popover is followed), log where the key goes
// and let that one's handler decide the result; without a handler, or with nothing on screen, the
// key is left to the platform (false). Every other key, and the back key's "up", is left to the
// platform too.
#include <functional>
#include <string>

#include "platform/input_types.h"

namespace platform {
class SceneManager;
}

namespace app {

class backKeyRouter {
  public:
    struct Options {
        // Required (std::invalid_argument without it).
        platform::SceneManager* sceneManager = nullptr;
        // Receives each information line, already formatted. Default: tarnwickLib::printInfo,
        // silent while logging is off.
        std::function<void(const std::string&)> log;
    };
    explicit backKeyRouter(Options options);

    // True when a scene handled the key (the platform's default handling must not run).
    bool onKeyEvent(const platform::KeyEvent& event);

  private:
    void info(const std::string& message) const;
    Options options_;
};

}  // namespace app
