// Planar pair tests of loop edges (straight and arc), the box of an arc edge,
// the side probe beside a contact and two angle helpers. Stateless; they work
// in whatever 2D frame they are given.
#pragma once

#include <cstdint>

#include "host/gepoint2d.h"
#include "host/ovarray.h"

namespace mloop {

// How two edges meet, seen from the reference edge.
enum EdgeContact : int32_t {
  kPointAtStart = 0,
  kPointAtEnd = 1,
  kPointInside = 4,
  kPairSpansEdge = 5,
  kPairFromStart = 6,
  kPairToEnd = 7,
  kPairInside = 8,
  kNoContact = 10,
  kTangentContact = 12,
};

enum ProbePosition : int32_t { kAfterStart = 0, kBeforeEnd = 1, kAfterContact = 2, kBeforeContact = 3 };

enum Side : int32_t { kSideInside = 0, kSideOutside = 1, kSideUndecided = 2 };

// Bulges with a magnitude below this make a straight edge.
constexpr double kStraightBulge = 1e-6;

// True when edge i of a loop with these bulges is straight.
inline bool isStraightEdge(const OvArray<double>& bulges, int i) {
  if (bulges.isEmpty() || i >= bulges.length()) return true;
  double b = bulges.asArrayPtr()[i];
  return b > -kStraightBulge && b < kStraightBulge;
}

// The midpoint of the arc from p1 to p2 with bulge b.
OvGePoint2d bulgeMidpoint(const OvGePoint2d& p1, const OvGePoint2d& p2, double b);

EdgeContact classifySegmentSegment(const OvGePoint2d& p1, const OvGePoint2d& p2, const OvGePoint2d& p3,
                                   const OvGePoint2d& p4, OvGePoint2d& a, OvGePoint2d& b, double k);
EdgeContact classifySegmentArc(const OvGePoint2d& s1, const OvGePoint2d& s2, const OvGePoint2d& a1,
                               const OvGePoint2d& a2, double bulge, OvGePoint2d& a, OvGePoint2d& b,
                               bool segmentIsReference, double k);
EdgeContact classifyArcArc(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge1, const OvGePoint2d& p3,
                           const OvGePoint2d& p4, double bulge2, OvGePoint2d& a, OvGePoint2d& b, double k);

// A box that holds the arc edge from p1 to p2 with bulge b (b not near 0).
void arcEdgeBox(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge, OvGePoint2d& min, OvGePoint2d& max);

// Whether a point just beside a contact on the probing edge lies inside the
// other loop (Side values); e is the other loop's edge at the contact.
int32_t probeSide(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge, const OvArray<OvGePoint2d>& otherVertices,
                  const OvArray<double>& otherBulges, int e, const OvGePoint2d& contact, double k, int32_t position);

// The angle brought into [0, 2*pi).
double normalizeAngle(double angle);
// The normalised direction angle from (x1, y1) to (x2, y2).
double directionAngle(double x1, double y1, double x2, double y2);

}  // namespace mloop
