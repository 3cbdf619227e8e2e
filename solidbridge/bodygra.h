// The cached display graph of a body: ready-made primitives for its face
// edges, wire edges and iso-lines, one list of silhouettes per viewport, and
// the parameters of the facets the kernel keeps on the body. The host keeps
// one per solid entity and reaches it only through the exported functions.
#pragma once

#include <cstdint>

#include "host/cmcolor.h"
#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "kernel/geometry.h"
#include "solidbridge/darray.h"

class BODY;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class OvGeMatrix3d;
class OvGiCommonDraw;
class OvGiViewportDraw;

// One display primitive; it owns every field.
struct BodyGraphPrimitive {
  enum Kind : uint8_t { kEmpty = 0, kLine = 1, kCircle = 2, kArc = 3, kPolyline = 4 };

  BodyGraphPrimitive() { color.setColorIndex(0); }
  ~BodyGraphPrimitive();
  BodyGraphPrimitive(const BodyGraphPrimitive&) = delete;
  BodyGraphPrimitive& operator=(const BodyGraphPrimitive&) = delete;

  // A deep copy: points, curve (a kernel copy) and transform.
  void copyFrom(const BodyGraphPrimitive& from);
  // Moves the points; the curve's transform takes the matrix in front, so a
  // later approximation of the untransformed curve lands in place.
  void transformBy(const OvGeMatrix3d& matrix);

  // Makes the primitive of an edge, with the marker and the edge's colour
  // (else the default): a line for a straight edge or one without a curve, a
  // full circle or an arc for a circular edge, else a polyline within the
  // deviation. With own the primitive takes the edge: it keeps it as its
  // curve when it made a polyline from it, and deletes it otherwise. An edge
  // without both vertices leaves the primitive empty.
  void setFromEdge(EDGE* edge, double deviation, const OvCmEntityColor& defaultColour, uint64_t marker, bool own);
  // Makes the primitive a polyline of the edge's curve within the deviation,
  // of at most 2000 points, each mapped through the matrix when given. A
  // curve the kernel cannot facet is sampled at equal parameter steps; an
  // edge without a curve, or a failed sampling, leaves no points.
  void approximate(EDGE* edge, double deviation, const OvGeMatrix3d* matrix);

  uint8_t kind = kEmpty;
  uint64_t marker = 0;
  OvCmEntityColor color;
  uint16_t pointCount = 0;
  OvGePoint3d* points = nullptr;      // array new
  ENTITY* curve = nullptr;            // the edge a polyline came from, when the graph owns it
  OvGeMatrix3d* transform = nullptr;  // applied to the graph since the curve was approximated
};

// A list of primitives; valid once built (possibly empty).
struct BodyGraphList {
  BodyGraphList() = default;
  ~BodyGraphList() { clear(0); }
  BodyGraphList(const BodyGraphList&) = delete;
  BodyGraphList& operator=(const BodyGraphList&) = delete;

  int count() const { return entries.count(); }
  BodyGraphPrimitive* at(int i) const { return static_cast<BodyGraphPrimitive*>(entries[i]); }
  // Takes the primitive; throws std::bad_alloc (the primitive not taken)
  // when the array cannot grow.
  void append(BodyGraphPrimitive* primitive);

  // Deletes every primitive and sets valid, with no deviation.
  void clear(int validAfter);
  void copyFrom(const BodyGraphList& from);
  void transformBy(const OvGeMatrix3d& matrix);
  // Only a valid list takes the colour.
  void setColor(const OvCmEntityColor& colour);
  // True for primitive index 0, an empty list, or a list whose first marker
  // carries p.
  bool hasPrimitiveIndex(uint32_t p) const;

  // Approximates the polylines again: one with a curve of its own from that
  // curve (the deviation divided by its transform's scale, the points mapped
  // through the transform), any other from the entry of edges at its
  // position, when there is one.
  void setDeviation(const Darray& edges, double deviation);
  // Adds one primitive per edge (trailing null entries of edges are trimmed
  // off), after emptying the list unless append. The first takes firstMarker
  // (with the silhouette brand when brand); face and edge markers then step
  // their index by markerStep, encoded with the primitive index (0 once it
  // no longer fits). With own the primitives take the edges. When either
  // abort source asks to stop the regeneration the list is emptied and left
  // invalid (the owned edges not yet taken are deleted); otherwise it ends
  // valid with the deviation.
  void addEdges(Darray& edges, double deviation, const OvCmEntityColor& defaultColour, uint64_t firstMarker,
                int markerStep, const OvGiCommonDraw* abort1, const OvGiCommonDraw* abort2, uint32_t primitiveIndex,
                bool own, bool append, bool brand);
  // Appends primitives that take the edges, all with the one marker.
  void addEdges(const Darray& edges, double deviation, const OvCmEntityColor& defaultColour, uint64_t marker);
  // Appends primitives that take the listed edges, all with the one marker
  // (with the brand when brand), watching the abort sources.
  void addEntityList(const ENTITY_LIST& edges, double deviation, const OvCmEntityColor& defaultColour, uint64_t marker,
                     const OvGiCommonDraw* abort1, const OvGiCommonDraw* abort2, bool brand, uint32_t primitiveIndex);

