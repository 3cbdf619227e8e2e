// Curves lying on a face or a body: a curve through points of a face's
// parameter plane handed to the host as a host curve, and wire bodies
// projected onto bodies along the surface normals or along a direction.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint2d.h"
#include "host/ovarray.h"

class BODY;
class ENTITY;
class FACE;
class OvDbCurve;

// A host curve (the caller's) on the face's surface through the points of
// its parameter plane (at least 2; degree 1 through 2 points, 2 through 3,
// else 3, periodic when 4 or more close on the first). Each point after the
// first is moved by whole periods of a periodic direction to within half a
// period of the one before, so that the curve takes the short way across a
// seam. eInvalidInput, curve null, for a null face, fewer than 2 points or
// any step that yields nothing (NaN points among them); eNotThatKindOfClass
// when the host's conversion gives no curve.
Vorn::ErrorStatus modelerCreateCurveOnSurface(FACE* face, const OvArray<OvGePoint2d>& uvPoints, OvDbCurve*& curve);
// The wire (a wire body or an edge) projected onto the body along the
// normals of its faces: a new wire body in projection, null (with eOK) when
// no part of the wire has a foot on a face. A kernel failure is reported
// and gives eGeneralModelingFailure.
Vorn::ErrorStatus modelerNormalProjectCurveOnBody(ENTITY* wire, BODY* body, ENTITY*& projection);
// The wire body projected onto the body along the direction (both ways
// along it): a new wire body of the crossing curves in projection; a
// direction of exactly (0, 0, 0) projects along the normals instead.
// eGeneralModelingFailure for a kernel failure (reported) and, unreported,
// for a projection that meets nothing or a null direction.
Vorn::ErrorStatus modelerProjectCurveOnBody(BODY* wire, BODY* body, double direction[3], ENTITY*& projection);
