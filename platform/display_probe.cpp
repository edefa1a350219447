/*
 * Starts SDL's video with stderr captured, then judges the driver SDL settled on and stops video
 * again when that driver is an off-screen one nobody asked for.
 */
#include "platform/display_probe.h"

#include <SDL.h>

#include "platform/stderr_capture.h"

namespace platform {

bool isOffscreenVideoDriver(const char* name) {
    return name != nullptr &&
           (SDL_strcasecmp(name, "dummy") == 0 || SDL_strcasecmp(name, "offscreen") == 0);
}

std::optional<std::string> missingDisplayReason() {
    StderrCapture capture;
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Copied at once, since a later SDL call may overwrite the error text.
    const std::string error = started ? std::string() : SDL_GetError();
    logLibraryLines("window system", capture.finish());
    if (!started) {
        return "no window can be opened (" + error + ")";
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER=dummy with driver "dummy" passes; unset with "offscreen" is refused.
    if (isOffscreenVideoDriver(driver) &&
        (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::string("no display to open a window on (only SDL's '") + driver +
               "' video driver started)";
    }
    return std::nullopt;
}

}  // namespace platform
