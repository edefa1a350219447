/*
 * Real time comes from the SDL performance counter and the system calendar; virtual time derives
 * both readings from one number that the caller moves.
 */
#include "platform/clock.h"

#include <SDL.h>

#include <chrono>

namespace platform {

RealClock::RealClock()
    : startCounter_(SDL_GetPerformanceCounter()),
      ticksPerMs_(static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0) {}

double RealClock::nowMs() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) / ticksPerMs_;
}

int64_t RealClock::calendarSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

VirtualClock::VirtualClock(Options options) : options_(options), nowMs_(options.startMs) {}

int64_t VirtualClock::calendarSeconds() const {
    // A time set before startMs holds the calendar at its start. With startMs 500, nowMs_ 2999
    // gives 2499 ms elapsed and adds 2 seconds.
    double elapsedMs = nowMs_ - options_.startMs;
    if (elapsedMs < 0) {
        elapsedMs = 0;
    }
    return options_.calendarStartSeconds + static_cast<int64_t>(elapsedMs / 1000.0);
}

}  // namespace platform
