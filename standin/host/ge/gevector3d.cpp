// OvGeVector3d: lengths, angles, projections, normalisation and the tolerance
// predicates.
#include "host/gevector3d.h"

#include <cmath>

#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/gevector2d.h"
#include "standin/host/ge/geangle.h"

using ge_internal::kTwoPi;

// Measures, turns, projects and compares vectors in space. Rotation builds a matrix and goes
// through transformBy, while mirroring and projection work from dot products with a plane normal.
// The short forms of normalize, orthoProject and project drop the error flag, so a caller who must
// know about a zero or perpendicular input needs the long forms.
const OvGeVector3d OvGeVector3d::kIdentity{0.0, 0.0, 0.0};
const OvGeVector3d OvGeVector3d::kXAxis{1.0, 0.0, 0.0};
const OvGeVector3d OvGeVector3d::kYAxis{0.0, 1.0, 0.0};
const OvGeVector3d OvGeVector3d::kZAxis{0.0, 0.0, 1.0};

OvGeVector3d::OvGeVector3d(const OvGePlane& plane, const OvGeVector2d& v) {
  OvGePoint3d origin;
  OvGeVector3d u;
  OvGeVector3d w;
  // The origin is fetched but takes no part: a vector has no position.
  plane.getCoordSystem(origin, u, w);
  *this = u * v.x + w * v.y;
}

unsigned int OvGeVector3d::largestElement() const {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const double az = std::fabs(z);
  // Ties go to the lower index, so (1, 1, 1) and the zero vector both give 0.
  if (ax >= ay && ax >= az) return 0;
  return ay >= az ? 1 : 2;
}

double OvGeVector3d::length() const { return std::sqrt(lengthSqrd()); }

double OvGeVector3d::angleTo(const OvGeVector3d& v) const {
  // Gives 0 to pi without dividing by the lengths, and swapping the two vectors does not change
  // it.
  return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double OvGeVector3d::angleTo(const OvGeVector3d& v, const OvGeVector3d& reference) const {
  const OvGeVector3d cross = crossProduct(v);
  const double angle = std::atan2(cross.length(), dotProduct(v));
  // A cross product against the reference means a clockwise turn about it. From (1, 0, 0) to (1,
  // -1, 0) about the z axis, pi/4 becomes 7*pi/4.
  if (angle > 0.0 && cross.dotProduct(reference) < 0.0) return kTwoPi - angle;
  return angle;
}

OvGeVector3d OvGeVector3d::normal(const OvGeTol& tol) const {
  OvGeVector3d v(*this);
  return v.normalize(tol);
}

OvGeVector3d& OvGeVector3d::normalize(const OvGeTol& tol) {
  OvGe::ErrorCondition flag;
  return normalize(tol, flag);
}

OvGeVector3d& OvGeVector3d::normalize(const OvGeTol& tol, OvGe::ErrorCondition& flag) {
  if (isZeroLength(tol)) {
    flag = OvGe::k0This;
    return *this;
  }
  flag = OvGe::kOk;
  return *this /= length();
}

OvGeVector3d OvGeVector3d::perpVector() const {
  // The arbitrary-axis rule of the drawing format.
  constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
  const double len = length();
  if (len == 0.0) return kIdentity;
  const OvGeVector3d n = *this / len;
  // Near the z axis a cross product with z would almost vanish, so y is used there. Neither branch
  // can give a zero vector, which the division below depends on.
  const OvGeVector3d axis = (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
                                ? kYAxis.crossProduct(n)
                                : kZAxis.crossProduct(n);
  return axis / axis.length();
}

OvGeVector3d& OvGeVector3d::transformBy(const OvGeMatrix3d& m) { return *this = m * *this; }

OvGeVector3d operator*(const OvGeMatrix3d& m, const OvGeVector3d& v) {
  const auto& e = m.entry;
  // The translation column is left out, so a translation leaves a vector unchanged.
  return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
          e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

OvGeVector3d& OvGeVector3d::rotateBy(double angle, const OvGeVector3d& axis) {
  return transformBy(OvGeMatrix3d::rotation(angle, axis));
}

OvGeVector3d& OvGeVector3d::mirror(const OvGeVector3d& normalToPlane) {
  const double lengthSqrd = normalToPlane.lengthSqrd();
  if (lengthSqrd == 0.0) return *this;
  // Dividing by the squared length allows a normal of any nonzero length: (1, 2, 3) against (0, 0,
  // 5) loses 5 * 30 / 25 = 6 in z and becomes (1, 2, -3).
  return *this -= normalToPlane * (2.0 * dotProduct(normalToPlane) / lengthSqrd);
}

OvGeVector3d OvGeVector3d::orthoProject(const OvGeVector3d& planeNormal) const {
  OvGe::ErrorCondition flag;
  return orthoProject(planeNormal, OvGeContext::gTol, flag);
}

OvGeVector3d OvGeVector3d::orthoProject(const OvGeVector3d& planeNormal, const OvGeTol& tol,
                                        OvGe::ErrorCondition& flag) const {
  if (planeNormal.isZeroLength(tol)) {
    flag = OvGe::k0Arg1;
    return *this;
  }
  flag = OvGe::kOk;
  const OvGeVector3d n = planeNormal / planeNormal.length();
  return *this - n * dotProduct(n);
}

OvGeVector3d OvGeVector3d::project(const OvGeVector3d& planeNormal, const OvGeVector3d& direction) const {
  OvGe::ErrorCondition flag;
  return project(planeNormal, direction, OvGeContext::gTol, flag);
}

OvGeVector3d OvGeVector3d::project(const OvGeVector3d& planeNormal, const OvGeVector3d& direction, const OvGeTol& tol,
                                   OvGe::ErrorCondition& flag) const {
  if (planeNormal.isZeroLength(tol)) {
    flag = OvGe::k0Arg1;
    return *this;
  }
  if (direction.isZeroLength(tol)) {
    flag = OvGe::k0Arg2;
    return *this;
  }
  // The zero checks must come first: isPerpendicularTo returns false for a zero vector, and the
  // division would then be by zero.
  if (!direction.isPerpendicularTo(planeNormal, tol)) {
    flag = OvGe::kOk;
    // Moves along direction until nothing is left along the normal, whose length cancels in the
    // quotient. For (1, 2, 3), normal (0, 0, 1) and direction (1, 0, 1) the quotient is 3 and the
    // result (-2, 2, 0).
    return *this - direction * (dotProduct(planeNormal) / direction.dotProduct(planeNormal));
  }
  flag = OvGe::kPerpendicularArg1Arg2;
  return *this;
}

bool OvGeVector3d::isUnitLength(const OvGeTol& tol) const { return std::fabs(length() - 1.0) <= tol.equalVector(); }

bool OvGeVector3d::isZeroLength(const OvGeTol& tol) const { return length() <= tol.equalVector(); }

bool OvGeVector3d::isParallelTo(const OvGeVector3d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  const double sine = crossProduct(v).length() / (length() * v.length());
  return sine <= tol.equalVector();
}

bool OvGeVector3d::isCodirectionalTo(const OvGeVector3d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  // Opposite unit vectors differ by a length of 2, so they fail here although isParallelTo accepts
  // them.
  return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool OvGeVector3d::isPerpendicularTo(const OvGeVector3d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  const double cosine = std::fabs(dotProduct(v)) / (length() * v.length());
  return cosine <= tol.equalVector();
}

bool OvGeVector3d::isEqualTo(const OvGeVector3d& v, const OvGeTol& tol) const {
  return (*this - v).length() <= tol.equalVector();
}
