// The host's mesh-faceter settings: how a solid is turned into a polygon
// mesh. Mesh types 1 and 2 take the deviations and grid limits; any other
// type facets with the modeler's fixed conversion tolerances.
#pragma once

#include <cstdint>

struct OvDbMeshFaceterSettings {
  double faceterDevSurface = 0.0;
  double faceterDevNormal = 0.0;
  double faceterGridRatio = 0.0;
  double faceterMaxEdgeLength = 0.0;
  uint16_t faceterMaxGrid = 0;
  uint16_t faceterMinUGrid = 0;
  uint16_t faceterMinVGrid = 0;
  int16_t faceterMeshType = 0;
};
