// OvGeCircArc3d: construction, closed forms of evaluation, lengths and closest
// points, and intersections with lines and arcs.
#include "host/gecircarc3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/geboundblock3d.h"
#include "host/geline3d.h"
#include "host/gelinearent3d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "standin/host/geangle.h"

using ge_internal::kTwoPi;
using ge_internal::normalizeAngle;

OvGeCircArc3d::OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) {
  set(center, normal, radius);
}

OvGeCircArc3d::OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec,
                             double radius, double startAngle, double endAngle) {
  set(center, normal, refVec, radius, startAngle, endAngle);
}

OvGeCircArc3d::OvGeCircArc3d(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end) {
  set(start, point, end);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) {
  // A zero normal defines no plane, so the arc is left as it was.
  if (normal.isZeroLength()) return *this;
  return set(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec,
                                  double radius, double startAngle, double endAngle) {
  // The arguments are checked before anything is assigned, so a rejected call leaves the arc whole
  // rather than half changed.
  if (normal.isZeroLength() || refVec.isZeroLength() || refVec.isParallelTo(normal)) return *this;
  mCenter = center;
  // refVec need not be perpendicular to the normal. Its part along the normal is removed here,
  // because setAxes() ignores a pair that is not perpendicular: for normal z, (1,0,1) becomes
  // (1,0,0).
  setAxes(normal, refVec.orthoProject(normal));
  mRadius = std::fabs(radius);
  return setAngles(startAngle, endAngle);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end) {
  OvGe::ErrorCondition flag;
  return set(start, point, end, flag);
}

OvGeCircArc3d& OvGeCircArc3d::set(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end,
                                  OvGe::ErrorCondition& flag) {
  const OvGeTol& tol = OvGeContext::gTol;
  if (start.isEqualTo(point, tol)) {
    flag = OvGe::kEqualArg1Arg2;
    return *this;
  }
  if (start.isEqualTo(end, tol)) {
    flag = OvGe::kEqualArg1Arg3;
    return *this;
  }
  if (point.isEqualTo(end, tol)) {
    flag = OvGe::kEqualArg2Arg3;
    return *this;
  }
  // Both sides are measured from end, so the formula below gives the centre as an offset from end.
  const OvGeVector3d a = start - end;
  const OvGeVector3d b = point - end;
  if (a.isParallelTo(b, tol)) {
    flag = OvGe::kLinearlyDependentArg1Arg2Arg3;
    return *this;
  }
  // Circumcentre of the triangle.
  const OvGeVector3d axb = a.crossProduct(b);
  // With start (2,0,0), point (1,1,0) and end (0,0,0), axb is (0,0,2) and the bracket is (0,4,0).
  // Their cross product (8,0,0) divided by 2 * 4 gives the centre (1,0,0).
  const OvGePoint3d center =
      end + (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(axb) / (2.0 * axb.lengthSqrd());
  // The normal about which start, point, end run counter-clockwise.
  const OvGeVector3d normal = (point - start).crossProduct(end - point).normal();
  flag = OvGe::kOk;
  mCenter = center;
  mNormal = normal;
  // The reference points at start, which is why the start angle is simply 0.
  mRefVec = (start - center).normal();
  mRadius = start.distanceTo(center);
  mStartAng = 0.0;
  // angleOf() uses the new centre, normal and reference, so this comes after them. Its result is
  // the whole sweep, less than one turn.
  mEndAng = angleOf(end);
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::transformBy(const OvGeMatrix3d& m) {
  // Reference and second axis follow the matrix; the normal is their cross
  // product, so a mirroring matrix flips it and every angle keeps its point.
  const OvGeVector3d ref = m * mRefVec;
  // Both images are taken from the old axes before setAxes() replaces them. Mirroring y turns the
  // second axis from (0,1,0) to (0,-1,0), and its product with ref (1,0,0) is a normal along -z.
  const OvGeVector3d second = m * mNormal.crossProduct(mRefVec);
  mCenter.transformBy(m);
  mRadius *= m.scale();
  const OvGeVector3d normal = ref.crossProduct(second);
  // normal is a cross product with ref, so the two are perpendicular as setAxes() demands. A
  // matrix that flattens either axis leaves the old pair in place.
  if (!ref.isZeroLength() && !normal.isZeroLength()) setAxes(normal, ref);
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::reverseParam() {
  // Taken before the axes change, because endPoint() depends on them.
  const OvGeVector3d endDirection = endPoint() - mCenter;
  const double sweep = mEndAng - mStartAng;
  if (!endDirection.isZeroLength()) mRefVec = endDirection.normal();
  // The second axis is normal x reference, so negating the normal reverses the direction in which
  // the parameter runs while the arc stays in its plane.
  mNormal = -mNormal;
  mStartAng = 0.0;
  mEndAng = sweep;
  return *this;
}

void OvGeCircArc3d::getInterval(OvGeInterval& interval) const { interval.set(mStartAng, mEndAng); }

bool OvGeCircArc3d::setInterval(const OvGeInterval& interval) {
  // An arc needs two finite ends, so an interval open on either side is refused and the angles
  // stay as they are.
  if (!interval.isBounded()) return false;
  setAngles(interval.lowerBound(), interval.upperBound());
  return true;
}

// The second axis is derived from normal and reference on each call, so there is no third vector
// to keep in step. It has unit length as long as those two are perpendicular unit vectors.
OvGePoint3d OvGeCircArc3d::evalPoint(double param) const {
  return mCenter + (mRefVec * std::cos(param) + mNormal.crossProduct(mRefVec) * std::sin(param)) * mRadius;
}

OvGeVector3d OvGeCircArc3d::evalDerivative(double param) const {
  return (mNormal.crossProduct(mRefVec) * std::cos(param) - mRefVec * std::sin(param)) * mRadius;
}

bool OvGeCircArc3d::isClosed(const OvGeTol& tol) const { return startPoint().isEqualTo(endPoint(), tol); }

bool OvGeCircArc3d::isPeriodic(double& period) const {
  if (!isClosed()) return false;
  period = kTwoPi;
  return true;
}

// Both dot products ignore the part of v along the normal, so a point above or below the plane has
// the angle of its projection.
double OvGeCircArc3d::angleOf(const OvGePoint3d& point) const {
  const OvGeVector3d v = point - mCenter;
  return normalizeAngle(std::atan2(v.dotProduct(mNormal.crossProduct(mRefVec)), v.dotProduct(mRefVec)));
}

double OvGeCircArc3d::paramOf(const OvGePoint3d& point, const OvGeTol&) const {
  const double t = mStartAng + normalizeAngle(angleOf(point) - mStartAng);
  if (t <= mEndAng) return t;
  // For an arc from 0 to 1 and a point at angle 6, the end is 5 behind but the start only 0.28
  // ahead around the turn, so the start is returned.
  return (t - mEndAng) < (mStartAng + kTwoPi - t) ? mEndAng : mStartAng;
}

OvGePoint3d OvGeCircArc3d::closestPointTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  // The point's direction in the arc's plane decides; on the axis every
  // point of a full circle is as near, and the start is taken.
  const OvGeVector3d inPlane = (point - mCenter).orthoProject(mNormal);
  if (inPlane.isZeroLength(tol)) return startPoint();
  const double t = mStartAng + normalizeAngle(angleOf(point) - mStartAng);
  if (t <= mEndAng) return evalPoint(t);
  const OvGePoint3d s = startPoint();
  const OvGePoint3d e = endPoint();
  // Outside the sweep the nearest point is one of the ends. Height above the plane adds equally to
  // both squared distances, so it does not affect the choice; a tie goes to the start.
  return point.distanceTo(s) <= point.distanceTo(e) ? s : e;
}

double OvGeCircArc3d::length(double fromParam, double toParam, double) const {
  return std::fabs(toParam - fromParam) * mRadius;
}

double OvGeCircArc3d::paramAtLength(double datumParam, double length, bool posParamDir, double) const {
  // Without a radius no length can be turned into an angle, so the datum comes back unclamped.
  if (mRadius == 0.0) return datumParam;
  const double t = datumParam + (posParamDir ? length : -length) / mRadius;
  return std::clamp(t, mStartAng, mEndAng);
}

OvGePlane OvGeCircArc3d::getPlane() const { return OvGePlane(mCenter, mNormal); }

OvGeCircArc3d& OvGeCircArc3d::setCenter(const OvGePoint3d& center) {
  mCenter = center;
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::setRadius(double radius) {
  mRadius = std::fabs(radius);
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::setAngles(double startAngle, double endAngle) {
  // Whole turns are added until the end is no longer before the start: 0 and -1 become 0 and about
  // 5.28. Equal angles stay equal and give a zero sweep.
  if (endAngle < startAngle) endAngle += kTwoPi * std::ceil((startAngle - endAngle) / kTwoPi);
  mStartAng = startAngle;
  mEndAng = endAngle;
  return *this;
}

OvGeCircArc3d& OvGeCircArc3d::setAxes(const OvGeVector3d& normal, const OvGeVector3d& refVec) {
  // A pair that is zero or not perpendicular is ignored without any report, so callers have to
  // prepare the axes first. Accepted axes are stored with unit length, on which evalPoint()
  // relies.
  if (normal.isZeroLength() || refVec.isZeroLength() || !normal.isPerpendicularTo(refVec)) return *this;
  mNormal = normal.normal();
  mRefVec = refVec.normal();
  return *this;
}

bool OvGeCircArc3d::onArc(const OvGePoint3d& point, const OvGeTol& tol) const {
  // The closest point lies in the arc's plane and within its sweep, so this one comparison rejects
  // points off the plane, off the circle and beyond the ends alike.
  return closestPointTo(point, tol).isEqualTo(point, tol);
}

namespace {

// The points of the circle (centre, unit normal, radius) on an unbounded
// line lying in its plane: 0, 1 (tangent) or 2.
int circleLinePoints(const OvGePoint3d& center, double radius, const OvGePoint3d& base, const OvGeVector3d& dir,
                     const OvGeTol& tol, OvGePoint3d (&points)[2]) {
  // dir must have unit length and base must lie in the circle's plane; otherwise foot is not the
  // point of the line nearest the centre within that plane.
  const OvGePoint3d foot = base + dir * (center - base).dotProduct(dir);
  const double d = foot.distanceTo(center);
  // This test precedes the comparison with the radius, so a line that misses the circle by no more
  // than equalPoint() still touches it.
  if (std::fabs(d - radius) <= tol.equalPoint()) {
    points[0] = foot;
    return 1;
  }
  if (d > radius) return 0;
  const double h = std::sqrt(radius * radius - d * d);
  points[0] = foot - dir * h;
  points[1] = foot + dir * h;
  return 2;
}

}  // namespace

bool OvGeCircArc3d::intersectWith(const OvGeLinearEnt3d& line, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                                  const OvGeTol& tol) const {
  intn = 0;
  const OvGeVector3d dir = line.direction();
  if (dir.isZeroLength(tol)) return false;
  const OvGePlane plane = getPlane();
  OvGePoint3d candidates[2];
  int count = 0;
  // A line running parallel to the plane can meet the circle twice, while one that crosses the
  // plane has a single piercing point to check.
  if (dir.isPerpendicularTo(mNormal, tol)) {
    if (!plane.isOn(line.pointOnLine(), tol)) return false;  // parallel to the plane, off it
    // The base point is only within tolerance of the plane, so it is dropped onto it first to keep
    // the candidates in the plane.
    count = circleLinePoints(mCenter, mRadius, plane.closestPointTo(line.pointOnLine()), dir, tol, candidates);
  } else {
    // The crossing is sought on an unbounded line through the entity. Whether it lies within the
    // entity's own extent is settled by isOn() below.
    OvGeLine3d axisLine(line.pointOnLine(), dir);
    if (plane.intersectWith(axisLine, candidates[0], tol)) count = 1;
  }
  for (int i = 0; i < count; ++i) {
    // Candidates are kept in order, so if the first is rejected the second goes into p1.
    if (!onArc(candidates[i], tol) || !line.isOn(candidates[i], tol)) continue;
    (intn == 0 ? p1 : p2) = candidates[i];
    ++intn;
  }
  return intn > 0;
}

bool OvGeCircArc3d::intersectWith(const OvGeCircArc3d& arc, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                                  const OvGeTol& tol) const {
  intn = 0;
  const OvGePlane plane = getPlane();
  const OvGePlane other = arc.getPlane();
  OvGePoint3d candidates[2];
  int count = 0;
  // Coplanar circles are handled as in the plane, crossing planes through their common line.
  // Parallel planes that do not coincide produce no candidates, so the result is false.
  if (plane.isCoplanarTo(other, tol)) {
    if (mCenter.isEqualTo(arc.mCenter, tol)) return false;  // concentric: none, or one circle
    const OvGeVector3d between = arc.mCenter - mCenter;
    const double d = between.length();
    const double r1 = mRadius;
    const double r2 = arc.mRadius;
    const OvGeVector3d u = between / d;
    // Perpendicular to the line of centres and still in the plane, so the two crossing points lie
    // on either side of that line.
    const OvGeVector3d n = mNormal.crossProduct(u);
    if (std::fabs(d - (r1 + r2)) <= tol.equalPoint() || std::fabs(d - std::fabs(r1 - r2)) <= tol.equalPoint()) {
      // A circle of radius 3 with one of radius 1 inside it, centres 2 apart, touches at +3,
      // beyond the other centre. Seen from the smaller circle the contact is at -1.
      const double along = std::fabs(d - (r1 + r2)) <= tol.equalPoint() ? r1 : (r1 > r2 ? r1 : -r1);
      candidates[count++] = mCenter + u * along;
    } else if (d < r1 + r2 && d > std::fabs(r1 - r2)) {
      // Two circles of radius 5 with centres 6 apart give a = 36 / 12 = 3 and h = 4.
      const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
      const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
      const OvGePoint3d m = mCenter + u * a;
      candidates[count++] = m - n * h;
      candidates[count++] = m + n * h;
    }
  } else if (!plane.isParallelTo(other, tol)) {
    // The common points lie on the line where the two planes meet.
    const OvGeVector3d dir = mNormal.crossProduct(arc.mNormal).normal();
    // This direction lies in the arc's own plane at right angles to the common line, so following
    // it from the centre to the other plane lands on that line, at its point nearest the centre.
    const OvGeVector3d inPlane = mNormal.crossProduct(dir);
    OvGePoint3d base;
    if (!other.intersectWith(OvGeLine3d(mCenter, inPlane), base, tol)) return false;
    count = circleLinePoints(mCenter, mRadius, base, dir, tol, candidates);
  }
  for (int i = 0; i < count; ++i) {
    // The second curve was treated as a plane or a full circle up to here. This check is what
    // requires the point to lie on both arcs.
    if (!onArc(candidates[i], tol) || !arc.onArc(candidates[i], tol)) continue;
    (intn == 0 ? p1 : p2) = candidates[i];
    ++intn;
  }
  return intn > 0;
}

bool OvGeCircArc3d::projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir, int& intn,
                                      OvGePoint3d& pointOnArc1, OvGePoint3d& pointOnArc2, OvGePoint3d& pointOnLine1,
                                      OvGePoint3d& pointOnLine2, const OvGeTol& tol) const {
  intn = 0;
  // A direction lying in the arc's plane never carries an outside point onto that plane, so no
  // projection exists.
  if (projDir.isZeroLength(tol) || projDir.isPerpendicularTo(mNormal, tol)) return false;
  // The line seen along projDir is its projection onto the arc's plane; the
  // projection keeps the line's parameter.
  std::unique_ptr<OvGeLinearEnt3d> flat(line.copy());
  // The copy is transformed so that the caller's line stays untouched.
  flat->transformBy(OvGeMatrix3d::projection(getPlane(), projDir));
  OvGePoint3d onArc[2];
  int found = 0;
  if (!intersectWith(*flat, found, onArc[0], onArc[1], tol)) return false;
  for (int i = 0; i < found; ++i) {
    // The parameter found on the flattened copy is evaluated on the original line, which gives the
    // point in space that projects onto the arc point.
    const OvGePoint3d onLine = line.evalPoint(flat->paramOf(onArc[i], tol));
    (i == 0 ? pointOnArc1 : pointOnArc2) = onArc[i];
    (i == 0 ? pointOnLine1 : pointOnLine2) = onLine;
  }
  // intn is set only after the point pairs are written; on the failing paths it stays 0 and the
  // points keep their old values.
  intn = found;
  return true;
}

OvGeBoundBlock3d OvGeCircArc3d::boundBlockOf(const OvGeInterval& range) const {
  OvGeBoundBlock3d block(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
  // Along each axis the circle is extreme where its tangent is normal to
  // the axis: t = atan2(axis . second, axis . ref), and t + pi.
  const OvGeVector3d second = mNormal.crossProduct(mRefVec);
  const OvGeVector3d axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  // Each axis contributes two opposite extremes of the circle, and the box grows only by those the
  // range passes. With reference x, second axis y and a range from 0 to pi, the y axis gives pi/2,
  // which is taken, and 3pi/2, which is past the end.
  for (const OvGeVector3d& axis : axes) {
    const double a = axis.dotProduct(mRefVec);
    const double b = axis.dotProduct(second);
    // With both products zero, atan2 would still return an angle, but no point of the circle is
    // extreme along that axis.
    if (a == 0.0 && b == 0.0) continue;  // the axis is the normal: flat along it
    const double t0 = std::atan2(b, a);
    for (double t : {t0, t0 + ge_internal::kPi}) {
      // t may be negative or beyond a full turn, so it is moved into the turn starting at the
      // lower bound before the comparison.
      const double inRange = range.lowerBound() + normalizeAngle(t - range.lowerBound());
      if (inRange <= range.upperBound()) block.extend(evalPoint(inRange));
    }
  }
  return block;
}
