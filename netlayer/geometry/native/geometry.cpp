/*
 * Hands out the host's tolerance and identity matrix as copies, so the tolerance changes only
 * through its setter, and flattens the conformality test's out-values into one record.
 */
#include "netlayer/geometry/native/geometry.h"

OvGeTol netlayerGlobalTolerance() { return OvGeContext::gTol; }

void netlayerSetGlobalTolerance(const OvGeTol& tolerance) { OvGeContext::gTol = tolerance; }

OvGeMatrix3d netlayerMatrix3dIdentity() { return OvGeMatrix3d::kIdentity; }

bool netlayerMatrix2dIsConformal(const OvGeMatrix2d& matrix, Conformality& info) {
  bool isMirror = false;
  OvGeVector2d reflex;
  bool conformal = matrix.isConformal(info.scale, info.angle, isMirror, reflex);
  // The flag and the reflex vector are copied even when the test returns false.
  info.isMirror = isMirror ? 1 : 0;
  info.reflexX = reflex.x;
  info.reflexY = reflex.y;
  return conformal;
}
