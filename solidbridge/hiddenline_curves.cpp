// Hidden-line curve conversion: one piece of an edge curve becomes one host
// curve entity, flattened onto the projection plane when asked.
#include "solidbridge/hiddenline_curves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "host/geknotvector.h"
#include "host/geplane.h"
#include "kernel/curves.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/crvutil_projection.h"

namespace {

constexpr double kTol = 1e-10;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Normals within this of the z axis in x and y take their reference
// direction from the y axis (the arbitrary-axis rule).
constexpr double kArbitraryAxis = 0.015625;

OvGePoint3d hostPoint(const position& p) { return crvutil::pointOf(p); }
OvGeVector3d hostVector(const vector& v) { return crvutil::vectorOf(v); }

// Vectors shorter than the tolerance are returned unchanged, because normalising them would divide
// by almost nothing.
vector unitOrAsIs(const vector& v) { return v.len() < kTol ? v : vector(normalise(v)); }

// The reference direction arcs measure their angles from.
vector arcReference(const vector& n) {
  // These are the cross products y × n and z × n, so the result is perpendicular to the normal but
  // not of unit length. A normal along z gives the x axis, and one along x gives the y axis.
  if (std::fabs(n.x()) < kArbitraryAxis && std::fabs(n.y()) < kArbitraryAxis) return vector(n.z(), 0, -n.x());
  return vector(-n.y(), n.x(), 0);
}

OvDbEntity* coloured(OvDbEntity* entity) {
  if (entity) entity->setColorIndex(256, true);
  return entity;
}

// The projected ellipse's arc between the feet of the piece's ends, or the
// host's projection of the unprojected piece when the feet's parameters
// cannot be found.
Vorn::ErrorStatus projectedArc(const ellipse& original, const ellipse& projected, position foot1, position foot2,
                               double start, double end, OvGePlane& hostPlane, OvDbEntity*& out) {
  // Parameters run the other way round when the projected normal opposes the original one.
  // Swapping the feet keeps the arc on the piece's side instead of giving the rest of the ellipse.
  if (projected.normal() % original.normal() < 0) std::swap(foot1, foot2);
  double t1 = 0, t2 = 0;
  const outcome found = kernel_frame(bb_none, [&] {
    t1 = projected.param(foot1);
    t2 = projected.param(foot2);
  });
  if (found.ok()) {
    makeArcOrEllipseEntity(projected, t1, t2, out);
    return Vorn::eOK;
  }
  OvDbEntity* flat = nullptr;
  makeArcOrEllipseEntity(original, start, end, flat);
  // Owns the unprojected entity, which is needed only as the source of the projection, and frees
  // it on each return below.
  std::unique_ptr<OvDbEntity> temporary(flat);
  OvDbCurve* asCurve = OvDbCurve::cast(flat);
  if (!asCurve) return Vorn::eInvalidInput;
  OvDbCurve* image = nullptr;
  const Vorn::ErrorStatus status = asCurve->getProjectedCurve(hostPlane, hostPlane.normal(), image);
  if (status != Vorn::eOK) {
    delete image;
    return status;
  }
  out = coloured(image);
  return Vorn::eOK;
}

Vorn::ErrorStatus convertEllipse(const ellipse& e, double start, double end, bool project, const plane& onto,
                                 OvGePlane& hostPlane, OvDbEntity*& out) {
  if (!project) {
    makeArcOrEllipseEntity(e, start, end, out);
    return Vorn::eOK;
  }
  const position foot1 = onto.point_perp(e.eval_position(start));
  const position foot2 = onto.point_perp(e.eval_position(end));
  // An ellipse whose plane stands perpendicular to the projection plane is seen edge-on, so its
  // image is straight and a line between the feet replaces it.
  if (std::fabs(onto.normal() % e.normal()) < get_resabs()) return makeLineEntity(foot1, foot2, out);
  vector major = e.major_axis();
  // The vector product of the unit normal and the major axis has the major axis's length, so
  // scaling it by the ratio gives the true minor axis: length 10 and ratio 0.5 give 5.
  vector minor = e.radius_ratio() * (e.normal() * major);
  if (unit_vector(major).is_zero(0) || unit_vector(minor).is_zero(0)) return Vorn::eDegenerateGeometry;
  position centre = e.centre();
  projectEllipseData(onto.root_point(), onto.normal(), onto.normal(), centre, major, minor);
  if (major.len() < kTol) return Vorn::eOK;  // no entity
  const ellipse flat(centre, onto.normal(), major, minor.len() / major.len(), 0.0);
  // A full turn skips the search by feet, since both ends project to the same point and could not
  // define a span.
  if (std::fabs(std::fabs(start - end) - kTwoPi) <= kTol) {
    makeArcOrEllipseEntity(flat, start, end, out);
    return Vorn::eOK;
  }
  return projectedArc(e, flat, foot1, foot2, start, end, hostPlane, out);
}

}  // namespace

