// The body display graph: copy, colour, invalidation, transformation,
// iso-line settings, and its exported functions.
#include "solidbridge/bodygra.h"

#include <algorithm>
#include <memory>
#include <new>

#include "host/gematrix3d.h"
#include "kernel/api.h"
#include "solidbridge/matrixtransf.h"

// The silhouettes are copied as primitives, while the drawer pointer is shared as it stands, since
// the cache does not own it.
void BodyGraphViewCache::copyFrom(const BodyGraphViewCache& from) {
  viewportId = from.viewportId;
  drawer = from.drawer;
  cameraLocation = from.cameraLocation;
  cameraTarget = from.cameraTarget;
  upVector = from.upVector;
  perspective = from.perspective;
  silhouettes.copyFrom(from.silhouettes);
}

void BodyGraphRep::appendViewCache(BodyGraphViewCache* cache) {
  // A negative index means the array could not grow. The caller still owns the cache then, so
  // callers release their pointer only after this returns.
  if (viewCaches.append(cache) < 0) throw std::bad_alloc();
}

void BodyGraphRep::clearViewCaches() {
  // The array holds bare pointers, so the caches are deleted before the slots are dropped. The
  // destructor relies on this too.
  for (int i = 0; i < viewCaches.storedCount(); ++i) delete viewCache(i);
  viewCaches.clear();
}

void BodyGraphRep::resetFacets() {
  keepFacets = 0;
  facetDeviation = -1.0;
  facetResolution = -1.0;
}

void BodyGraphRep::copy(const BodyGraphRep& from, bool withFacets) {
  // Without this test, copying a graph onto itself would empty the source in the next step.
  if (&from == this) return;
  // Also sets the facet parameters to their unset values, which is what remains when withFacets is
  // false.
  invalidate(false);
  centreValid = from.centreValid;
  centre = from.centre;
  if (withFacets) {
    keepFacets = from.keepFacets;
    facetDeviation = from.facetDeviation;
    facetResolution = from.facetResolution;
  }
  isolineCount = from.isolineCount;
  faceEdges.copyFrom(from.faceEdges);
  wireEdges.copyFrom(from.wireEdges);
  isolines.copyFrom(from.isolines);
  for (int i = 0; i < from.viewCacheCount(); ++i) {
    // Held by the smart pointer until the array has taken it, so a throw from the copy or the
    // append frees it. A null source entry becomes an empty cache, which keeps the positions
    // equal.
    auto cache = std::make_unique<BodyGraphViewCache>();
    if (const BodyGraphViewCache* c = from.viewCache(i)) cache->copyFrom(*c);
    appendViewCache(cache.get());
    cache.release();
  }
  isolineOverride = from.isolineOverride;
  overrideU = from.overrideU;
  overrideV = from.overrideV;
  wireframeType = from.wireframeType;
}

void BodyGraphRep::setColor(const OvCmEntityColor& colour) {
  faceEdges.setColor(colour);
  wireEdges.setColor(colour);
  isolines.setColor(colour);
  for (int i = 0; i < viewCacheCount(); ++i)
    if (BodyGraphViewCache* c = viewCache(i)) c->silhouettes.setColor(colour);
}

// The lists and viewport caches go in both cases; keep decides over the centre, the deviation and
// the resolution.
void BodyGraphRep::invalidate(bool keep) {
  if (!keep) centreValid = 0;
  isolineCount = 0;
  faceEdges.clear(0);
  wireEdges.clear(0);
  isolines.clear(0);
  clearViewCaches();
  keepFacets = keep ? 1 : 0;
  if (!keep) {
    facetDeviation = -1.0;
    facetResolution = -1.0;
  }
}

namespace {
// Whether the transform only moves points: unscaled, with the identity as
// its 3x3 part.
bool translationOnly(const transf& t) {
  static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The comparison is exact, so a matrix that differs from the identity by rounding alone is not a
  // translation; the cost is that the silhouettes are emptied.
  return t.scaling() == 1 && std::equal(kIdentity, kIdentity + 9, t.affine());
}
}  // namespace

