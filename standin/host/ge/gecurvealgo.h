// Generic curve algorithms of the geometry library (internal), shared by the
// 2D and 3D curve bases. A Curve has evalPoint(t) and evalDerivative(t); the
// break parameters split a bounded range into smooth pieces, ends included.
// Every loop stops on the caller's tolerance, with an iteration cap so that
// bad input (NaN, infinities) ends.
#pragma once

#include <algorithm>
#include <cmath>

#include "host/ovarray.h"

namespace ge_internal {

// Sampling density of each smooth piece; not a tolerance.
inline constexpr int kSamplesPerPiece = 16;
inline constexpr int kMaxRefinements = 200;
inline constexpr int kMaxLengthDepth = 16;
inline constexpr double kGolden = 0.6180339887498949;

// Golden-section search for the minimum of f over [a, b], until the curve's
// chord over the bracket is within tol.
template <class Curve, class F>
double minimizeOnBracket(const Curve& curve, double a, double b, double tol, F f) {
  double c = b - kGolden * (b - a);
  double d = a + kGolden * (b - a);
  double fc = f(c);
  double fd = f(d);
  for (int i = 0; i < kMaxRefinements; ++i) {
    if (!(curve.evalPoint(a).distanceTo(curve.evalPoint(b)) > tol)) break;
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGolden * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGolden * (b - a);
      fd = f(d);
    }
  }
  return 0.5 * (a + b);
}

// The parameter where f is least over the pieces: the best sample, refined
// in the bracket of its two neighbouring samples.
template <class Curve, class F>
double minimizeOverPieces(const Curve& curve, const OvArray<double>& breaks, double tol, F f) {
  if (breaks.length() < 2) return breaks.isEmpty() ? 0.0 : breaks.first();
  OvArray<double> samples;
  for (int piece = 0; piece + 1 < breaks.length(); ++piece) {
    const double a = breaks[piece];
    const double b = breaks[piece + 1];
    for (int k = 0; k < kSamplesPerPiece; ++k) samples.append(a + (b - a) * k / kSamplesPerPiece);
  }
  samples.append(breaks.last());
  int best = 0;
  double bestValue = f(samples[0]);
  for (int i = 1; i < samples.length(); ++i) {
    const double value = f(samples[i]);
    if (value < bestValue) {
      best = i;
      bestValue = value;
    }
  }
  const double lo = samples[std::max(best - 1, 0)];
  const double hi = samples[std::min(best + 1, samples.length() - 1)];
  const double t = minimizeOnBracket(curve, lo, hi, tol, f);
  return f(t) < bestValue ? t : samples[best];
}

template <class Curve, class Point>
double closestParam(const Curve& curve, const Point& point, const OvArray<double>& breaks, double tol) {
  return minimizeOverPieces(curve, breaks, tol, [&](double t) { return curve.evalPoint(t).distanceTo(point); });
}

// Five-point Gauss-Legendre integral of the speed over [a, b].
template <class Curve>
double gaussSpeed(const Curve& curve, double a, double b) {
  static constexpr double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                       0.9061798459386640};
  static constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                         0.2369268850561891};
  const double half = 0.5 * (b - a);
  const double mid = 0.5 * (a + b);
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) sum += kWeights[i] * curve.evalDerivative(mid + half * kNodes[i]).length();
  return sum * half;
}

template <class Curve>
double adaptiveSpeed(const Curve& curve, double a, double b, double whole, double tol, int depth) {
  if (!std::isfinite(whole)) return whole;
  const double m = 0.5 * (a + b);
  const double left = gaussSpeed(curve, a, m);
  const double right = gaussSpeed(curve, m, b);
  if (depth == 0 || std::fabs(left + right - whole) <= tol) return left + right;
  return adaptiveSpeed(curve, a, m, left, 0.5 * tol, depth - 1) +
         adaptiveSpeed(curve, m, b, right, 0.5 * tol, depth - 1);
}

// Arc length over [from, to] (from <= to), piece by piece.
template <class Curve>
double arcLength(const Curve& curve, double from, double to, const OvArray<double>& breaks, double tol) {
  double total = 0.0;
  double a = from;
  for (double cut : breaks) {
    if (cut <= a) continue;
    const double b = std::min(cut, to);
    total += adaptiveSpeed(curve, a, b, gaussSpeed(curve, a, b), tol, kMaxLengthDepth);
    a = b;
    if (a >= to) break;
  }
  if (a < to) total += adaptiveSpeed(curve, a, to, gaussSpeed(curve, a, to), tol, kMaxLengthDepth);
  return total;
}

// The parameter at arc length distance from datum towards end (either side
// of datum), by Newton steps kept inside a bisection bracket. lengthTo(t)
// gives the arc length from datum to t.
template <class Curve, class LengthTo>
double paramAtLength(const Curve& curve, double datum, double end, double distance, double tol, LengthTo lengthTo) {
  if (distance <= 0.0 || datum == end) return datum;
  if (lengthTo(end) <= distance) return end;
  const double dir = end > datum ? 1.0 : -1.0;
  double lo = datum;  // length below distance
  double hi = end;    // length above distance
  double t = datum + (end - datum) * 0.5;
  for (int i = 0; i < kMaxRefinements; ++i) {
    const double f = lengthTo(t) - distance;
    if (std::fabs(f) <= tol) break;
    if (f < 0.0)
      lo = t;
    else
      hi = t;
    const double speed = curve.evalDerivative(t).length();
    double next = speed > 0.0 ? t - dir * f / speed : 0.5 * (lo + hi);
    if (!((next - lo) * (next - hi) < 0.0)) next = 0.5 * (lo + hi);
    if (next == t) break;
    t = next;
  }
  return t;
}

}  // namespace ge_internal
