// OvGeCircArc3d: construction, the arc's axes, evaluation, closest points,
// box and intersections in space; the rest is shared with OvGeCircArc2d
// (gecircarc.inc).
#include "host/gecircarc3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/geboundblock3d.h"
#include "host/geline3d.h"
#include "host/gelinearent3d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim3;
#define GE_CLASS_NAME OvGeCircArc3d
#include "standin/host/ge/gecircarc.inc"

OvGeCircArc3d::OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) {
  set(center, normal, radius);
}

OvGeCircArc3d::OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec,
                             double radius, double startAngle, double endAngle) {
  set(center, normal, refVec, radius, startAngle, endAngle);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) {
  // Without a normal there is no plane, so the arc stays as it was.
  if (normal.isZeroLength()) return *this;
  // The caller gives no reference direction, so perpVector supplies one in the circle's plane;
  // that is where angle 0 lies.
  return set(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec,
                                  double radius, double startAngle, double endAngle) {
  // All refusals come before the first assignment, so the arc is either replaced completely or not
  // at all.
  if (normal.isZeroLength() || refVec.isZeroLength() || refVec.isParallelTo(normal)) return *this;
  mCenter = center;
  // setAxes accepts only perpendicular vectors, so the part of refVec along the normal is removed
  // first. With normal +z, a refVec of (1, 0, 1) becomes (1, 0, 0).
  setAxes(normal, refVec.orthoProject(normal));
  mRadius = std::fabs(radius);
  return setAngles(startAngle, endAngle);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end,
                                  OvGe::ErrorCondition& flag) {
  const OvGeVector3d a = start - end;
  const OvGeVector3d b = point - end;
  // Collinear points would make a x b zero, and the centre is divided by its squared length.
  if (noCircle(start, point, end, a, b, flag)) return *this;
  // Circumcentre of the triangle.
  const OvGeVector3d axb = a.crossProduct(b);
  // For (1, 0, 2), (0, 1, 2), (-1, 0, 2): a = (2, 0, 0), b = (1, 1, 0) and a x b = (0, 0, 2). The
  // numerator is (0, 4, 0) x (0, 0, 2) = (8, 0, 0), divided by 2 * 4, so the centre is end + (1,
  // 0, 0) = (0, 0, 2).
  const OvGePoint3d center =
      end + (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(axb) / (2.0 * axb.lengthSqrd());
  // The normal about which start, point, end run counter-clockwise.
  const OvGeVector3d normal = (point - start).crossProduct(end - point).normal();
  flag = OvGe::kOk;
  mCenter = center;
  mNormal = normal;
  // Pointing the reference vector at the start makes the start angle 0, so the end angle is the
  // sweep itself.
  mRefVec = (start - center).normal();
  mRadius = start.distanceTo(center);
  mStartAng = 0.0;
  // angleOf works from the centre, normal and reference vector, so it can only be called once
  // these hold the new circle.
  mEndAng = angleOf(end);
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::transformBy(const OvGeMatrix3d& m) {
  // Reference and second axis follow the matrix; the normal is their cross
  // product, so a mirroring matrix flips it and every angle keeps its point.
  const OvGeVector3d ref = m * mRefVec;
  // The second axis is taken through the matrix while the old normal and reference vector are
  // still in place.
  const OvGeVector3d second = m * mNormal.crossProduct(mRefVec);
  mCenter.transformBy(m);
  mRadius *= m.scale();
  const OvGeVector3d normal = ref.crossProduct(second);
  if (!ref.isZeroLength() && !normal.isZeroLength()) setAxes(normal, ref);
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::reverseParam() {
  // Taken before the normal and angles change, because endPoint() depends on them. Flipping the
  // normal turns the sense, and with the old end as angle 0, parameter t gives the point of old
  // parameter mEndAng - t.
  const OvGeVector3d endDirection = endPoint() - mCenter;
  const double sweep = mEndAng - mStartAng;
  if (!endDirection.isZeroLength()) mRefVec = endDirection.normal();
  mNormal = -mNormal;
  mStartAng = 0.0;
  mEndAng = sweep;
  return *this;
}

bool OvGeCircArc3d::setInterval(const OvGeInterval& interval) {
  // An arc needs two finite angles; an interval open at either side is refused and the angles
  // stay.
  if (!interval.isBounded()) return false;
  setAngles(interval.lowerBound(), interval.upperBound());
  return true;
}

OvGePoint3d OvGeCircArc3d::evalPoint(double param) const {
  // The normal and reference vector are perpendicular unit vectors, so their cross product is the
  // unit second axis and the point lies exactly one radius from the centre.
  return mCenter + (mRefVec * std::cos(param) + mNormal.crossProduct(mRefVec) * std::sin(param)) * mRadius;
}

OvGeVector3d OvGeCircArc3d::evalDerivative(double param) const {
  return (mNormal.crossProduct(mRefVec) * std::cos(param) - mRefVec * std::sin(param)) * mRadius;
}

double OvGeCircArc3d::angleOf(const OvGePoint3d& point) const {
  const OvGeVector3d v = point - mCenter;
  // Both axes lie in the arc's plane, so any height of the point above that plane drops out of the
  // angle.
  return normalizeAngle(std::atan2(v.dotProduct(mNormal.crossProduct(mRefVec)), v.dotProduct(mRefVec)));
}

OvGePoint3d OvGeCircArc3d::closestPointTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  // The point's direction in the arc's plane decides; on the axis every
  // point of a full circle is as near, and the start is taken.
  const OvGeVector3d inPlane = (point - mCenter).orthoProject(mNormal);
  if (inPlane.isZeroLength(tol)) return startPoint();
  // Counting on from the start angle places the parameter in the same turn as the sweep, also when
  // the sweep passes a full turn.
  return nearestOnSweep(*this, point, mStartAng + normalizeAngle(angleOf(point) - mStartAng));
}

OvGePlane OvGeCircArc3d::getPlane() const { return OvGePlane(mCenter, mNormal); }

OvGeCircArc3d& OvGeCircArc3d::setAxes(const OvGeVector3d& normal, const OvGeVector3d& refVec) {
  // Keeps the rule that evaluation rests on: both axes are of unit length and perpendicular. Input
  // that cannot meet it is ignored without notice, so callers prepare their vectors first.
  if (normal.isZeroLength() || refVec.isZeroLength() || !normal.isPerpendicularTo(refVec)) return *this;
  mNormal = normal.normal();
  mRefVec = refVec.normal();
  return *this;
}

bool OvGeCircArc3d::intersectWith(const OvGeLinearEnt3d& line, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                                  const OvGeTol& tol) const {
  OvGeVector3d dir;
  if (!lineDirection(line, tol, intn, dir)) return false;
  const OvGePlane plane = getPlane();
  OvGePoint3d candidates[2];
  int count = 0;
  // A line running parallel to the plane can meet the circle twice; any other line pierces the
  // plane once, and that single point is the only candidate.
  if (dir.isPerpendicularTo(mNormal, tol)) {
    if (!plane.isOn(line.pointOnLine(), tol)) return false;  // parallel to the plane, off it
    // The line may be off the plane by up to the tolerance. Moving its point onto the plane lets
    // the circle be cut as a flat problem.
    count = circleLinePoints(mCenter, mRadius, plane.closestPointTo(line.pointOnLine()), dir, tol, candidates);
  } else {
    // An endless line is used so that a short segment still yields the piercing point; keepCommon
    // then rejects it if line itself does not reach there.
    OvGeLine3d axisLine(line.pointOnLine(), dir);
    if (plane.intersectWith(axisLine, candidates[0], tol)) count = 1;
  }
  return keepCommon(
      candidates, count, [&](const Point& c) { return onArc(c, tol) && line.isOn(c, tol); }, intn, p1, p2);
}

bool OvGeCircArc3d::intersectWith(const OvGeCircArc3d& arc, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                                  const OvGeTol& tol) const {
  intn = 0;
  const OvGePlane plane = getPlane();
  const OvGePlane other = arc.getPlane();
  OvGePoint3d candidates[2];
  int count = 0;
  if (plane.isCoplanarTo(other, tol)) {
    if (mCenter.isEqualTo(arc.mCenter, tol)) return false;  // concentric: none, or one circle
    // The callback turns the direction between the centres by a quarter turn within the plane,
    // which is the direction in which the two common points lie apart.
    count = circleCirclePoints(
        mCenter, mRadius, arc.mCenter, arc.mRadius, tol, [&](const OvGeVector3d& u) { return mNormal.crossProduct(u); },
        candidates);
  } else if (!plane.isParallelTo(other, tol)) {
    // The common points lie on the line where the two planes meet.
    const OvGeVector3d dir = mNormal.crossProduct(arc.mNormal).normal();
    // Runs from the centre at right angles to the common line, inside this arc's plane. Where it
    // meets the other plane is the point of the common line nearest the centre. For normals +z and
    // +y with both centres at the origin, base is the origin and dir is -x.
    const OvGeVector3d inPlane = mNormal.crossProduct(dir);
    OvGePoint3d base;
    if (!other.intersectWith(OvGeLine3d(mCenter, inPlane), base, tol)) return false;
    count = circleLinePoints(mCenter, mRadius, base, dir, tol, candidates);
  }
  return keepCommon(
      candidates, count, [&](const Point& c) { return onArc(c, tol) && arc.onArc(c, tol); }, intn, p1, p2);
}

bool OvGeCircArc3d::projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir, int& intn,
                                      OvGePoint3d& pointOnArc1, OvGePoint3d& pointOnArc2, OvGePoint3d& pointOnLine1,
                                      OvGePoint3d& pointOnLine2, const OvGeTol& tol) const {
  intn = 0;
  // Seen edge-on, the circle shrinks to a line and the projection onto its plane along projDir
  // does not exist.
  if (projDir.isZeroLength(tol) || projDir.isPerpendicularTo(mNormal, tol)) return false;
  // The line seen along projDir is its projection onto the arc's plane; the
  // projection keeps the line's parameter.
  std::unique_ptr<OvGeLinearEnt3d> flat(line.copy());
  // Works on an owned copy, because the caller's line is const and is still needed to find the
  // points in space.
  flat->transformBy(OvGeMatrix3d::projection(getPlane(), projDir));
  OvGePoint3d onArc[2];
  int found = 0;
  if (!intersectWith(*flat, found, onArc[0], onArc[1], tol)) return false;
  // Only as many output pairs are written as there are hits; with one hit the second pair keeps
  // what the caller had in it.
  for (int i = 0; i < found; ++i) {
    const OvGePoint3d onLine = line.evalPoint(flat->paramOf(onArc[i], tol));
    (i == 0 ? pointOnArc1 : pointOnArc2) = onArc[i];
    (i == 0 ? pointOnLine1 : pointOnLine2) = onLine;
  }
  intn = found;
  return true;
}

OvGeBoundBlock3d OvGeCircArc3d::boundBlockOf(const OvGeInterval& range) const {
  OvGeBoundBlock3d block(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
  // Along each axis the circle is extreme where its tangent is normal to
  // the axis: t = atan2(axis . second, axis . ref), and t + pi.
  const OvGeVector3d second = mNormal.crossProduct(mRefVec);
  const OvGeVector3d axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  for (const OvGeVector3d& axis : axes) {
    const double a = axis.dotProduct(mRefVec);
    const double b = axis.dotProduct(second);
    // Exact zeros are enough here: with tiny non-zero values atan2 still gives a usable angle, and
    // the point added lies on the arc anyway.
    if (a == 0.0 && b == 0.0) continue;  // the axis is the normal: flat along it
    const double t0 = std::atan2(b, a);
    for (double t : {t0, t0 + ge_internal::kPi}) {
      const double inRange = range.lowerBound() + normalizeAngle(t - range.lowerBound());
      // Unlike in the plane, the extreme point is evaluated on the circle, since a tilted circle
      // does not reach a full radius along the axis.
      if (inRange <= range.upperBound()) block.extend(evalPoint(inRange));
    }
  }
  return block;
}
