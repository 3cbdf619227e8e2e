// OvGeBoundBlock2d: parallelograms by their two edge directions, their
// growth and the point test in their frame; the rest is shared with
// OvGeBoundBlock3d (geboundblock.inc).
#include "host/geboundblock2d.h"

#include "host/gematrix2d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim2;
#define GE_CLASS_NAME OvGeBoundBlock2d
#define GE_BLOCK_DIRS &mDir1, &mDir2
#include "standin/host/ge/geboundblock.inc"

OvGeBoundBlock2d::OvGeBoundBlock2d(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2) {
  set(base, dir1, dir2);
}

OvGeBoundBlock2d& OvGeBoundBlock2d::set(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2) {
  mBase = base;
  mDir1 = dir1;
  mDir2 = dir2;
  mIsBox = false;
  return *this;
}

void OvGeBoundBlock2d::get(OvGePoint2d& base, OvGeVector2d& dir1, OvGeVector2d& dir2) const {
  base = mBase;
  dir1 = mDir1;
  dir2 = mDir2;
}

OvGeBoundBlock2d& OvGeBoundBlock2d::swell(double distance) {
  if (mIsBox) return swellAsBox(*this, distance);
  // Each pair of sides moves out by distance along its normal.
  const double cross = std::fabs(mDir1.x * mDir2.y - mDir1.y * mDir2.x);
  const double l1 = mDir1.length();
  const double l2 = mDir2.length();
  if (cross == 0.0) return setToBox(true).swell(distance);
  // The sine of the angle between the directions turns the normal distance
  // into a distance along each edge.
  const double along = distance * l1 * l2 / cross;
  const OvGeVector2d s1 = mDir1 * (along / l1);
  const OvGeVector2d s2 = mDir2 * (along / l2);
  mBase -= s1 + s2;
  mDir1 += s1 * 2.0;
  mDir2 += s2 * 2.0;
  return *this;
}

bool OvGeBoundBlock2d::contains(const OvGePoint2d& point, const OvGeTol& tol) const {
  OvGeMatrix2d frame;
  frame.setCoordSystem(mBase, mDir1, mDir2);
  OvGeMatrix2d toFrame;
  if (mIsBox || !frame.inverse(toFrame, tol.equalVector())) return insideBox(*this, point, tol);
  const OvGePoint2d c = toFrame * point;
  const double e1 = tol.equalPoint() / mDir1.length();
  const double e2 = tol.equalPoint() / mDir2.length();
  return c.x >= -e1 && c.x <= 1.0 + e1 && c.y >= -e2 && c.y <= 1.0 + e2;
}
