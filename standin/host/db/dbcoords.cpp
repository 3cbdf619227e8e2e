/*
 * Converts points and vectors between world coordinates and the entity coordinate system (ECS)
 * that belongs to a normal, by the arbitrary axis rule of the DXF format. frameOf builds three
 * unit axes at right angles. Going to the ECS takes the dot product with each axis; going back
 * adds up the axes weighted by the coordinates, which is the exact inverse for such a frame. The
 * overloads for geometry classes pass through the array versions, and a refused input leaves the
 * output as it was.
 */
#include "host/dbcoords.h"

#include <cmath>

#include "host/gepoint3d.h"
#include "host/gevector3d.h"

namespace {

// Compared with x and y of the unit normal. For (0.01, 0, 1) both are below 0.015625, so the
// normal counts as near z.
constexpr double kArbitraryAxisBound = 1.0 / 64.0;

struct Frame {
  double x[3];
  double y[3];
  double z[3];
};

void cross(const double a[3], const double b[3], double r[3]) {
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

bool normalize(double v[3]) {
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Written as a negation so that NaN is refused along with zero; the second test refuses a length
  // that overflowed to infinity.
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

bool frameOf(const double normal[3], Frame& frame) {
  for (int i = 0; i < 3; ++i) frame.z[i] = normal[i];
  if (!normalize(frame.z)) return false;
  static const double kWorldY[3] = {0.0, 1.0, 0.0};
  static const double kWorldZ[3] = {0.0, 0.0, 1.0};
  bool nearZ = std::fabs(frame.z[0]) < kArbitraryAxisBound && std::fabs(frame.z[1]) < kArbitraryAxisBound;
  // Takes the world axis that is clearly not parallel to the normal, so the product can't vanish
  // and the result of normalize needs no check.
  cross(nearZ ? kWorldY : kWorldZ, frame.z, frame.x);
  normalize(frame.x);
  // Already of unit length, as z and x are unit vectors at right angles.
  cross(frame.z, frame.x, frame.y);
  return true;
}

}  // namespace

// The origin is shared, so points and vectors convert alike.
bool ovdbWcs2Ecs(const double p[3], double q[3], const double normal[3], bool) {
  Frame frame;
  if (p == nullptr || q == nullptr || normal == nullptr || !frameOf(normal, frame)) return false;
  // Collected in r first so that q may be the same array as p.
  double r[3];
  r[0] = p[0] * frame.x[0] + p[1] * frame.x[1] + p[2] * frame.x[2];
  r[1] = p[0] * frame.y[0] + p[1] * frame.y[1] + p[2] * frame.y[2];
  r[2] = p[0] * frame.z[0] + p[1] * frame.z[1] + p[2] * frame.z[2];
  for (int i = 0; i < 3; ++i) q[i] = r[i];
  return true;
}

bool ovdbEcs2Wcs(const double p[3], double q[3], const double normal[3], bool) {
  Frame frame;
  if (p == nullptr || q == nullptr || normal == nullptr || !frameOf(normal, frame)) return false;
  double r[3];
  // With normal (1, 0, 0) the axes are x = (0, 1, 0) and y = (0, 0, 1), so the ECS point (2, 3, 5)
  // becomes (5, 2, 3).
  for (int i = 0; i < 3; ++i) r[i] = p[0] * frame.x[i] + p[1] * frame.y[i] + p[2] * frame.z[i];
  for (int i = 0; i < 3; ++i) q[i] = r[i];
  return true;
}

bool ovdbWcs2Ecs(const OvGePoint3d& p, OvGePoint3d& q, const OvGeVector3d& normal) {
  double in[3] = {p.x, p.y, p.z}, out[3], n[3] = {normal.x, normal.y, normal.z};
  if (!ovdbWcs2Ecs(in, out, n, false)) return false;
  q.set(out[0], out[1], out[2]);
  return true;
}

bool ovdbEcs2Wcs(const OvGePoint3d& p, OvGePoint3d& q, const OvGeVector3d& normal) {
  double in[3] = {p.x, p.y, p.z}, out[3], n[3] = {normal.x, normal.y, normal.z};
  if (!ovdbEcs2Wcs(in, out, n, false)) return false;
  q.set(out[0], out[1], out[2]);
  return true;
}

bool ovdbWcs2Ecs(const OvGeVector3d& v, OvGeVector3d& w, const OvGeVector3d& normal) {
  double in[3] = {v.x, v.y, v.z}, out[3], n[3] = {normal.x, normal.y, normal.z};
  if (!ovdbWcs2Ecs(in, out, n, true)) return false;
  w.set(out[0], out[1], out[2]);
  return true;
}

bool ovdbEcs2Wcs(const OvGeVector3d& v, OvGeVector3d& w, const OvGeVector3d& normal) {
  double in[3] = {v.x, v.y, v.z}, out[3], n[3] = {normal.x, normal.y, normal.z};
  if (!ovdbEcs2Wcs(in, out, n, true)) return false;
  w.set(out[0], out[1], out[2]);
  return true;
}
