// Mass properties of a body as the traversal API hands them out.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"

struct OvBrMassProps {
  double volume = 0;
  double mass = 0;
  OvGePoint3d centroid;
  double radiiGyration[3] = {0, 0, 0};
  double momInertia[3] = {0, 0, 0};
  double prodInertia[3] = {0, 0, 0};
  double prinMoments[3] = {0, 0, 0};
  OvGeVector3d prinAxes[3];
};
