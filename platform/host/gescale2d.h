// OvGeScale2d: scale factors along x and y (16 bytes).
#pragma once

#include "host/getol.h"

class OvGeMatrix2d;

class OvGeScale2d {
 public:
  static const OvGeScale2d kIdentity;

  OvGeScale2d() = default;  // both 1
  explicit OvGeScale2d(double factor) : sx(factor), sy(factor) {}
  OvGeScale2d(double xFactor, double yFactor) : sx(xFactor), sy(yFactor) {}

  OvGeScale2d operator*(double factor) const { return {sx * factor, sy * factor}; }
  OvGeScale2d operator*(const OvGeScale2d& s) const { return {sx * s.sx, sy * s.sy}; }
  OvGeScale2d& set(double xFactor, double yFactor) {
    sx = xFactor;
    sy = yFactor;
    return *this;
  }
  // this = left * this, this = this * right (factor by factor).
  OvGeScale2d& preMultBy(const OvGeScale2d& left);
  OvGeScale2d& postMultBy(const OvGeScale2d& right);
  // The reciprocal factors.
  OvGeScale2d inverse() const;
  // Every factor within equalVector() of the first: a uniform scaling.
  bool isProportional(const OvGeTol& tol = OvGeContext::gTol) const;
  // The scaling matrix with these factors on its diagonal.
  OvGeMatrix2d& getMatrix(OvGeMatrix2d& mat) const;
  // The factors of a matrix: the lengths of the columns of its linear part.
  OvGeScale2d& extractScale(const OvGeMatrix2d& mat);
  // extractScale, then divides each column of the linear part by its factor
  // (a zero column stays), so that mat before = mat after * getMatrix.
  OvGeScale2d& removeScale(OvGeMatrix2d& mat);

  double operator[](unsigned int i) const { return i == 0 ? sx : sy; }
  double& operator[](unsigned int i) { return i == 0 ? sx : sy; }

  // Every factor within equalVector().
  bool isEqualTo(const OvGeScale2d& s, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeScale2d& s) const { return isEqualTo(s); }
  bool operator!=(const OvGeScale2d& s) const { return !isEqualTo(s); }

  double sx = 1.0;
  double sy = 1.0;
};
