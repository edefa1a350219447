#pragma once
// The input tests' runtime (the shared headless runtime in a 480 x 720 window, so one content
// unit is 0.75 points) and the SDL events they feed it.
#include <SDL.h>

#include <memory>

#include "platform/runtime.h"
#include "tests/support/headlessRuntime.h"

namespace testing_support {

inline platform::Runtime::Options headlessOptions() {
    return btw_test::headlessOptions({.windowWidth = 480, .windowHeight = 720});
}

inline SDL_Event mouseButton(uint32_t type, int x, int y, uint32_t which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event finger(uint32_t type, float nx, float ny, SDL_TouchID device = 7,
                        SDL_FingerID id = 1) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = id;
    event.tfinger.x = nx;
    event.tfinger.y = ny;
    return event;
}

inline SDL_Event key(uint32_t type, SDL_Keycode code, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    event.key.repeat = repeat ? 1 : 0;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

}  // namespace testing_support
