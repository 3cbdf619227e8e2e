// Periodic and open forms of splines: the curve rebuilt from its control
// data with the first control points wrapped round and an unclamped knot
// vector, or unwrapped again and clamped at its end; and the two control
// point edits the host leaves undone.
#include <cmath>

#include "kernel/api.h"
#include "kernel/splines.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::positionOf;

// Turns a spline into its periodic or open form by building a new curve and swapping it in for the
// caller's. Both conversions read the definition into a SplineData, edit its points, weights and
// knots, create the new curve, and call replaceCurve last. Until that last step the caller's curve
// is intact, so a failed creation loses nothing. The edits must keep the knot count equal to the
// point count plus degree plus 1.
constexpr double kPointTolerance = 1e-12;
constexpr double kKnotGap = 1e-7;

// A private copy of the definition, free to be edited. The arrays must start empty because
// modelerGetSplineDefnData appends to them, and they stay empty if the curve has no spline.
struct SplineData {
  int degree = 0, rational = 0, periodic = 0;
  OvArray<OvGePoint3d> points;
  OvGeKnotVector knots{OvGeKnotVector::globalKnotTolerance};
  OvArray<double> weights;
  explicit SplineData(const ENTITY* curve) {
    modelerGetSplineDefnData(curve, degree, rational, periodic, points, knots, weights);
  }
};

bool isPeriodic(const ENTITY* curve) { return modelerSplineCurveIsPeriodic(curve) != 0; }

// The new curve takes the old edge's first attribute; the old curve goes.
void replaceCurve(ENTITY*& curve, ENTITY* made) {
  EDGE* old = entityToEdge(curve);
  EDGE* fresh = entityToEdge(made);
  // The attribute has to move while the old edge still exists, so this comes before the delete.
  kernel_frame(bb_none, [&] {
    if (ATTRIB* a = old->attrib()) a->move(fresh);
  });
  modelerDeleteEntity(curve);
  curve = made;
}

// Whether the spline of the data starts where it ends.
bool endsMeet(const SplineData& d) {
  const int n = d.points.length();
  // The spline is built only from consistent counts: degree 3 with 4 points needs 8 knots.
  // Anything else counts as not meeting.
  if (n <= d.degree || d.knots.length() != n + d.degree + 1) return false;
  std::vector<position> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = positionOf(d.points[i]);
  std::vector<double> knots(static_cast<size_t>(d.knots.length()));
  for (int i = 0; i < d.knots.length(); ++i) knots[static_cast<size_t>(i)] = d.knots[i];
  bool meet = false;
  // If the kernel fails in here, meet stays false and the curve is treated as open.
  kernel_frame(bb_none, [&] {
    bs3_curve s = bs3_curve_from_ctrlpts(d.degree, n, pts.data(), d.rational ? d.weights.asArrayPtr() : nullptr,
                                         static_cast<int>(knots.size()), knots.data());
    const interval r = bs3_curve_range(s);
    meet = (bs3_curve_position(r.start_pt(), s) - bs3_curve_position(r.end_pt(), s)).len_sq() <=
           crvutil::kPointTolSq;
    bs3_curve_delete(s);
  });
  return meet;
}
}  // namespace

