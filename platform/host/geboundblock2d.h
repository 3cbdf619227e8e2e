// OvGeBoundBlock2d: a bounding block in the plane, either an axis-aligned box
// (min and max corners) or a parallelogram (base point and two directions).
// getMinMaxPoints() always gives the axis-aligned box around the block.
#pragma once

#include "host/geentity2d.h"
#include "host/gepoint2d.h"
#include "host/gevector2d.h"

class OvGeBoundBlock2d : public OvGeEntity2d {
 public:
  OvGeBoundBlock2d();  // the empty box at the origin (min = max = origin)
  OvGeBoundBlock2d(const OvGePoint2d& point1, const OvGePoint2d& point2);  // the box of two corners
  OvGeBoundBlock2d(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2);

  OvGeBoundBlock2d& set(const OvGePoint2d& point1, const OvGePoint2d& point2);
  OvGeBoundBlock2d& set(const OvGePoint2d& base, const OvGeVector2d& dir1, const OvGeVector2d& dir2);

  OvGe::EntityId type() const override { return OvGe::kBoundBlock2d; }
  OvGeEntity2d* copy() const override { return new OvGeBoundBlock2d(*this); }
  // The block follows the matrix; a box that the matrix turns stops being a box.
  OvGeBoundBlock2d& transformBy(const OvGeMatrix2d& m) override;
  bool isOn(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override {
    return contains(point, tol);
  }

  void getMinMaxPoints(OvGePoint2d& minPoint, OvGePoint2d& maxPoint) const;
  OvGePoint2d minPoint() const;
  OvGePoint2d maxPoint() const;
  void get(OvGePoint2d& base, OvGeVector2d& dir1, OvGeVector2d& dir2) const;

  // Grows to hold the point; a parallelogram first becomes its box.
  OvGeBoundBlock2d& extend(const OvGePoint2d& point);
  // Moves every side outwards by distance.
  OvGeBoundBlock2d& swell(double distance);
  // Inside or within equalPoint() of the block.
  bool contains(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // The two blocks' boxes have no common point (touching is not disjoint).
  bool isDisjoint(const OvGeBoundBlock2d& block, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isBox() const { return mIsBox; }
  // true: becomes the box around the block; false: keeps its shape as a
  // parallelogram.
  OvGeBoundBlock2d& setToBox(bool toBox);

 private:
  OvGePoint2d mBase;
  OvGeVector2d mDir1;
  OvGeVector2d mDir2;
  bool mIsBox = true;
};
