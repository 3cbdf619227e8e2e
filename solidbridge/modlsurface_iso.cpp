// Iso-parameter curves of faces.
#include "solidbridge/modlsurface_iso.h"

#include "kernel/api.h"
#include "kernel/display_curves.h"
#include "kernel/topology.h"
#include "solidbridge/modlreport.h"

namespace {
// Each public function passes its own kernel call as a lambda to this template, which holds the
// steps they share. It checks the face, runs the call in a kernel frame with an identity transform
// and reports a failure. On success the new edges move from the kernel list into the caller's
// array.
template <class Make>
Vorn::ErrorStatus isolines(FACE* face, const WCHAR* context, OvArray<void*>& curves, Make&& make) {
  if (!face || !face->geometry()) return Vorn::eInvalidInput;
  ENTITY_LIST list;
  const transf identity;
  outcome result = kernel_frame(bb_normal, [&] { return make(identity, list); });
  if (!modelerReportOutcome(result, context, true, u"modlSurface", __LINE__)) {
    // A call that fails part way may already have listed edges. They are deleted here because the
    // caller, whose array is not touched, would never learn of them.
    for (int i = 0; i < list.count(); ++i) api_del_entity(list[i]);
    return Vorn::eGeneralModelingFailure;
  }
  curves.setLogicalLength(0);
  for (int i = 0; i < list.count(); ++i) curves.append(list[i]);
  return Vorn::eOK;
}
}  // namespace

Vorn::ErrorStatus modelerSurfaceGetUVIsolines(FACE* face, int nu, int nv, OvArray<void*>& curves) {
  return isolines(face, u"Cannot get the uv iso param line.\n", curves, [&](const transf& t, ENTITY_LIST& list) {
    return api_face_nu_nv_isolines(nu, nv, face, t, &list);
  });
}

Vorn::ErrorStatus modelerSurfaceGetIsolineAtU(FACE* face, double u, OvArray<void*>& curves) {
  return isolines(face, u"Cannot get the v iso param line.\n", curves,
                  [&](const transf& t, ENTITY_LIST& list) { return api_face_v_iso(u, face, t, &list); });
}

Vorn::ErrorStatus modelerSurfaceGetIsolineAtV(FACE* face, double v, OvArray<void*>& curves) {
  return isolines(face, u"Cannot get the u iso param line.\n", curves,
                  [&](const transf& t, ENTITY_LIST& list) { return api_face_u_iso(v, face, t, &list); });
}
