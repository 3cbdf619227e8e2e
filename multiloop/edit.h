// Loop-edge geometry shared by the editing protocol and the intersections.
#pragma once

#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

namespace multiloop::edit {

// The host arc (always counter-clockwise) of the edge from p0 to p1 with
// bulge b (not near 0), in the loop's plane.
struct EdgeArc {
  OvGePoint2d center;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
};
EdgeArc edgeArc(const OvGePoint2d& p0, const OvGePoint2d& p1, double b);

// A loop of three held vertices whose bulges are equal and of magnitude 1.
bool isCircleLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);

// A point of the plane of normal at height z in world coordinates.
OvGePoint3d toWorld(const OvGePoint2d& p, double z, const OvGeVector3d& normal);

}  // namespace multiloop::edit
