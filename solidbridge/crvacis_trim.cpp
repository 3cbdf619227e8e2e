// Spline trimming at a parameter, reversal, joining end to end, fillet
// arcs, offsets in the curve's plane and parallel projection onto a plane.
#include <cmath>
#include <memory>

#include "kernel/api.h"
#include "kernel/curve_edits.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/modldelete.h"

namespace {
using crvutil::positionOf;
using crvutil::vectorOf;

// Works on the spline behind a curve entity in two ways. Trimming and reversal change the entity's
// own edge. Joining, fillets and offsets build a free spline inside a kernel_frame and pass it to
// wireFromBs3Curve for a new wire body, while projection moves the control points of a copy.
// OwnedSpline holds the free splines, so they are deleted at the end of the function, after the
// wire has been built from them.
bs3_curve splineOf(const ENTITY* curve) { return edgeBs3Curve(entityToEdge(curve)); }

// Ends the copies made here on every path.
struct OwnedSpline {
  bs3_curve s = nullptr;
  ~OwnedSpline() {
    if (s) kernel_frame(bb_none, [&] { bs3_curve_delete(s); });
  }
};
}  // namespace

void modelerTrimSplineCurveAtParam(ENTITY* curve, int keepStart, double t) {
  EDGE* edge = entityToEdge(curve);
  if (!edgeBs3Curve(edge) || !std::isfinite(t)) return;
  double start = 0, end = 0;
  modelerGetCurveParams(curve, start, end);
  if (keepStart)
    setEdgeParamRange(edge, start, t);
  else
    setEdgeParamRange(edge, t, end);
  // The cut on the curve itself: for an edge against its curve the part
  // before the cut on the curve is the edge's part after it.
  const bool reversed = edge->sense() == REVERSED;
  // Curve parameters are the negated edge parameters on a reversed edge. Keeping the start of edge
  // range 2..6 at t = 4 keeps 2..4, which is -4..-2 on the curve, so the cut is at -4 and the part
  // after it stays.
  const double curveT = reversed ? -t : t;
  const bool keepBefore = reversed ? !keepStart : keepStart != 0;
  kernel_frame(bb_normal, [&] {
    ::curve& eq = edge->geometry()->equation_for_update();
    // The split leaves the later part in eq and returns the earlier one, so eq needs overwriting
    // only when the earlier part is wanted.
    std::unique_ptr<::curve> before(eq.split(curveT, nullptr));
    if (keepBefore && before && eq.type() == intcurve_type)
      static_cast<intcurve&>(eq) = static_cast<const intcurve&>(*before);
  });
}

int modelerReverseSpline(ENTITY* curve) {
  EDGE* edge = entityToEdge(curve);
  // Negates the curve itself; an entity without a spline is left alone and still gives 1.
  if (edgeBs3Curve(edge)) edge->geometry()->equation_for_update().negate();
  return 1;
}

int modelerFuseSplines(const ENTITY* first, const ENTITY* second, ENTITY*& joined) {
  bs3_curve a = splineOf(first), b = splineOf(second);
  if (!a || !b) return 0;
  OwnedSpline ca, cb, result;
  bool meet = false;
  outcome step = kernel_frame(bb_none, [&] {
    // Work on copies, because the reversal below changes a spline in place and the inputs must
    // keep their direction.
    ca.s = bs3_curve_copy(a);
    cb.s = bs3_curve_copy(b);
    const interval ra = bs3_curve_range(ca.s), rb = bs3_curve_range(cb.s);
    const position a0 = bs3_curve_position(ra.start_pt(), ca.s), a1 = bs3_curve_position(ra.end_pt(), ca.s);
    const position b0 = bs3_curve_position(rb.start_pt(), cb.s), b1 = bs3_curve_position(rb.end_pt(), cb.s);
    auto meets = [](const position& p, const position& q) { return (p - q).len_sq() <= crvutil::kPointTolSq; };
    bs3_curve head = nullptr, tail = nullptr;
    // The first matching pair of ends decides, so two curves that meet at both ends are joined as
    // first, then second. The first curve is never reversed; only the second is turned to fit.
    if (meets(b0, a1)) {
      head = ca.s, tail = cb.s;
    } else if (meets(b1, a0)) {
      head = cb.s, tail = ca.s;
    } else if (meets(b0, a0)) {
      // Both curves start at the shared point. Once reversed, the second one ends there and can
      // lead into the first.
      bs3_curve_reverse(cb.s);
      head = cb.s, tail = ca.s;
    } else if (meets(b1, a1)) {
      bs3_curve_reverse(cb.s);
      head = ca.s, tail = cb.s;
    } else {
      // Leaves only the lambda; meet stays false and the function returns 0 with joined untouched.
      return;
    }
    meet = true;
    bs3_curve_compat(head, tail);
    result.s = bs3_curve_join(head, tail);
  });
  if (!step.ok() || !meet || !result.s) return 0;
  joined = wireFromBs3Curve(result.s, nullptr);
  return 1;
}

