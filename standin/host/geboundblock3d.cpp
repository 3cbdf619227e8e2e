// OvGeBoundBlock3d: boxes and parallelepipeds, their boxes, growth and tests.
#include "host/geboundblock3d.h"

#include <algorithm>
#include <cmath>

#include "host/gematrix3d.h"

namespace {

// The comparisons with zero are exact: (0, -2, 0) has one non-zero component and passes, while a
// residue of 1e-17 in a second component fails. The zero vector passes too, so a box that is flat
// in some direction can still count as a box.
bool alongAnAxis(const OvGeVector3d& v) { return (v.x != 0.0) + (v.y != 0.0) + (v.z != 0.0) <= 1; }

}  // namespace

OvGeBoundBlock3d::OvGeBoundBlock3d() = default;

OvGeBoundBlock3d::OvGeBoundBlock3d(const OvGePoint3d& point1, const OvGePoint3d& point2) { set(point1, point2); }

OvGeBoundBlock3d::OvGeBoundBlock3d(const OvGePoint3d& base, const OvGeVector3d& dir1, const OvGeVector3d& dir2,
                                   const OvGeVector3d& dir3) {
  set(base, dir1, dir2, dir3);
}

// The two corners may come in any order. The smaller coordinates become the base and the edges
// take absolute differences, so a box made here has non-negative edges along x, y and z.
OvGeBoundBlock3d& OvGeBoundBlock3d::set(const OvGePoint3d& point1, const OvGePoint3d& point2) {
  mBase.set(std::min(point1.x, point2.x), std::min(point1.y, point2.y), std::min(point1.z, point2.z));
  mDir1.set(std::fabs(point2.x - point1.x), 0.0, 0.0);
  mDir2.set(0.0, std::fabs(point2.y - point1.y), 0.0);
  mDir3.set(0.0, 0.0, std::fabs(point2.z - point1.z));
  mIsBox = true;
  return *this;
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

OvGeBoundBlock3d& OvGeBoundBlock3d::transformBy(const OvGeMatrix3d& m) {
  mBase.transformBy(m);
  mDir1.transformBy(m);
  mDir2.transformBy(m);
  mDir3.transformBy(m);
  // A box stays a box when every edge still runs along an axis.
  const bool box = mIsBox && alongAnAxis(mDir1) && alongAnAxis(mDir2) && alongAnAxis(mDir3);
  // The flag is dropped first and then restored through setToBox(), which rebuilds base and edges
  // from the corners. That mends what an axis-keeping matrix can leave behind, such as a negative
  // edge after mirroring or an mDir1 that now runs along y.
  mIsBox = false;
  if (box) setToBox(true);
  return *this;
}

void OvGeBoundBlock3d::getMinMaxPoints(OvGePoint3d& minPoint, OvGePoint3d& maxPoint) const {
  minPoint = maxPoint = mBase;
  // The bits of corner choose which edges are added to the base: corner 5 is binary 101 and gives
  // mBase + mDir1 + mDir3. Corner 0 is the base itself, already taken as the starting value. Edges
  // may point in negative directions, so no corner can be assumed to be the minimum.
  for (int corner = 1; corner < 8; ++corner) {
    OvGePoint3d p = mBase;
    if (corner & 1) p += mDir1;
    if (corner & 2) p += mDir2;
    if (corner & 4) p += mDir3;
    minPoint.set(std::min(minPoint.x, p.x), std::min(minPoint.y, p.y), std::min(minPoint.z, p.z));
    maxPoint.set(std::max(maxPoint.x, p.x), std::max(maxPoint.y, p.y), std::max(maxPoint.z, p.z));
  }
}

OvGePoint3d OvGeBoundBlock3d::minPoint() const {
  OvGePoint3d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return minP;
}

OvGePoint3d OvGeBoundBlock3d::maxPoint() const {
  OvGePoint3d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return maxP;
}

void OvGeBoundBlock3d::get(OvGePoint3d& base, OvGeVector3d& dir1, OvGeVector3d& dir2, OvGeVector3d& dir3) const {
  base = mBase;
  dir1 = mDir1;
  dir2 = mDir2;
  dir3 = mDir3;
}

// The result is an axis-aligned box even if the block was a parallelepiped before, and even if the
// point already lay inside it.
OvGeBoundBlock3d& OvGeBoundBlock3d::extend(const OvGePoint3d& point) {
  OvGePoint3d minP, maxP;
  getMinMaxPoints(minP, maxP);
  minP.set(std::min(minP.x, point.x), std::min(minP.y, point.y), std::min(minP.z, point.z));
  maxP.set(std::max(maxP.x, point.x), std::max(maxP.y, point.y), std::max(maxP.z, point.z));
  return set(minP, maxP);
}

OvGeBoundBlock3d& OvGeBoundBlock3d::swell(double distance) {
  if (mIsBox) {
    OvGePoint3d minP, maxP;
    getMinMaxPoints(minP, maxP);
    const OvGeVector3d d(distance, distance, distance);
    return set(minP - d, maxP + d);
  }
  // Each pair of faces moves out by distance along its normal, that is by
  // distance / |cos| along the edge direction that leaves it.
  OvGeVector3d* dirs[3] = {&mDir1, &mDir2, &mDir3};
  // The shifts are gathered before the block is changed, so the early return in this loop still
  // boxes the original corners.
  OvGeVector3d shifts[3];
  for (int i = 0; i < 3; ++i) {
    const OvGeVector3d n = dirs[(i + 1) % 3]->crossProduct(*dirs[(i + 2) % 3]);
    const double len = dirs[i]->length();
    // A missing edge or two parallel edges leave no face normal to move along. setToBox(true) sets
    // mIsBox, so the nested call takes the branch above and goes no deeper.
    if (n.isZeroLength() || len == 0.0) return setToBox(true).swell(distance);
    const OvGeVector3d unit = *dirs[i] / len;
    // With edges (1,0,0), (1,1,0), (0,0,1) and distance 0.1, the second edge meets its face normal
    // (0,1,0) at cos 0.707. Its shift is 0.141 long, that is (0.1, 0.1, 0), which lifts the face
    // by exactly 0.1.
    shifts[i] = unit * (distance / std::fabs(unit.dotProduct(n.normal())));
  }
  for (int i = 0; i < 3; ++i) {
    // The base steps back by one shift and the edge grows by two, so the near and the far face
    // both move out.
    mBase -= shifts[i];
    *dirs[i] += shifts[i] * 2.0;
  }
  return *this;
}

bool OvGeBoundBlock3d::contains(const OvGePoint3d& point, const OvGeTol& tol) const {
  OvGeMatrix3d frame;
  // The edges serve as the axes of the frame, so its inverse takes the base to (0,0,0) and the
  // opposite corner to (1,1,1).
  frame.setCoordSystem(mBase, mDir1, mDir2, mDir3);
  OvGeMatrix3d toFrame;
  if (mIsBox || !frame.inverse(toFrame, tol.equalVector())) {
    // A box, or a flat block: the test against the axis-aligned box.
    OvGePoint3d minP, maxP;
    getMinMaxPoints(minP, maxP);
    const double e = tol.equalPoint();
    return point.x >= minP.x - e && point.x <= maxP.x + e && point.y >= minP.y - e && point.y <= maxP.y + e &&
           point.z >= minP.z - e && point.z <= maxP.z + e;
  }
  // Block coordinates in [0, 1], each widened by equalPoint() along its edge.
  const OvGePoint3d c = toFrame * point;
  const double lengths[3] = {mDir1.length(), mDir2.length(), mDir3.length()};
  for (int i = 0; i < 3; ++i) {
    // Block coordinates are fractions of an edge, so the tolerance has to be divided by the edge's
    // length: 1e-10 on an edge of length 4 becomes 2.5e-11.
    const double e = tol.equalPoint() / lengths[i];
    if (c[i] < -e || c[i] > 1.0 + e) return false;
  }
  return true;
}

// The comparison is between the axis-aligned boxes around the two blocks. A gap along one axis is
// enough to separate them, and the gap must exceed equalPoint(), so touching boxes are not
// disjoint.
bool OvGeBoundBlock3d::isDisjoint(const OvGeBoundBlock3d& block, const OvGeTol& tol) const {
  OvGePoint3d min1, max1, min2, max2;
  getMinMaxPoints(min1, max1);
  block.getMinMaxPoints(min2, max2);
  const double e = tol.equalPoint();
  for (unsigned int i = 0; i < 3; ++i)
    if (max1[i] + e < min2[i] || max2[i] + e < min1[i]) return true;
  return false;
}

// Passing false only clears the flag and keeps base and edges. Passing true replaces a
// parallelepiped with the box around its corners, and the slanted edges are lost.
OvGeBoundBlock3d& OvGeBoundBlock3d::setToBox(bool toBox) {
  if (!toBox) {
    mIsBox = false;
    return *this;
  }
  OvGePoint3d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return set(minP, maxP);
}
