// Display primitives made from kernel edges (lines, circles, arcs and
// polylines within a deviation), and primitive lists built from edges.
#include <algorithm>
#include <memory>
#include <new>

#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/solidgsmarker.h"

namespace {

// The room of a polyline: no approximation makes more points.
constexpr int kPolylineRoom = 2000;
// The curve parameters of the second and third point of a full circle.
constexpr double kThirdTurn = 2.0943951023931953;
constexpr double kTwoThirdsTurn = 4.1887902047863905;

OvGePoint3d hostPoint(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }

EDGE* asEdge(void* entry) {
  auto* e = static_cast<ENTITY*>(entry);
  return e && is_EDGE(e) ? static_cast<EDGE*>(e) : nullptr;
}

// The points of the edge's curve at param(0) ... param(count - 1), in one
// kernel call frame; false when the kernel fails.
template <class Param>
bool sampleCurve(const EDGE* edge, int count, Param&& param, position* out) {
  const outcome sampled = kernel_frame(bb_none, [&] {
    const curve& c = edge->geometry()->equation();
    for (int k = 0; k < count; ++k) out[k] = c.eval_position(param(k));
  });
  return sampled.ok();
}

bool regenAborted(const OvGiCommonDraw* first, const OvGiCommonDraw* second) {
  return (first && first->regenAbort()) || (second && second->regenAbort());
}

// The marker of the next primitive: a face or edge marker's index moves on by
// step, encoded with the primitive index; other markers stay.
uint64_t steppedMarker(uint64_t marker, int step, uint32_t primitiveIndex) {
  const uint64_t by = static_cast<uint64_t>(static_cast<int64_t>(step));
  switch (SolidGsMarker::gsMarkerType(marker)) {
    case SolidGsMarker::kFace:
      return SolidGsMarker::indexToFaceMarker(SolidGsMarker::faceMarkerToIndex(marker) + by, primitiveIndex);
    case SolidGsMarker::kEdge:
      return SolidGsMarker::indexToEdgeMarker(SolidGsMarker::edgeMarkerToIndex(marker) + by, primitiveIndex);
    default:
      return marker;
  }
}

// Replaces the primitive's points by copies of pts, mapped through matrix
// when given.
void setPoints(BodyGraphPrimitive& p, const position* pts, int n, const OvGeMatrix3d* matrix) {
  std::unique_ptr<OvGePoint3d[]> made(new OvGePoint3d[n]);
  for (int i = 0; i < n; ++i) {
    made[i] = hostPoint(pts[i]);
    if (matrix) made[i].transformBy(*matrix);
  }
  delete[] p.points;
  p.points = made.release();
  p.pointCount = static_cast<uint16_t>(n);
}
}  // namespace

void BodyGraphPrimitive::setFromEdge(EDGE* edge, double deviation, const OvCmEntityColor& defaultColour,
                                     uint64_t newMarker, bool own) {
  delete[] points;
  points = nullptr;
  pointCount = 0;
  if (curve != edge) modelerDeleteEntity(curve);  // an edge handed in again stays alive
  curve = nullptr;
  delete transform;
  transform = nullptr;
  kind = kEmpty;
  marker = newMarker;
  color = defaultColour;

  bool kept = false;
  if (edge && edge->start() && edge->end()) {
    getEntityColor(edge, color);  // leaves the default when the edge has no colour
    const CURVE* geometry = edge->geometry();
    // This kernel's edges always run with their curves; the reversed order
    // and parameters below serve edges of the other sense.
    const bool reversed = edge->sense() == REVERSED;
    if (!geometry || is_STRAIGHT(geometry)) {
      kind = kLine;
      const position ends[2] = {edge->start_pos(), edge->end_pos()};
      setPoints(*this, ends, 2, nullptr);
    } else if (is_ELLIPSE(geometry) && static_cast<const ELLIPSE*>(geometry)->radius_ratio() == 1.0) {
      position pts[3] = {edge->start_pos(), position(), edge->end_pos()};
      bool sampled;
      if (edge->start() == edge->end()) {
        kind = kCircle;
        const double turns[2] = {reversed ? kTwoThirdsTurn : kThirdTurn, reversed ? kThirdTurn : kTwoThirdsTurn};
        sampled = sampleCurve(
            edge, 2, [&](int k) { return turns[k]; }, pts + 1);
      } else {
        kind = kArc;
        const double mid = (edge->start_param() + edge->end_param()) / 2;
        sampled = sampleCurve(
            edge, 1, [&](int) { return reversed ? -mid : mid; }, pts + 1);
      }
      if (sampled) setPoints(*this, pts, 3, nullptr);
    } else {
      if (own) {
        curve = edge;
        kept = true;
      }
      approximate(edge, deviation, nullptr);
    }
  }
  if (own && !kept) modelerDeleteEntity(edge);
}

