// OvGeMatrix2d: the determinant and singularity rule, the adjugate,
// conformality, coordinate systems and rotations; the rest is shared with
// OvGeMatrix3d (gematrix.inc).
#include "host/gematrix2d.h"

#include <algorithm>
#include <cmath>

#include "standin/host/ge/gedim.h"

namespace {

// Compares exactly, without a tolerance: a last row that is off by as little as a rounding error
// sends the matrix down the full 3x3 path in singular() and det().
bool isAffine(const double (&e)[3][3]) { return e[2][0] == 0.0 && e[2][1] == 0.0 && e[2][2] == 1.0; }

OvGeVector2d column(const OvGeMatrix2d& m, int c) { return {m.entry[0][c], m.entry[1][c]}; }

double det2(const double (&e)[3][3]) { return e[0][0] * e[1][1] - e[0][1] * e[1][0]; }

double det3(const double (&e)[3][3]) {
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// The singularity rule of gematrix2d.h (|det| against the product of the
// column lengths).
bool singular(const OvGeMatrix2d& m, double tol) {
  const auto& e = m.entry;
  // For an affine matrix the ratio of |det| to the two column lengths is the sine of the angle
  // between the columns, so the test measures how nearly parallel they are, whatever the scale.
  // The translation stays out of it. A zero column gives 0 <= 0 and counts as singular even with a
  // tolerance of zero.
  if (isAffine(e)) return std::fabs(det2(e)) <= tol * column(m, 0).length() * column(m, 1).length();
  double bound = 1.0;
  for (int c = 0; c < 3; ++c) bound *= std::sqrt(e[0][c] * e[0][c] + e[1][c] * e[1][c] + e[2][c] * e[2][c]);
  return std::fabs(det3(e)) <= tol * bound;
}

// The adjugate divided by the determinant; the caller has ruled out singular
// matrices.
OvGeMatrix2d invertRegular(const OvGeMatrix2d& m) {
  const auto& e = m.entry;
  // No affine shortcut is needed here: with a last row of (0, 0, 1) the 3x3 determinant reduces to
  // det2.
  const double d = det3(e);
  OvGeMatrix2d inv;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Cofactor of entry (c, r).
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      // The cyclic indices already carry the cofactor's sign, so there is no separate (-1)^(r+c).
      // For r = 0, c = 1 they are r1 = 2, r2 = 0, c1 = 1, c2 = 2, which gives e[2][1] * e[0][2] -
      // e[2][2] * e[0][1], the negated minor.
      inv.entry[r][c] = (e[r1][c1] * e[r2][c2] - e[r1][c2] * e[r2][c1]) / d;
    }
  }
  return inv;
}

}  // namespace

using Dim = ge_internal::Dim2;
#include "standin/host/ge/gematrix.inc"

bool OvGeMatrix2d::isScaledOrtho(const OvGeTol& tol) const {
  return isAffine(entry) && column(*this, 0).isPerpendicularTo(column(*this, 1), tol);
}

bool OvGeMatrix2d::isUniScaledOrtho(const OvGeTol& tol) const {
  if (!isScaledOrtho(tol)) return false;
  const double l0 = column(*this, 0).length();
  // The tolerance is scaled by the first column's length, so the comparison of the two lengths is
  // relative.
  return std::fabs(column(*this, 1).length() - l0) <= tol.equalVector() * l0;
}

double OvGeMatrix2d::det() const { return isAffine(entry) ? det2(entry) : det3(entry); }

// The longer column, which under shear can be less than the greatest stretch of the matrix.
double OvGeMatrix2d::scale() const { return std::max(column(*this, 0).length(), column(*this, 1).length()); }

// Splits the linear part into a uniform scale, the direction of the mapped x axis and an optional
// reflection. When it returns false, the four output arguments are left as they were.
bool OvGeMatrix2d::isConformal(double& scale, double& angle, bool& isMirror, OvGeVector2d& reflex) const {
  if (!isUniScaledOrtho(OvGeContext::gTol)) return false;
  const OvGeVector2d x = column(*this, 0);
  scale = x.length();
  angle = x.angle();
  isMirror = det2(entry) < 0.0;
  // A reflection in a line at angle a turns the x axis to 2a, so the mirror line lies at half the
  // angle of the first column. A first column of (0, 1) has angle pi/2 and gives a reflex axis at
  // 45 degrees.
  reflex = isMirror ? OvGeVector2d(std::cos(angle / 2.0), std::sin(angle / 2.0)) : OvGeVector2d();
  return true;
}

OvGeMatrix2d& OvGeMatrix2d::setCoordSystem(const OvGePoint2d& origin, const OvGeVector2d& e0, const OvGeVector2d& e1) {
  // Resets the last row and the old translation, which the assignments below do not touch. The
  // axes are stored as given, neither normalized nor checked for being perpendicular.
  setToIdentity();
  entry[0][0] = e0.x;
  entry[1][0] = e0.y;
  entry[0][1] = e1.x;
  entry[1][1] = e1.y;
  return setTranslation(origin.asVector());
}

void OvGeMatrix2d::getCoordSystem(OvGePoint2d& origin, OvGeVector2d& e0, OvGeVector2d& e1) const {
  origin.set(entry[0][2], entry[1][2]);
  e0 = column(*this, 0);
  e1 = column(*this, 1);
}

OvGeMatrix2d& OvGeMatrix2d::setToRotation(double angle, const OvGePoint2d& center) {
  setToIdentity();
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  entry[0][0] = c;
  entry[0][1] = -s;
  entry[1][0] = s;
  entry[1][1] = c;
  // Has to follow the four assignments, since it multiplies by the finished linear part. The
  // translation center - R * center keeps the center fixed: for a quarter turn about (1, 0), R *
  // center is (0, 1), the translation is (1, -1), and (1, 0) maps to itself.
  return setTranslation(center.asVector() - *this * center.asVector());
}

OvGeMatrix2d& OvGeMatrix2d::setToAlignCoordSys(const OvGePoint2d& fromOrigin, const OvGeVector2d& fromE0,
                                               const OvGeVector2d& fromE1, const OvGePoint2d& toOrigin,
                                               const OvGeVector2d& toE0, const OvGeVector2d& toE1) {
  OvGeMatrix2d from;
  from.setCoordSystem(fromOrigin, fromE0, fromE1);
  OvGeMatrix2d fromInverse;
  // A source frame with parallel or zero axes has no inverse; the result is then the identity.
  if (!from.inverse(fromInverse, OvGeContext::gTol.equalVector())) return setToIdentity();
  OvGeMatrix2d to;
  to.setCoordSystem(toOrigin, toE0, toE1);
  // The inverse takes a point to its coordinates in the source frame, and the second frame
  // rebuilds a point from those same coordinates.
  return setToProduct(to, fromInverse);
}

OvGeMatrix2d OvGeMatrix2d::rotation(double angle, const OvGePoint2d& center) {
  return OvGeMatrix2d().setToRotation(angle, center);
}

OvGeMatrix2d OvGeMatrix2d::alignCoordSys(const OvGePoint2d& fromOrigin, const OvGeVector2d& fromE0,
                                         const OvGeVector2d& fromE1, const OvGePoint2d& toOrigin,
                                         const OvGeVector2d& toE0, const OvGeVector2d& toE1) {
  return OvGeMatrix2d().setToAlignCoordSys(fromOrigin, fromE0, fromE1, toOrigin, toE0, toE1);
}
