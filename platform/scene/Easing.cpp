/*
 * Computes Penner's easing curves. vgInterpolate chooses the formula from kind and the direction
 * from type, and any type other than in or out is treated as in-out. Each formula maps a time t in
 * [0, d] to a value that runs from b at t = 0 to b + c at t = d. The anonymous helpers hold curves
 * with several branches, and the out and in-out forms mirror or split time, for example
 * BounceIn(t) = c - BounceOut(d - t).
 */
#include "platform/scene/Easing.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;

// Four parabolic arcs split at 1/2.75, 2/2.75 and 2.5/2.75 of the duration. At t = d the last arc
// gives 7.5625 × (0.125/2.75)² + 0.984375 = 0.015625 + 0.984375 = 1, so the result ends exactly at
// b + c.
double BounceOut(double t, double b, double c, double d) {
  t /= d;
  if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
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

double BounceIn(double t, double b, double c, double d) { return c - BounceOut(d - t, 0, c, d) + b; }

// The power curves: quadratic (2) to quintic (5).
double PowerIn(int n, double t, double b, double c, double d) { return c * std::pow(t / d, n) + b; }
double PowerOut(int n, double t, double b, double c, double d) {
  double u = t / d - 1;
  // u runs from -1 to 0, so an odd power is negative and an even power positive, and each needs
  // its own sign to rise from 0 to c. For example n = 2 at t/d = 0.5 gives u = -0.5 and -(0.25 -
  // 1) = 0.75.
  return (n % 2 == 0) ? -c * (std::pow(u, n) - 1) + b : c * (std::pow(u, n) + 1) + b;
}
double PowerInOut(int n, double t, double b, double c, double d) {
  // Time is counted in half durations: the first half eases in up to c/2, and the second half is
  // shifted into [-1, 0] to ease out from there.
  t /= d / 2;
  if (t < 1) return c / 2 * std::pow(t, n) + b;
  t -= 2;
  return (n % 2 == 0) ? -c / 2 * (std::pow(t, n) - 2) + b : c / 2 * (std::pow(t, n) + 2) + b;
}

double ElasticIn(double t, double b, double c, double d) {
  // The exact endpoint checks are needed because the formula at t = 0 gives a small nonzero wobble
  // rather than b. Note that the second check compares the normalised time with 1.
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  double p = d * 0.3, a = c, s = p / 4;
  t -= 1;
  return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double ElasticOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  double p = d * 0.3, a = c, s = p / 4;
  return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double ElasticInOut(double t, double b, double c, double d) {
  if (t == 0) return b;
  t /= d / 2;
  if (t == 2) return b + c;
  // The in-out form uses a period of 0.45 of the duration instead of 0.3.
  double p = d * (0.3 * 1.5), a = c, s = p / 4;
  if (t < 1) {
    t -= 1;
    return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
  }
  t -= 1;
  return a * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

}  // namespace

double vgInterpolate(TvxInterpolationType kind, TvxAnimationType type, double t, double b,
                     double c, double d) {
  // A zero or negative duration jumps straight to the end value and so avoids dividing by it.
  if (d <= 0) return b + c;
  const bool in = type == vgAnimationIn, out = type == vgAnimationOut;
  switch (kind) {
    case vgInterpolationLinear:
      return c * t / d + b;
    case vgInterpolationQuadratic:
    case vgInterpolationCubic:
    case vgInterpolationQuartic:
    case vgInterpolationQuintic: {
      // Needs the four power kinds to be consecutive enum values: Quadratic gives n = 2 and
      // Quintic gives 5.
      int n = 2 + int(kind) - int(vgInterpolationQuadratic);
      return in ? PowerIn(n, t, b, c, d) : out ? PowerOut(n, t, b, c, d) : PowerInOut(n, t, b, c, d);
    }
    case vgInterpolationSinusoidal:
      if (in) return -c * std::cos(t / d * (kPi / 2)) + c + b;
      if (out) return c * std::sin(t / d * (kPi / 2)) + b;
      return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
    case vgInterpolationExponential:
      // The exponential never reaches its ends by itself, since 2^(10 × (0 - 1)) = 2^-10 ≈ 0.001,
      // so t = 0 and t = d are returned exactly.
      if (in) return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b;
      if (out) return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b;
      if (t == 0) return b;
      if (t == d) return b + c;
      t /= d / 2;
      if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
      return c / 2 * (-std::pow(2, -10 * (t - 1)) + 2) + b;
    case vgInterpolationCircular:
      if (in) {
        t /= d;
        return -c * (std::sqrt(1 - t * t) - 1) + b;
      }
      if (out) {
        t = t / d - 1;
        return c * std::sqrt(1 - t * t) + b;
      }
      t /= d / 2;
      if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
      t -= 2;
      return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
    case vgInterpolationElastic:
      return in ? ElasticIn(t, b, c, d) : out ? ElasticOut(t, b, c, d) : ElasticInOut(t, b, c, d);
    case vgInterpolationBack: {
      double s = kBack;
      if (in) {
        t /= d;
        return c * t * t * ((s + 1) * t - s) + b;
      }
      if (out) {
        t = t / d - 1;
        return c * (t * t * ((s + 1) * t + s) + 1) + b;
      }
      // The in-out form raises the overshoot factor by 1.525. The in form ends exactly at t = d
      // because c × 1 × ((s + 1) - s) = c.
      s *= 1.525;
      t /= d / 2;
      if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
      t -= 2;
      return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
    }
    case vgInterpolationBounce:
      if (in) return BounceIn(t, b, c, d);
      if (out) return BounceOut(t, b, c, d);
      // The first half plays BounceIn at double speed scaled to c/2, and the second half plays
      // BounceOut offset by c/2. For example t = d/2 takes the second branch with BounceOut(0) = 0
      // and gives b + c/2.
      if (t < d / 2) return BounceIn(t * 2, 0, c, d) * 0.5 + b;
      return BounceOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
  }
  // Reached only for a kind outside the listed cases, which falls back to linear.
  return c * t / d + b;
}
