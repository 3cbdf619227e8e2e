// NURBS surface queries (degrees, counts, spans, knots, poles, the whole
// description) and NURBS face edits (the face's surface replaced by a new
// one: knot insertion, rebuild, point editing) of a spline face. A face
// without B-spline data gives eInvalidInput with the outputs untouched.
// Counts and knots may be asked for in a periodic direction's truly
// periodic view, which the request sets on the face's own data.
#pragma once

#include "host/errorstatus.h"
#include "host/geinterval.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class BODY;
class FACE;
class surface;

namespace modlSurface {
// The kernel's change gave a body with other than one face.
inline constexpr Vorn::ErrorStatus kNotOneFace = static_cast<Vorn::ErrorStatus>(20101);
}  // namespace modlSurface

// --- Queries (no kernel frame, no report) ---------------------------------------------

Vorn::ErrorStatus modelerNurbsSurfaceGetDegreeInU(FACE*& face, int& degree);
Vorn::ErrorStatus modelerNurbsSurfaceGetDegreeInV(FACE*& face, int& degree);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberControlPointsInU(FACE*& face, int& count, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberControlPointsInV(FACE*& face, int& count, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberSpansInU(FACE*& face, int& count);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberSpansInV(FACE*& face, int& count);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberKnotsInU(FACE*& face, int& count, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceGetNumberKnotsInV(FACE*& face, int& count, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceIsRational(FACE*& face, bool& rational);
// The parameter interval of span 0 to (span count - 1); eInvalidInput for
// any other span.
Vorn::ErrorStatus modelerNurbsSurfaceGetSpanParamRangeInU(FACE*& face, int span, OvGeInterval& range);
Vorn::ErrorStatus modelerNurbsSurfaceGetSpanParamRangeInV(FACE*& face, int span, OvGeInterval& range);
// The kernel's pole status of the direction (bs3_pole_type).
Vorn::ErrorStatus modelerNurbsSurfaceGetPolesInU(FACE*& face, int& poles);
Vorn::ErrorStatus modelerNurbsSurfaceGetPolesInV(FACE*& face, int& poles);
Vorn::ErrorStatus modelerNurbsSurfaceGetUknots(FACE*& face, OvGeKnotVector& knots, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceGetVknots(FACE*& face, OvGeKnotVector& knots, bool trulyPeriodic);
// Degrees, rational flag, counts, control points (u-major) and weights
// (empty when not rational) and both knot vectors.
Vorn::ErrorStatus modelerNurbsSurfaceGetAllData(FACE*& face, int& du, int& dv, bool& rational, int& nu, int& nv,
                                                OvArray<OvGePoint3d>& points, OvArray<double>& weights,
                                                OvGeKnotVector& uKnots, OvGeKnotVector& vKnots, bool trulyPeriodic);

// --- Edits: a new one-face body (the caller's) through body -----------------------

// The new body whose one face is the face on the new surface (negated first
// when the face's surface is left-handed). A refusal is retried once with
// the new surface limited to the present surface's range in its
// non-periodic directions; a second refusal is reported ("Cannot modify
// face to surface.\n") and gives eGeneralModelingFailure. A body of other
// than one face is deleted: kNotOneFace. The face and its body stay as
// they are; body is set only on success (and nulled for kNotOneFace).
Vorn::ErrorStatus replaceFaceSurface(FACE* face, surface& newSurface, BODY*& body);

// A knot t of the multiplicity inserted into a copy of the face's data.
Vorn::ErrorStatus modelerNurbsSurfaceInsertKnotAtU(FACE* face, double t, int multiplicity, BODY*& body);
Vorn::ErrorStatus modelerNurbsSurfaceInsertKnotAtV(FACE* face, double t, int multiplicity, BODY*& body);
// The surface rebuilt over the degrees and full knot vectors;
// eGeneralModelingFailure, unreported, when the kernel refuses them.
Vorn::ErrorStatus modelerNurbsSurfaceRebuild(FACE* face, int du, int dv, const OvGeKnotVector& uKnots,
                                             const OvGeKnotVector& vKnots, BODY*& body);
// The surface moved through point at (u, v) (clamped silently into the
// surface's ranges), with the given first derivatives there when either is
// given (the surface's own for the other).
Vorn::ErrorStatus modelerNurbsSurfaceEditPoint(FACE* face, double u, double v, const OvGePoint3d& point,
                                               const OvGeVector3d* du, const OvGeVector3d* dv, BODY*& body);
