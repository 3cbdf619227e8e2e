// Blend curves between two edges, spline extension up to boundary curves
// or by a length, and fillet arcs between two curves as host NURBS curves.
#include <cmath>
#include <vector>

#include "host/gecircarc3d.h"
#include "host/genurbcurve3d.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/curve_edits.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlcurve.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// The kernel curves made here, destroyed on every path.
struct Curves {
  // The destructor destroys each entry without looking for repeats, so a curve goes in once and
  // must not be destroyed elsewhere afterwards.
  std::vector<curve*> list;
  ~Curves() {
    for (curve* c : list) curve_xs::destroy(c);
  }
};

// The B-spline of a kernel curve that is an intcurve; null otherwise.
bs3_curve splineOfCurve(const curve* c) {
  // The callers do not delete this spline. They use it only while the curve it came from is still
  // held in their Curves list.
  return c && c->type() == intcurve_type ? static_cast<const intcurve*>(c)->cur() : nullptr;
}

// Kernel curves of the array's edges, projected onto the plane when asked
// and unlimited when asked, appended to the list.
void collectBoundaryCurves(const OvArray<void*>& edges, bool unlimit, bool project, const position& point,
                           const unit_vector& normal, Curves& list) {
  // Null entries and edges that give no curve are skipped without an error, so the list can end up
  // shorter than the array, or empty.
  for (int i = 0; i < edges.length(); ++i) {
    auto* edge = static_cast<EDGE*>(edges[i]);
    if (!edge) continue;
    curve* c = nullptr;
    if (!QVR_MAKE_CURVE::from_edge(edge, true, c).ok() || !c) continue;
    if (project) {
      curve* projected = nullptr;
      QVR_MAKE_CURVE::projected_curve_to_plane(c, point, normal, projected);
      if (projected) {
        // The unprojected curve is not in the list yet, so it has to be destroyed here or it would
        // leak. When the projection gives nothing, the curve is kept as it was.
        curve_xs::destroy(c);
        c = projected;
      }
    }
    // Done after the projection, so that the curve that is kept is the one that loses its limits.
    if (unlimit) curve_xs::unlimit(c);
    list.list.push_back(c);
  }
}

// Runs the extension of the curve entity's own spline in place.
template <class Setup>
Vorn::ErrorStatus extendSpline(ENTITY* curve, bool atEnd, Setup&& setup) {
  bs3_curve spline = edgeBs3Curve(entityToEdge(curve));
  if (!spline) return Vorn::eInvalidInput;
  QVR_BS3_CURVE_EXTEND extension(spline);
  // A setup that returns false refuses its arguments, and neither extend call is made, so the
  // spline keeps its shape.
  if (!setup(extension)) return Vorn::eInvalidInput;
  outcome result = atEnd ? extension.extend_at_end() : extension.extend_at_start();
  return result.ok() ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

// Two points are the same up to and including a distance of get_resabs(). With a tolerance of
// 1e-6, an offset of 0.8e-6 on both x and y passes the axis tests, but its squared length of
// 1.28e-12 is above 1e-12, so the points differ.
bool samePoint(const position& a, const position& b) {
  const double tol = get_resabs();
  const vector d = a - b;
  return std::fabs(d.x()) <= tol && std::fabs(d.y()) <= tol && std::fabs(d.z()) <= tol && d.len_sq() <= tol * tol;
}
}  // namespace