// Ends closer than the tolerance are refused as degenerate, and out is then left as it was.
Vorn::ErrorStatus makeLineEntity(const position& start, const position& end, OvDbEntity*& out) {
  if (distance_to_point(start, end) < kTol) return Vorn::eDegenerateGeometry;
  out = coloured(new OvDbLine(hostPoint(start), hostPoint(end)));
  return Vorn::eOK;
}

void makeArcOrEllipseEntity(const ellipse& e, double start, double end, OvDbEntity*& out) {
  out = nullptr;
  // The kernel ellipse's parameters count from its major axis.
  start -= e.param_off();
  end -= e.param_off();
  const double span = std::fabs(start - end);
  // A zero span is taken as a full turn as well, so start and end both at 1 become 0 to 2π, just
  // as 1 to 1 + 2π does.
  if (span < kTol || std::fabs(span - kTwoPi) < kTol) start = 0, end = kTwoPi;
  const OvGePoint3d centre = hostPoint(e.centre());
  const OvGeVector3d normal = hostVector(e.normal());
  if (std::fabs(e.radius_ratio() - 1) < kTol) {
    const double radius = e.major_axis().len();
    if ((start < kTol && end > kTwoPi - kTol) || (end < kTol && start > kTwoPi - kTol)) {
      out = coloured(new OvDbCircle(centre, normal, radius));
      return;
    }
    const vector x = unitOrAsIs(arcReference(e.normal()));
    const vector a = unitOrAsIs(e.major_axis());
    // Rounding can push the product of two unit vectors slightly past 1, where acos has no result,
    // hence the clamp.
    double theta = std::acos(std::clamp(x % a, -1.0, 1.0));
    // Turns kernel angles, counted from the major axis, into arc angles counted from the reference
    // direction. With normal z and major axis y the reference is x and theta becomes -π/2, so a
    // start of 0 moves to π/2.
    if ((x * a) % e.normal() > 0) theta = -theta;
    if (std::fabs(theta) > kTol) start -= theta, end -= theta;
    out = coloured(new OvDbArc(centre, normal, radius, start, end));
    return;
  }
  auto* el = new OvDbEllipse(centre, normal, hostVector(e.major_axis()), e.radius_ratio(), 0.0, kTwoPi);
  el->setStartParam(start);
  el->setEndParam(end);
  out = coloured(el);
}

