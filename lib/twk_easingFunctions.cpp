/*
 * Computes two stateless easing curves, a sine swing around the end value and a random jitter
 * around the start value.
 */
#include "lib/twk_easingFunctions.h"

#include <cmath>
#include <numbers>

#include "lib/tarnwickLib.h"

namespace lib::twk_easingFunctions {

Easing sin(double frequency, double amplitude) {
    return [frequency, amplitude](double elapsed, double duration, double start, double change) {
        const double progress = duration > 0 ? elapsed / duration : 1.0;
        return start + change + amplitude * std::sin(2 * std::numbers::pi * frequency * progress);
    };
}

double shake(double elapsed, double duration, double start, double /*change*/) {
    const double remaining = duration > 0 ? (duration - elapsed) / duration : 0.0;
    const double s = 100 * remaining + 1;
    const auto top = static_cast<std::int64_t>(std::floor(s));
    // Halfway through, s is 51 and r runs from 1 to 51, an offset of -24.5 to 25.5. Past the end
    // floor(s) can drop below 1, so the upper bound is held at 1.
    const auto r = static_cast<double>(tarnwickLib::randomInt(1, top < 1 ? 1 : top));
    return start + r - s / 2;
}

}  // namespace lib::twk_easingFunctions
