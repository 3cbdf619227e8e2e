// OvGeVector2d: lengths, angles, normalisation and the tolerance predicates.
#include "host/gevector2d.h"

#include <cmath>

#include "host/gematrix2d.h"
#include "standin/host/ge/geangle.h"

using ge_internal::normalizeAngle;

// Measures, turns and compares vectors in the plane. Angles go through normalizeAngle, so a
// clockwise turn comes back as the rest of a full turn. The normal method normalizes a copy, and
// the direction tests first reject vectors that the tolerance counts as zero, since these have no
// direction.
const OvGeVector2d OvGeVector2d::kIdentity{0.0, 0.0};
const OvGeVector2d OvGeVector2d::kXAxis{1.0, 0.0};
const OvGeVector2d OvGeVector2d::kYAxis{0.0, 1.0};

double OvGeVector2d::length() const { return std::hypot(x, y); }

double OvGeVector2d::angle() const { return normalizeAngle(std::atan2(y, x)); }

double OvGeVector2d::angleTo(const OvGeVector2d& v) const {
  // Cross and dot product are the sine and cosine times both lengths, so atan2 needs no unit
  // vectors. From the y axis to the x axis they are -1 and 0, giving 3*pi/2.
  const double cross = x * v.y - y * v.x;
  return normalizeAngle(std::atan2(cross, dotProduct(v)));
}

OvGeVector2d OvGeVector2d::normal(const OvGeTol& tol) const {
  OvGeVector2d v(*this);
  return v.normalize(tol);
}

OvGeVector2d& OvGeVector2d::normalize(const OvGeTol& tol) {
  OvGe::ErrorCondition flag;
  return normalize(tol, flag);
}

OvGeVector2d& OvGeVector2d::normalize(const OvGeTol& tol, OvGe::ErrorCondition& flag) {
  // A vector this short is kept as it is, so the division below does not meet a zero length.
  if (isZeroLength(tol)) {
    flag = OvGe::k0This;
    return *this;
  }
  flag = OvGe::kOk;
  return *this /= length();
}

OvGeVector2d& OvGeVector2d::transformBy(const OvGeMatrix2d& m) { return *this = m * *this; }

OvGeVector2d operator*(const OvGeMatrix2d& m, const OvGeVector2d& v) {
  return {m.entry[0][0] * v.x + m.entry[0][1] * v.y, m.entry[1][0] * v.x + m.entry[1][1] * v.y};
}

OvGeVector2d& OvGeVector2d::rotateBy(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Both arguments are computed before set changes x and y.
  return set(c * x - s * y, s * x + c * y);
}

OvGeVector2d& OvGeVector2d::mirror(const OvGeVector2d& line) {
  const double lengthSqrd = line.lengthSqrd();
  if (lengthSqrd == 0.0) return *this;
  const OvGeVector2d along = line * (dotProduct(line) / lengthSqrd);
  // Twice the projection on the line minus the vector: (2, 1) about the x axis gives (4, 0) - (2,
  // 1) = (2, -1).
  return *this = along * 2.0 - *this;
}

bool OvGeVector2d::isUnitLength(const OvGeTol& tol) const { return std::fabs(length() - 1.0) <= tol.equalVector(); }

bool OvGeVector2d::isZeroLength(const OvGeTol& tol) const { return length() <= tol.equalVector(); }

bool OvGeVector2d::isParallelTo(const OvGeVector2d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  // The sine is also near zero at 180 degrees, so opposite vectors count as parallel.
  const double sine = std::fabs(x * v.y - y * v.x) / (length() * v.length());
  return sine <= tol.equalVector();
}

bool OvGeVector2d::isCodirectionalTo(const OvGeVector2d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool OvGeVector2d::isPerpendicularTo(const OvGeVector2d& v, const OvGeTol& tol) const {
  if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
  const double cosine = std::fabs(dotProduct(v)) / (length() * v.length());
  return cosine <= tol.equalVector();
}

bool OvGeVector2d::isEqualTo(const OvGeVector2d& v, const OvGeTol& tol) const {
  return (*this - v).length() <= tol.equalVector();
}
