/*
 * Computes the value of an animation at time t, without any state. The curves share one pattern: t
 * is scaled by d to a position, a formula shapes that position, and the result is stretched by c
 * and shifted by b. The "out" polynomials move the position to -1..0 or use a mirrored formula,
 * and the "inOut" forms double it and give each half of the time half of the change. d must not be
 * zero, since the curves divide by it. byName turns a curve's name into a callable.
 */
#include "platform/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>

namespace platform::easing {
namespace {

constexpr double kPi = std::numbers::pi;
// Sets how far the back curves overshoot: with this value inBack dips to about 0.1 * c before b,
// near t = 0.42 * d.
constexpr double kBack = 1.70158;

}  // namespace

double linear(double t, double d, double b, double c) {
    return c * t / d + b;
}

double inQuad(double t, double d, double b, double c) {
    t /= d;
    return c * t * t + b;
}
// Fast first, then slowing: at half the time t * (t - 2) is -0.75, so 75% of the change is done.
double outQuad(double t, double d, double b, double c) {
    t /= d;
    return -c * t * (t - 2) + b;
}
double inOutQuad(double t, double d, double b, double c) {
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * t * t + b;
    }
    // The second half runs 0..1 again. At t = 0.75 * d the position is 1.5, then 0.5, and the
    // result is 0.875 * c + b; at 0 it is c / 2, where the first half ended.
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}
// The reverse of inOutQuad: it slows towards the middle and speeds up again, with two full curves
// of half the change joined at b + c / 2.
double outInQuad(double t, double d, double b, double c) {
    if (t < d / 2) {
        return outQuad(t * 2, d, b, c / 2);
    }
    return inQuad(t * 2 - d, d, b + c / 2, c / 2);
}

double inCubic(double t, double d, double b, double c) {
    t /= d;
    return c * t * t * t + b;
}
double outCubic(double t, double d, double b, double c) {
    // On -1..0 the cube runs from -1 to 0, so adding 1 gives a rise from 0 to 1.
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}
double inOutCubic(double t, double d, double b, double c) {
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * t * t * t + b;
    }
    // The second half is placed on -1..0; the + 2 below then makes it run from c / 2 to c.
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double inQuart(double t, double d, double b, double c) {
    t /= d;
    return c * t * t * t * t + b;
}
double outQuart(double t, double d, double b, double c) {
    // An even power is positive on -1..0, so the sign is turned here, unlike in the cubic and
    // quintic forms.
    t = t / d - 1;
    return -c * (t * t * t * t - 1) + b;
}
double inOutQuart(double t, double d, double b, double c) {
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * t * t * t * t + b;
    }
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double inQuint(double t, double d, double b, double c) {
    t /= d;
    return c * t * t * t * t * t + b;
}
double outQuint(double t, double d, double b, double c) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}
double inOutQuint(double t, double d, double b, double c) {
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * t * t * t * t * t + b;
    }
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

double inSine(double t, double d, double b, double c) {
    // The cosine falls from 1 to 0, so the extra + c is what makes the curve start at b.
    return -c * std::cos(t / d * (kPi / 2)) + c + b;
}
double outSine(double t, double d, double b, double c) {
    return c * std::sin(t / d * (kPi / 2)) + b;
}
double inOutSine(double t, double d, double b, double c) {
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double inExpo(double t, double d, double b, double c) {
    // The power is 1/1024 at t = 0, not 0, so without this test the curve would start c / 1024
    // off.
    if (t <= 0) {
        return b;
    }
    if (t >= d) {
        return b + c;
    }
    return c * std::pow(2, 10 * (t / d - 1)) + b;
}
double outExpo(double t, double d, double b, double c) {
    // The same gap lies at this end: the formula alone would stop at 1023/1024 of the change.
    if (t >= d) {
        return b + c;
    }
    if (t <= 0) {
        return b;
    }
    return c * (-std::pow(2, -10 * t / d) + 1) + b;
}
double inOutExpo(double t, double d, double b, double c) {
    if (t <= 0) {
        return b;
    }
    if (t >= d) {
        return b + c;
    }
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * std::pow(2, 10 * (t - 1)) + b;
    }
    return c / 2 * (-std::pow(2, -10 * (t - 1)) + 2) + b;
}

double inCirc(double t, double d, double b, double c) {
    t /= d;
    // max keeps the root real when t runs past d: at 1.1 * d, 1 - 1.21 is negative and would give
    // NaN; with 0 the result is b + c.
    return -c * (std::sqrt(std::max(0.0, 1 - t * t)) - 1) + b;
}
double outCirc(double t, double d, double b, double c) {
    t = t / d - 1;
    return c * std::sqrt(std::max(0.0, 1 - t * t)) + b;
}
double inOutCirc(double t, double d, double b, double c) {
    t = t / d * 2;
    if (t < 1) {
        return -c / 2 * (std::sqrt(std::max(0.0, 1 - t * t)) - 1) + b;
    }
    t -= 2;
    return c / 2 * (std::sqrt(std::max(0.0, 1 - t * t)) + 1) + b;
}

