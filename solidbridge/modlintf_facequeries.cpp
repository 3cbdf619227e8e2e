// Face queries: centres, centres of gravity, normals and help points.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

namespace {
// Answers questions about a single face: the centre of a sphere or torus, the centre of gravity,
// the normal at a point and a sample point on a body's first face. The centre of gravity is
// computed on a temporary sheet made from a copy, so the caller's face stays in its body. Kernel
// outcomes from that work pass through one reporting helper.
bool reported(outcome& result, bool flag, int line) {
  return modelerReportOutcome(result, nullptr, flag, modlintf::kSourceFile, line);
}
}  // namespace

Vorn::ErrorStatus modelerGetFaceCenter(FACE* face, OvGePoint3d& centre) {
  SURFACE* g = face ? face->geometry() : nullptr;
  if (!g) return Vorn::eInvalidInput;
  // Only spheres and tori have a centre here; other surfaces are refused and centre is left
  // unchanged.
  if (g->identity(2) == SPHERE_TYPE) {
    centre = pointOf(static_cast<SPHERE*>(g)->centre());
    return Vorn::eOK;
  }
  if (g->identity(2) == TORUS_TYPE) {
    centre = pointOf(static_cast<TORUS*>(g)->centre());
    return Vorn::eOK;
  }
  return Vorn::eInvalidInput;
}

Vorn::ErrorStatus modelerGetFaceCenterofGravity(FACE* face, OvGePoint3d& point) {
  if (!face) return Vorn::eInvalidInput;
  ENTITY* copy = nullptr;
  if (Vorn::ErrorStatus s = modelerCopyEntity(face, copy); s != Vorn::eOK) return s;
  if (!copy) return Vorn::eGeneralModelingFailure;
  // The sheet is built from the copy because making a body from the original face would take it
  // away from its owner.
  FACE* faces[] = {static_cast<FACE*>(copy)};
  BODY* sheet = nullptr;
  outcome result = api_sheet_from_ff(1, faces, sheet);
  if (!sheet || !reported(result, true, __LINE__)) {
    // A sheet that came with a failed outcome goes too.
    if (sheet) modelerDeleteEntity(sheet);
    modelerDeleteEntity(copy);
    return Vorn::eGeneralModelingFailure;
  }
  QVR_MASSPROP props;
  props.set_data(sheet);
  double area = 0, accuracy = 0;
  position centre;
  result = props.compute_surface_cog(area, centre, accuracy);
  // Both temporaries go before the outcome is looked at, so a failed computation leaves nothing
  // behind; centre is a plain value and outlives them.
  modelerDeleteEntity(sheet);
  modelerDeleteEntity(copy);
  if (!reported(result, false, __LINE__)) return Vorn::eInvalidInput;
  point = pointOf(centre);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerGetPlanarFaceCenter(FACE* face, OvGePoint3d& point) {
  SURFACE* g = face ? face->geometry() : nullptr;
  if (!g || !is_PLANE(g)) return Vorn::eInvalidInput;
  return modelerGetFaceCenterofGravity(face, point);
}

Vorn::ErrorStatus modelerGetFaceNormal(FACE* face, const OvGePoint3d& point, OvGeVector3d& normal) {
  SURFACE* g = face ? face->geometry() : nullptr;
  if (!g) return Vorn::eInvalidInput;
  vector n =
      is_PLANE(g) ? vector(static_cast<PLANE*>(g)->normal()) : vector(g->equation().point_normal(positionOf(point)));
  if (face->sense() == REVERSED) n = -n;
  normal = vectorOf(n);
  // The normal has been written even when eNotApplicable is returned, so a caller has to check the
  // status before using a vector of almost no length.
  return std::fabs(n.len()) <= 1e-6 ? Vorn::eNotApplicable : Vorn::eOK;
}

Vorn::ErrorStatus modelerGetFaceHelpPoint(BODY* body, OvGePoint3d& point, FACE*& face) {
  if (!body) return Vorn::eInvalidInput;
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  FACE* first = faces.count() > 0 ? static_cast<FACE*>(faces[0]) : nullptr;
  if (!first || !first->geometry()) return Vorn::eInvalidInput;
  // These values stand in when a range cannot be read. Otherwise the middle is used: a range of 2
  // to 6 gives 4. No test is made here that the middle lies inside the face's loops.
  double u = 0.5, v = 0.5;
  OvGeInterval ur(1e-12), vr(1e-12);
  if (modelerSurfaceGetURange(first, ur) == Vorn::eOK) u = (ur.lowerBound() + ur.upperBound()) / 2;
  if (modelerSurfaceGetVRange(first, vr) == Vorn::eOK) v = (vr.lowerBound() + vr.upperBound()) / 2;
  // Evaluated into a local, so point and face change only on success.
  OvGePoint3d p;
  if (Vorn::ErrorStatus s = modelerSurfaceEvaluatePoint(first, u, v, p); s != Vorn::eOK) return s;
  point = p;
  face = first;
  return Vorn::eOK;
}
