// Copy tracking, edge-id conversion and sub-entity grip data.
#include "kernel/api.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/modlbodymarks.h"
#include "solidbridge/modlcopytrack.h"
#include "solidbridge/modltweak.h"

ENTITY* modelerQvrCopy(QVR_COPY*& copier, const ENTITY* entity, bool deep, bool flag) {
  copier = new QVR_COPY;
  ENTITY* copy = nullptr;
  if (deep)
    copier->deep_copy(entity, copy, flag, true);
  else
    copier->make_copy(entity, copy, true);
  return copy;
}

ENTITY* modelerQvrGetCopy(QVR_COPY* copier, const ENTITY* original) { return copier->get_copy(original); }

ENTITY* modelerQvrGetOriginal(QVR_COPY* copier, const ENTITY* copy) { return copier->get_original(copy); }

void modelerDeleteQvrCopy(QVR_COPY* copier) { delete copier; }

Vorn::ErrorStatus modelerConvertZKEdgeId(BODY* body, int edgeIndex, OvDbSubentId& subentId) {
  Vorn::ErrorStatus status = Vorn::eNotApplicable;
  kernel_frame(bb_none, [&] {
    ENTITY_LIST edges;
    if (!api_get_edges(body, edges).ok()) return;
    if (edgeIndex > edges.count() - 1) {
      status = Vorn::eOutOfRange;
      return;
    }
    ENTITY* edge = edges[edgeIndex];
    if (!edge) {
      status = Vorn::eNullPtr;
      return;
    }
    BodySubentIds index(body);
    subentId = body ? index.subentId(edge) : OvDbSubentId();
    status = Vorn::eOK;
  });
  return status;
}

Vorn::ErrorStatus modelerConvertToZKEdgeId(BODY* body, OvDbSubentId subentId, int& edgeIndex) {
  Vorn::ErrorStatus status = Vorn::eNotApplicable;
  kernel_frame(bb_none, [&] {
    ENTITY_LIST edges;
    if (!api_get_edges(body, edges).ok()) return;
    BodySubentIds index(body);
    ENTITY* e = index.subentPtr(subentId);
    if (e && is_EDGE(e)) {
      edgeIndex = edges.lookup(e);
      status = edgeIndex == -1 ? Vorn::eKeyNotFound : Vorn::eOK;
    } else {
      status = Vorn::eKeyNotFound;
    }
  });
  return status;
}

Vorn::ErrorStatus modelerGetAcisVertexData(BodySubentIds* ids, BODY* body, const OvDbSubentId& subentId,
                                           OvArray<OvGePoint3d>& points, OvArray<int64_t>& indices) {
  ENTITY* e = modelerGetAcisSubentPtr(ids, body, subentId);
  const int type = static_cast<int>(subentId.type());
  if (type < 1 || type > 3 || !e || !modelerCanBodySubentityBeTweaked(e)) return Vorn::eOK;
  Vorn::ErrorStatus status = Vorn::eOK;
  OvGePoint3d point(0, 0, 0);
  if (type == 3) {
    position p = static_cast<VERTEX*>(e)->geometry()->coords();
    if (BODY* b = static_cast<VERTEX*>(e)->owning_body(); b && b->transform()) p = p * b->transform()->transform();
    point.set(p.x(), p.y(), p.z());
  } else {
    status = modelerGetSamplePointOnEntity(e, point);
  }
  points.append(point);
  indices.append(subentId.index());
  return status;
}