void BodyGraphPrimitive::approximate(EDGE* edge, double deviation, const OvGeMatrix3d* matrix) {
  kind = kPolyline;
  delete[] points;
  points = nullptr;
  pointCount = 0;
  if (!edge || !edge->geometry()) return;
  const bool reversed = edge->sense() == REVERSED;  // never, in this kernel
  const double start = reversed ? -edge->end_param() : edge->start_param();
  const double end = reversed ? -edge->start_param() : edge->end_param();
  std::unique_ptr<position[]> buffer(new position[kPolylineRoom]);
  int count = 2;
  if (!(edge->length() < deviation)) {
    int made = 0;
    const outcome faceted = kernel_frame(bb_none, [&] {
      return api_facet_curve(edge->geometry()->equation(), start, end, deviation, kPolylineRoom, made, buffer.get());
    });
    if (faceted.ok() && made >= 2 && made < kPolylineRoom) {
      setPoints(*this, buffer.get(), made, matrix);
      return;
    }
    count = faceted.ok() ? std::clamp(made, 2, kPolylineRoom) : kPolylineRoom;
  }
  const double step = (end - start) / (count - 1);
  if (sampleCurve(
          edge, count, [&](int k) { return start + k * step; }, buffer.get()))
    setPoints(*this, buffer.get(), count, matrix);
}

void BodyGraphList::setDeviation(const Darray& edges, double newDeviation) {
  for (int i = 0; i < count(); ++i) {
    BodyGraphPrimitive* p = at(i);
    if (!p || p->kind != BodyGraphPrimitive::kPolyline) continue;
    if (p->curve) {
      if (EDGE* own = asEdge(p->curve))
        p->approximate(own, newDeviation / (p->transform ? p->transform->scale() : 1.0), p->transform);
    } else if (EDGE* edge = asEdge(edges[i])) {
      p->approximate(edge, newDeviation, nullptr);
    }
  }
  deviation = newDeviation;
}

void BodyGraphList::addEdges(Darray& edges, double newDeviation, const OvCmEntityColor& defaultColour,
                             uint64_t firstMarker, int markerStep, const OvGiCommonDraw* abort1,
                             const OvGiCommonDraw* abort2, uint32_t primitiveIndex, bool own, bool append, bool brand) {
  const int n = edges.length();
  if (!append) clear(0);
  uint64_t marker = firstMarker;
  for (int i = 0; i < n; ++i) {
    if (regenAborted(abort1, abort2)) {
      // The edges handed over are the list's: those not made into primitives
      // would be lost.
      if (own)
        for (int k = i; k < n; ++k) modelerDeleteEntity(static_cast<ENTITY*>(edges[k]));
      clear(0);
      return;
    }
    if (brand) marker = SolidGsMarker::brandMarkerFromSilhouette(marker);
    auto primitive = std::make_unique<BodyGraphPrimitive>();
    primitive->setFromEdge(asEdge(edges[i]), newDeviation, defaultColour, marker, own);
    this->append(primitive.get());
    primitive.release();
    marker = steppedMarker(marker, markerStep, primitiveIndex);
  }
  valid = 1;
  deviation = newDeviation;
}

void BodyGraphList::addEdges(const Darray& edges, double newDeviation, const OvCmEntityColor& defaultColour,
                             uint64_t marker) {
  Darray copy(edges);
  addEdges(copy, newDeviation, defaultColour, marker, 0, nullptr, nullptr, 0, true, true, false);
}

void BodyGraphList::addEntityList(const ENTITY_LIST& edges, double newDeviation, const OvCmEntityColor& defaultColour,
                                  uint64_t marker, const OvGiCommonDraw* abort1, const OvGiCommonDraw* abort2,
                                  bool brand, uint32_t primitiveIndex) {
  Darray collected;
  edges.init();
  for (ENTITY* e = edges.next(); e; e = edges.next())
    if (collected.append(e) < 0) throw std::bad_alloc();
  addEdges(collected, newDeviation, defaultColour, marker, 0, abort1, abort2, primitiveIndex, true, true, brand);
}
