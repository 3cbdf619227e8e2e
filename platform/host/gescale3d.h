// OvGeScale3d: scale factors along x, y and z (24 bytes).
#pragma once

#include "host/getol.h"

class OvGeMatrix3d;

class OvGeScale3d {
 public:
  static const OvGeScale3d kIdentity;

  OvGeScale3d() = default;  // all 1
  explicit OvGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  OvGeScale3d(double xFactor, double yFactor, double zFactor) : sx(xFactor), sy(yFactor), sz(zFactor) {}

  OvGeScale3d operator*(double factor) const { return {sx * factor, sy * factor, sz * factor}; }
  OvGeScale3d operator*(const OvGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
  OvGeScale3d& set(double xFactor, double yFactor, double zFactor) {
    sx = xFactor;
    sy = yFactor;
    sz = zFactor;
    return *this;
  }
  // this = left * this, this = this * right (factor by factor).
  OvGeScale3d& preMultBy(const OvGeScale3d& left);
  OvGeScale3d& postMultBy(const OvGeScale3d& right);
  // The reciprocal factors.
  OvGeScale3d inverse() const;
  // Every factor within equalVector() of the first: a uniform scaling.
  bool isProportional(const OvGeTol& tol = OvGeContext::gTol) const;
  // The scaling matrix with these factors on its diagonal.
  OvGeMatrix3d& getMatrix(OvGeMatrix3d& mat) const;
  // The factors of a matrix: the lengths of the columns of its linear part.
  OvGeScale3d& extractScale(const OvGeMatrix3d& mat);
  // extractScale, then divides each column of the linear part by its factor
  // (a zero column stays), so that mat before = mat after * getMatrix.
  OvGeScale3d& removeScale(OvGeMatrix3d& mat);

  double operator[](unsigned int i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
  double& operator[](unsigned int i) { return i == 0 ? sx : (i == 1 ? sy : sz); }

  // Every factor within equalVector().
  bool isEqualTo(const OvGeScale3d& s, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeScale3d& s) const { return isEqualTo(s); }
  bool operator!=(const OvGeScale3d& s) const { return !isEqualTo(s); }

  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;
};
