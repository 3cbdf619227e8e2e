// OvGeMatrix3d: the determinant and singularity rule, the adjugate, the
// orthogonality tests, coordinate systems, rotations, plane mirrors and
// projections; the rest is shared with OvGeMatrix2d (gematrix.inc).
#include "host/gematrix3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/gematrix2d.h"
#include "host/geplane.h"
#include "standin/host/ge/gedim.h"

namespace {

// An exact test, as in the 2D class; it decides between the 3x3 and 4x4 determinants, both in
// det() and in the singularity rule.
bool isAffine(const double (&e)[4][4]) { return e[3][0] == 0.0 && e[3][1] == 0.0 && e[3][2] == 0.0 && e[3][3] == 1.0; }

OvGeVector3d column(const OvGeMatrix3d& m, int c) { return {m.entry[0][c], m.entry[1][c], m.entry[2][c]}; }

void setColumn(OvGeMatrix3d& m, int c, const OvGeVector3d& v) {
  m.entry[0][c] = v.x;
  m.entry[1][c] = v.y;
  m.entry[2][c] = v.z;
}

// Reads only the upper left 3x3 block. That equals the full determinant just for affine matrices,
// but its sign also tells convertToLocal whether the linear part mirrors.
double det3(const double (&e)[4][4]) {
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// Determinant of the full matrix by elimination with partial pivoting.
double det4(const double (&e)[4][4]) {
  double a[4][4];
  // Elimination overwrites its input, so it runs on a copy.
  std::memcpy(a, e, sizeof(a));
  double det = 1.0;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // The largest candidate being zero means the column is zero from the diagonal down, so the
    // determinant is zero; leaving here also avoids the division by the pivot below.
    if (a[pivot][c] == 0.0) return 0.0;
    if (pivot != c) {
      std::swap(a[pivot], a[c]);
      // Each exchange of two rows changes the sign of the determinant.
      det = -det;
    }
    det *= a[c][c];
    for (int r = c + 1; r < 4; ++r) {
      const double f = a[r][c] / a[c][c];
      // Starts at column c because the entries to its left were brought to zero in earlier rounds.
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
    }
  }
  return det;
}

// The singularity rule of gematrix3d.h: |det| against the product of the
// column lengths (Hadamard's bound), so that the test does not depend on the
// matrix's scale.
bool singular(const OvGeMatrix3d& m, double tol) {
  const auto& e = m.entry;
  if (isAffine(e)) {
    // Uses just the three linear columns. If the translation column counted, a move by 1e6 would
    // raise the bound about a millionfold while the determinant stayed the same, and a regular
    // matrix could pass for singular. A uniform scaling by 0.001 has determinant and bound both
    // 1e-9, so their ratio is 1, as for the identity.
    const double bound = column(m, 0).length() * column(m, 1).length() * column(m, 2).length();
    return std::fabs(det3(e)) <= tol * bound;
  }
  double bound = 1.0;
  for (int c = 0; c < 4; ++c)
    bound *= std::sqrt(e[0][c] * e[0][c] + e[1][c] * e[1][c] + e[2][c] * e[2][c] + e[3][c] * e[3][c]);
  return std::fabs(det4(e)) <= tol * bound;
}

// Gauss-Jordan inversion with partial pivoting; the caller has ruled out
// singular matrices.
OvGeMatrix3d invertRegular(const OvGeMatrix3d& m) {
  double a[4][4];
  std::memcpy(a, m.entry, sizeof(a));
  OvGeMatrix3d inv;
  // A default matrix is the identity, which the method needs: the row operations that turn a into
  // the identity turn b into the inverse.
  auto& b = inv.entry;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[pivot], a[c]);
    // Both halves must take the same row operations, exchanges included. Where pivot equals c the
    // two swaps change nothing.
    std::swap(b[pivot], b[c]);
    // Kept in a variable because the loop overwrites a[c][c] with 1 at k = c, and the entries
    // after it still need the old pivot.
    const double p = a[c][c];
    for (int k = 0; k < 4; ++k) {
      a[c][k] /= p;
      b[c][k] /= p;
    }
    // Clears the column above the diagonal as well as below it, so no back substitution is needed
    // afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Read before the loop, which sets a[r][c] itself to zero on the way.
      const double f = a[r][c];
      for (int k = 0; k < 4; ++k) {
        a[r][k] -= f * a[c][k];
        b[r][k] -= f * b[c][k];
      }
    }
  }
  return inv;
}

}  // namespace

