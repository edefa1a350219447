/*
 * Turns draws from one engine into a bounded integer or a fraction; an empty or one-value range
 * returns early and uses no draw.
 */
#include "platform/random.h"

namespace platform {

int Random::range(int lo, int hi) {
    if (hi <= lo) {
        return lo;
    }
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine_);
}

double Random::unit() {
    // 53 random bits mapped onto [0, 1).
    uint64_t high = engine_() >> 5;  // 27 bits
    uint64_t low = engine_() >> 6;   // 26 bits
    return static_cast<double>((high << 26) | low) / 9007199254740992.0;
}

}  // namespace platform
