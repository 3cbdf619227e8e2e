// OvGeScale3d: scale factors along x, y and z (24 bytes).
#pragma once

#include "host/getol.h"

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
