// OvGeBoundBlock3d: parallelepipeds by their three edge directions, their
// growth and the point test in their frame; the rest is shared with
// OvGeBoundBlock2d (geboundblock.inc).
#include "host/geboundblock3d.h"

#include "host/gematrix3d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim3;
#define GE_CLASS_NAME OvGeBoundBlock3d
#define GE_BLOCK_DIRS &mDir1, &mDir2, &mDir3
#include "standin/host/ge/geboundblock.inc"

OvGeBoundBlock3d::OvGeBoundBlock3d(const OvGePoint3d& base, const OvGeVector3d& dir1, const OvGeVector3d& dir2,
                                   const OvGeVector3d& dir3) {
  set(base, dir1, dir2, dir3);
}

OvGeBoundBlock3d& OvGeBoundBlock3d::set(const OvGePoint3d& base, const OvGeVector3d& dir1, const OvGeVector3d& dir2,
                                        const OvGeVector3d& dir3) {
  mBase = base;
  mDir1 = dir1;
  mDir2 = dir2;
  mDir3 = dir3;
  mIsBox = false;
  return *this;
}

void OvGeBoundBlock3d::get(OvGePoint3d& base, OvGeVector3d& dir1, OvGeVector3d& dir2, OvGeVector3d& dir3) const {
  base = mBase;
  dir1 = mDir1;
  dir2 = mDir2;
  dir3 = mDir3;
}

OvGeBoundBlock3d& OvGeBoundBlock3d::swell(double distance) {
  if (mIsBox) return swellAsBox(*this, distance);
  // Each pair of faces moves out by distance along its normal, that is by
  // distance / |cos| along the edge direction that leaves it.
  OvGeVector3d* dirs[3] = {&mDir1, &mDir2, &mDir3};
  OvGeVector3d shifts[3];
  for (int i = 0; i < 3; ++i) {
    const OvGeVector3d n = dirs[(i + 1) % 3]->crossProduct(*dirs[(i + 2) % 3]);
    const double len = dirs[i]->length();
    if (n.isZeroLength() || len == 0.0) return setToBox(true).swell(distance);
    const OvGeVector3d unit = *dirs[i] / len;
    shifts[i] = unit * (distance / std::fabs(unit.dotProduct(n.normal())));
  }
  for (int i = 0; i < 3; ++i) {
    mBase -= shifts[i];
    *dirs[i] += shifts[i] * 2.0;
  }
  return *this;
}

bool OvGeBoundBlock3d::contains(const OvGePoint3d& point, const OvGeTol& tol) const {
  OvGeMatrix3d frame;
  frame.setCoordSystem(mBase, mDir1, mDir2, mDir3);
  OvGeMatrix3d toFrame;
  // A box, or a flat block: the test against the axis-aligned box.
  if (mIsBox || !frame.inverse(toFrame, tol.equalVector())) return insideBox(*this, point, tol);
  // Block coordinates in [0, 1], each widened by equalPoint() along its edge.
  const OvGePoint3d c = toFrame * point;
  const double lengths[3] = {mDir1.length(), mDir2.length(), mDir3.length()};
  for (int i = 0; i < 3; ++i) {
    const double e = tol.equalPoint() / lengths[i];
    if (c[i] < -e || c[i] > 1.0 + e) return false;
  }
  return true;
}