void BodyGraphRep::transformBy(const transf& t, int keepCurves) {
  // An identity leaves everything as it is, the facet parameters included.
  if (t.identity()) return;
  const OvGeMatrix3d m = transfToMatrix(t);
  // Bit 2 of the kernel transform's flags is its reflection, bit 3 its shear
  // (which this kernel's uniform transforms never have): the edge lists are
  // made again from the body.
  if (!keepCurves && (t.reflect() || t.shear())) {
    faceEdges.clear(0);
    wireEdges.clear(0);
  } else {
    if (faceEdges.valid) faceEdges.transformBy(m);
    if (wireEdges.valid) wireEdges.transformBy(m);
  }
  // Iso-lines are moved even under a reflection that empties the edge lists.
  if (isolines.valid) isolines.transformBy(m);
  const bool translation = translationOnly(t);
  for (int i = 0; i < viewCacheCount(); ++i) {
    BodyGraphViewCache* c = viewCache(i);
    if (!c) continue;
    // Which curves are silhouettes depends on the direction of sight. Moving the body keeps that
    // direction in a parallel view but changes it in a perspective one, and a rotation changes it
    // in both.
    if (!c->perspective && translation) {
      if (c->silhouettes.valid) c->silhouettes.transformBy(m);
    } else {
      c->silhouettes.clear(0);
    }
  }
  resetFacets();
  if (centreValid) centre *= t;
}

// The switch is handled first with the stored counts, then each count in turn. With 4 and 4 stored
// and the override off, a call with true, 6 and 2 takes isolineCount through 8 and 10 to 8. While
// the override is off, new counts are stored without emptying the list.
void BodyGraphRep::setIsolineOverrides(bool on, uint16_t u, uint16_t v) {
  if (on != (isolineOverride != 0)) {
    isolineOverride = on ? 1 : 0;
    if (on) isolineCount = overrideU + overrideV;
    isolines.clear(0);
  }
  if (u != overrideU) {
    overrideU = u;
    if (isolineOverride) {
      isolineCount = overrideU + overrideV;
      isolines.clear(0);
    }
  }
  if (v != overrideV) {
    overrideV = v;
    if (isolineOverride) {
      isolineCount = overrideU + overrideV;
      isolines.clear(0);
    }
  }
}

void BodyGraphRep::setWireframeType(uint8_t type) {
  // Setting the same type again keeps the iso-lines already built.
  if (type == wireframeType) return;
  wireframeType = type;
  isolines.clear(0);
}

// --- exports ---------------------------------------------------------------------

BodyGraphRep* modelerNewBodyGraph(const BodyGraphRep* from) {
  auto* graph = new (std::nothrow) BodyGraphRep;
  if (!graph || !from) return graph;
  try {
    // The copy can still throw after the graph itself was allocated, so the half-filled graph is
    // deleted below and the caller gets null.
    graph->copy(*from, false);
  } catch (const std::bad_alloc&) {
    delete graph;
    return nullptr;
  }
  return graph;
}

Vorn::ErrorStatus modelerCopyBodyGraph(const BodyGraphRep* from, BodyGraphRep*& to, bool keepFacets) {
  if (!from || !to) return Vorn::eInvalidInput;
  try {
    to->copy(*from, keepFacets);
  } catch (const std::bad_alloc&) {
    to->invalidate(false);  // nothing half-copied is drawn
    return Vorn::eOutOfMemory;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerDeleteBodyGraph(BodyGraphRep*& graph) {
  // A null graph is accepted, and the caller's pointer is cleared so that it cannot be used after
  // the delete.
  delete graph;
  graph = nullptr;
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSetBodyGraphColor(BodyGraphRep* graph, const OvCmEntityColor& colour) {
  if (!graph) return Vorn::eInvalidInput;
  graph->setColor(colour);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerBodyGraphInvalidate(BodyGraphRep* graph, bool keepFacets) {
  if (!graph) return Vorn::eInvalidInput;
  graph->invalidate(keepFacets);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerBodyGraphInitFacets(BodyGraphRep* graph, BODY* body) {
  if (!graph) return Vorn::eInvalidInput;
  // Graph and body are reset together, so the graph does not describe facets that are gone. With a
  // null body only the graph's record is reset.
  graph->resetFacets();
  if (body) api_delete_body_facets(body);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSetBodyGraphIsolineOverrides(BodyGraphRep* graph, bool on, unsigned short u,
                                                      unsigned short v) {
  if (!graph) return Vorn::eInvalidInput;
  graph->setIsolineOverrides(on, u, v);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSetBodyGraphWireframeType(BodyGraphRep* graph, unsigned char type) {
  if (!graph) return Vorn::eInvalidInput;
  graph->setWireframeType(type);
  return Vorn::eOK;
}

int modelerGetFirstWireEdgeGraphLength(const BodyGraphRep* graph) {
  const BodyGraphPrimitive* first = graph && graph->wireEdges.count() > 0 ? graph->wireEdges.at(0) : nullptr;
  return first ? first->pointCount : 0;
}
