// OvGeScale2d: scale factors along x and y (16 bytes).
#pragma once

#include "host/getol.h"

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
  double operator[](unsigned int i) const { return i == 0 ? sx : sy; }
  double& operator[](unsigned int i) { return i == 0 ? sx : sy; }

  // Every factor within equalVector().
  bool isEqualTo(const OvGeScale2d& s, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeScale2d& s) const { return isEqualTo(s); }
  bool operator!=(const OvGeScale2d& s) const { return !isEqualTo(s); }

  double sx = 1.0;
  double sy = 1.0;
};
