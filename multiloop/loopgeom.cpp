/*
 * Measures and tests planar loops given as a vertex array and a parallel bulge array, where edge i
 * runs from vertex i to vertex i + 1 and the last vertex only ends the last edge. Callers
 * therefore pass loops whose closing vertex is already in the array. Area, boxes and the boundary
 * test work on the arcs themselves, while the inside tests and the search for an interior point
 * first replace arcs by chords. Nothing is kept between calls; results go into the caller's
 * arguments.
 */
#include "multiloop/loopgeom.h"

#include <cmath>
#include <set>

#include "host/geboundblock2d.h"
#include "host/gecircarc2d.h"
#include "host/geinterval.h"
#include "host/gelineseg2d.h"
#include "multiloop/planartests.h"

namespace mloop {
namespace {

constexpr double kTinySize = 1e-15;

int edgeCount(const OvArray<OvGePoint2d>& v) { return v.length() < 2 ? 0 : v.length() - 1; }

OvGeCircArc2d threePointArc(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge) {
  OvGeCircArc2d arc;
  arc.set(p1, bulgeMidpoint(p1, p2, bulge), p2);
  return arc;
}

int signOf(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

}  // namespace

// Sums the polygon of the chords, then corrects it by one circular segment per arc;
// counter-clockwise loops come out positive. Vertices (0,0), (2,0), (0,0) with bulges 1, 1 have
// chord area 0 and two half discs of radius 1, so the result is pi.
double signedLoopArea(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges) {
  const int n = edgeCount(vertices);
  const OvGePoint2d* v = vertices.asArrayPtr();
  double area = 0;
  for (int i = 0; i < n; ++i) area += (v[i].x * v[i + 1].y - v[i].y * v[i + 1].x) / 2;
  for (int i = 0; i < n; ++i) {
    if (isStraightEdge(bulges, i)) continue;
    const double bi = bulges[i];
    const double c = v[i].distanceTo(v[i + 1]);
    const double beta = std::fabs(bi);
    // The area between arc and chord. For a chord of 2 and a bulge of 1 it is 0.5 * (4 * pi / 4 +
    // 0) = pi / 2, half a unit disc.
    const double segment = (c * c / 8) * ((1 / (beta * beta) + beta * beta + 2) * std::atan(beta) + beta - 1 / beta);
    area += bi >= 0 ? segment : -segment;
  }
  return area;
}

bool isClockwiseLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges) {
  return signedLoopArea(vertices, bulges) < 0;
}

void loopBoundingBox(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvGePoint2d& min,
                     OvGePoint2d& max) {
  // Starts inverted so that the first point sets both corners; a loop without edges leaves min
  // above max.
  min.set(1e50, 1e50);
  max.set(-1e50, -1e50);
  const int n = edgeCount(vertices);
  auto widen = [&](const OvGePoint2d& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
  };
  for (int i = 0; i < n; ++i) {
    OvGePoint2d first = vertices[i], second = vertices[i + 1];
    if (!isStraightEdge(bulges, i)) {
      const OvGeCircArc2d arc = threePointArc(vertices[i], vertices[i + 1], bulges[i]);
      // An arc can reach beyond its two ends, so the corners of its own box widen the result
      // instead of the end points.
      OvGeInterval range(1e-12);
      arc.getInterval(range);
      arc.orthoBoundBlock(range).getMinMaxPoints(first, second);
    }
    widen(first);
    widen(second);
  }
}

namespace {

// The box of edge i and its union into the loop's box.
template <class Add>
void forEachEdgeBox(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvGePoint2d& min,
                    OvGePoint2d& max, Add&& add) {
  const int n = edgeCount(vertices);
  const OvGePoint2d* v = vertices.asArrayPtr();
  for (int i = 0; i < n; ++i) {
    OvGePoint2d lo, hi;
    if (isStraightEdge(bulges, i)) {
      lo.set(std::fmin(v[i].x, v[i + 1].x), std::fmin(v[i].y, v[i + 1].y));
      hi.set(std::fmax(v[i].x, v[i + 1].x), std::fmax(v[i].y, v[i + 1].y));
    } else {
      arcEdgeBox(v[i], v[i + 1], bulges[i], lo, hi);
    }
    add(i, lo, hi);
    // The first edge sets the box outright, so min and max need no start value; without edges they
    // keep what the caller had in them.
    if (i == 0) {
      min = lo;
      max = hi;
    } else {
      min.set(std::fmin(min.x, lo.x), std::fmin(min.y, lo.y));
      max.set(std::fmax(max.x, hi.x), std::fmax(max.y, hi.y));
    }
  }
}

}  // namespace

void buildEdgeBoxes(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, EdgeBoxMap& map,
                    OvGePoint2d& min, OvGePoint2d& max) {
  map.clear();
  forEachEdgeBox(vertices, bulges, min, max, [&](int i, const OvGePoint2d& lo, const OvGePoint2d& hi) {
    // Keyed by the left side of the box, so walking the map meets the edges from left to right; i
    // leads back to the edge.
    map.emplace_hint(map.upper_bound(lo.x), lo.x, EdgeBox{lo.x, lo.y, hi.x, hi.y, i});
  });
}

// Adds to boxes without clearing it, so several loops can share one vector; the return value is
// the number added by this call.
size_t appendEdgeBoxes(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, std::vector<Box>& boxes,
                       OvGePoint2d& min, OvGePoint2d& max) {
  const size_t before = boxes.size();
  forEachEdgeBox(vertices, bulges, min, max, [&](int, const OvGePoint2d& lo, const OvGePoint2d& hi) {
    boxes.push_back({lo.x, lo.y, hi.x, hi.y});
  });
  return boxes.size() - before;
}

// Counts the edges that a ray from p to the right crosses; an odd count means inside. A point
// exactly on an edge or vertex counts as outside.
bool evenOddInside(const OvGePoint2d& p, const OvArray<OvGePoint2d>& vertices) {
  const int n = edgeCount(vertices);
  const OvGePoint2d* v = vertices.asArrayPtr();
  int crossings = 0;
  for (int i = 0; i < n; ++i) {
    const OvGePoint2d& a = v[i];
    const OvGePoint2d& b = v[i + 1];
    // Strict on both ends, which leaves vertices on the ray to the branches below and rules out a
    // zero divisor. The edge (0,0) to (4,2) at height 1 gives x = -4 / -2 = 2.
    if ((a.y < p.y && p.y < b.y) || (b.y < p.y && p.y < a.y)) {
      const double x = ((p.y - b.y) * a.x - (p.y - a.y) * b.x) / (a.y - b.y);
      if (x > p.x)
        ++crossings;
      else if (x == p.x)
        return false;
    } else if (p.y == a.y && p.y == b.y) {
      if (p.x >= std::fmin(a.x, b.x) && p.x <= std::fmax(a.x, b.x)) return false;
    } else if (p.y == a.y) {
      if (p.x == a.x) return false;
      if (p.x > a.x) continue;
      // The nearest earlier vertex off the line decides whether the loop
      // passes through this vertex or only touches it.
      for (int j = i - 1;; --j) {
        if (j < 0) j = n - 1;
        if (j == i) break;
        if (v[j].y != p.y) {
          if ((v[j].y < p.y) != (b.y < p.y)) ++crossings;
          break;
        }
      }
    }
  }
  return crossings > 0 && crossings % 2 == 1;
}

bool hasArcEdge(const OvArray<double>& bulges) {
  // The last bulge belongs to the closing vertex, which starts no edge, so it is ignored.
  for (int i = 0; i + 1 < bulges.length(); ++i)
    if (std::fabs(bulges[i]) >= kStraightBulge) return true;
  return false;
}

void tessellateLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvArray<OvGePoint2d>& points,
                    const OvGePoint2d* reference) {
  // The output is emptied first, so points must not be the same array as vertices.
  points.setLogicalLength(0);
  if (vertices.isEmpty()) return;
  const int n = edgeCount(vertices);
  for (int i = 0; i < n; ++i) {
    points.append(vertices[i]);
    if (bulges.isEmpty() || i >= bulges.length() || std::fabs(bulges[i]) < kStraightBulge) continue;
    const OvGeCircArc2d arc(vertices[i], vertices[i + 1], bulges[i], false);
    OvGeInterval range(1e-12);
    arc.getInterval(range);
    const double lower = range.lowerBound(), upper = range.upperBound();
    const double length = arc.length(lower, upper, OvGeContext::gTol.equalPoint());
    if (!(length > 1e-10)) continue;
    int parts = 10;
    // With a reference point the steps get finer the closer it lies to the arc, up to 1000 parts.
    // An arc of length 3 at distance 0.5 gets 6 parts; at distance 4 the ratio is 0.75, which
    // rounds up to 1, and the plain chord is kept.
    if (reference != nullptr) {
      const double d = std::fmax(reference->distanceTo(arc.closestPointTo(*reference, OvGeContext::gTol)), 1e-10);
      const double ratio = std::fmin(length / d, 1000.0);
      if (!(ratio >= 0)) continue;  // NaN input
      parts = static_cast<int>(std::ceil(ratio));
      if (parts < 2) continue;
    }
    // Adds only the points between the ends; the ends stay the exact vertices, so neighbouring
    // edges still meet.
    for (int j = 1; j < parts; ++j) points.append(arc.evalPoint(lower + j * (upper - lower) / parts));
  }
  points.append(vertices.last());
}

