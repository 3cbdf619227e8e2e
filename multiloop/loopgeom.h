// Stateless geometry of one closed loop of straight and arc edges: signed
// area, boxes, edge-box map, point location, approximation by points and an
// interior point. Edge i runs from vertex i to vertex i+1 with bulge i.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/gepoint2d.h"
#include "host/ovarray.h"
#include "multiloop/boxtree.h"

namespace mloop {

struct EdgeBox {
  double minX, minY, maxX, maxY;
  int32_t edge;
  int32_t loop = -1;
};

// Keyed by the box's smallest x; equal keys keep insertion order.
using EdgeBoxMap = std::multimap<double, EdgeBox>;

// Touching boxes overlap.
inline bool boxesOverlap(const EdgeBox& p, const EdgeBox& q) {
  return !(q.minX > p.maxX || p.minX > q.maxX || q.minY > p.maxY || p.minY > q.maxY);
}

double signedLoopArea(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);
bool isClockwiseLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);
void loopBoundingBox(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvGePoint2d& min,
                     OvGePoint2d& max);
// Rebuilds the map with one box per edge; min and max become the loop's box.
void buildEdgeBoxes(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, EdgeBoxMap& map,
                    OvGePoint2d& min, OvGePoint2d& max);
// The same boxes appended in edge order; returns their number. min and max
// become the loop's box when there is at least one edge.
size_t appendEdgeBoxes(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, std::vector<Box>& boxes,
                       OvGePoint2d& min, OvGePoint2d& max);
// Even-odd rule on the straight edges; a point on the boundary is outside.
bool evenOddInside(const OvGePoint2d& point, const OvArray<OvGePoint2d>& vertices);
// The loop as points; arcs cut in 10 parts, or finer near the reference point.
void tessellateLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvArray<OvGePoint2d>& points,
                    const OvGePoint2d* reference = nullptr);
bool hasArcEdge(const OvArray<double>& bulges);
bool pointInLoop(const OvGePoint2d& point, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges);
bool interiorPointOf(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvGePoint2d& point);
// The tolerance is relative to each edge's length or radius.
bool pointOnLoop(const OvGePoint2d& point, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges,
                 double tolerance);

}  // namespace mloop
