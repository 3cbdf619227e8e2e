/*
 * Does the plane geometry that entities share. A bulge, the tangent of a quarter of an arc's
 * included angle, is turned into centre, radius and sweep, and tessellation, area and length build
 * on that. Other functions move points between world space and an entity's plane. For
 * intersections, curvesOf breaks each entity into simple curves and intersectEntities tests every
 * pair. Nothing is kept between calls, and results in lists are appended.
 */
#include "standin/host/db/entities/dbgeom.h"

#include <algorithm>
#include <cmath>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbcoords.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gecircarc3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"

namespace standin::host::db {

// fmod keeps the sign of its input, so -pi/2 stays negative and is lifted to 3pi/2. A tiny
// negative such as -1e-20 rounds to a full turn once 2pi is added, and the last line folds that
// back to 0. Infinite and NaN input gives 0.
double normalizeAngle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double a = std::fmod(angle, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  return a >= kTwoPi ? 0.0 : a;
}

// Measuring from start lets arcs run across the zero direction: with start 3pi/2 and sweep pi, the
// angle pi/4 is 3pi/4 past the start and so inside.
bool angleInSweep(double angle, double start, double sweep) { return normalizeAngle(angle - start) <= sweep + 1e-12; }

void ecsAxes(const OvGeVector3d& normal, OvGeVector3d& xAxis, OvGeVector3d& yAxis) {
  ovdbEcs2Wcs(OvGeVector3d::kXAxis, xAxis, normal);
  ovdbEcs2Wcs(OvGeVector3d::kYAxis, yAxis, normal);
}

OvGePoint3d ecsToWorld(const OvGePoint3d& point, const OvGeVector3d& normal) {
  OvGePoint3d result = point;
  ovdbEcs2Wcs(point, result, normal);
  return result;
}

OvGePoint3d worldToEcs(const OvGePoint3d& point, const OvGeVector3d& normal) {
  OvGePoint3d result = point;
  ovdbWcs2Ecs(point, result, normal);
  return result;
}

// The negated comparison also turns away NaN. On failure unit is left untouched, and
// OvDbLine::subTransformBy relies on that to keep its old normal.
Vorn::ErrorStatus unitNormal(const OvGeVector3d& vector, OvGeVector3d& unit) {
  double length = std::sqrt(vector.lengthSqrd());
  if (!(length > 1e-300) || !std::isfinite(length)) return Vorn::eInvalidInput;
  unit = vector / length;
  return Vorn::eOK;
}

// bulge must not be zero, since the centre and the radius divide by it; callers rule out straight
// segments first. For p0 (0,0), p1 (2,0) and bulge 1 the centre is (1,0), the radius 1, and start
// angle and sweep are both pi, so the arc dips through (1,-1).
BulgeArc bulgeArc(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge) {
  double dx = p1.x - p0.x;
  double dy = p1.y - p0.y;
  double chord = std::sqrt(dx * dx + dy * dy);
  double sweep = 4.0 * std::atan(bulge);
  // Centre on the chord's bisector, at the signed distance that makes the
  // included angle.
  double f = (1.0 / bulge - bulge) / 2.0;
  OvGePoint2d center((p0.x + p1.x - dy * f) / 2.0, (p0.y + p1.y + dx * f) / 2.0);
  double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  double start = std::atan2(p0.y - center.y, p0.x - center.x);
  return {center, radius, start, sweep};
}

double bulgeThrough(const OvGePoint2d& p0, const OvGePoint2d& mid, const OvGePoint2d& p1) {
  // The bulge is tan(sweep / 4); the sweep follows from the inscribed angle at mid.
  double ax = p0.x - mid.x, ay = p0.y - mid.y, bx = p1.x - mid.x, by = p1.y - mid.y;
  double crossValue = ax * by - ay * bx;
  double dot = ax * bx + ay * by;
  // The bound scales with the dot product, so drawing size does not matter. The tiny added term
  // keeps it above zero when mid coincides with an end, which then counts as straight too.
  if (std::fabs(crossValue) < 1e-14 * (std::fabs(dot) + 1e-300)) return 0.0;
  double inscribed = std::atan2(std::fabs(crossValue), dot);  // angle p0-mid-p1
  // An inscribed angle is half the arc it faces, which is the part of the circle without mid; the
  // rest is the sweep. For (0,0), (1,-1), (2,0) the angle is pi/2, the sweep pi and the bulge 1.
  double sweep = 2.0 * (M_PI - inscribed);
  // Counter-clockwise from p0 to p1 when mid lies to the right of p0->p1.
  double side = (p1.x - p0.x) * (mid.y - p0.y) - (p1.y - p0.y) * (mid.x - p0.x);
  double bulge = std::tan(sweep / 4.0);
  return side < 0.0 ? bulge : -bulge;
}

// The arc's middle lies bulge times half the chord from the chord's middle, to the right of p0->p1
// for a positive bulge. Nothing is divided by the bulge, so zero simply gives the chord's middle.
OvGePoint2d bulgeMidpoint(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge) {
  return OvGePoint2d((p0.x + p1.x + bulge * (p1.y - p0.y)) / 2.0, (p0.y + p1.y - bulge * (p1.x - p0.x)) / 2.0);
}

// Leaving p1 out lets a chain of segments be appended in turn without doubled vertices. A half
// turn takes 32 steps: p0 and 31 points after it.
void tessellateSegment(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge, std::vector<OvGePoint2d>& out) {
  out.push_back(p0);
  if (std::fabs(bulge) < kStraightBulge) return;
  BulgeArc arc = bulgeArc(p0, p1, bulge);
  int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(arc.sweep) / (kTwoPi / 64.0))));
  for (int i = 1; i < steps; ++i) {
    double a = arc.startAngle + arc.sweep * i / steps;
    out.emplace_back(arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a));
  }
}

