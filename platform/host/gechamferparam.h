// One chamfer of the host's chamfer command: its edges, the base face and the
// two distances.
#pragma once

#include "host/ovarray.h"

class EDGE;
class FACE;

struct OvGeChamferParam {
  OvArray<EDGE*> edges;
  FACE* baseFace = nullptr;
  double baseDistance = 0.0;   // on the base face's side
  double otherDistance = 0.0;  // on the other face
};
