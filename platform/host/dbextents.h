// OvDbExtents: an axis-aligned box in world coordinates. A new box is empty
// (its minimum above its maximum) until a point is added.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"

class OvGeMatrix3d;

class OvDbExtents {
 public:
  OvDbExtents();
  // eInvalidExtents, box unchanged, when min is above max on some axis.
  OvDbExtents(const OvGePoint3d& min, const OvGePoint3d& max);

  const OvGePoint3d& minPoint() const { return mMin; }
  const OvGePoint3d& maxPoint() const { return mMax; }
  Vorn::ErrorStatus set(const OvGePoint3d& min, const OvGePoint3d& max);
  bool isValid() const { return mMin.x <= mMax.x && mMin.y <= mMax.y && mMin.z <= mMax.z; }

  void addPoint(const OvGePoint3d& point);
  // An empty box adds nothing.
  void addExt(const OvDbExtents& other);
  // Moves the corners apart by vector (negative components are made positive).
  void expandBy(const OvGeVector3d& vector);
  // The box of the transformed corners.
  Vorn::ErrorStatus transformBy(const OvGeMatrix3d& transform);

 private:
  OvGePoint3d mMin;
  OvGePoint3d mMax;
};