using Dim = ge_internal::Dim3;
#include "standin/host/ge/gematrix.inc"

// Gives no sign of a singular matrix, since the flag from the two-argument overload is dropped.
// Code that has to tell the cases apart calls that overload, as setToAlignCoordSys does.
OvGeMatrix3d OvGeMatrix3d::inverse(const OvGeTol& tol) const {
  OvGeMatrix3d result(*this);
  inverse(result, tol.equalVector());
  return result;
}

// Accepts a different scale on each axis, and mirrors too, since only the angles between the
// columns are tested. A matrix with a projective last row is refused.
bool OvGeMatrix3d::isScaledOrtho(const OvGeTol& tol) const {
  if (!isAffine(entry)) return false;
  const OvGeVector3d x = column(*this, 0);
  const OvGeVector3d y = column(*this, 1);
  const OvGeVector3d z = column(*this, 2);
  return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && z.isPerpendicularTo(x, tol);
}

bool OvGeMatrix3d::isUniScaledOrtho(const OvGeTol& tol) const {
  if (!isScaledOrtho(tol)) return false;
  const double lx = column(*this, 0).length();
  // Equal lengths relative to the scale, so that the test holds at any scale.
  return std::fabs(column(*this, 1).length() - lx) <= tol.equalVector() * lx &&
         std::fabs(column(*this, 2).length() - lx) <= tol.equalVector() * lx;
}

double OvGeMatrix3d::det() const { return isAffine(entry) ? det3(entry) : det4(entry); }

double OvGeMatrix3d::scale() const {
  return std::max({column(*this, 0).length(), column(*this, 1).length(), column(*this, 2).length()});
}

// The largest sum of absolute values along a row, over all four rows, so the translation counts:
// the identity moved by (5, 0, 0) has norm 6.
double OvGeMatrix3d::norm() const {
  double best = 0.0;
  for (int r = 0; r < 4; ++r) {
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) sum += std::fabs(entry[r][c]);
    best = std::max(best, sum);
  }
  return best;
}

OvGeMatrix3d& OvGeMatrix3d::setCoordSystem(const OvGePoint3d& origin, const OvGeVector3d& xAxis,
                                           const OvGeVector3d& yAxis, const OvGeVector3d& zAxis) {
  // Clears any earlier last row, which setColumn leaves alone. The axes are then stored as given,
  // without a check on length or angle.
  setToIdentity();
  setColumn(*this, 0, xAxis);
  setColumn(*this, 1, yAxis);
  setColumn(*this, 2, zAxis);
  return setTranslation(origin.asVector());
}

void OvGeMatrix3d::getCoordSystem(OvGePoint3d& origin, OvGeVector3d& xAxis, OvGeVector3d& yAxis,
                                  OvGeVector3d& zAxis) const {
  const OvGeVector3d t = translation();
  origin.set(t.x, t.y, t.z);
  xAxis = column(*this, 0);
  yAxis = column(*this, 1);
  zAxis = column(*this, 2);
}

OvGeMatrix3d& OvGeMatrix3d::setToRotation(double angle, const OvGeVector3d& axis, const OvGePoint3d& center) {
  setToIdentity();
  const double len = axis.length();
  // A zero axis gives no direction to turn about, so the matrix stays the identity. The test is
  // exact: a tiny axis is still normalized and used.
  if (len == 0.0) return *this;
  const OvGeVector3d u = axis / len;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1.0 - c;
  // Rodrigues' rotation formula.
  entry[0][0] = t * u.x * u.x + c;
  // The signs of the s terms make a positive angle turn counter-clockwise seen from the tip of the
  // axis: a quarter turn about z has -1 here and 1 in entry[1][0], and takes (1, 2, 3) to (-2, 1,
  // 3).
  entry[0][1] = t * u.x * u.y - s * u.z;
  entry[0][2] = t * u.x * u.z + s * u.y;
  entry[1][0] = t * u.x * u.y + s * u.z;
  entry[1][1] = t * u.y * u.y + c;
  entry[1][2] = t * u.y * u.z - s * u.x;
  entry[2][0] = t * u.x * u.z - s * u.y;
  entry[2][1] = t * u.y * u.z + s * u.x;
  entry[2][2] = t * u.z * u.z + c;
  // Needs the nine entries above in place. The translation is what brings the turned center back
  // to where it was.
  const OvGeVector3d moved = *this * center.asVector();
  return setTranslation(center.asVector() - moved);
}

