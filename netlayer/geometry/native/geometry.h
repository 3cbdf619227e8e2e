// What the geometry values need of the host beyond its classes' members: its
// global tolerance and identity constant, and the conformality test's
// out-values in one record.
#pragma once

#include <cstdint>

#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/getol.h"

struct Conformality {
  double scale;
  double angle;
  int32_t isMirror;
  double reflexX;
  double reflexY;
};

OvGeTol netlayerGlobalTolerance();
// Copies the whole value (all 48 bytes) over the host's global tolerance.
void netlayerSetGlobalTolerance(const OvGeTol& tolerance);
OvGeMatrix3d netlayerMatrix3dIdentity();
bool netlayerMatrix2dIsConformal(const OvGeMatrix2d& matrix, Conformality& info);
