// Types the host hands to the modeler: the outcome of comparing a body with
// a stored checksum, and the host's indexed polygon mesh.
#pragma once

#include "host/gepoint3d.h"
#include "host/ovarray.h"

// 1: the checksums agree, or the body differs in more than one respect;
// 4: it differs only in the kinds of its geometry; 8: only in its volume.
enum SolidbridgeBodyDiff : int {
  kSolidbridgeBodySame = 1,
  kSolidbridgeBodyGeometryKindsDiffer = 4,
  kSolidbridgeBodyVolumeDiffers = 8
};

// A polygon mesh: polygon i starts at indices[polygonStarts[i]] with its
// vertex count, followed by that many zero-based indices into vertices.
struct IndexMesh {
  OvArray<OvGePoint3d>* vertices = nullptr;
  OvArray<int>* indices = nullptr;
  OvArray<int> polygonStarts;
};
