/*
 * Supplies runtime options with a virtual clock and no real window, and builds the raw SDL events
 * that tests push into such a runtime. Each builder zero-initialises its event, so fields it does
 * not set read as zero. Mouse positions are in window points, while finger positions are fractions
 * of the window.
 */
#pragma once
// A headless runtime on a virtual clock: 480 x 720 window, so one content unit is 0.75 points.
#include <SDL.h>

#include <memory>

#include "platform/runtime.h"

namespace testing_support {

inline platform::Runtime::Options headlessOptions() {
    platform::Runtime::Options options;
    // Each call makes a new clock, so runtimes built from separate calls do not share time.
    options.clock = std::make_shared<platform::VirtualClock>();
    options.headless = true;
    options.windowWidth = 480;
    options.windowHeight = 720;
    options.seed = 1;
    return options;
}

inline SDL_Event mouseButton(uint32_t type, int x, int y, uint32_t which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    // The state follows from the event type, so callers cannot pass a contradictory pair.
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
