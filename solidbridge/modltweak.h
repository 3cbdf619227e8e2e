// The tweak of body sub-entities: faces, edges and vertices of a solid,
// sheet or region moved each by its own transform, and the test whether a
// sub-entity may be tweaked.
#pragma once

#include "host/errorstatus.h"
#include "host/gematrix3d.h"
#include "host/ovarray.h"

class ENTITY;

// One entry of the host's tweak array.
struct BodySubentityToTweak {
  ENTITY* subentity = nullptr;  // a face, edge or vertex of one body
  OvGeMatrix3d transform;       // where the sub-entity goes
  bool flag = false;            // handed to the kernel
  int status = 0;               // set to 0 in every entry the tweak visits
};

bool modelerCanBodySubentityBeTweaked(const ENTITY* entity);

// eOK, eInvalidInput (no entry, none tweakable, or one of another kind),
// eGeneralModelingFailure, eUserBreak, or a status of the region steps. The
// last argument is not read.
using TweakEntries = OvArray<BodySubentityToTweak, OvArrayObjectCopyReallocator<BodySubentityToTweak>>;
Vorn::ErrorStatus modelerTweakBodySubentities(TweakEntries& entries, int triangulateDistortedFaces,
                                              int repairSelfIntersections, int checkResult, const char*);
