// Draft-angle vectors near a body's free boundary, and the units scale of
// the last kernel stream restored.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class BODY;
class FACE;

// The direction of the nearest free boundary edge (as its coedge runs) and
// the face's normal at the closest point; with allowSeams, at a pole or apex
// corner of the nearest edge's face, from samples beside it. Every failure
// gives defaultNormal and referenceDirection.
void modelerGetDraftAngleVector(BODY* body, const OvGePoint3d& point, bool allowSeams,
                                const OvGeVector3d& defaultNormal, const OvGeVector3d& referenceDirection,
                                OvGeVector3d& edgeDirection, OvGeVector3d& faceNormal);
// Samples beside a singular corner of the face's surface at point; false
// (nothing written) when the point is at no such corner.
bool draftVectorsAtSingularCorner(const OvGePoint3d& point, FACE* face, const OvGeVector3d& referenceDirection,
                                  OvGeVector3d& edgeDirection, OvGeVector3d& faceNormal);
// units is written whatever the outcome; false (reported) on failure.
bool modelerGetLastRestoredSATFileScaleInfo(double& units);
