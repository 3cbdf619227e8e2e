// OvGePoint2d: distances, transforms and the equal-point test.
#include "host/gepoint2d.h"

#include <cmath>

#include "host/gematrix2d.h"

// Moves and compares points in the plane. Rotation goes through transformBy and the matrix
// product, while scaling and mirroring work on the offset from the centre; each of these
// overwrites the point and returns it for chaining.
const OvGePoint2d OvGePoint2d::kOrigin{0.0, 0.0};

double OvGePoint2d::distanceTo(const OvGePoint2d& p) const { return (*this - p).length(); }

OvGePoint2d operator*(const OvGeMatrix2d& m, const OvGePoint2d& p) {
  const auto& e = m.entry;
  const double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2];
  const double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2];
  const double w = e[2][0] * p.x + e[2][1] * p.y + e[2][2];
  // A projective matrix divides by w; w = 0 (a point at infinity) keeps x, y.
  if (w == 1.0 || w == 0.0) return {x, y};
  return {x / w, y / w};
}

OvGePoint2d& OvGePoint2d::transformBy(const OvGeMatrix2d& m) { return *this = m * *this; }

OvGePoint2d& OvGePoint2d::rotateBy(double angle, const OvGePoint2d& center) {
  return transformBy(OvGeMatrix2d::rotation(angle, center));
}

OvGePoint2d& OvGePoint2d::scaleBy(double factor, const OvGePoint2d& center) {
  return *this = center + (*this - center) * factor;
}

// The offset to the centre is added on its far side: (1, 1) about (2, 2) gives (3, 3).
OvGePoint2d& OvGePoint2d::mirror(const OvGePoint2d& center) { return *this = center + (center - *this); }

bool OvGePoint2d::isEqualTo(const OvGePoint2d& p, const OvGeTol& tol) const {
  // The bound is inclusive, so a zero tolerance still accepts identical points.
  return distanceTo(p) <= tol.equalPoint();
}
