// Curves moved along a direction onto a plane: the image of a line is a
// line, that of a circle, arc or ellipse an ellipse (a line where the
// direction lies in its plane), that of a spline the spline over the moved
// control points (a parallel projection is affine).
#include <cmath>
#include <memory>
#include <vector>

#include "host/dbcurve.h"
#include "host/dbellipse.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "host/gecircarc3d.h"
#include "host/geellipArc3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve3d.h"
#include "host/geplane.h"
#include "standin/host/db/entities/dbgeom.h"

namespace db = standin::host::db;

namespace {

// Turns an entity into its single geometric curve and, for a projection, into a new entity on the
// plane. getProjectedCurve builds one matrix and picks a helper by curve type. Each helper
// allocates its result and sets out just when it returns eOK, so the pointer cleared at the start
// stays null on failure. Nothing here keeps the result, so it is the caller's to delete. This
// tolerance decides when an image has shrunk to a point.
constexpr double kPointTol = 1e-10;

Vorn::ErrorStatus lineBetween(const OvGePoint3d& a, const OvGePoint3d& b, OvDbCurve*& out) {
  // A line that runs along the projection direction lands on one point.
  if (a.distanceTo(b) <= kPointTol) return Vorn::eDegenerateGeometry;
  out = new OvDbLine(a, b);
  return Vorn::eOK;
}

// An elliptical arc's image; an image of zero width becomes the segment
// its points cover.
Vorn::ErrorStatus projectedEllipse(OvGeEllipArc3d arc, const OvGeMatrix3d& m, OvDbCurve*& out) {
  const double start = arc.startAng(), end = arc.endAng();
  // The half axes are moved as full-length vectors. Their images need not be perpendicular, but
  // their cross product still tells whether the image has any width.
  const OvGeVector3d u = m * (arc.majorAxis() * arc.majorRadius());
  const OvGeVector3d v = m * (arc.minorAxis() * arc.minorRadius());
  const OvGeVector3d across = u.crossProduct(v);
  if (across.length() <= kPointTol * std::max(1.0, u.length() * v.length())) {
    // Points c + u cos t + v sin t on one line: the extremes along it.
    const OvGePoint3d c = m * arc.center();
    // The longer image gives the direction, as the shorter may be close to zero.
    const OvGeVector3d along = u.length() >= v.length() ? u : v;
    if (along.length() <= kPointTol) return Vorn::eDegenerateGeometry;
    const OvGeVector3d dir = along / along.length();
    double lo = 0, hi = 0;
    // Both ends of the sweep are sampled, so a partial arc covers no more than its own stretch. A
    // full circle of radius 2 seen edge on has u of length 2 and v zero: s runs from -2 to 2 and
    // the segment is 4 long.
    const int steps = 720;
    for (int i = 0; i <= steps; ++i) {
      const double t = start + (end - start) * i / steps;
      const double s = (u * std::cos(t) + v * std::sin(t)).dotProduct(dir);
      if (i == 0 || s < lo) lo = s;
      if (i == 0 || s > hi) hi = s;
    }
    return lineBetween(c + dir * lo, c + dir * hi, out);
  }
  arc.transformBy(m);
  // Capped so that the ratio handed to the ellipse cannot exceed 1.
  const double ratio = std::min(1.0, arc.minorRadius() / arc.majorRadius());
  out = new OvDbEllipse(arc.center(), arc.normal(), arc.majorAxis() * arc.majorRadius(), ratio, arc.startAng(),
                        arc.endAng());
  return Vorn::eOK;
}

Vorn::ErrorStatus projectedSpline(OvGeNurbCurve3d nurb, const OvGeMatrix3d& m, bool closed, OvDbCurve*& out) {
  nurb.transformBy(m);
  int degree = 0;
  bool rational = false, periodic = false;
  OvGeKnotVector knotVector;
  OvArray<OvGePoint3d> points;
  OvArray<double> weights;
  nurb.getDefinitionData(degree, rational, periodic, knotVector, points, weights);
  bool allOnePoint = true;
  // Comparing with the first point is enough to see a total collapse. An empty or one-point list
  // also counts as degenerate.
  for (int i = 1; i < points.length(); ++i) allOnePoint = allOnePoint && points[i].distanceTo(points[0]) <= kPointTol;
  if (allOnePoint) return Vorn::eDegenerateGeometry;
  OvArray<double> knots;
  for (int i = 0; i < knotVector.length(); ++i) knots.append(knotVector[i]);
  auto* spline = new OvDbSpline(degree, rational, closed, periodic, points, knots, weights);
  // A constructor returns no status, so isNull is how a refused definition shows; the object is
  // then freed here.
  if (spline->isNull()) {
    delete spline;
    return Vorn::eDegenerateGeometry;
  }
  out = spline;
  return Vorn::eOK;
}

}  // namespace

Vorn::ErrorStatus OvDbCurve::getOvGeCurve(OvGeCurve3d*& curve, const OvGeTol&) const {
  curve = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  std::vector<std::unique_ptr<OvGeCurve3d>> curves;
  // An entity made of several curves, or of none, has no single curve to give.
  if (db::curvesOf(this, false, curves) != Vorn::eOK || curves.size() != 1) return Vorn::eNotApplicable;
  // release passes ownership to the caller; without it the vector would delete the curve on
  // return.
  curve = curves.front().release();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCurve::getProjectedCurve(const OvGePlane& plane, const OvGeVector3d& direction,
                                               OvDbCurve*& projected) const {
  projected = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  // A direction lying in the plane never meets it, so no projection exists.
  if (!plane.isValid() || direction.isZeroLength() || direction.isPerpendicularTo(plane.normal()))
    return Vorn::eInvalidInput;
  std::vector<std::unique_ptr<OvGeCurve3d>> curves;
  if (db::curvesOf(this, false, curves) != Vorn::eOK || curves.size() != 1) return Vorn::eNotApplicable;
  const OvGeMatrix3d m = OvGeMatrix3d::projection(plane, direction);
  const OvGeCurve3d& curve = *curves.front();
  switch (curve.type()) {
    case OvGe::kLineSeg3d: {
      const auto& seg = static_cast<const OvGeLineSeg3d&>(curve);
      return lineBetween(m * seg.startPoint(), m * seg.endPoint(), projected);
    }
    case OvGe::kCircArc3d:
      // A circle goes in as an ellipse with equal radii, so one helper serves both.
      return projectedEllipse(OvGeEllipArc3d(static_cast<const OvGeCircArc3d&>(curve)), m, projected);
    case OvGe::kEllipArc3d:
      return projectedEllipse(static_cast<const OvGeEllipArc3d&>(curve), m, projected);
    case OvGe::kNurbCurve3d:
      // The definition data read in projectedSpline has no closed flag, so it is taken from the
      // entity.
      return projectedSpline(static_cast<const OvGeNurbCurve3d&>(curve), m, isClosed(), projected);
    default:
      return Vorn::eNotApplicable;
  }
}
