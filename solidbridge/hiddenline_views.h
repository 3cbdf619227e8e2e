// Hidden-line views of kernel bodies through the kernel's hidden-line
// engine: profiles drawn into anonymous blocks of the drawing, flattened
// views and tangential edges handed back as arrays of new host entities.
#pragma once

#include <map>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/gematrix3d.h"
#include "host/ovarray.h"
#include "kernel/geometry.h"

class ENTITY_LIST;
class OvDbDatabase;
class OvDbEntity;
class OvGeBoundBlock3d;
class OvGePlane;
class OvGeVector3d;

// What the full flatten hands the result walker: the caller's bodies,
// instance counts and placements, one kernel transform per placement, and
// the caller's map from kept entity to instance number (may be null).
struct HiddenLineInstances {
  const OvArray<void*>* bodies;
  const OvArray<int>* counts;
  const OvArray<OvGeMatrix3d>* placements;
  const transf* transforms;
  std::map<OvDbEntity*, unsigned long>* entityMap;
};

Vorn::ErrorStatus modelerSolprofAhl(OvDbDatabase* database, OvArray<void*>& bodies, double viewX, double viewY,
                                    double viewZ, bool perBody, bool viewFlag, bool project, bool dropTangential,
                                    OvGePlane& plane, OvDbObjectId& visibleLayer, OvDbObjectId& hiddenLayer,
                                    OvArray<OvDbObjectId>& visibleRefs, OvArray<OvDbObjectId>& hiddenRefs,
                                    OvArray<int>& failedBodies);
Vorn::ErrorStatus modelerFlattenAhl(OvDbDatabase* database, const OvArray<void*>& bodies,
                                    const OvArray<int>& instanceCounts, const OvArray<OvGeMatrix3d>& placements,
                                    const OvGeVector3d& view, bool viewFlag, bool project, bool dropTangential,
                                    OvGePlane& plane, OvArray<OvDbEntity*>& visible, OvArray<OvDbEntity*>& hidden,
                                    OvArray<int>& unused, std::map<OvDbEntity*, unsigned long>* entityMap);
Vorn::ErrorStatus modelerFlattenAhl(OvDbDatabase* database, OvArray<void*>& bodies, OvGeVector3d& view,
                                    bool viewFlag, bool project, bool dropTangential, OvGePlane& plane,
                                    OvArray<OvDbEntity*>& visible, OvArray<OvDbEntity*>& hidden,
                                    OvArray<int>& unused);
Vorn::ErrorStatus modelerTangentialEdgesAhl(OvDbDatabase* database, OvArray<void*>& bodies, OvGeVector3d& view,
                                            bool viewFlag, bool project, OvGePlane& plane,
                                            OvArray<OvDbEntity*>& tangential, OvArray<int>& unused);

// The result walker: the segments of the wanted kind (or of every kind)
// become host curves, into entities when given (their old contents deleted)
// or else into a new anonymous block referenced from model space.
Vorn::ErrorStatus convertHiddenLineResults(OvDbDatabase* database, ENTITY_LIST& results, short wantedKind,
                                           bool allKinds, bool dropTangential, bool project, OvGePlane& plane,
                                           OvDbObjectId* referenceId, OvArray<OvDbEntity*>* entities,
                                           bool tangentialOnly, HiddenLineInstances* instances,
                                           const OvGeMatrix3d* backShift);
// Appends the entity to model space and closes it; on failure the entity
// stays open.
Vorn::ErrorStatus appendToModelSpace(OvDbDatabase* database, OvDbEntity* entity, OvDbObjectId& id);
// The box of every placed instance's body box.
Vorn::ErrorStatus boundBodyInstances(const OvArray<void*>& bodies, const OvArray<int>& counts,
                                     const OvArray<OvGeMatrix3d>& placements, OvGeBoundBlock3d& box);
// A shift to the origin for instance sets whose box reaches beyond 10000.
Vorn::ErrorStatus centreBodyInstances(const OvArray<void*>& bodies, const OvArray<int>& counts,
                                      const OvArray<OvGeMatrix3d>& placements, bool& moved, OvGeMatrix3d& shift);
