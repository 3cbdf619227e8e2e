// OvGeScale2d, OvGeScale3d: identities and the factor comparison.
#include <cmath>

#include "host/gescale2d.h"
#include "host/gescale3d.h"

// Defines the identity scales and compares scales factor by factor.
const OvGeScale2d OvGeScale2d::kIdentity;
const OvGeScale3d OvGeScale3d::kIdentity;

// Each factor may differ by up to the vector tolerance; the differences are not added up across
// the axes.
bool OvGeScale2d::isEqualTo(const OvGeScale2d& s, const OvGeTol& tol) const {
  return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector();
}

bool OvGeScale3d::isEqualTo(const OvGeScale3d& s, const OvGeTol& tol) const {
  return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
         std::fabs(sz - s.sz) <= tol.equalVector();
}
