// NURBS face edits of modlSurface: new B-spline data for a spline face,
// made on a copy of its data, become a new one-face body through
// replaceFaceSurface. The face and its body are never changed.
#include <memory>

#include "kernel/construct.h"
#include "kernel/curves_on_surfaces.h"
#include "kernel/frame.h"
#include "kernel/spline_surface_makers.h"
#include "kernel/spline_surfaces.h"
#include "kernel/surfaces.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlreport.h"

using crvutil::positionOf;

namespace {
// The retry's box: the present surface's own interval in each direction
// that is not periodic, unbounded in the others.
par_box retryBox(const surface& present) {
  const surface_const_xs xs(present);
  const par_box own = xs.param_range();
  const interval unbounded(interval_infinite, 0, 0);
  return par_box(xs.periodic_u() ? unbounded : own.u_range(), xs.periodic_v() ? unbounded : own.v_range());
}

// Hands the copy of the data to a spline and replaces the face's surface
// with it.
Vorn::ErrorStatus replaceWithData(FACE* face, bs3_surface copy, BODY*& body) {
  std::unique_ptr<spline> newSurface(make_spline(copy));
  if (!newSurface) return Vorn::eGeneralModelingFailure;
  return replaceFaceSurface(face, *newSurface, body);
}

Vorn::ErrorStatus insertKnot(FACE* face, double t, int multiplicity, int direction, BODY*& body) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  bs3_surface copy = bs3_surface_copy(data);
  if (!copy) return Vorn::eGeneralModelingFailure;
  bs3_surface_add_knot(t, multiplicity, copy, direction, get_resabs());
  return replaceWithData(face, copy, body);
}
}  // namespace

Vorn::ErrorStatus replaceFaceSurface(FACE* face, surface& newSurface, BODY*& body) {
  if (!face) return Vorn::eInvalidInput;
  const surface* present = FACE_const_xs(face).get_surface();
  // The new surface takes the present one's handedness, so that the face's
  // sense still holds on it.
  if (present && present->left_handed_uv()) newSurface.negate();
  BODY* made = nullptr;
  outcome result = QVR_CONSTRUCT::modify_face_to_surface(face, made, newSurface, 1);
  if (!result.ok() && present) {
    result = kernel_frame(bb_normal, [&]() -> outcome {
      newSurface.limit(retryBox(*present));
      return QVR_CONSTRUCT::modify_face_to_surface(face, made, newSurface, 1);
    });
  }
  if (!result.ok()) {
    modelerReportOutcome(result, u"Cannot modify face to surface.\n", true, modlSurface::kSourceFile, __LINE__);
    return Vorn::eGeneralModelingFailure;
  }
  if (!made) return Vorn::eGeneralModelingFailure;
  Darray faces;
  if (getAllFaces(made, faces, 0) != Vorn::eOK) {
    modelerDeleteEntity(made);  // the caller never receives it
    return Vorn::eGeneralModelingFailure;
  }
  if (faces.length() == 1) {
    body = made;
    return Vorn::eOK;
  }
  modelerDeleteEntity(made);
  body = nullptr;
  return modlSurface::kNotOneFace;
}

Vorn::ErrorStatus modelerNurbsSurfaceInsertKnotAtU(FACE* face, double t, int multiplicity, BODY*& body) {
  return insertKnot(face, t, multiplicity, 0, body);
}
Vorn::ErrorStatus modelerNurbsSurfaceInsertKnotAtV(FACE* face, double t, int multiplicity, BODY*& body) {
  return insertKnot(face, t, multiplicity, 1, body);
}

Vorn::ErrorStatus modelerNurbsSurfaceRebuild(FACE* face, int du, int dv, const OvGeKnotVector& uKnots,
                                             const OvGeKnotVector& vKnots, BODY*& body) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  bs3_surface copy = bs3_surface_copy(data);
  if (!copy) return Vorn::eGeneralModelingFailure;
  QVR_BS3_SURFACE_EDIT edit(copy);
  if (!edit.rebuild(du, uKnots.length(), uKnots.getPtr(), dv, vKnots.length(), vKnots.getPtr())) {
    bs3_surface_delete(copy);
    return Vorn::eGeneralModelingFailure;
  }
  return replaceWithData(face, copy, body);
}

Vorn::ErrorStatus modelerNurbsSurfaceEditPoint(FACE* face, double u, double v, const OvGePoint3d& point,
                                               const OvGeVector3d* du, const OvGeVector3d* dv, BODY*& body) {
  const surface* present = faceSurface(face);
  if (!present) return Vorn::eInvalidInput;
  clampSurfaceParams(*present, u, v);  // a clamped parameter is not an error here
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  bs3_surface copy = bs3_surface_copy(data);
  if (!copy) return Vorn::eGeneralModelingFailure;
  QVR_BS3_SURFACE_EDIT edit(copy);
  const par_pos uv(u, v);
  const bool positionOnly = !du && !dv;
  edit.prepare_editor(1, &uv, &positionOnly);
  vector derivs[2];
  if (!positionOnly) {
    position at;
    present->evaluate(uv, at, derivs, 1, 4);
    if (du) derivs[0] = crvutil::vectorOf(*du);
    if (dv) derivs[1] = crvutil::vectorOf(*dv);
  }
  if (bs3_surface_periodic_u(data)) edit.set_truly_periodic_u(true);
  if (bs3_surface_periodic_v(data)) edit.set_truly_periodic_v(true);
  if (positionOnly)
    edit.edit(uv, positionOf(point));
  else
    edit.edit(uv, positionOf(point), derivs[0], derivs[1]);
  return replaceWithData(face, copy, body);
}
