#pragma once
// Routes the device's back key to the scene on screen, or to the overlay open above it.
//
// For every key event: log "Key '<keyName>' was pressed <phase>". For "back" "down": look up the
// current scene afresh (so every scene change and overlay is followed); when the scene records
// an open overlay (currentOverlaySceneName), the overlay takes its place; one level only, the
// overlay's own record is not followed. The chosen scene's onBackKey decides the result; without
// one, or without a scene object, the key is left to the platform (false). Every other key, and
// the back key's "up", is left to the platform too.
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
        // Default: platform::SceneManager::current() at each event.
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
