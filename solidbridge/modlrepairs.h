// Stitching bodies along coincident edges, the face-face intersection
// check and repairs of surfaces and face orientations.
#pragma once

#include "host/errorstatus.h"

class BODY;
class ENTITY;

// Sews tool into blank along their coincident edges; a failure gives
// eGeneralModelingFailure and is not reported.
Vorn::ErrorStatus modelerStitch(BODY* tool, BODY* blank, bool flag);
// found: whether faces of the entity intersect one another; eInvalidInput,
// found untouched, for null.
Vorn::ErrorStatus modelerCheckEntityFaceFaceIntersection(ENTITY* entity, bool& found);
Vorn::ErrorStatus modelerFixParallelDerivativesBody(BODY* body, double tolerance);
// Orients the faces of every shell consistently; the walk stops at the
// first shell that cannot be fixed, the earlier ones staying fixed.
Vorn::ErrorStatus modelerFixFacesOrient(BODY* body);
