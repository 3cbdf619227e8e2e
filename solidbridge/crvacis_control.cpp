// Spline control data: order, control points, weights and knots read, and
// edited by rebuilding the spline from its changed definition.
#include <functional>

#include "kernel/api.h"
#include "kernel/splines.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modldelete.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

constexpr double kRebuildTolerance = 1e-12;



struct Definition {
  int degree = 0, rational = 0, periodic = 0;
  OvArray<OvGePoint3d> points;
  OvGeKnotVector knots{OvGeKnotVector::globalKnotTolerance};
  OvArray<double> weights;
};

// Rebuilds the curve from its definition as edit changes it; moves the old
// edge's first attribute (all of them with moveAll) to the new edge, deletes
// the old curve and swaps the pointer. 1 even when no new curve came.
int rebuild(ENTITY*& curve, bool moveAll, const std::function<void(Definition&)>& edit,
            const Definition* given = nullptr) {
  // given replaces the reading step for a caller that already holds the changed definition, as
  // modelerElevateOrder does.
  Definition d;
  if (given)
    d = *given;
  else
    modelerGetSplineDefnData(curve, d.degree, d.rational, d.periodic, d.points, d.knots, d.weights);
  edit(d);
  // The entity must lead to an edge; the callers make sure of this by finding its spline or
  // control points first.
  EDGE* old = entityToEdge(curve);
  // Closed is judged by the edge's two ends being the same vertex, not by comparing positions.
  const int closed = old->start() == old->end() ? 1 : 0;
  ENTITY* made =
      modelerCreateSplineFromControlPts(d.degree, d.rational, closed, d.periodic, d.points, d.knots, d.weights,
                                        kRebuildTolerance);
  if (!made) return 1;
  // The attributes have to move before the old curve is deleted, or they would go with it.
  kernel_frame(bb_normal, [&] {
    EDGE* fresh = entityToEdge(made);
    // Each move takes the first attribute off the old edge, so the loop ends when none is left.
    if (moveAll) {
      while (ATTRIB* a = old->attrib()) a->move(fresh);
    } else if (ATTRIB* a = old->attrib()) {
      a->move(fresh);
    }
  });
  modelerDeleteEntity(curve);
  curve = made;
  return 1;
}
}  // namespace

int modelerGetOrder(const ENTITY* curve) {
  bs3_curve s = curveSpline(curve);
  // The order is the degree plus one, so a cubic gives 4; 0 means there is no spline.
  return s ? bs3_curve_degree(s) + 1 : 0;
}

int modelerGetNumControlPoints(const ENTITY* curve) {
  bs3_curve s = curveSpline(curve);
  return s ? bs3_curve_num_ctlpts(s) : 0;
}

int modelerGetControlPoint(const ENTITY* curve, int i, OvGePoint3d& point) {
  bs3_curve s = curveSpline(curve);
  if (!s || i < 0) return 0;
  int n = 0;
  position* pts = nullptr;
  bs3_curve_control_points(s, n, pts);
  int result = 0;
  if (n > 0) {
    // An index past the end gives the last point, and the result is the one-based number of the
    // point returned. With 5 points, index 2 returns 3 and index 9 returns 5.
    point = pointOf(pts[i < n ? i : n - 1]);
    result = i < n ? i + 1 : n;
  }
  delete[] pts;
  return result;
}

int modelerSetControlPoint(ENTITY*& curve, int i, const OvGePoint3d& point) {
  // An entity without a spline has a count of 0, so this test also keeps it away from the rebuild.
  if (i < 0 || i >= modelerGetNumControlPoints(curve)) return -1;
  return rebuild(curve, false, [&](Definition& d) { d.points[i] = point; });
}

int setSplineControlPoints(ENTITY*& curve, const OvArray<OvGePoint3d>& points) {
  // Knots and weights stay as they were read, so the new array has to hold as many points as the
  // old one.
  return rebuild(curve, false, [&](Definition& d) { d.points = points; });
}

double modelerGetWeight(const ENTITY* curve, int i) {
  bs3_curve s = curveSpline(curve);
  // -1 marks a curve without weights, while an index the kernel refuses gives 1.0 below.
  if (!s || !bs3_curve_rational(s)) return -1.0;
  double w = 1.0;
  return bs3_curve_weight(s, i, w) ? w : 1.0;
}

int modelerSetWeight(ENTITY*& curve, int i, double weight) {
  const int n = modelerGetNumControlPoints(curve);
  if (i < 0 || i >= n) return -1;
  return rebuild(curve, false, [&](Definition& d) {
    // A non-rational spline first gets a weight of 1.0 for each point, which keeps its shape.
    // Setting weight 1 to 2.5 on a spline of 4 points then gives 1, 2.5, 1, 1.
    if (!d.rational) {
      d.rational = 1;
      d.weights.setLogicalLength(0);
      for (int k = 0; k < n; ++k) d.weights.append(1.0);
    }
    d.weights[i] = weight;
  });
}

int modelerInsertKnotAtParam(ENTITY*& curve, double t) {
  bs3_curve s = curveSpline(curve);
  if (!s) return 0;
  int added = 0;
  kernel_frame(bb_none, [&] {
    added = bs3_curve_add_knot(s, t, 1, 1e-10);
    // A second try with zero tolerance, for when the first adds nothing. If this fails too, the
    // curve is not rebuilt.
    if (!added) added = bs3_curve_add_knot(s, t, 1, 0.0);
  });
  if (!added) return 0;
  // The edit is empty because the rebuild reads back a definition that already has the new knot.
  return rebuild(curve, true, [](Definition&) {});
}

int modelerElevateOrder(ENTITY*& curve, int order) {
  bs3_curve s = curveSpline(curve);
  if (!s) return -1;
  const int current = bs3_curve_degree(s) + 1;
  // Orders are only raised. The present order is accepted and rebuilds the curve without elevating
  // it.
  if (order < current) return -1;
  Definition d;
  bool ok = kernel_frame(bb_none, [&] {
              // Going from order 4 to 6 runs twice, for k = 4 and k = 5, one degree each time.
              for (int k = current; k < order; ++k) bs3_curve_degree_elevate(s);
              int dim = 0, n = 0, nk = 0;
              position* pts = nullptr;
              double* w = nullptr;
              double* knots = nullptr;
              bs3_curve_to_array(s, dim, d.degree, d.rational, n, pts, w, nk, knots);
              for (int i = 0; i < n; ++i) d.points.append(pointOf(pts[i]));
              // Without a weight array, d.weights stays empty.
              if (w)
                for (int i = 0; i < n; ++i) d.weights.append(w[i]);
              for (int i = 0; i < nk; ++i) d.knots.append(knots[i]);
              d.knots.setTolerance(bs3_curve_knottol());
              delete[] pts;
              delete[] w;
              delete[] knots;
            }).ok();
  if (!ok) return -1;
  // The array call does not report periodicity, so it is asked of the curve itself.
  d.periodic = modelerSplineCurveIsPeriodic(curve);
  return rebuild(curve, true, [](Definition&) {}, &d);
}

int modelerSplineCurveIsPeriodic(const ENTITY* curve) {
  EDGE* edge = entityToEdge(curve);
  CURVE* c = edge ? edge->geometry() : nullptr;
  if (!c) return 0;
  int periodic = 0;
  kernel_frame(bb_none, [&] { periodic = c->equation().periodic() ? 1 : 0; });
  return periodic;
}
