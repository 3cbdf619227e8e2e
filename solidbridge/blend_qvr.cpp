// The edge blend object of the interactive fillet and chamfer commands:
// filled again for every change, previewed on copies, computed on the body.
#include <new>

#include "host/gechamferparam.h"
#include "kernel/api.h"
#include "kernel/blends.h"
#include "solidbridge/modlblend.h"
#include "solidbridge/modlreport.h"

namespace {
// Keeps what the kernel reports while it blends; the exports read none of it.
class MyErrorHandler : public QVR_edge_blend::blend_callback_object {
 public:
  outcome blends_made(ENTITY_LIST faces) override {
    mFaces = faces;
    return outcome();
  }
  outcome blend_failed(outcome failure, int edges) override {
    // A later report with zero edges does not wipe out an earlier count. The failure is handed
    // back unchanged, so the handler does not hide it from the kernel.
    if (edges != 0) mFailedEdges = edges;
    return failure;
  }

 private:
  ENTITY_LIST mFaces;
  int mFailedEdges = 0;
};

// The object over the body, made when there is none; false when it cannot be.
bool ensureBlend(BODY* body, QVR_edge_blend*& blend) {
  // An existing object is reused whatever body is passed, so a caller that changes to another body
  // has to delete the old object first.
  if (blend) return true;
  try {
    blend = new QVR_edge_blend(body);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void startSetup(QVR_edge_blend& blend) {
  // The object lives on between changes, so the previous round's settings must go before new ones
  // are added.
  blend.reset();
  blend.set_rollon_preference(bl_how_cap);
  blend.set_preserve_all_features(true);
}

ENTITY_LIST oneEdge(EDGE* edge) {
  ENTITY_LIST list;
  // The kernel calls take a list. Wrapping each edge alone lets every edge have its own radius or
  // its own distance order.
  list.add(edge);
  return list;
}

Vorn::ErrorStatus setupQvrFillet(BODY* body, QVR_edge_blend*& blend, OvArray<EDGE*>& edges, OvArray<double>& radii,
                                 OvArray<double>& second, OvArray<double>& third) {
  if (!body) return Vorn::eInvalidInput;
  if (!ensureBlend(body, blend)) return Vorn::eInvalidInput;
  const int n = edges.length();
  // The blend object may already have been made when this check fails, so the caller has to delete
  // it even after an error.
  if (n <= 0 || radii.length() != n || second.length() != n || third.length() != n) return Vorn::eInvalidInput;
  startSetup(*blend);
  for (int i = 0; i < n; ++i) blend->set_const_blends(oneEdge(edges[i]), radii[i], true, 1.0);
  blend->set_default_corner_type(corner_patch);
  return Vorn::eOK;
}

// The coedge of the edge on the base face (the first or its partner), else
// the partner's partner; null when the partner is missing.
COEDGE* baseCoedge(EDGE* edge, FACE* base) {
  COEDGE* c = edge->coedge();
  // Unlike the chamfer marks, which take one side choice for all edges, this runs for every edge
  // with its parameter's single base face.
  if (c && c->loop() && c->loop()->face() == base) return c;
  COEDGE* partner = c ? c->partner() : nullptr;
  if (!partner) return nullptr;
  if (partner->loop() && partner->loop()->face() == base) return partner;
  return partner->partner();
}

Vorn::ErrorStatus setupQvrChamfer(BODY* body, QVR_edge_blend*& blend, OvArray<OvGeChamferParam>& chamfers) {
  if (!body) return Vorn::eInvalidInput;
  if (!ensureBlend(body, blend)) return Vorn::eInvalidInput;
  if (chamfers.length() == 0) return Vorn::eInvalidInput;
  startSetup(*blend);
  for (int i = 0; i < chamfers.length(); ++i) {
    OvGeChamferParam& c = chamfers[i];
    for (int k = 0; k < c.edges.length(); ++k) {
      EDGE* edge = c.edges[k];
      // An entry without an edge or base face is left out, and the others are still set.
      if (!edge || !c.baseFace) continue;
      COEDGE* taken = baseCoedge(edge, c.baseFace);
      if (!taken) continue;
      bool reversed = taken->sense() == REVERSED;
      FACE* face1 = nullptr;
      FACE* face2 = nullptr;
      // The first distance goes with the coedge's forward direction. With base distance 3 and
      // other distance 1, a reversed coedge passes 1, 3.
      blend->set_sided_chamfer(oneEdge(edge), reversed ? c.otherDistance : c.baseDistance,
                               reversed ? c.baseDistance : c.otherDistance, face1, face2);
    }
  }
  blend->set_default_corner_type(corner_mitre);
  return Vorn::eOK;
}

void computeBlend(QVR_edge_blend& blend) {
  // Lives on the stack, which is enough because the kernel is given it only for the compute call
  // below.
  MyErrorHandler handler;
  kernel_frame(bb_normal, [&] {
    beginAcisProgressPolling(true);
    blend.compute(&handler, false, order_default, nullptr);
    endAcisProgressPolling();
  });
}

// Returns null when the kernel makes no preview body. The blend is const here, so its settings can
// still be computed afterwards.
BODY* previewBlend(const QVR_edge_blend& blend) {
  BODY* preview = nullptr;
  kernel_frame(bb_normal, [&] {
    beginAcisProgressPolling(true);
    blend.preview(preview, false);
    endAcisProgressPolling();
  });
  return preview;
}
}  // namespace

Vorn::ErrorStatus modelerQvrFillet(BODY* body, QVR_edge_blend*& blend, OvArray<EDGE*>& edges,
                                   OvArray<double>& radii, OvArray<double>& second, OvArray<double>& third) {
  // The settings are filled again on each call, so no earlier preview is needed. The status covers
  // this setup; computeBlend gives none back.
  if (Vorn::ErrorStatus s = setupQvrFillet(body, blend, edges, radii, second, third); s != Vorn::eOK) return s;
  computeBlend(*blend);
  return Vorn::eOK;
}

BODY* modelerQvrFilletPreview(BODY* body, QVR_edge_blend*& blend, OvArray<EDGE*>& edges, OvArray<double>& radii,
                              OvArray<double>& second, OvArray<double>& third) {
  // Null stands for refused input here, since there is no status to return.
  if (setupQvrFillet(body, blend, edges, radii, second, third) != Vorn::eOK) return nullptr;
  return previewBlend(*blend);
}

Vorn::ErrorStatus modelerQvrChamfer(BODY* body, QVR_edge_blend*& blend, OvArray<OvGeChamferParam>& chamfers) {
  // On a setup error the body is left uncomputed, though blend may now point to a new object.
  if (Vorn::ErrorStatus s = setupQvrChamfer(body, blend, chamfers); s != Vorn::eOK) return s;
  computeBlend(*blend);
  return Vorn::eOK;
}

BODY* modelerQvrChamferPreview(BODY* body, QVR_edge_blend*& blend, OvArray<OvGeChamferParam>& chamfers) {
  if (setupQvrChamfer(body, blend, chamfers) != Vorn::eOK) return nullptr;
  return previewBlend(*blend);
}

// Null is allowed. The pointer comes by value, so the caller must clear its own copy, or
// ensureBlend would take the deleted object for a live one.
void modelerDeleteQvrFillet(QVR_edge_blend* blend) { delete blend; }

void modelerEnableHealing(bool) {}

void modelerFilletWithQvr() {}