bool pointInLoop(const OvGePoint2d& point, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges) {
  if (!hasArcEdge(bulges)) return evenOddInside(point, vertices);
  OvArray<OvGePoint2d> approx;
  tessellateLoop(vertices, bulges, approx, &point);
  return evenOddInside(point, approx);
}

// Cuts the loop with a horizontal line at half its height, pairs the sorted crossings and takes
// the middle of the widest pair. Crossings at 0, 1, 3 and 6 form the pairs (0,1) and (3,6), so x
// is 4.5. Use result only when the return value is true.
bool interiorPointOf(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges, OvGePoint2d& result) {
  OvArray<OvGePoint2d> approx;
  const OvArray<OvGePoint2d>* loop = &vertices;
  if (hasArcEdge(bulges)) {
    tessellateLoop(vertices, bulges, approx);
    loop = &approx;
  }
  const int count = loop->length();
  if (count < 2) return false;
  const OvGePoint2d* v = loop->asArrayPtr();
  const int n = count - 1;
  double low = v[0].y, high = v[0].y;
  for (int i = 1; i < n; ++i) {
    low = std::fmin(low, v[i].y);
    high = std::fmax(high, v[i].y);
  }
  if (low == high) return false;
  const double y0 = (low + high) / 2;
  result.y = y0;
  std::multiset<double> xs;
  for (int i = 0; i < n; ++i) {
    const OvGePoint2d& a = v[i];
    const OvGePoint2d& b = v[i + 1];
    if ((a.y < y0 && y0 < b.y) || (b.y < y0 && y0 < a.y)) {
      xs.insert(((y0 - b.y) * a.x - (y0 - a.y) * b.x) / (a.y - b.y));
    } else if (a.y == y0) {
      xs.insert(a.x);
      const OvGePoint2d& prev = v[i == 0 ? n - 1 : i - 1];
      // When both neighbours lie on the same side, the loop only touches the line here; entering
      // the vertex twice makes a pair of width 0 and keeps the other pairs in step.
      if (signOf(y0 - b.y) == signOf(y0 - prev.y)) xs.insert(a.x);
    }
  }
  double best = 0;
  bool any = false;
  for (auto it = xs.begin(); it != xs.end();) {
    const double first = *it++;
    if (it == xs.end()) break;
    const double second = *it++;
    if (!any || second - first > best) {
      best = second - first;
      result.x = (first + second) / 2;
      any = true;
    }
  }
  return any && best != 0;
}

// The tolerance is relative to the size of the edge: 0.001 allows 0.05 on a line of length 50, but
// 0.01 on an arc of radius 10.
bool pointOnLoop(const OvGePoint2d& point, const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges,
                 double tolerance) {
  const int n = edgeCount(vertices);
  for (int i = 0; i < n; ++i) {
    if (isStraightEdge(bulges, i)) {
      const OvGeLineSeg2d line(vertices[i], vertices[i + 1]);
      const double length = line.length();
      if (!(length > kTinySize)) continue;
      if (line.distanceTo(point, OvGeContext::gTol) < length * tolerance) return true;
    } else {
      const OvGeCircArc2d arc = threePointArc(vertices[i], vertices[i + 1], bulges[i]);
      if (!(arc.radius() > kTinySize)) continue;
      if (arc.distanceTo(point, OvGeContext::gTol) < arc.radius() * tolerance) return true;
    }
  }
  return false;
}

}  // namespace mloop
