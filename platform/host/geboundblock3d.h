// OvGeBoundBlock3d: a bounding block in space, either an axis-aligned box (min
// and max corners) or a parallelepiped (base point and three directions).
// getMinMaxPoints() always gives the axis-aligned box around the block.
#pragma once

#include "host/geentity3d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class OvGeBoundBlock3d : public OvGeEntity3d {
 public:
  OvGeBoundBlock3d();  // the empty box at the origin (min = max = origin)
  OvGeBoundBlock3d(const OvGePoint3d& point1, const OvGePoint3d& point2);  // the box of two corners
  OvGeBoundBlock3d(const OvGePoint3d& base, const OvGeVector3d& dir1, const OvGeVector3d& dir2,
                   const OvGeVector3d& dir3);

  OvGeBoundBlock3d& set(const OvGePoint3d& point1, const OvGePoint3d& point2);
  OvGeBoundBlock3d& set(const OvGePoint3d& base, const OvGeVector3d& dir1, const OvGeVector3d& dir2,
                        const OvGeVector3d& dir3);

  OvGe::EntityId type() const override { return OvGe::kBoundBlock3d; }
  OvGeEntity3d* copy() const override { return new OvGeBoundBlock3d(*this); }
  // The block follows the matrix; a box that the matrix turns stops being a box.
  OvGeBoundBlock3d& transformBy(const OvGeMatrix3d& m) override;
  bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override {
    return contains(point, tol);
  }

  void getMinMaxPoints(OvGePoint3d& minPoint, OvGePoint3d& maxPoint) const;
  OvGePoint3d minPoint() const;
  OvGePoint3d maxPoint() const;
  void get(OvGePoint3d& base, OvGeVector3d& dir1, OvGeVector3d& dir2, OvGeVector3d& dir3) const;

  // Grows to hold the point; a parallelepiped first becomes its box.
  OvGeBoundBlock3d& extend(const OvGePoint3d& point);
  // Moves every face outwards by distance.
  OvGeBoundBlock3d& swell(double distance);
  // Inside or within equalPoint() of the block.
  bool contains(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // The two blocks' boxes have no common point (touching is not disjoint).
  bool isDisjoint(const OvGeBoundBlock3d& block, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isBox() const { return mIsBox; }
  // true: becomes the box around the block; false: keeps its shape as a
  // parallelepiped.
  OvGeBoundBlock3d& setToBox(bool toBox);

 private:
  OvGePoint3d mBase;
  OvGeVector3d mDir1;
  OvGeVector3d mDir2;
  OvGeVector3d mDir3;
  bool mIsBox = true;
};
