// Making and freeing kernel-heap objects from inside the adapter, for
// modules that do not compile the kernel's allocation themselves.
#pragma once

#include "kernel/curves.h"
#include "kernel/entity_rel.h"
#include "kernel/frame.h"
#include "kernel/geometry.h"
#include "kernel/intersections.h"
#include "kernel/lists.h"
#include "kernel/meshes.h"
#include "kernel/session.h"
#include "kernel/splines.h"
#include "kernel/surfaces.h"

// A relation of the two edges; null when it cannot be allocated.
edge_entity_rel* acisNewEdgeEntityRel(EDGE* first, EDGE* second);
// Loses the relation (nothing for null).
void acisLoseEdgeEntityRel(edge_entity_rel* rel);
// The surface offset by distance, limited to the box (null: unlimited); null
// when it cannot be allocated.
off_spl_sur* acisNewOffSplSur(const surface& progenitor, double distance, const par_box* range);
// A curve on the surface given by its parameter curve and its 3d fit; it
// takes both curves, and copies the surface. Null when it cannot be
// allocated, with both curves freed.
par_int_cur* acisNewParIntCur(bs3_curve approximation, double fit_tolerance, const surface& on, bs2_curve param_curve,
                              int flag);

// Each deletes the object (nothing for null).
void acisDeleteSurface(surface* s);
void acisDeleteCurve(curve* c);
void acisDeleteBulletin(BULLETIN* b);
void acisDeleteSessionState(SESSION_STATE* state);
// Deletes the object; the reference keeps its value.
void acisDeletePolygonPointMesh(POLYGON_POINT_MESH*& mesh);
void acisDeletePolygon(POLYGON*& polygon);
// Delete the whole chain through the next links.
void acisDeleteCurveCurveInt(curve_curve_int*& chain);  // nulls
void acisDeleteSurfSurfInt(surf_surf_int*& chain);      // nulls
void acisDeleteCurveSurfInt(curve_surf_int* chain);
void acisDeleteCurveIrregularities(curve_irregularities*& chain);  // nulls

// Frees an array of positions from the kernel heap; nulls the pointer.
void acisDeletePositionArray(Yvk::position*& array);
// Frees a block of doubles from the kernel heap; nulls the pointer.
void acisDeleteDoubleArray(double*& block);
// Destroys every list of an array made with new[] and frees it; nulls.
void acisDeleteEntityListArray(ENTITY_LIST*& array);
// Returns 1 and does nothing else.
int acisThrowException(int code);