double inBack(double t, double d, double b, double c) {
    t /= d;
    // The bracket is negative up to about 0.63 of the time, which is the pull back before the
    // move.
    return c * t * t * ((kBack + 1) * t - kBack) + b;
}
double outBack(double t, double d, double b, double c) {
    t = t / d - 1;
    return c * (t * t * ((kBack + 1) * t + kBack) + 1) + b;
}
double inOutBack(double t, double d, double b, double c) {
    // Each half covers only c / 2, so a larger factor is needed to keep the overshoot near 0.1 *
    // c.
    const double s = kBack * 1.525;
    t = t / d * 2;
    if (t < 1) {
        return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    }
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

double inElastic(double t, double d, double b, double c) {
    if (t <= 0) {
        return b;
    }
    if (t >= d) {
        return b + c;
    }
    const double p = d * 0.3;
    // A quarter of the period as phase puts the sine at -1 when t reaches d, so the wave meets b +
    // c at its crest.
    const double s = p / 4;
    t = t / d - 1;
    return -(c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double outElastic(double t, double d, double b, double c) {
    if (t <= 0) {
        return b;
    }
    if (t >= d) {
        return b + c;
    }
    const double p = d * 0.3;
    const double s = p / 4;
    t /= d;
    // At t = 0 the sine is -1 and cancels the + c; the swing around b + c then shrinks as the
    // power decays.
    return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double inOutElastic(double t, double d, double b, double c) {
    if (t <= 0) {
        return b;
    }
    if (t >= d) {
        return b + c;
    }
    const double p = d * (0.3 * 1.5);
    const double s = p / 4;
    // The position runs -1..1, growing up to the middle and fading after it; both branches give c
    // / 2 at 0.
    t = t / d * 2 - 1;
    if (t < 0) {
        return -0.5 * (c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

double outBounce(double t, double d, double b, double c) {
    t /= d;
    // Four parabolas of the same steepness, 7.5625 being 2.75 squared. Each later one is centred
    // on its own low point (0.75, 0.9375, 0.984375) and meets its neighbours at 1, so changing one
    // constant opens a jump.
    if (t < 1 / 2.75) {
        return c * (7.5625 * t * t) + b;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + 0.75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + 0.9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + 0.984375) + b;
}
double inBounce(double t, double d, double b, double c) {
    // outBounce run backwards in time and value; b is passed as 0 so that it is added only once.
    return c - outBounce(d - t, d, 0, c) + b;
}
double inOutBounce(double t, double d, double b, double c) {
    if (t < d / 2) {
        return inBounce(t * 2, d, 0, c) * 0.5 + b;
    }
    return outBounce(t * 2 - d, d, 0, c) * 0.5 + c * 0.5 + b;
}

Easing byName(std::string_view name) {
    using Fn = double (*)(double, double, double, double);
    // Built once, on the first call. A new curve must be entered here to be found by name; the
    // match is case-sensitive.
    static const std::unordered_map<std::string, Fn> table = {
        {"linear", linear},
        {"inQuad", inQuad},
        {"outQuad", outQuad},
        {"inOutQuad", inOutQuad},
        {"outInQuad", outInQuad},
        {"inCubic", inCubic},
        {"outCubic", outCubic},
        {"inOutCubic", inOutCubic},
        {"inQuart", inQuart},
        {"outQuart", outQuart},
        {"inOutQuart", inOutQuart},
        {"inQuint", inQuint},
        {"outQuint", outQuint},
        {"inOutQuint", inOutQuint},
        {"inSine", inSine},
        {"outSine", outSine},
        {"inOutSine", inOutSine},
        {"inExpo", inExpo},
        {"outExpo", outExpo},
        {"inOutExpo", inOutExpo},
        {"inCirc", inCirc},
        {"outCirc", outCirc},
        {"inOutCirc", inOutCirc},
        {"inBack", inBack},
        {"outBack", outBack},
        {"inOutBack", inOutBack},
        {"inElastic", inElastic},
        {"outElastic", outElastic},
        {"inOutElastic", inOutElastic},
        {"inBounce", inBounce},
        {"outBounce", outBounce},
        {"inOutBounce", inOutBounce},
    };
    auto it = table.find(std::string(name));
    if (it == table.end()) {
        // Callers must test for this empty function, as calling it throws std::bad_function_call.
        return {};
    }
    return it->second;
}

}  // namespace platform::easing
