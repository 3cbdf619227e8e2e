// OvGeMatrix2d: a 3x3 matrix acting on 2D points as p' = M * (x, y, 1); the
// translation is the last column. entry[row][column], row-major (72 bytes).
//
// A matrix is singular when the determinant of its linear part is at most
// equalVector() times the product of its column lengths (the columns are
// linearly dependent within the tolerance, whatever the matrix's scale).
// invert() leaves a singular matrix unchanged; inverse(result, tol) says
// whether it could invert.
#pragma once

#include "host/gepoint2d.h"
#include "host/getol.h"
#include "host/gevector2d.h"

class OvGeMatrix2d {
 public:
  static const OvGeMatrix2d kIdentity;

  constexpr OvGeMatrix2d() : entry{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}  // the identity

  OvGeMatrix2d& setToIdentity();
  // this = left * this, this = this * right, this = a * b.
  OvGeMatrix2d& preMultBy(const OvGeMatrix2d& left);
  OvGeMatrix2d& postMultBy(const OvGeMatrix2d& right);
  OvGeMatrix2d& setToProduct(const OvGeMatrix2d& a, const OvGeMatrix2d& b);
  OvGeMatrix2d operator*(const OvGeMatrix2d& m) const;
  OvGeMatrix2d& operator*=(const OvGeMatrix2d& m) { return postMultBy(m); }

  OvGeMatrix2d& invert();
  OvGeMatrix2d inverse() const;
  bool inverse(OvGeMatrix2d& result, double tol) const;
  bool isSingular(const OvGeTol& tol = OvGeContext::gTol) const;
  OvGeMatrix2d& transposeIt();
  OvGeMatrix2d transpose() const;

  // Every entry within equalVector().
  bool isEqualTo(const OvGeMatrix2d& m, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeMatrix2d& m) const { return isEqualTo(m); }
  bool operator!=(const OvGeMatrix2d& m) const { return !isEqualTo(m); }

  // Linear part orthogonal with columns of equal length (any common length).
  bool isUniScaledOrtho(const OvGeTol& tol = OvGeContext::gTol) const;
  // Linear part with perpendicular, non-zero columns.
  bool isScaledOrtho(const OvGeTol& tol = OvGeContext::gTol) const;
  // Determinant of the linear part.
  double det() const;
  // The largest column length of the linear part.
  double scale() const;
  // True when the linear part keeps angles (equal, perpendicular, non-zero
  // columns, within the global equalVector() relative to their length).
  // scale = the column length; angle = the direction of the first column in
  // [0, 2pi). Without mirroring the linear part is scale * R(angle). With
  // mirroring it is scale * R(angle) * Reflect(x axis), which is scale times
  // the reflection in the unit axis reflex at angle / 2. reflex is the zero
  // vector when the matrix does not mirror.
  bool isConformal(double& scale, double& angle, bool& isMirror, OvGeVector2d& reflex) const;

  OvGeMatrix2d& setTranslation(const OvGeVector2d& v);
  OvGeVector2d translation() const;
  OvGeMatrix2d& setCoordSystem(const OvGePoint2d& origin, const OvGeVector2d& e0, const OvGeVector2d& e1);
  void getCoordSystem(OvGePoint2d& origin, OvGeVector2d& e0, OvGeVector2d& e1) const;

  OvGeMatrix2d& setToTranslation(const OvGeVector2d& v);
  OvGeMatrix2d& setToRotation(double angle, const OvGePoint2d& center = OvGePoint2d::kOrigin);
  OvGeMatrix2d& setToScaling(double factor, const OvGePoint2d& center = OvGePoint2d::kOrigin);
  OvGeMatrix2d& setToMirroring(const OvGePoint2d& center);
  // Carries the first coordinate system onto the second.
  OvGeMatrix2d& setToAlignCoordSys(const OvGePoint2d& fromOrigin, const OvGeVector2d& fromE0,
                                   const OvGeVector2d& fromE1, const OvGePoint2d& toOrigin, const OvGeVector2d& toE0,
                                   const OvGeVector2d& toE1);

  static OvGeMatrix2d translation(const OvGeVector2d& v);
  static OvGeMatrix2d rotation(double angle, const OvGePoint2d& center = OvGePoint2d::kOrigin);
  static OvGeMatrix2d scaling(double factor, const OvGePoint2d& center = OvGePoint2d::kOrigin);
  static OvGeMatrix2d mirroring(const OvGePoint2d& center);
  static OvGeMatrix2d alignCoordSys(const OvGePoint2d& fromOrigin, const OvGeVector2d& fromE0,
                                    const OvGeVector2d& fromE1, const OvGePoint2d& toOrigin, const OvGeVector2d& toE0,
                                    const OvGeVector2d& toE1);

  double operator()(unsigned int row, unsigned int column) const { return entry[row][column]; }
  double& operator()(unsigned int row, unsigned int column) { return entry[row][column]; }
  const double* operator[](unsigned int row) const { return entry[row]; }
  double* operator[](unsigned int row) { return entry[row]; }

  double entry[3][3];
};