// The result comes back as plain spline data, not as a kernel curve. The three arrays are appended
// to and not cleared, so the caller should pass them empty.
Vorn::ErrorStatus modelerCreateBlendCurve(EDGE* first, EDGE* second, int continuity, bool flag1, bool flag2,
                                          int& degree, bool& rational, bool& closed, bool& periodic,
                                          OvArray<OvGePoint3d>& controlPoints, OvArray<double>& knots,
                                          OvArray<double>& weights) {
  if (!first || !second || !first->geometry() || !second->geometry() || (continuity != 1 && continuity != 2))
    return Vorn::eInvalidInput;
  Curves made;
  curve* c1 = nullptr;
  if (!QVR_MAKE_CURVE::from_edge(first, true, c1).ok() || !c1) return Vorn::eGeneralModelingFailure;
  made.list.push_back(c1);
  curve* c2 = nullptr;
  if (!QVR_MAKE_CURVE::from_edge(second, true, c2).ok() || !c2) return Vorn::eGeneralModelingFailure;
  made.list.push_back(c2);
  curve* blend = nullptr;
  outcome r = QVR_MAKE_CURVE::blend_curve(continuity, c1, c2, blend, flag1, flag2, 1.0, 1.0);
  // Listed before the outcome is checked, so that a blend that came with a failure is destroyed
  // too.
  if (blend) made.list.push_back(blend);
  bs3_curve spline = splineOfCurve(blend);
  if (!r.ok() || !spline) return Vorn::eGeneralModelingFailure;
  kernel_frame(bb_none, [&] {
    bs3_curve_const_xs view(spline);
    degree = view.degree();
    rational = view.rational();
    closed = view.closed();
    periodic = view.periodic();
    for (int i = 0; i < view.num_control_points(); ++i) controlPoints.append(pointOf(view.control_point(i)));
    for (int i = 0; i < view.num_knots(); ++i) knots.append(view.knot(i));
    // For a non-rational blend the weights array is left untouched, so callers must look at
    // rational before reading it.
    if (view.rational())
      for (int i = 0; i < view.num_control_points(); ++i) weights.append(view.weight(i));
  });
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerQvrExtendSplineCurve(ENTITY*& curve, const OvArray<void*>& boundaryEdges1,
                                              const OvArray<void*>& boundaryEdges2, const OvGePlane* contactPlane,
                                              int extensionType, bool atEnd, bool unlimitFirst) {
  // Either boundary array may be empty, but not both.
  if (!entityToEdge(curve) || (boundaryEdges1.isEmpty() && boundaryEdges2.isEmpty())) return Vorn::eInvalidInput;
  if (!edgeBs3Curve(entityToEdge(curve))) return Vorn::eInvalidInput;
  // Without a contact plane, the origin and the z axis only fill the arguments: nothing is
  // projected and no contact plane is set.
  const position point = contactPlane ? positionOf(contactPlane->pointOnPlane()) : position(0, 0, 0);
  const unit_vector normal = contactPlane ? unit_vector(vectorOf(contactPlane->normal())) : unit_vector(0, 0, 1);
  Curves boundaries;
  // unlimitFirst applies to the first group alone; the second group keeps its limits.
  collectBoundaryCurves(boundaryEdges1, unlimitFirst, contactPlane != nullptr, point, normal, boundaries);
  collectBoundaryCurves(boundaryEdges2, false, contactPlane != nullptr, point, normal, boundaries);
  QVR_EXTEND_BOUNDARY::curves set;
  // The leading :: is needed because the parameter named curve hides the kernel type. The set is
  // given the pointers held by boundaries, which therefore has to live until the extension has
  // run.
  for (::curve* c : boundaries.list) set.insert(c);
  return extendSpline(curve, atEnd, [&](QVR_BS3_CURVE_EXTEND& extension) {
    extension.set_boundary_curves(set);
    if (contactPlane) extension.set_boundary_contact_plane(point, normal);
    extension.set_extension_type(extensionType);
    return true;
  });
}

Vorn::ErrorStatus modelerQvrExtendSplineByLength(ENTITY*& curve, double length, int lengthKind, int extensionType,
                                                 bool atEnd) {
  return extendSpline(curve, atEnd, [&](QVR_BS3_CURVE_EXTEND& extension) {
    extension.set_extension_type(extensionType);
    // Kind 0 limits the extension by parameter length and kind 1 by length. With another kind,
    // extendSpline returns eInvalidInput.
    if (lengthKind == 0)
      extension.set_max_param_length(length);
    else if (lengthKind == 1)
      extension.set_max_length(length);
    else
      return false;
    return true;
  });
}

int modelerQvrFilletSplines(ENTITY* first, double param1, ENTITY* second, double param2, const OvGeVector3d& normal,
                            double radius, ENTITY*& arc, double& tangentParam1, double& tangentParam2) {
  const double normalLength = normal.length();
  // Written as !(length > 0) so that a NaN length is refused along with zero; isfinite then
  // refuses an infinite one.
  if (!first || !second || !(normalLength > 0) || !std::isfinite(normalLength)) return 0;
  // From here on a return of 0 leaves arc null, while the check above returns with the caller's
  // value untouched.
  arc = nullptr;
  Curves made;
  curve* sides[2] = {nullptr, nullptr};
  ENTITY* entities[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    if (!QVR_MAKE_CURVE::from_edge(entityToEdge(entities[i]), true, sides[i]).ok() || !sides[i]) return 0;
    made.list.push_back(sides[i]);
  }
  QVR_MAKE_FILLET_ARC maker;
  maker.set_normal(unit_vector(vectorOf(normal / normalLength)));
  maker.set_radius(radius);
  for (int i = 0; i < 2; ++i) {
    // An entity that counts as a spline but whose curve is not an intcurve gets null here and goes
    // in as a general curve.
    bs3_curve spline = isSpline(entities[i]) ? splineOfCurve(sides[i]) : nullptr;
    outcome r = spline ? maker.set_bs3_curve(i, spline, 2, 2) : maker.set_curve(i, sides[i], true);
    if (!r.ok()) return 0;
  }
  QVR_MAKE_FILLET_ARC::fillet_arc result;
  if (!maker.make(param1, param2, result).ok() || !result.arc) return 0;
  // The kernel arc is only a source for the three points below, so it is destroyed with the side
  // curves.
  made.list.push_back(result.arc);
  OvGePoint3d lo, mid, hi;
  kernel_frame(bb_none, [&] {
    const interval range = result.arc->subset_range();
    position pLo = result.arc->eval_position(range.start_pt());
    position pHi = result.arc->eval_position(range.end_pt());
    const position pMid = result.arc->eval_position(range.mid_pt());
    const position qa = sides[0]->eval_position(result.param1);
    const position qb = sides[1]->eval_position(result.param2);
    // The host arc should run from the tangent point on the first curve to the one on the second.
    // If the kernel arc runs from (0,1) to (1,0) while the first curve is touched at (1,0) and the
    // second at (0,1), the ends are swapped and lo becomes (1,0). The middle point serves both
    // directions.
    if (samePoint(qa, pHi) && samePoint(qb, pLo)) std::swap(pLo, pHi);
    lo = pointOf(pLo), mid = pointOf(pMid), hi = pointOf(pHi);
  });
  arc = reinterpret_cast<ENTITY*>(new OvGeNurbCurve3d(OvGeCircArc3d(lo, mid, hi)));
  tangentParam1 = result.param1;
  tangentParam2 = result.param2;
  return 1;
}
