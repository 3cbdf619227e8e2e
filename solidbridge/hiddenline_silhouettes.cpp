// Face silhouettes: the kernel finds the silhouette edges of the face for
// the camera; the database library turns each into a host curve, whose
// geometry-library curve is handed out. The kernel edges are deleted once
// converted, and on every failure.
#include "solidbridge/hiddenline_silhouettes.h"

#include <memory>

#include "host/dbacis.h"
#include "host/dbcurve.h"
#include "host/gecurve3d.h"
#include "host/gidraw.h"
#include "kernel/api.h"
#include "kernel/display_curves.h"
#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/matrixtransf.h"
#include "solidbridge/modlreport.h"

namespace {

// Null slots in the list are skipped. The list is cleared afterwards, so it keeps no pointers to
// entities that are gone, and a second call on it does nothing.
void deleteEdges(ENTITY_LIST& edges) {
  kernel_frame(bb_normal, [&] {
    for (int i = 0; i < edges.count(); ++i)
      if (ENTITY* e = edges[i]) api_del_entity(e);
  });
  edges.clear();
}

// The common way out once edges may exist: curves already handed to the array are deleted and the
// array emptied, so the caller never gets part of a silhouette or a dangling pointer. The status
// comes back unchanged, so a caller can return the call itself.
Vorn::ErrorStatus failWith(Vorn::ErrorStatus status, OvArray<OvGeCurve3d*>& curves, ENTITY_LIST& edges) {
  for (OvGeCurve3d* c : curves) delete c;
  curves.setLogicalLength(0);
  deleteEdges(edges);
  return status;
}

}  // namespace

Vorn::ErrorStatus modelerEvaluateFaceSilhouettes(FACE* face, const OvGeMatrix3d* placement, OvGiViewport* viewport,
                                                 OvArray<OvGeCurve3d*>& curves) {
  curves.setLogicalLength(0);
  if (!face || !viewport) return Vorn::eNullPtr;
  const position from = crvutil::positionOf(viewport->getCameraLocation());
  const position to = crvutil::positionOf(viewport->getCameraTarget());
  transf place;
  if (placement) {
    const Vorn::ErrorStatus status = matrixToTransf(*placement, place);
    if (status != Vorn::eOK) return status;
  }
  // The placement is converted before this point, so its early return has no logging state to
  // restore; the old state goes back right after the frame, ahead of every later return.
  const bool logging = logging_opt_on();
  set_logging(false);
  ENTITY_LIST edges;
  outcome found;
  const outcome trapped = kernel_frame(bb_normal, [&] {
    beginAcisProgressPolling(false);
    found = api_silhouette_edges(face, place, from, to, viewport->isPerspective() ? 1 : 0, &edges, 1);
    endAcisProgressPolling();
    // The parameter value is thrown away. Asking for it here means that a kernel error it raises
    // is trapped by this frame and fails the whole call before any conversion starts.
    if (found.ok())
      for (int i = 0; i < edges.count(); ++i)
        if (auto* e = static_cast<EDGE*>(edges[i])) (void)e->start_param();
  });
  set_logging(logging);
  if (!found.ok() || !trapped.ok()) return failWith(Vorn::eGeneralModelingFailure, curves, edges);
  for (int i = 0; i < edges.count(); ++i) {
    ENTITY* edge = edges[i];
    if (!edge) continue;
    // The host entity is only a stepping stone: the pointer frees it on each pass and on each
    // return, while the geometry curve taken from it goes to the caller's array.
    std::unique_ptr<OvDbEntity> entity(acisEntity2OvDbEntity(1, edge, 1, 0, nullptr, 1));
    const OvDbCurve* curve = OvDbCurve::cast(entity.get());
    if (!curve) return failWith(Vorn::eNullPtr, curves, edges);
    OvGeCurve3d* ge = nullptr;
    const Vorn::ErrorStatus status = curve->getOvGeCurve(ge);
    if (status != Vorn::eOK) {
      delete ge;
      return failWith(status, curves, edges);
    }
    curves.append(ge);
  }
  deleteEdges(edges);
  return Vorn::eOK;
}
