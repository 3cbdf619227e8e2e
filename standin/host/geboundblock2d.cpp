// OvGeBoundBlock2d: boxes and parallelograms, their boxes, growth and tests.
#include "host/geboundblock2d.h"

#include <algorithm>
#include <cmath>

#include "host/gematrix2d.h"

namespace {

// Keeps a region as a base corner and two edge vectors, either a box along the axes or a free
// parallelogram; mIsBox tells which. getMinMaxPoints gives the enclosing box on which extend,
// isDisjoint, setToBox and the box branches build. The helper tests for exact zeros, so
// transformBy keeps a box only where its edges stay exactly on the axes.
bool alongAnAxis(const OvGeVector2d& v) { return v.x == 0.0 || v.y == 0.0; }

}  // namespace

OvGeBoundBlock2d::OvGeBoundBlock2d() = default;

OvGeBoundBlock2d::OvGeBoundBlock2d(const OvGePoint2d& point1, const OvGePoint2d& point2) { set(point1, point2); }

OvGeBoundBlock2d::OvGeBoundBlock2d(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2) {
  set(base, dir1, dir2);
}

// The points may be any two opposite corners: the smaller coordinates become the base, and the
// edges never point the negative way.
OvGeBoundBlock2d& OvGeBoundBlock2d::set(const OvGePoint2d& point1, const OvGePoint2d& point2) {
  mBase.set(std::min(point1.x, point2.x), std::min(point1.y, point2.y));
  mDir1.set(std::fabs(point2.x - point1.x), 0.0);
  mDir2.set(0.0, std::fabs(point2.y - point1.y));
  mIsBox = true;
  return *this;
}

OvGeBoundBlock2d& OvGeBoundBlock2d::set(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2) {
  mBase = base;
  mDir1 = dir1;
  mDir2 = dir2;
  mIsBox = false;
  return *this;
}

OvGeBoundBlock2d& OvGeBoundBlock2d::transformBy(const OvGeMatrix2d& m) {
  mBase.transformBy(m);
  mDir1.transformBy(m);
  mDir2.transformBy(m);
  const bool box = mIsBox && alongAnAxis(mDir1) && alongAnAxis(mDir2);
  mIsBox = false;
  // Rebuilds base and edges from the corners, since a mirroring matrix leaves an edge pointing the
  // negative way.
  if (box) setToBox(true);
  return *this;
}

void OvGeBoundBlock2d::getMinMaxPoints(OvGePoint2d& minPoint, OvGePoint2d& maxPoint) const {
  minPoint = maxPoint = mBase;
  for (int corner = 1; corner < 4; ++corner) {
    OvGePoint2d p = mBase;
    // The two bits of corner choose the edges to add, so 1 to 3 reach the corners other than the
    // base.
    if (corner & 1) p += mDir1;
    if (corner & 2) p += mDir2;
    minPoint.set(std::min(minPoint.x, p.x), std::min(minPoint.y, p.y));
    maxPoint.set(std::max(maxPoint.x, p.x), std::max(maxPoint.y, p.y));
  }
}

OvGePoint2d OvGeBoundBlock2d::minPoint() const {
  OvGePoint2d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return minP;
}

OvGePoint2d OvGeBoundBlock2d::maxPoint() const {
  OvGePoint2d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return maxP;
}

void OvGeBoundBlock2d::get(OvGePoint2d& base, OvGeVector2d& dir1, OvGeVector2d& dir2) const {
  base = mBase;
  dir1 = mDir1;
  dir2 = mDir2;
}

OvGeBoundBlock2d& OvGeBoundBlock2d::extend(const OvGePoint2d& point) {
  OvGePoint2d minP, maxP;
  getMinMaxPoints(minP, maxP);
  minP.set(std::min(minP.x, point.x), std::min(minP.y, point.y));
  maxP.set(std::max(maxP.x, point.x), std::max(maxP.y, point.y));
  // The result is a box even if the block was a parallelogram before.
  return set(minP, maxP);
}

OvGeBoundBlock2d& OvGeBoundBlock2d::swell(double distance) {
  if (mIsBox) {
    OvGePoint2d minP, maxP;
    getMinMaxPoints(minP, maxP);
    const OvGeVector2d d(distance, distance);
    return set(minP - d, maxP + d);
  }
  // Each pair of sides moves out by distance along its normal.
  const double cross = std::fabs(mDir1.x * mDir2.y - mDir1.y * mDir2.x);
  const double l1 = mDir1.length();
  const double l2 = mDir2.length();
  // Parallel or zero edges have no sine to divide by; as a box, the block takes the branch above.
  if (cross == 0.0) return setToBox(true).swell(distance);
  // The sine of the angle between the directions turns the normal distance
  // into a distance along each edge.
  const double along = distance * l1 * l2 / cross;
  // Edges (10, 0) and (3, 4) with distance 2 give cross = 40 and along = 2 * 10 * 5 / 40 = 2.5.
  // The base moves by (-4, -2) and the edges become (15, 0) and (6, 8).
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
  // The frame maps the unit square onto the parallelogram. If it cannot be inverted, the enclosing
  // box decides, as it does for a box.
  if (mIsBox || !frame.inverse(toFrame, tol.equalVector())) {
    OvGePoint2d minP, maxP;
    getMinMaxPoints(minP, maxP);
    const double e = tol.equalPoint();
    return point.x >= minP.x - e && point.x <= maxP.x + e && point.y >= minP.y - e && point.y <= maxP.y + e;
  }
  const OvGePoint2d c = toFrame * point;
  // Frame coordinates are fractions of an edge, so the tolerance is too: 1e-10 on an edge of
  // length 10 becomes 1e-11.
  const double e1 = tol.equalPoint() / mDir1.length();
  const double e2 = tol.equalPoint() / mDir2.length();
  return c.x >= -e1 && c.x <= 1.0 + e1 && c.y >= -e2 && c.y <= 1.0 + e2;
}

bool OvGeBoundBlock2d::isDisjoint(const OvGeBoundBlock2d& block, const OvGeTol& tol) const {
  OvGePoint2d min1, max1, min2, max2;
  getMinMaxPoints(min1, max1);
  block.getMinMaxPoints(min2, max2);
  const double e = tol.equalPoint();
  // Compares the enclosing boxes, so false does not prove that two parallelograms meet. Boxes that
  // touch are not disjoint.
  return max1.x + e < min2.x || max2.x + e < min1.x || max1.y + e < min2.y || max2.y + e < min1.y;
}

OvGeBoundBlock2d& OvGeBoundBlock2d::setToBox(bool toBox) {
  if (!toBox) {
    // Clears the flag and keeps the shape, so later calls treat it as a parallelogram.
    mIsBox = false;
    return *this;
  }
  OvGePoint2d minP, maxP;
  getMinMaxPoints(minP, maxP);
  return set(minP, maxP);
}