int modelerFilletSplines(ENTITY* first, double, ENTITY* second, double, const OvGeVector3d& normal, double radius,
                         ENTITY*& fillet, double& paramOnFirst, double& paramOnSecond) {
  bs3_curve a = splineOf(first), b = splineOf(second);
  // Written as a negated comparison so that a NaN length is refused too. On this return fillet
  // keeps its old value.
  if (!a || !b || !(normal.length() > 0) || !std::isfinite(normal.length())) return 0;
  fillet = nullptr;
  OwnedSpline arc;
  kernel_frame(bb_normal, [&] {
    arc.s = bs3_curve_fillet_curves(a, radius, paramOnFirst, b, radius, paramOnSecond,
                                    unit_vector(normalise(vectorOf(normal))));
  });
  if (arc.s) fillet = wireFromBs3Curve(arc.s, nullptr);
  return fillet ? 1 : 0;
}

int modelerOffsetSpline(ENTITY* curve, double distance, int flag, ENTITY*& offset) {
  bs3_curve s = splineOf(curve);
  if (!s) return 0;
  OwnedSpline result;
  kernel_frame(bb_none, [&] { result.s = bs3_curve_offset_by_dist(s, distance, flag != 0, nullptr); });
  // A failed offset clears the output, whereas an entity without a spline returned earlier without
  // touching it.
  if (!result.s) {
    offset = nullptr;
    return 0;
  }
  offset = wireFromBs3Curve(result.s, nullptr);
  return 1;
}

ENTITY* modelerCreateSplineCurveProjection(const ENTITY* curve, const OvGePoint3d& planePoint,
                                           const OvGeVector3d& planeNormal, const OvGeVector3d* direction) {
  if (!splineOf(curve)) return nullptr;
  const double normalLength = planeNormal.length();
  // Without a direction the normal is used for both, which makes along equal to 1.
  const double directionLength = direction ? direction->length() : normalLength;
  if (!(normalLength > 0) || !std::isfinite(normalLength) || !(directionLength > 0) ||
      !std::isfinite(directionLength))
    return nullptr;
  const OvGeVector3d nu = planeNormal / normalLength;
  const OvGeVector3d du = direction ? *direction / directionLength : nu;
  const double along = du.dotProduct(nu);
  // Both vectors have unit length, so along is the cosine of the angle between them and the
  // division by it below stays bounded. One NaN or infinite coordinate makes the whole sum
  // non-finite.
  if (std::fabs(along) <= 1e-7 || !std::isfinite(planePoint.x + planePoint.y + planePoint.z)) return nullptr;
  ENTITY* copy = nullptr;
  if (modelerCopyEntity(const_cast<ENTITY*>(curve), copy) != Vorn::eOK || !copy) return nullptr;
  OvArray<OvGePoint3d> projected;
  const int n = modelerGetNumControlPoints(copy);
  for (int i = 0; i < n; ++i) {
    OvGePoint3d p;
    modelerGetControlPoint(copy, i, p);
    // A parallel projection is an affine map, so projecting the control points projects the whole
    // spline. For the plane z = 0 and direction (1, 0, 1), along is 0.7071; the point (5, 0, 2)
    // gives lambda 2.828 and lands on (3, 0, 0).
    const double lambda = (p - planePoint).dotProduct(nu) / along;
    projected.append(p - lambda * du);
  }
  setSplineControlPoints(copy, projected);
  return copy;
}