  Darray entries;  // BodyGraphPrimitive*, owned
  int32_t valid = 0;
  double deviation = -1.0;
};

// The silhouettes of one viewport.
struct BodyGraphViewCache {
  void copyFrom(const BodyGraphViewCache& from);

  uint64_t viewportId = 0;
  OvGiViewportDraw* drawer = nullptr;  // not owned
  position cameraLocation;
  position cameraTarget;
  vector upVector;
  int32_t perspective = 0;
  BodyGraphList silhouettes;
};

class BodyGraphRep {
 public:
  BodyGraphRep() = default;
  ~BodyGraphRep() { clearViewCaches(); }
  BodyGraphRep(const BodyGraphRep&) = delete;
  BodyGraphRep& operator=(const BodyGraphRep&) = delete;

  // Empties this graph and copies from into it; the facet parameters (not
  // the aspect) only with keepFacets.
  void copy(const BodyGraphRep& from, bool keepFacets);
  void setColor(const OvCmEntityColor& colour);
  // Empties every list and cache; keepFacets keeps the centre and the facet
  // parameters and asks the next faceting to facet only unfaceted faces.
  void invalidate(bool keepFacets);
  // Follows a kernel transform of the body. A reflection or a shear (the
  // transform's flag bits 2 and 3) empties the face-edge and wire-edge lists
  // instead, unless keepCurves; a viewport's silhouettes survive only a
  // translation of a parallel view.
  void transformBy(const transf& t, int keepCurves);
  void clearViewCaches();
  void setIsolineOverrides(bool on, uint16_t u, uint16_t v);
  void setWireframeType(uint8_t type);
  // No facets recorded: keep facets 0, deviation and resolution -1.
  void resetFacets();

  int viewCacheCount() const { return viewCaches.count(); }
  BodyGraphViewCache* viewCache(int i) const { return static_cast<BodyGraphViewCache*>(viewCaches[i]); }
  // Takes the cache as the most recently used; throws std::bad_alloc (the
  // cache not taken) when the array cannot grow.
  void appendViewCache(BodyGraphViewCache* cache);

  int32_t centreValid = 0;
  position centre;
  double facetDeviation = -1.0;
  double facetAspect = 0.0;
  double facetResolution = -1.0;
  uint8_t keepFacets = 0;
  int32_t isolineCount = 0;
  BodyGraphList faceEdges;
  BodyGraphList wireEdges;
  BodyGraphList isolines;
  Darray viewCaches;  // BodyGraphViewCache*, owned; the most recently used last
  uint8_t isolineOverride = 0;
  uint16_t overrideU = 0;
  uint16_t overrideV = 0;
  uint8_t wireframeType = 0;  // 0 standard iso-lines, 1 at spline knots, other none
};

// A new graph, a copy of from without its facet parameters when given; null
// when it cannot be allocated.
BodyGraphRep* modelerNewBodyGraph(const BodyGraphRep* from);
Vorn::ErrorStatus modelerCopyBodyGraph(const BodyGraphRep* from, BodyGraphRep*& to, bool keepFacets);
Vorn::ErrorStatus modelerDeleteBodyGraph(BodyGraphRep*& graph);
Vorn::ErrorStatus modelerSetBodyGraphColor(BodyGraphRep* graph, const OvCmEntityColor& colour);
Vorn::ErrorStatus modelerBodyGraphInvalidate(BodyGraphRep* graph, bool keepFacets);
// Forgets the facet parameters and deletes the body's facets when given.
Vorn::ErrorStatus modelerBodyGraphInitFacets(BodyGraphRep* graph, BODY* body);
Vorn::ErrorStatus modelerSetBodyGraphIsolineOverrides(BodyGraphRep* graph, bool on, unsigned short u, unsigned short v);
Vorn::ErrorStatus modelerSetBodyGraphWireframeType(BodyGraphRep* graph, unsigned char type);
// The point count of the first wire-edge primitive; 0 without a graph or
// with an empty wire-edge list.
int modelerGetFirstWireEdgeGraphLength(const BodyGraphRep* graph);
