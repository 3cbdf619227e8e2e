// Intersections of curve entities whose curves have no closed form against
// each other (ellipses, splines, 3D polylines) and every projected request:
// both curves are sampled, close sample segments give start values, and
// Gauss-Newton on the two parameters refines them. With a projection
// direction the distance is measured in the plane across that direction and
// the points returned lie on the first curve.
#include <cmath>
#include <memory>
#include <vector>

#include "host/db3dpolyline.h"
#include "host/dbellipse.h"
#include "host/dbspline.h"
#include "host/geellipArc3d.h"
#include "host/geinterval.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/genurbcurve3d.h"
#include "host/geplane.h"
#include "standin/host/db/entities/dbgeom.h"

namespace standin::host::db {

namespace {

// Finds where two curves meet by pairing their sample segments and refining each close pair.
// intersectEntitiesProjected gets the curves of both entities and passes every pair to
// intersectSampled, while moreCurvesOf turns ellipses, splines and 3D polylines into such curves.
// Sampled carries the samples together with the parameter range that refine must stay in. It
// borrows its curve, which therefore has to outlive it. Points are appended to the caller's array,
// and what is already there is neither cleared nor compared.
struct Sampled {
  const OvGeCurve3d* curve;
  double low, high;
  std::vector<double> params;
  std::vector<OvGePoint3d> points;
};

bool isLinearCurve(const OvGeCurve3d& curve) {
  return curve.type() == OvGe::kLineSeg3d || curve.type() == OvGe::kLine3d;
}

// Drops the part of v along dir, which must be a unit vector; a null dir keeps full 3D distance.
// With dir on the z axis, (1, 2, 3) becomes (1, 2, 0).
OvGeVector3d across(const OvGeVector3d& v, const OvGeVector3d* dir) {
  return dir == nullptr ? v : v - *dir * v.dotProduct(*dir);
}

// The curve's bounded range; an unbounded line gets the stretch that covers
// the other curve's samples.
void rangeOf(const OvGeCurve3d& curve, const std::vector<OvGePoint3d>& other, double& low, double& high) {
  OvGeInterval interval;
  curve.getInterval(interval);
  if (interval.isBounded()) {
    interval.getBounds(low, high);
    return;
  }
  // The range grows one unit past each point's parameter: points at 3 and 8 give -1 to 9. With no
  // points it stays -1 to 1.
  low = -1.0;
  high = 1.0;
  for (const OvGePoint3d& p : other) {
    const double t = curve.paramOf(curve.closestPointTo(p));
    low = std::fmin(low, t - 1.0);
    high = std::fmax(high, t + 1.0);
  }
}

Sampled sample(const OvGeCurve3d& curve, const std::vector<OvGePoint3d>& other) {
  Sampled s{&curve, 0, 0, {}, {}};
  rangeOf(curve, other, s.low, s.high);
  // A straight curve equals its chord, so one segment is enough. Two curves at 256 segments make
  // 65536 pairs to test, so raising these counts is costly.
  const int count = isLinearCurve(curve) ? 1 : curve.type() == OvGe::kCircArc3d ? 64 : 256;
  for (int i = 0; i <= count; ++i) {
    const double t = s.low + (s.high - s.low) * i / count;
    s.params.push_back(t);
    s.points.push_back(curve.evalPoint(t));
  }
  return s;
}

// Seventeen points that merely tell rangeOf how far an unbounded partner must reach. An unbounded
// curve has no such points and returns an empty list.
std::vector<OvGePoint3d> coarsePoints(const OvGeCurve3d& curve) {
  OvGeInterval interval;
  curve.getInterval(interval);
  std::vector<OvGePoint3d> points;
  if (!interval.isBounded()) return points;
  double low = 0, high = 0;
  interval.getBounds(low, high);
  for (int i = 0; i <= 16; ++i) points.push_back(curve.evalPoint(low + (high - low) * i / 16));
  return points;
}

// Refines (s, t) so that the curves meet (across dir); false when they do not.
bool refine(const Sampled& a, const Sampled& b, const OvGeVector3d* dir, double& s, double& t, double scale) {
  for (int iteration = 0; iteration < 40; ++iteration) {
    const OvGeVector3d f = across(a.curve->evalPoint(s) - b.curve->evalPoint(t), dir);
    // Tested before the derivatives are used, so a start value that already meets is accepted even
    // where the curves are tangent.
    if (f.length() <= 1e-10 * scale) return true;
    const OvGeVector3d ja = across(a.curve->evalDerivative(s), dir);
    // Negated because f is a(s) - b(t), whose derivative in t is -b'(t).
    const OvGeVector3d jb = across(b.curve->evalDerivative(t), dir) * -1.0;
    // Normal equations of the 3x2 system [ja jb] (ds, dt) = -f.
    const double m11 = ja.dotProduct(ja), m12 = ja.dotProduct(jb), m22 = jb.dotProduct(jb);
    const double r1 = -ja.dotProduct(f), r2 = -jb.dotProduct(f);
    const double det = m11 * m22 - m12 * m12;
    // A vanishing determinant means the two directions are parallel across dir, or one of them is
    // zero, so no single step exists. The negated test also catches NaN.
    if (!(std::fabs(det) > 1e-30)) return false;
    // Cramer's rule, clamped to the sampled range so that evaluation stays on the curves and an
    // end point can be reached. With ja = (1, 0, 0), jb = (0, -1, 0) and f = (0.5, 0.2, 0), the
    // step is ds = -0.5, dt = 0.2, which cancels f.
    s = std::fmin(std::fmax(s + (r1 * m22 - r2 * m12) / det, a.low), a.high);
    t = std::fmin(std::fmax(t + (m11 * r2 - m12 * r1) / det, b.low), b.high);
  }
  // After 40 steps a gap a hundred times wider is accepted, which lets in slowly converging cases
  // such as touching curves.
  return across(a.curve->evalPoint(s) - b.curve->evalPoint(t), dir).length() <= 1e-8 * scale;
}

}  // namespace

void intersectSampled(const OvGeCurve3d& first, const OvGeCurve3d& second, const OvGeVector3d* direction,
                      OvGePoint3dArray& points) {
  OvGeVector3d unit;
  const OvGeVector3d* dir = nullptr;
  if (direction != nullptr && !direction->isZeroLength()) {
    unit = *direction;
    unit.normalize();
    dir = &unit;
  }
  // The order matters: the first curve's samples decide how far an unbounded second curve is
  // followed.
  const Sampled a = sample(first, coarsePoints(second));
  const Sampled b = sample(second, a.points);
  // Makes the tolerances relative to the first curve's coordinates, with a floor of 1. A sample at
  // (300, -400, 0) gives 700, so refine converges at 7e-8.
  double scale = 1.0;
  for (const OvGePoint3d& p : a.points) scale = std::fmax(scale, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
  std::vector<OvGePoint3d> found;
  for (size_t i = 0; i + 1 < a.points.size(); ++i) {
    const double la = across(a.points[i + 1] - a.points[i], dir).length();
    for (size_t j = 0; j + 1 < b.points.size(); ++j) {
      const double lb = across(b.points[j + 1] - b.points[j], dir).length();
      const OvGeVector3d gap = across((a.points[i] + (a.points[i + 1] - a.points[i]) * 0.5) -
                                          (b.points[j] + (b.points[j + 1] - b.points[j]) * 0.5),
                                      dir);
      // Straight segments that cross have midpoints no more than half of la + lb apart; 0.6 leaves
      // room for the bow between samples. Lengths 1 and 3 could cross up to a gap of 2, and pairs
      // up to 2.4 are tried.
      if (gap.length() > (la + lb) * 0.6 + 1e-9 * scale) continue;
      double s = 0.5 * (a.params[i] + a.params[i + 1]);
      double t = 0.5 * (b.params[j] + b.params[j + 1]);
      if (!refine(a, b, dir, s, t, scale)) continue;
      const OvGePoint3d p = first.evalPoint(s);
      bool known = false;
      // Neighbouring segment pairs often refine to the same meeting point, so the first one found
      // is kept.
      for (const OvGePoint3d& q : found) known = known || q.distanceTo(p) <= 1e-7 * scale;
      if (!known) found.push_back(p);
    }
  }
  for (const OvGePoint3d& p : found) points.append(p);
}

Vorn::ErrorStatus moreCurvesOf(const OvDbEntity* entity, std::vector<std::unique_ptr<OvGeCurve3d>>& curves) {
  if (const OvDbEllipse* ellipse = OvDbEllipse::cast(entity)) {
    OvGeVector3d major = ellipse->majorAxis(), minor = ellipse->minorAxis();
    // The lengths have to be taken before the axes are normalised, since the arc wants directions
    // and radii separately.
    const double majorRadius = major.length(), minorRadius = minor.length();
    major.normalize();
    minor.normalize();
    curves.push_back(std::make_unique<OvGeEllipArc3d>(ellipse->center(), major, minor, majorRadius, minorRadius,
                                                      ellipse->startAngle(), ellipse->endAngle()));
    return Vorn::eOK;
  }
  if (const OvDbSpline* spline = OvDbSpline::cast(entity)) {
    if (spline->curve() == nullptr) return Vorn::eDegenerateGeometry;
    curves.push_back(std::make_unique<OvGeNurbCurve3d>(*spline->curve()));
    return Vorn::eOK;
  }
  if (const OvDb3dPolyline* polyline = OvDb3dPolyline::cast(entity)) {
    OvDbSpline* fit = nullptr;
    if (polyline->getSpline(fit) == Vorn::eOK) {
      // The spline handed back is deleted here, so the curve stored is a copy of its geometry.
      std::unique_ptr<OvDbSpline> own(fit);
      curves.push_back(std::make_unique<OvGeNurbCurve3d>(*own->curve()));
      return Vorn::eOK;
    }
    std::vector<OvGePoint3d> vertices;
    std::unique_ptr<OvDbObjectIterator> it(polyline->vertexIterator());
    for (it->start(); !it->done(); it->step()) {
      if (const auto* vertex = OvDb3dPolylineVertex::cast(it->entity())) vertices.push_back(vertex->position());
    }
    // Three vertices A, B, C closed give AB, BC and CA. With two, a closing segment would only
    // retrace the first.
    if (polyline->isClosed() && vertices.size() > 2) vertices.push_back(vertices.front());
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list. Fewer than two
    // vertices add no curve and still return eOK.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      curves.push_back(std::make_unique<OvGeLineSeg3d>(vertices[i], vertices[i + 1]));
    }
    return Vorn::eOK;
  }
  return Vorn::eNotImplementedYet;
}

Vorn::ErrorStatus intersectEntitiesProjected(const OvDbEntity* first, const OvDbEntity* second, OvDb::Intersect type,
                                             const OvGePlane& plane, OvGePoint3dArray& points) {
  std::vector<std::unique_ptr<OvGeCurve3d>> mine, theirs;
  const bool extendFirst = type == OvDb::kExtendThis || type == OvDb::kExtendBoth;
  const bool extendSecond = type == OvDb::kExtendArg || type == OvDb::kExtendBoth;
  Vorn::ErrorStatus status = curvesOf(first, extendFirst, mine);
  if (status == Vorn::eOK) status = curvesOf(second, extendSecond, theirs);
  // Both entities must convert before any pair is intersected, so a failure adds no points.
  if (status != Vorn::eOK) return status;
  const OvGeVector3d normal = plane.normal();
  for (const auto& a : mine) {
    for (const auto& b : theirs) intersectSampled(*a, *b, &normal, points);
  }
  return Vorn::eOK;
}

}  // namespace standin::host::db