OvGeMatrix3d& OvGeMatrix3d::setToMirroring(const OvGePlane& plane) {
  setToIdentity();
  if (!plane.isValid()) return *this;
  const OvGeVector3d n = plane.normal();
  // Subtracting 2 * n * n^T turns over the component along the normal, and the translation
  // accounts for a plane away from the origin; n must have unit length for this. For the plane z =
  // 1, entry[2][2] becomes -1 and the translation (0, 0, 2), so z = 3 goes to -3 + 2 = -1.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) entry[r][c] -= 2.0 * n[r] * n[c];
  return setTranslation(n * (2.0 * n.dotProduct(plane.pointOnPlane().asVector())));
}

OvGeMatrix3d& OvGeMatrix3d::setToProjection(const OvGePlane& plane, const OvGeVector3d& direction) {
  setToIdentity();
  const OvGeVector3d n = plane.normal();
  // A direction within the plane never reaches it and would make dn zero, so the matrix stays the
  // identity, as for an invalid plane or a zero direction.
  if (!plane.isValid() || direction.isZeroLength() || direction.isPerpendicularTo(n)) return *this;
  const double dn = direction.dotProduct(n);
  // p' = p - direction * ((p - origin) . n) / (direction . n)
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) entry[r][c] -= direction[r] * n[c] / dn;
  return setTranslation(direction * (n.dotProduct(plane.pointOnPlane().asVector()) / dn));
}

OvGeMatrix3d& OvGeMatrix3d::setToAlignCoordSys(const OvGePoint3d& fromOrigin, const OvGeVector3d& fromXAxis,
                                               const OvGeVector3d& fromYAxis, const OvGeVector3d& fromZAxis,
                                               const OvGePoint3d& toOrigin, const OvGeVector3d& toXAxis,
                                               const OvGeVector3d& toYAxis, const OvGeVector3d& toZAxis) {
  OvGeMatrix3d from;
  from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
  OvGeMatrix3d fromInverse;
  // A source frame whose axes are dependent cannot be inverted; the result is then the identity,
  // as in 2D.
  if (!from.inverse(fromInverse, OvGeContext::gTol.equalVector())) return setToIdentity();
  OvGeMatrix3d to;
  to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
  return setToProduct(to, fromInverse);
}

OvGeMatrix3d& OvGeMatrix3d::setToPlaneToWorld(const OvGeVector3d& normal) {
  setToIdentity();
  if (normal.length() == 0.0) return *this;
  const OvGeVector3d z = normal / normal.length();
  const OvGeVector3d x = z.perpVector();
  // Taking y as z cross x makes the frame right-handed, so the matrix is a pure rotation. The
  // normal may have any length except zero.
  return setCoordSystem(OvGePoint3d::kOrigin, x, z.crossProduct(x), z);
}

// Takes the origin and the in-plane axes from the plane itself, so the result can be turned about
// the normal compared with the overload that gets only a normal.
OvGeMatrix3d& OvGeMatrix3d::setToPlaneToWorld(const OvGePlane& plane) {
  setToIdentity();
  if (!plane.isValid()) return *this;
  OvGePoint3d origin;
  OvGeVector3d u;
  OvGeVector3d v;
  plane.getCoordSystem(origin, u, v);
  return setCoordSystem(origin, u, v, plane.normal());
}

// For a zero normal the forward matrix is the identity, and so is its inverse.
OvGeMatrix3d& OvGeMatrix3d::setToWorldToPlane(const OvGeVector3d& normal) { return setToPlaneToWorld(normal).invert(); }

OvGeMatrix3d& OvGeMatrix3d::setToWorldToPlane(const OvGePlane& plane) { return setToPlaneToWorld(plane).invert(); }

// Like the factories below, returns a copy: the setter hands back a reference to a temporary that
// ends with the statement.
OvGeMatrix3d OvGeMatrix3d::rotation(double angle, const OvGeVector3d& axis, const OvGePoint3d& center) {
  return OvGeMatrix3d().setToRotation(angle, axis, center);
}