double bulgeSegmentArea(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge) {
  if (std::fabs(bulge) < kStraightBulge) return 0.0;
  BulgeArc arc = bulgeArc(p0, p1, bulge);
  double theta = std::fabs(arc.sweep);
  // Sector minus triangle; past a half turn the sine is negative, so large arcs need no separate
  // case. Bulge 1 on a chord of 2 gives pi/2, a half disc.
  double area = arc.radius * arc.radius * (theta - std::sin(theta)) / 2.0;
  return bulge > 0 ? area : -area;
}

double bulgeSegmentLength(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge) {
  if (std::fabs(bulge) < kStraightBulge) return p0.distanceTo(p1);
  BulgeArc arc = bulgeArc(p0, p1, bulge);
  return arc.radius * std::fabs(arc.sweep);
}

void addEllipticExtents(OvDbExtents& extents, const OvGePoint3d& center, const OvGeVector3d& a, const OvGeVector3d& b,
                        double start, double sweep) {
  auto at = [&](double t) { return center + a * std::cos(t) + b * std::sin(t); };
  extents.addPoint(at(start));
  extents.addPoint(at(start + sweep));
  for (int axis = 0; axis < 3; ++axis) {
    // Each coordinate is a[axis] cos t + b[axis] sin t, with its extremes at this angle and half a
    // turn later. Only extremes on the arc count: a unit quarter circle from 0 keeps 0 and pi/2,
    // giving the box (0,0) to (1,1).
    double t = std::atan2(b[axis], a[axis]);
    for (double candidate : {t, t + M_PI}) {
      if (angleInSweep(candidate, start, sweep)) extents.addPoint(at(candidate));
    }
  }
}

PlanarTransform planarTransform(const OvGeMatrix3d& transform, const OvGeVector3d& normal, double elevation) {
  PlanarTransform result{OvGeMatrix2d(), normal, elevation, false, 1.0, false};
  // The normal and elevation go in as the old plane and come back as the new one, so they must be
  // filled in before this call.
  result.local = transform.convertToLocal(result.normal, result.elevation);
  double angle = 0.0;
  OvGeVector2d axis;
  result.conformal = result.local.isConformal(result.scale, angle, result.mirror, axis);
  return result;
}

namespace {

void addPolylineCurves(const OvDbPolyline* polyline, std::vector<std::unique_ptr<OvGeCurve3d>>& curves) {
  unsigned int count = polyline->numVerts();
  unsigned int segments = polyline->isClosed() ? count : (count > 0 ? count - 1 : 0);
  // The count test matters for a closed polyline with one vertex, whose segment count is 1.
  // Coincident segments match neither branch and add no curve.
  for (unsigned int i = 0; i < segments && count >= 2; ++i) {
    if (polyline->segType(i) == OvDbPolyline::kArc) {
      auto arc = std::make_unique<OvGeCircArc3d>();
      polyline->getArcSegAt(i, *arc);
      curves.push_back(std::move(arc));
    } else if (polyline->segType(i) == OvDbPolyline::kLine) {
      auto line = std::make_unique<OvGeLineSeg3d>();
      polyline->getLineSegAt(i, *line);
      curves.push_back(std::move(line));
    }
  }
}

OvGeCircArc3d arcCurve(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, double start,
                       double sweep) {
  OvGeVector3d xAxis, yAxis;
  // The ECS X axis is the direction from which the arc's angles are counted, so it has to be the
  // reference vector of the curve.
  ecsAxes(normal, xAxis, yAxis);
  return OvGeCircArc3d(center, normal, xAxis, radius, start, start + sweep);
}

}  // namespace

