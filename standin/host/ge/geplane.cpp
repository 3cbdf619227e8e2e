// OvGePlane: construction, distances, projections and intersections.
#include "host/geplane.h"

#include <cmath>

#include "host/gelinearent3d.h"
#include "host/gematrix3d.h"

const OvGePlane OvGePlane::kXYPlane;
// The axis order sets the side the normal points to: Y x Z gives +X here, and Z x X gives +Y for
// the next plane.
const OvGePlane OvGePlane::kYZPlane({0.0, 0.0, 0.0}, OvGeVector3d(0.0, 1.0, 0.0), OvGeVector3d(0.0, 0.0, 1.0));
const OvGePlane OvGePlane::kZXPlane({0.0, 0.0, 0.0}, OvGeVector3d(0.0, 0.0, 1.0), OvGeVector3d(1.0, 0.0, 0.0));

OvGePlane::OvGePlane() = default;

OvGePlane::OvGePlane(const OvGePoint3d& origin, const OvGeVector3d& normal) { set(origin, normal); }

OvGePlane::OvGePlane(const OvGePoint3d& origin, const OvGeVector3d& uAxis, const OvGeVector3d& vAxis) {
  set(origin, uAxis, vAxis);
}

OvGePlane::OvGePlane(const OvGePoint3d& pntU, const OvGePoint3d& origin, const OvGePoint3d& pntV) {
  set(pntU, origin, pntV);
}

OvGePlane::OvGePlane(double a, double b, double c, double d) { set(a, b, c, d); }

// Builds a frame from a normal of any length. With v = normal x u, the product u x v points back
// along the given normal: (0, 0, 4) yields u = X, v = Y and normal +Z.
OvGePlane& OvGePlane::set(const OvGePoint3d& origin, const OvGeVector3d& normal) {
  mOrigin = origin;
  mUAxis = normal.perpVector();
  mVAxis = normal.crossProduct(mUAxis);
  // A zero normal leaves v at zero length instead of dividing by it, and update() then marks the
  // plane invalid.
  if (mVAxis.length() > 0.0) mVAxis /= mVAxis.length();
  update();
  return *this;
}

// The axes are stored as given, neither normalised nor made perpendicular. Only the normal derived
// from them has unit length.
OvGePlane& OvGePlane::set(const OvGePoint3d& origin, const OvGeVector3d& uAxis, const OvGeVector3d& vAxis) {
  mOrigin = origin;
  mUAxis = uAxis;
  mVAxis = vAxis;
  update();
  return *this;
}

// The origin is the middle argument. Three points on one line give parallel axes and so an invalid
// plane.
OvGePlane& OvGePlane::set(const OvGePoint3d& pntU, const OvGePoint3d& origin, const OvGePoint3d& pntV) {
  return set(origin, pntU - origin, pntV - origin);
}

OvGePlane& OvGePlane::set(double a, double b, double c, double d) {
  const OvGeVector3d n(a, b, c);
  const double lengthSqrd = n.lengthSqrd();
  // This is the foot of the perpendicular from the world origin: for (1, 2, 2, -9) the factor is 9
  // / 9 = 1 and the plane's origin becomes (1, 2, 2).
  const OvGePoint3d origin = lengthSqrd > 0.0 ? OvGePoint3d::kOrigin + n * (-d / lengthSqrd) : OvGePoint3d::kOrigin;
  return set(origin, n);
}

// Must run after each change to the axes, because the validity flag and the normal are both
// derived from them.
void OvGePlane::update() {
  // Axes are valid when they are non-zero and not parallel.
  mValid = !mUAxis.isZeroLength() && !mVAxis.isZeroLength() && !mUAxis.isParallelTo(mVAxis);
  mNormal = mValid ? mUAxis.crossProduct(mVAxis).normal() : OvGeVector3d::kIdentity;
}

bool OvGePlane::isKindOf(OvGe::EntityId id) const {
  return id == OvGe::kPlanarEnt || id == OvGe::kSurface || OvGeEntity3d::isKindOf(id);
}

OvGePlane& OvGePlane::transformBy(const OvGeMatrix3d& m) {
  mOrigin.transformBy(m);
  mUAxis.transformBy(m);
  mVAxis.transformBy(m);
  // Deriving the normal again from the moved axes keeps it perpendicular to the plane even under
  // uneven scaling, where transforming the normal itself would not.
  update();
  return *this;
}

bool OvGePlane::isOn(const OvGePoint3d& point, const OvGeTol& tol) const {
  return mValid && distanceTo(point) <= tol.equalPoint();
}

void OvGePlane::getCoordSystem(OvGePoint3d& origin, OvGeVector3d& uAxis, OvGeVector3d& vAxis) const {
  origin = mOrigin;
  uAxis = mUAxis;
  vAxis = mVAxis;
}

// The coefficients belong to the unit normal, so they can differ in scale from those passed to
// set: (1, 2, 2, -9) comes back as (1/3, 2/3, 2/3, -3).
void OvGePlane::getCoefficients(double& a, double& b, double& c, double& d) const {
  a = mNormal.x;
  b = mNormal.y;
  c = mNormal.z;
  d = -mNormal.dotProduct(mOrigin.asVector());
}

// The dot product is a true distance only because the normal has unit length. It is negative on
// the side the normal points away from.
double OvGePlane::signedDistanceTo(const OvGePoint3d& point) const { return (point - mOrigin).dotProduct(mNormal); }

double OvGePlane::distanceTo(const OvGePoint3d& point) const { return std::fabs(signedDistanceTo(point)); }

OvGePoint3d OvGePlane::closestPointTo(const OvGePoint3d& point, const OvGeTol&) const {
  return point - mNormal * signedDistanceTo(point);
}

bool OvGePlane::project(const OvGePoint3d& point, const OvGeVector3d& direction, OvGePoint3d& result,
                        const OvGeTol& tol) const {
  // A direction within the plane would make the divisor below zero. The result is written only on
  // success.
  if (!mValid || direction.isZeroLength(tol) || direction.isPerpendicularTo(mNormal, tol)) return false;
  // Dividing by the direction's share along the normal cancels its length and sign. From (1, 1, 4)
  // along (1, 0, -1) to the plane z = 1 the factor is 3 / -1 = -3, giving (4, 1, 1).
  result = point - direction * (signedDistanceTo(point) / direction.dotProduct(mNormal));
  return true;
}

bool OvGePlane::intersectWith(const OvGeLinearEnt3d& line, OvGePoint3d& point, const OvGeTol& tol) const {
  const OvGeVector3d v = line.evalDerivative(0.0);
  if (!mValid || v.isZeroLength(tol) || v.isPerpendicularTo(mNormal, tol)) return false;
  // The derivative is movement per unit of parameter, so t is a parameter of the entity, not a
  // distance. It must therefore be checked against the entity's own interval.
  const double t = -signedDistanceTo(line.pointOnLine()) / v.dotProduct(mNormal);
  OvGeInterval range;
  line.getInterval(range);
  // The entity's bounds widened by equalPoint(), measured along the entity.
  range.setTolerance(tol.equalPoint() / v.length());
  if (!range.contains(t)) return false;
  point = line.evalPoint(t);
  return true;
}

bool OvGePlane::isParallelTo(const OvGePlane& plane, const OvGeTol& tol) const {
  return mValid && plane.mValid && mNormal.isParallelTo(plane.mNormal, tol);
}

// Once the planes are parallel, testing one point of the other plane settles the matter.
bool OvGePlane::isCoplanarTo(const OvGePlane& plane, const OvGeTol& tol) const {
  return isParallelTo(plane, tol) && isOn(plane.mOrigin, tol);
}
