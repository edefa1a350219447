// Easing curves of the program's own, next to the platform's standard ones. Like those, a curve
// is a function of (elapsed time, duration, start value, change) returning the property's value
// at that moment.
#pragma once

#include "platform/easing.h"

namespace lib::twk_easingFunctions {

// The platform's curve type, so that these curves go wherever a transition takes an easing.
using Easing = platform::Easing;

// start + change + amplitude * sin(2 pi * frequency * elapsed / duration): the value swings
// around its end value (start + change), beginning there. Used with looping transitions for
// floating, wobbling and pulsing.
Easing sin(double frequency, double amplitude);

// start + r - s / 2 with s = 100 * (duration - elapsed) / duration + 1 and r a uniform whole
// number from 1 to floor(s) (tarnwickLib::randomInt): jitter around the start value whose
// amplitude shrinks from about 50 units to 0.5. `change` is ignored.
double shake(double elapsed, double duration, double start, double change);

}  // namespace lib::twk_easingFunctions

// The module's name as callers know it.
namespace twk_easingFunctions = lib::twk_easingFunctions;