// Curves are appended to the list. extend changes only lines and arcs: circles are already full,
// and polyline segments and the curves from moreCurvesOf stay as they are.
Vorn::ErrorStatus curvesOf(const OvDbEntity* entity, bool extend, std::vector<std::unique_ptr<OvGeCurve3d>>& curves) {
  if (const OvDbLine* line = OvDbLine::cast(entity)) {
    if (extend) {
      curves.push_back(std::make_unique<OvGeLine3d>(line->startPoint(), line->endPoint()));
    } else {
      curves.push_back(std::make_unique<OvGeLineSeg3d>(line->startPoint(), line->endPoint()));
    }
  } else if (const OvDbArc* arc = OvDbArc::cast(entity)) {
    double sweep = extend ? kTwoPi : arc->sweepAngle();
    curves.push_back(std::make_unique<OvGeCircArc3d>(
        arcCurve(arc->center(), arc->normal(), arc->radius(), arc->startAngle(), sweep)));
  } else if (const OvDbCircle* circle = OvDbCircle::cast(entity)) {
    curves.push_back(
        std::make_unique<OvGeCircArc3d>(arcCurve(circle->center(), circle->normal(), circle->radius(), 0, kTwoPi)));
  } else if (const OvDbPolyline* polyline = OvDbPolyline::cast(entity)) {
    addPolylineCurves(polyline, curves);
  } else {
    return moreCurvesOf(entity, curves);
  }
  return Vorn::eOK;
}

namespace {

bool isLinear(const OvGeCurve3d& curve) { return curve.type() == OvGe::kLineSeg3d || curve.type() == OvGe::kLine3d; }

void intersectCurves(const OvGeCurve3d& a, const OvGeCurve3d& b, OvGePoint3dArray& points) {
  OvGePoint3d p1, p2;
  int count = 0;
  if (isLinear(a) && isLinear(b)) {
    if (static_cast<const OvGeLinearEnt3d&>(a).intersectWith(static_cast<const OvGeLinearEnt3d&>(b), p1)) {
      points.append(p1);
    }
    return;
  }
  // A curve that is neither straight nor circular, on either side, goes to sampling. The null
  // direction asks for meetings in space, not for those seen along a view.
  if (a.type() != OvGe::kCircArc3d && !isLinear(a)) {
    intersectSampled(a, b, nullptr, points);
    return;
  }
  if (b.type() != OvGe::kCircArc3d && !isLinear(b)) {
    intersectSampled(a, b, nullptr, points);
    return;
  }
  bool found = false;
  // In a mixed pair the circle is the object asked and the straight curve the argument, whichever
  // came first. count then tells how many of p1 and p2 are filled: 1 for a tangent, 2 for a
  // secant.
  if (isLinear(a)) {
    found = static_cast<const OvGeCircArc3d&>(b).intersectWith(static_cast<const OvGeLinearEnt3d&>(a), count, p1, p2);
  } else if (isLinear(b)) {
    found = static_cast<const OvGeCircArc3d&>(a).intersectWith(static_cast<const OvGeLinearEnt3d&>(b), count, p1, p2);
  } else {
    found = static_cast<const OvGeCircArc3d&>(a).intersectWith(static_cast<const OvGeCircArc3d&>(b), count, p1, p2);
  }
  if (!found) return;
  if (count >= 1) points.append(p1);
  if (count >= 2) points.append(p2);
}

}  // namespace

Vorn::ErrorStatus intersectEntities(const OvDbEntity* first, const OvDbEntity* second, OvDb::Intersect type,
                                    OvGePoint3dArray& points) {
  std::vector<std::unique_ptr<OvGeCurve3d>> mine, theirs;
  bool extendFirst = type == OvDb::kExtendThis || type == OvDb::kExtendBoth;
  bool extendSecond = type == OvDb::kExtendArg || type == OvDb::kExtendBoth;
  Vorn::ErrorStatus status = curvesOf(first, extendFirst, mine);
  if (status == Vorn::eOK) status = curvesOf(second, extendSecond, theirs);
  if (status != Vorn::eOK) return status;
  // Both curve lists are complete before this point, so an unsupported entity leaves points
  // unchanged. Repeats are not filtered: a crossing at a vertex shared by two segments can be
  // appended once for each. No meeting at all is still eOK.
  for (const auto& a : mine) {
    for (const auto& b : theirs) intersectCurves(*a, *b, points);
  }
  return Vorn::eOK;
}

}  // namespace standin::host::db