OvGeMatrix3d OvGeMatrix3d::mirroring(const OvGePlane& plane) { return OvGeMatrix3d().setToMirroring(plane); }

OvGeMatrix3d OvGeMatrix3d::projection(const OvGePlane& plane, const OvGeVector3d& direction) {
  return OvGeMatrix3d().setToProjection(plane, direction);
}

OvGeMatrix3d OvGeMatrix3d::alignCoordSys(const OvGePoint3d& fromOrigin, const OvGeVector3d& fromXAxis,
                                         const OvGeVector3d& fromYAxis, const OvGeVector3d& fromZAxis,
                                         const OvGePoint3d& toOrigin, const OvGeVector3d& toXAxis,
                                         const OvGeVector3d& toYAxis, const OvGeVector3d& toZAxis) {
  return OvGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin, toXAxis, toYAxis,
                                           toZAxis);
}

OvGeMatrix3d OvGeMatrix3d::worldToPlane(const OvGeVector3d& normal) { return OvGeMatrix3d().setToWorldToPlane(normal); }

OvGeMatrix3d OvGeMatrix3d::worldToPlane(const OvGePlane& plane) { return OvGeMatrix3d().setToWorldToPlane(plane); }

OvGeMatrix3d OvGeMatrix3d::planeToWorld(const OvGeVector3d& normal) { return OvGeMatrix3d().setToPlaneToWorld(normal); }

OvGeMatrix3d OvGeMatrix3d::planeToWorld(const OvGePlane& plane) { return OvGeMatrix3d().setToPlaneToWorld(plane); }

// Reduces the matrix to its effect within one plane. On entry normal and elevation describe the
// source plane; on success they are replaced by those of its image. A zero normal, or a plane
// whose image collapses, returns the identity and leaves both arguments unchanged.
OvGeMatrix2d OvGeMatrix3d::convertToLocal(OvGeVector3d& normal, double& elevation) const {
  OvGeMatrix2d local;
  const double len = normal.length();
  if (len == 0.0) return local;
  const OvGeVector3d n0 = normal / len;
  OvGeMatrix3d from = planeToWorld(n0);
  // Puts the plane frame's origin at the foot of the perpendicular from the world origin, which is
  // where local (0, 0) lies.
  from.setTranslation(n0 * elevation);

  // The transformed plane's normal: the image of the plane's axes, oriented
  // to the side of the transformed normal (a mirror keeps A * n).
  const OvGeVector3d x0 = column(from, 0);
  const OvGeVector3d y0 = column(from, 1);
  OvGeVector3d n1 = (*this * x0).crossProduct(*this * y0);
  // A mirroring linear part reverses the cross product. For the mirror in the YZ plane the axes x
  // and y go to (-1, 0, 0) and (0, 1, 0), whose product is (0, 0, -1); the negation restores (0,
  // 0, 1).
  if (det3(entry) < 0.0) n1 = -n1;
  if (n1.length() == 0.0) return local;  // the plane collapses to a line
  n1 /= n1.length();
  // The distance along the new normal of the image of one point of the old plane. With the plane z
  // = 2 lifted by 3, that point goes to (0, 0, 5) and the elevation becomes 5.
  const double elevation1 = n1.dotProduct((*this * (OvGePoint3d::kOrigin + n0 * elevation)).asVector());

  OvGeMatrix3d to = planeToWorld(n1);
  to.setTranslation(n1 * elevation1);
  // Read from right to left: local coordinates to world, through this matrix, then into the frame
  // of the image plane. Points with local z = 0 come out with z = 0, so the third row and column
  // can be dropped.
  const OvGeMatrix3d inPlane = to.inverse() * *this * from;
  local.entry[0][0] = inPlane.entry[0][0];
  local.entry[0][1] = inPlane.entry[0][1];
  // The translation sits in column 3 of the 3D matrix and in column 2 of the 2D one.
  local.entry[0][2] = inPlane.entry[0][3];
  local.entry[1][0] = inPlane.entry[1][0];
  local.entry[1][1] = inPlane.entry[1][1];
  local.entry[1][2] = inPlane.entry[1][3];
  // Written last, because the early returns promise unchanged arguments and the old elevation is
  // read above.
  normal = n1;
  elevation = elevation1;
  return local;
}