void makeSplineEntity(bool project, const plane& onto, const intcurve& curve, double start, double end,
                      OvDbEntity*& out) {
  out = nullptr;
  bs3_curve spline = curve.cur();
  if (!spline) return;
  const interval range = bs3_curve_range(spline);
  const double low = std::min(range.start_pt(), range.end_pt());
  const double high = std::max(range.start_pt(), range.end_pt());
  // Parameters of a reversed curve are the negated, swapped ones of its spline: on a spline over 2
  // to 5, the piece -5 to -2 becomes 2 to 5 and the second pass leaves it. If the first swap does
  // not bring the piece into range, the second restores the original values.
  for (int pass = 0; pass < 2; ++pass) {
    const bool belowLow = start <= low + kTol && end <= low + kTol;
    const bool aboveHigh = start >= high - kTol && end >= high - kTol;
    if (belowLow || aboveHigh) std::tie(start, end) = std::pair(-end, -start);
  }
  bs3_curve piece = bs3_curve_subset(spline, interval(start, end), 0.0);
  if (!piece) return;
  int dim = 0, degree = 0, rational = 0, count = 0, knotCount = 0;
  position* points = nullptr;
  double* weights = nullptr;
  double* knots = nullptr;
  bs3_curve_to_array(piece, dim, degree, rational, count, points, weights, knotCount, knots);
  bs3_curve_delete(piece);
  OvArray<OvGePoint3d> hostPoints;
  OvArray<double> hostWeights, hostKnots;
  // Perpendicular projection is affine, so projecting the control points projects the whole curve
  // exactly, and the weights and knots can stay as they are.
  for (int i = 0; i < count; ++i) hostPoints.append(hostPoint(project ? onto.point_perp(points[i]) : points[i]));
  if (weights)
    for (int i = 0; i < count; ++i) hostWeights.append(weights[i]);
  for (int i = 0; i < knotCount; ++i) hostKnots.append(knots[i]);
  delete[] points;
  delete[] weights;
  delete[] knots;
  auto* entity = new OvDbSpline(degree, rational != 0, false, false, hostPoints, hostKnots, hostWeights, 0.0,
                                OvGeKnotVector::globalKnotTolerance);
  // A spline the host could not build is deleted and out stays null, which convertCurveSegment
  // reports as invalid input.
  if (entity->isNull()) {
    delete entity;
    return;
  }
  out = coloured(entity);
}

Vorn::ErrorStatus convertCurveSegment(const CURVE* edgeCurve, double start, double end, bool project,
                                      OvGePlane* hostPlane, OvDbEntity*& entity, const transf& placement) {
  entity = nullptr;
  curve* raw = nullptr;
  // The copy lets the placement be applied without moving the edge's own curve. If copying fails
  // inside the kernel frame, raw stays null and the call ends as invalid input.
  if (edgeCurve) kernel_frame(bb_none, [&] { raw = edgeCurve->equation().make_copy(); });
  std::unique_ptr<curve> copy(raw);
  if (!copy || (project && !hostPlane)) return Vorn::eInvalidInput;
  *copy *= placement;
  const plane onto = hostPlane ? plane(crvutil::positionOf(hostPlane->pointOnPlane()),
                                       unit_vector(crvutil::vectorOf(hostPlane->normal())))
                               : plane();
  Vorn::ErrorStatus status = Vorn::eOK;
  switch (copy->type()) {
    case straight_type: {
      position a = copy->eval_position(start), b = copy->eval_position(end);
      if (project) a = onto.point_perp(a), b = onto.point_perp(b);
      status = makeLineEntity(a, b, entity);
      break;
    }
    case ellipse_type: {
      // Stands in only when nothing is projected, because a projection without a host plane was
      // refused above.
      OvGePlane none;
      status = convertEllipse(static_cast<const ellipse&>(*copy), start, end, project, onto,
                              hostPlane ? *hostPlane : none, entity);
      break;
    }
    case intcurve_type:
      makeSplineEntity(project, onto, static_cast<const intcurve&>(*copy), start, end, entity);
      break;
    default:
      break;
  }
  if (status != Vorn::eOK) return status;
  // Success without an entity, as from an ellipse that projects to nothing, an unusable spline or
  // another curve type, is turned into an error here, so eOK guarantees an entity.
  return entity ? Vorn::eOK : Vorn::eInvalidInput;
}
