// Circle fitting: whether a planar NURBS curve is a circular arc. A least-
// squares circle through samples in the curve's plane, under a floating-
// point guard; then the arc's extent from the way the samples go round it,
// with cusps of the projected curve found by a Newton search.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/geinterval.h"
#include "kernel/geometry.h"
#include "kernel/matrix.h"
#include "solidbridge/crvgeometry.h"
#include "win/crtfloat.h"

namespace {
// Decides whether a planar curve traces a circular arc and, if so, gives that arc in the curve's
// own space. modelerFitCircle maps samples through toPlane and works in that frame, where the fit
// ignores z. Centre and radius come from a linear solve, and a sample off by more than 1% of the
// radius rejects the curve. The extent follows, because a curve may run back over itself:
// reversals split the circle into gaps, those the curve passes through are marked, and the first
// unmarked one is cut out.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSmallestScale = 2.220446049250313e-16;
constexpr double kLargestRadius = 50.0;
constexpr double kSameParam = 1e-6;
constexpr double kIntervalTol = 1e-12;
constexpr int kNewtonSteps = 25;

// The solver with the control word saved: a fault of any kind gives false,
// with the status cleared and the word put back.
bool solveLeastSquaresGuarded(YvkMatrix& A, YvkMatrix& b, int* pivots, double tolerance, int& rank, YvkMatrix& x) {
  // A zero mask makes this a plain read of the control word.
  const unsigned int saved = _control87(0, 0);
  try {
    return MinNormLeastSquares(A, b, pivots, tolerance, rank, x);
  } catch (...) {
    // The status is cleared first: putting back a word that unmasks a still pending fault could
    // raise it again at the next floating-point operation.
    _clearfp();
    _control87(saved, 0xfffff);
    return false;
  }
}

OvGePoint3d flat(OvGePoint3d p) {
  p.z = 0;
  return p;
}

// Where the curve, seen in the frame's xy plane, stops (its in-plane
// velocity vanishes), searched from t by Newton steps on the x velocity.
bool findProjectedCusp(const OvGeNurbCurve3d& curve, const OvGeMatrix3d& toPlane, double& t) {
  const double lo = curve.knotAt(0), hi = curve.knotAt(curve.numKnots() - 1);
  const double resabs = get_resabs();
  // These seeds let the loop start. After that it goes on only while the speed does not rise, and
  // a first speed above 1000 ends it too.
  double prev = 1.7976931348623157e308, len = 1000.0, s = t;
  for (int step = 0; step < kNewtonSteps && prev >= len; ++step) {
    if (s < lo || s > hi) break;
    OvArray<OvGeVector3d> d;
    curve.evalPoint(s, 2, d);
    OvGeVector3d a = toPlane * d[0];
    a.z = 0;
    prev = len;
    len = a.length();
    const OvGeVector3d b = toPlane * d[1];
    // The step divides by b.x, and with a.x near zero it would hardly move. The speed test after
    // the loop still decides, as y may be moving.
    if (std::fabs(b.x) < resabs || std::fabs(a.x) < resabs) break;
    s -= a.x / b.x;
    if (len <= resabs) break;
  }
  // Leaving the loop is no verdict: t changes only when the last measured speed is below resfit,
  // so on false the caller's value stands.
  if (len < get_resfit()) {
    t = s;
    return true;
  }
  return false;
}
}  // namespace

