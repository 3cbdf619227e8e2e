// The fillet of a radius between two sheet bodies, started from picked
// points or from faces and parameters the host remembered, with the sheets
// trimmed back to it when asked; and the face of a body a pick finds.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class BODY;
class FACE;

// The fillet between the sides of the two sheets that hold the picks (the
// faces the view direction, or its reverse, meets first); both work on
// copies of the sheets. trim 0 gives the fillet only; otherwise, on eOK,
// sheet1 and sheet2 are replaced by the trimmed sheets when both were made
// (the former sheets stay the caller's). eInvalidInput for a null sheet,
// eGeneralModelingFailure when no face is picked or the fillet fails; eOK
// with a null fillet when the kernel made no result.
Vorn::ErrorStatus modelerQvrFillet2Surfaces(BODY*& sheet1, const OvGePoint3d& pick1, BODY*& sheet2,
                                            const OvGePoint3d& pick2, double radius, int trim,
                                            const OvGeVector3d& viewDirection, BODY*& fillet);
// The same from a face of each sheet (null or not found: the first face)
// and surface parameters on it; eInvalidInput also for a sheet without
// faces or a face position beyond the copy's faces.
Vorn::ErrorStatus modelerQvrUpdateFilletSurfaces(BODY*& sheet1, FACE* face1, double uA, double vA, BODY*& sheet2,
                                                 FACE* face2, double uB, double vB, double radius, int trim,
                                                 BODY*& fillet);
// The face a ray from the point along the direction (else against it)
// meets first, and the surface parameters there; eNullPtr for a null body,
// eInvalidInput when no face with a surface is found (face null, u = v = 0).
Vorn::ErrorStatus modelerGetNearestFaceAndUVPoint(BODY* body, const OvGePoint3d& point, const OvGeVector3d& direction,
                                                  FACE*& face, double& u, double& v);
