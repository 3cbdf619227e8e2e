// Viewport silhouettes: one cache per viewport, most recently used last,
// computed again only when the camera turns or the perspective changes.
#include <memory>
#include <vector>

#include "host/gidraw.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/api.h"
#include "kernel/display_curves.h"
#include "kernel/topology.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/solidgsmarker.h"

namespace {

position toPosition(const OvGePoint3d& p) { return position(p.x, p.y, p.z); }

// The 1e-9 is relative for components of the same sign and absolute otherwise, as equalWithin
// works. 0.6 and 0.6000000005 agree, since they differ by 5e-10 and 6e-10 is allowed; 0 and 2e-9
// do not.
bool sameVector(const vector& a, const vector& b) {
  return equalWithin(a.x(), b.x(), 1e-9) && equalWithin(a.y(), b.y(), 1e-9) && equalWithin(a.z(), b.z(), 1e-9);
}

vector unitOf(const vector& v) { return unit_vector(v.x(), v.y(), v.z()); }
}  // namespace

// The result refers into the last cache, so it holds only until updateViewportGraphics deletes
// that cache. The shared empty list is made once and never freed.
const BodyGraphList& currentSilhouettes(const BodyGraphRep& graph) {
  static BodyGraphList* const none = new BodyGraphList;
  if (graph.viewCacheCount() == 0 || !graph.viewCache(graph.viewCacheCount() - 1)) return *none;
  return graph.viewCache(graph.viewCacheCount() - 1)->silhouettes;
}

void computeSilhouettes(BodyGraphViewCache& cache, BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                        const OvGePoint3d& centre, uint32_t primitive) {
  if (!body || !draw) return;
  const double deviation = draw->deviation(kOvGiMaxDevForCurve, centre);
  OvGiViewport& viewport = draw->viewport();
  const position location = toPosition(viewport.getCameraLocation());
  const position target = toPosition(viewport.getCameraTarget());
  const OvGeVector3d up = viewport.getCameraUpVector();
  const vector upVector(up.x, up.y, up.z);
  const bool perspective = viewport.isPerspective();
  // A valid list is reused while the view direction and the up vector are unchanged. A parallel
  // camera that moves with its target from x 0 to x 5 keeps its direction, so its list stays.
  if (cache.silhouettes.valid) {
    bool same = sameVector(unitOf(cache.cameraTarget - cache.cameraLocation), unitOf(target - location)) &&
                sameVector(cache.upVector, upVector);
    // In perspective the eye point shapes the silhouettes too, so moving along the same line of
    // sight also forces new ones.
    if (same && cache.perspective)
      same = sameVector(cache.cameraLocation - position(), location - position());
    if (same && (cache.perspective != 0) == perspective) {
      // The same view at another deviation needs new points, not new silhouettes. The empty array
      // is enough because polylines made through addEntityList own their edges, and setDeviation
      // works from those.
      if (!equalWithin(cache.silhouettes.deviation, deviation, 0.2)) {
        Darray none;
        cache.silhouettes.setDeviation(none, deviation);
      }
      return;
    }
  }
  cache.viewportId = viewport.viewportId();
  cache.drawer = draw;
  cache.cameraLocation = location;
  cache.cameraTarget = target;
  cache.upVector = upVector;
  cache.perspective = perspective ? 1 : 0;
  cache.silhouettes.clear(1);
  // The previous logging state is put back after the loop, which is why the loop is left by break
  // and not by return.
  const bool wasLogging = application_logging_on() != 0;
  api_logging(false);
  FaceIterator faces(body);
  int number = 0;
  while (FACE* face = faces.nextFace()) {
    // Counted before anything can skip the face, so a marker keeps naming the face's place in the
    // body: when face 2 fails, the next one is still 3.
    ++number;
    if (draw->regenAbort()) break;
    OvCmEntityColor faceColour = colour;
    getEntityColor(face, faceColour);
    ENTITY_LIST made;
    beginAcisProgressPolling(false);
    outcome r = api_silhouette_edges(face, transf(), cache.cameraLocation, cache.cameraTarget, cache.perspective, &made,
                                     1);
    endAcisProgressPolling();
    // The code userBreak tests for in bodygra_update.cpp. It gives up the whole body, unlike the
    // failure below, which costs only this face.
    if (r.error_number() == get_baseutil_errorbase_errmod().message_code(12)) {
      for (int i = 0; i < made.count(); ++i) api_del_entity(made[i]);
      cache.silhouettes.clear(0);
      break;
    }
    if (!modelerReportOutcome(r, modelerMessageText(modlmsg::kSilhouettesFailed).c_str(), true, u"bodygra.cpp", 501)) {
      for (int i = 0; i < made.count(); ++i) api_del_entity(made[i]);
      continue;
    }
    // The list takes over the edges and appends them to those of earlier faces. The edges of one
    // face share its marker, branded as a silhouette.
    cache.silhouettes.addEntityList(made, deviation, faceColour, SolidGsMarker::indexToFaceMarker(number, primitive),
                                    draw, nullptr, true, primitive);
  }
  api_logging(wasLogging);
  modelerDeleteAllAcisBulletins();
  // An abort seen at the top of the loop leaves the silhouettes of earlier faces behind; a partial
  // list must not pass for a finished one.
  if (draw->regenAbort()) cache.silhouettes.clear(0);
}

void updateViewportGraphics(BodyGraphRep& graph, BODY* body, OvGiViewportDraw* draw, const OvCmEntityColor& colour,
                            uint32_t primitive) {
  if (!draw || draw->regenAbort()) return;
  // Prune: null entries go; so does every cache another drawer made or whose
  // viewport is no longer valid for this one. The rest keep their order.
  std::vector<BodyGraphViewCache*> kept;
  for (int i = 0; i < graph.viewCaches.storedCount(); ++i) {
    BodyGraphViewCache* cache = graph.viewCache(i);
    if (!cache) continue;
    // A cache without a drawer is adopted by this one, so it then stands or falls by its viewport
    // id alone.
    if (!cache->drawer) cache->drawer = draw;
    if (cache->drawer == draw && cache->viewportId < 0x100000 &&
        draw->isValidId(static_cast<uint32_t>(cache->viewportId)))
      kept.push_back(cache);
    else
      delete cache;
  }
  // Rebuilding from the kept caches closes the gaps, so the search below can use its entries
  // without a null check.
  graph.viewCaches.clear();
  for (BodyGraphViewCache* cache : kept) graph.appendViewCache(cache);
  const uint32_t id = draw->viewport().viewportId();
  const OvGePoint3d centre(graph.centre.x(), graph.centre.y(), graph.centre.z());
  const int last = graph.viewCacheCount() - 1;
  for (int i = 0; i <= last; ++i) {
    BodyGraphViewCache* cache = graph.viewCache(i);
    if (cache->viewportId != id) continue;
    // Swapping is enough because only the last place has a meaning: A B C with B in use becomes A
    // C B.
    if (i != last) {
      graph.viewCaches.at(i) = graph.viewCaches[last];
      graph.viewCaches.at(last) = cache;
    }
    computeSilhouettes(*cache, body, draw, colour, centre, primitive);
    return;
  }
  // The unique_ptr frees the cache should appending throw; the graph owns it once it is appended.
  // It goes in last, so it already counts as the most recently used.
  auto cache = std::make_unique<BodyGraphViewCache>();
  cache->silhouettes.clear(0);
  graph.appendViewCache(cache.get());
  BodyGraphViewCache* made = cache.release();
  computeSilhouettes(*made, body, draw, colour, centre, primitive);
}