bool modelerFitCircle(const OvGeNurbCurve3d& curve, const OvGeMatrix3d& toPlane, OvGeCircArc3d& arc,
                      double& maxDeviation, int samples, bool useKnots) {
  const int knots = curve.numKnots();
  if (knots < 2) return false;
  const int n = useKnots ? knots : samples;
  if (n < 2) return false;
  const double lo = curve.knotAt(0), hi = curve.knotAt(knots - 1), step = (hi - lo) / (n - 1);
  const double resfit = get_resfit(), resabs = get_resabs();

  std::vector<double> t(n);
  std::vector<OvGePoint3d> q(n), dev(n);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < n; ++i) {
    t[i] = useKnots ? curve.knotAt(i) : lo + i * step;
    q[i] = toPlane * curve.evalPoint(t[i]);
    if (i == 0 || q[i].x < minX) minX = q[i].x;
    if (i == 0 || q[i].x > maxX) maxX = q[i].x;
    if (i == 0 || q[i].y < minY) minY = q[i].y;
    if (i == 0 || q[i].y > maxY) maxY = q[i].y;
  }
  for (int i = 0; i < n; ++i) dev[i] = useKnots ? toPlane * curve.evalPoint(lo + i * step) : q[i];

  // The least-squares circle in coordinates scaled about the box's centre.
  const double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
  // Half the longer side of the box brings u and v into -1 to 1, which keeps the matrix entries of
  // similar size whatever the curve's size or position.
  const double s = (maxX - minX) > (maxY - minY) ? 0.5 * (maxX - minX) : 0.5 * (maxY - minY);
  // Written as a negated comparison so that NaN is rejected along with a box shrunk to a point.
  if (!(s > kSmallestScale)) return false;
  YvkMatrix A, b, x;
  A.Dimension(n, 3, -1, -1);
  b.Dimension(n, 1, -1, -1);
  x.Dimension(3, 1, -1, -1);
  for (int i = 0; i < n; ++i) {
    const double u = (q[i].x - cx) / s, v = (q[i].y - cy) / s;
    // Each row is the circle equation made linear: -2pu - 2qv + c = -(u² + v²), with c = p² + q² -
    // rho². Samples on a unit circle about the box centre give p = q = 0 and c = -1, hence rho² =
    // 1 and r = s.
    A(i, 0) = -2 * u;
    A(i, 1) = -2 * v;
    A(i, 2) = 1;
    b(i, 0) = -(u * u + v * v);
  }
  std::vector<int> pivots(3);
  int rank = 0;
  if (!solveLeastSquaresGuarded(A, b, pivots.data(), resfit, rank, x)) return false;
  const double p = x(0, 0), pq = x(1, 0), c = x(2, 0);
  const OvGePoint3d centre(s * p + cx, s * pq + cy, 0);
  const double rhoSq = p * p + pq * pq - c;
  if (!(rhoSq >= resfit)) return false;
  const double r = s * std::sqrt(rhoSq);

  // On rejection maxDeviation holds the largest offset up to and including the sample that failed,
  // not that of the whole curve.
  maxDeviation = -1.0;
  for (const OvGePoint3d& d : dev) {
    const double off = std::fabs(std::hypot(d.x - centre.x, d.y - centre.y) - r);
    maxDeviation = std::max(maxDeviation, off);
    if (off > r / 100) return false;
  }
  arc.set(centre, OvGeVector3d::kZAxis, r);
  if (r < resfit || r > kLargestRadius) return false;

  // The samples' circle parameters, and where they turn back.
  std::vector<double> a(n);
  std::vector<OvGePoint3d> R(n);
  for (int i = 0; i < n; ++i) {
    a[i] = arc.paramOf(dev[i], OvGeContext::gTol);
    R[i] = arc.evalPoint(a[i]);
  }
  // Neighbouring chords count as a reversal when the cosine between them is below -2π/n. For n =
  // 100 that is about -0.063, a turn of more than some 94 degrees.
  const double thr = -kTwoPi / n;
  const bool closed = curve.isClosed(OvGeContext::gTol);
  std::vector<int> breaks;
  double last = 2.2250738585072014e-308;
  for (int idx = 1; idx <= (closed ? n - 2 : n - 3); ++idx) {
    const OvGeVector3d d0 = R[idx] - R[idx - 1], d1 = R[idx + 1] - R[idx];
    bool isBreak = false;
    // Chords no longer than resabs have no reliable direction. The sample is then a break unless
    // it lies at the last break's circle parameter, so samples resting at one spot are recorded at
    // most once.
    if (d0.length() > resabs && d1.length() > resabs)
      isBreak = d0.normal().dotProduct(d1.normal()) < thr;
    else
      isBreak = !(std::fabs(a[idx] - last) < kSameParam);
    if (isBreak) {
      breaks.push_back(idx);
      last = a[idx];
    }
  }
  // An open curve that never turns back is rebuilt from its start, middle and end, which gives the
  // arc its extent and direction. A closed one without breaks keeps the full circle.
  if (!closed && breaks.empty()) {
    arc.set(flat(toPlane * curve.startPoint()), flat(toPlane * curve.evalPoint(0.5 * (lo + hi))),
            flat(toPlane * curve.endPoint()));
  } else if (closed && breaks.size() == 1) {
    return false;
  } else if (!breaks.empty()) {
    // (curve parameter, circle parameter) at the breaks and open ends, round the circle.
    std::vector<std::pair<double, double>> pairs;
    for (int idx : breaks) {
      double tc = t[idx];
      if (findProjectedCusp(curve, toPlane, tc))
        pairs.emplace_back(tc, arc.paramOf(toPlane * curve.evalPoint(tc), OvGeContext::gTol));
      else
        pairs.emplace_back(t[idx], a[idx]);
    }
    if (!closed) {
      pairs.emplace_back(t[0], a[0]);
      // Ends that meet on the circle are entered once, since a duplicate would add a gap of no
      // width.
      if (std::fabs(a[0] - a[n - 1]) >= kSameParam) pairs.emplace_back(t[n - 1], a[n - 1]);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const std::pair<double, double>& l, const std::pair<double, double>& h) { return l.second < h.second; });
    const int m = static_cast<int>(pairs.size());
    std::vector<bool> covered(m, false);
    // The curve is sampled midway between the curve parameters of two neighbours on the circle;
    // the gap holding that point is one the curve passes through.
    for (int i = 0; i < m; ++i) {
      const double ti = pairs[i].first, T = pairs[(i + 1) % m].first;
      if (std::fabs(T - ti) < kSameParam) continue;
      const double am = arc.paramOf(toPlane * curve.evalPoint(0.5 * (ti + T)), OvGeContext::gTol);
      for (int k = 0; k < m; ++k) {
        const double ak = pairs[k].second;
        // The last gap wraps from the highest parameter to the lowest plus a full turn, so am is
        // tested on both sides of the wrap.
        const bool inside = k < m - 1 ? (ak <= am && am <= pairs[k + 1].second)
                                      : ((ak <= am && am <= pairs[0].second + kTwoPi) ||
                                         (ak - kTwoPi <= am && am <= pairs[0].second));
        if (inside) {
          covered[k] = true;
          break;
        }
      }
    }
    const auto gap = std::find(covered.begin(), covered.end(), false);
    // The arc is everything but the first uncovered gap. With breaks at 1, 2 and 3 and the gap
    // from 1 to 2 uncovered, it runs from 2 - 2π to 1. If all gaps are covered, the full circle
    // stays.
    if (gap != covered.end()) {
      const int k = static_cast<int>(gap - covered.begin());
      if (k < m - 1)
        arc.setInterval(OvGeInterval(pairs[k + 1].second - kTwoPi, pairs[k].second, kIntervalTol));
      else
        arc.setInterval(OvGeInterval(pairs[0].second, pairs[m - 1].second, kIntervalTol));
    }
  }
  arc.transformBy(toPlane.inverse());
  return true;
}
