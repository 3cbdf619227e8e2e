// Body and geometry functions shared by the modeling operations.
#include "solidbridge/modlintf_shared.h"

#include <cmath>

#include "kernel/topology.h"

namespace {
// Coincidence of two planes: parallel normals, and each root point on the
// other plane.
constexpr double kParallelDot = 0.999999;
// A distance in model units, not relative to the size of the model. The dot product limit above
// lets normals differ by about 0.08 degrees.
constexpr double kOnPlane = 1e-7;
}  // namespace

WIRE* getBodyWire(BODY* body) {
  if (!body) return nullptr;
  if (WIRE* own = body->wire()) return body->lump() ? nullptr : own;
  LUMP* lump = body->lump();
  SHELL* shell = lump ? lump->shell() : nullptr;
  return shell ? shell->wire() : nullptr;
}

int comparePlanes(const plane& first, const plane& second) {
  const unit_vector& a = first.normal();
  const unit_vector& b = second.normal();
  const double d = a % b;
  if (std::fabs(d) <= kParallelDot) return 0;
  const vector offset = first.root_point() - second.root_point();
  // The normals are unit vectors, so each dot product is the distance of one root point from the
  // other plane. Both are tested because slightly tilted normals give two different distances.
  if (std::fabs(offset % b) > kOnPlane || std::fabs(offset % a) > kOnPlane) return 0;
  return d > 0 ? 1 : -1;
}

void crossProduct(double out[3], const double a[3], const double b[3]) {
  // All three components are computed before out is written. With out the same array as a, an
  // early write to out[0] would spoil the a[0] that y and z still read.
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

bool isIdentityMatrix3x3(const double matrix[3][3]) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      if (matrix[row][column] != (row == column ? 1.0 : 0.0)) return false;
  return true;
}
