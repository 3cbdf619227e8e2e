// Face curvature and parameter ranges, read from the face's surface.
#include "kernel/api.h"
#include "kernel/surfaces.h"
#include "kernel/topology.h"
#include "solidbridge/crvacis.h"

namespace {
// The pointer refers to the equation held by the face's SURFACE, so it must not be used after that
// geometry is changed or deleted. Null means the face has no geometry; the face itself must not be
// null, which both callers check first.
const surface* faceSurface(const FACE* face) {
  const surface* s = nullptr;
  kernel_frame(bb_none, [&] {
    SURFACE* g = face->geometry();
    if (g) s = &g->equation();
  });
  return s;
}
}  // namespace

Vorn::ErrorStatus getFacePrincipalCurvatures(const FACE* face, double u, double v, double& k1, double& k2,
                                             OvGeVector3d& d1, OvGeVector3d& d2) {
  // Cleared before the checks, so a failing call gives zero curvatures, while d1 and d2 keep their
  // old values.
  k1 = k2 = 0;
  if (!face) return Vorn::eGeneralModelingFailure;
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eGeneralModelingFailure;
  kernel_frame(bb_none, [&] {
    unit_vector a, b;
    s->eval_prin_curv(par_pos(u, v), a, k1, b, k2);
    d1.set(a.x(), a.y(), a.z());
    d2.set(b.x(), b.y(), b.z());
  });
  return Vorn::eOK;
}

// The four limits are written only once a surface is found; a null face or one without geometry
// leaves them as they were.
Vorn::ErrorStatus getFaceParamRanges(const FACE* face, double& uLow, double& uHigh, double& vLow, double& vHigh) {
  if (!face) return Vorn::eGeneralModelingFailure;
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eGeneralModelingFailure;
  kernel_frame(bb_none, [&] {
    const interval u = s->param_range_u();
    const interval v = s->param_range_v();
    uLow = u.start_pt();
    uHigh = u.end_pt();
    vLow = v.start_pt();
    vHigh = v.end_pt();
  });
  return Vorn::eOK;
}