Vorn::ErrorStatus modelerSplineMakePeriodic(ENTITY*& curve) {
  EDGE* edge = entityToEdge(curve);
  if (!edgeBs3Curve(edge)) return Vorn::eGeneralModelingFailure;
  int discontinuous = 0;
  BODY* pieces = nullptr;
  // Only the discontinuity result matters here, so the split body is dropped at once.
  modelerC1DiscontinuousEdgeToWireBody(edge, 1, discontinuous, pieces);
  if (pieces) modelerDeleteEntity(pieces);
  // A curve with a tangent break is left unchanged; the user gets a message and the caller gets
  // eOK.
  if (discontinuous) {
    const modlintf::HostCallbacks& host = modlintf::host();
    if (host.print) host.print(u"%s", modelerMessageText(modlmsg::kTangentBreak).c_str());
    return Vorn::eOK;
  }
  if (isPeriodic(curve)) return Vorn::eOK;
  SplineData d(curve);
  const int p = d.degree, n = d.points.length();
  if (p < 2 || n <= p) return Vorn::eGeneralModelingFailure;
  // Here p is at least 2 and n is greater than p, so n is at least 3, m equals n and e is 0. The
  // loop therefore appends exactly the first p points.
  const int m = std::max(n, 3), e = m - n;
  for (int i = 0; i < e + p; ++i) {
    // Appends a temporary copy, since a reference into the array could dangle if append moves its
    // storage.
    d.points.append(OvGePoint3d(d.points[i]));
    d.weights.append(d.rational ? d.weights[i] : 1.0);
  }
  OvGeKnotVector wrapped(OvGeKnotVector::globalKnotTolerance);
  // There are now m + p points, which need m + 2p + 1 knots: with p = 3 and m = 7, 10 points and
  // 14 knots.
  wrapped.setLogicalLength(m + 2 * p + 1);
  for (int i = 0; i <= m - p; ++i) wrapped[p + i] = d.knots[p + i];
  // Adds p spans of length 1 after the old end, for the stretch that closes the curve. With p = 3,
  // m = 7 and old knots 0 to 4 at indexes 3 to 7, indexes 8 to 10 become 5, 6 and 7.
  for (int i = m - p + 1; i <= m; ++i) wrapped[p + i] = wrapped[p + i - 1] + 1.0;
  // Repeats the last p spans before the start, and the next loop repeats the first p after the
  // end, so the spacing is periodic. In the same example the knots run from -3 to 10. Both loops
  // read knots set above, so they must come after them.
  for (int j = 1; j <= p; ++j) wrapped[p - j] = wrapped[p] - (wrapped[p + m] - wrapped[p + m - j]);
  for (int j = 1; j <= p; ++j) wrapped[p + m + j] = wrapped[p + m] + (wrapped[p + j] - wrapped[p]);
  ENTITY* made = modelerCreateSplineFromControlPts(p, d.rational, 1, 1, d.points, wrapped, d.weights, kPointTolerance);
  if (!made) return Vorn::eGeneralModelingFailure;
  replaceCurve(curve, made);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSplineMakeNonPeriodic(ENTITY*& curve) {
  if (!edgeBs3Curve(entityToEdge(curve))) return Vorn::eGeneralModelingFailure;
  if (!isPeriodic(curve)) return Vorn::eOK;
  SplineData d(curve);
  const int p = d.degree;
  const int n = d.points.length();
  if (n > 2) {
    // The last point goes first, while n - 1 is still its index.
    d.points.removeAt(n - 1);
    d.points.removeAt(0);
    if (d.rational && d.weights.length() == n) {
      d.weights.removeAt(n - 1);
      d.weights.removeAt(0);
    }
  } else {
    d.points.setLogicalLength(0);
    d.weights.setLogicalLength(0);
  }
  // Two points went, so two knots go as well. With p = 3 and 14 knots, index 10 is removed, then
  // index 9 of the remaining 13, leaving 12 for 8 points.
  for (int k = 0; k < 2 && d.knots.length() - p - 1 >= 0; ++k) d.knots.removeAt(d.knots.length() - p - 1);
  const int length = d.knots.length();
  const int last = length - p - 1;
  if (last >= 1 && last + 1 < length) {
    // If the end knot already coincides with the one before it, it moves up to the next knot.
    // Otherwise the last p knots are set equal to it: for 12 knots and p = 3, indexes 9 to 11 take
    // the value at index 8, which clamps the end.
    if (std::fabs(d.knots[last] - d.knots[last - 1]) < kKnotGap)
      d.knots[last] = d.knots[last + 1];
    else
      for (int i = length - 1; i >= length - p; --i) d.knots[i] = d.knots[last];
  }
  // Measured on the edited data, because dropping points and knots can change where the curve
  // ends.
  const int closed = endsMeet(d) ? 1 : 0;
  ENTITY* made = modelerCreateSplineFromControlPts(p, d.rational, closed, 0, d.points, d.knots, d.weights,
                                                   kPointTolerance);
  if (!made) return Vorn::eGeneralModelingFailure;
  replaceCurve(curve, made);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSplineInsertControlPointAt(ENTITY*, double, const OvGePoint3d&, double) {
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSplineRemoveControlPointAt(ENTITY*, int) { return Vorn::eOK; }
