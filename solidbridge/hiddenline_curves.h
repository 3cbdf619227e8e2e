// Pieces of kernel edge curves turned into new host curve entities (line,
// circle, arc, ellipse or spline), optionally flattened onto a plane along
// its normal. The entities carry colour index 256, belong to no database and
// are the caller's.
#pragma once

#include "host/errorstatus.h"
#include "kernel/geometry.h"

class CURVE;
class ellipse;
class intcurve;
class OvDbEntity;
class OvGePlane;

// The piece over [start, end] of the edge curve, placed by the transform;
// 0 with an entity, else a status (3, 153 or a host status) and no entity.
Vorn::ErrorStatus convertCurveSegment(const CURVE* edgeCurve, double start, double end, bool project,
                                      OvGePlane* plane, OvDbEntity*& entity, const transf& placement);
// A line; 153 and nothing for ends closer than 1e-10.
Vorn::ErrorStatus makeLineEntity(const position& start, const position& end, OvDbEntity*& out);
// A circle, arc or ellipse over the parameters; out stays null when none
// could be made.
void makeArcOrEllipseEntity(const ellipse& curve, double start, double end, OvDbEntity*& out);
// An open spline of the B-spline's part over the parameters (an interval at
// or beyond an end of its range taken mirrored), its control points put on
// the plane when projecting; out stays null when none could be made.
void makeSplineEntity(bool project, const plane& onto, const intcurve& curve, double start, double end,
                      OvDbEntity*& out);
