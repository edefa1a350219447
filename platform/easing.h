#pragma once
// Easing curves in the classic (t, d, b, c) form: elapsed time t of duration d, start value b,
// change c. Every curve gives b at t = 0 and b + c at t = d.
#include <functional>
#include <string_view>

namespace platform {

using Easing = std::function<double(double t, double d, double b, double c)>;

namespace easing {

double linear(double t, double d, double b, double c);
double inQuad(double t, double d, double b, double c);
double outQuad(double t, double d, double b, double c);
double inOutQuad(double t, double d, double b, double c);
double outInQuad(double t, double d, double b, double c);
double inCubic(double t, double d, double b, double c);
double outCubic(double t, double d, double b, double c);
double inOutCubic(double t, double d, double b, double c);
double inQuart(double t, double d, double b, double c);
double outQuart(double t, double d, double b, double c);
double inOutQuart(double t, double d, double b, double c);
double inQuint(double t, double d, double b, double c);
double outQuint(double t, double d, double b, double c);
double inOutQuint(double t, double d, double b, double c);
double inSine(double t, double d, double b, double c);
double outSine(double t, double d, double b, double c);
double inOutSine(double t, double d, double b, double c);
double inExpo(double t, double d, double b, double c);
double outExpo(double t, double d, double b, double c);
double inOutExpo(double t, double d, double b, double c);
double inCirc(double t, double d, double b, double c);
double outCirc(double t, double d, double b, double c);
double inOutCirc(double t, double d, double b, double c);
double inBack(double t, double d, double b, double c);
double outBack(double t, double d, double b, double c);
double inOutBack(double t, double d, double b, double c);
double inElastic(double t, double d, double b, double c);
double outElastic(double t, double d, double b, double c);
double inOutElastic(double t, double d, double b, double c);
double inBounce(double t, double d, double b, double c);
double outBounce(double t, double d, double b, double c);
double inOutBounce(double t, double d, double b, double c);

// The curve of that name ("linear", "inQuad", "outBack", ...), or an empty function.
Easing byName(std::string_view name);

}  // namespace easing
}  // namespace platform
