// The exact tests of one pair of edges behind the crossing checks: an edge
// against another of its own loop, and an edge of a tested loop against an
// edge of a held loop with the side carried in the polygon's crossing side.
#pragma once

#include "host/gepoint2d.h"
#include "host/gevector2d.h"
#include "host/ovarray.h"
#include "multiloop/planartests.h"

class OvDbImpMPolygon;
class OvDbMPolygonCrossingArray;
struct OvDbMPolygonLoop;

namespace mloop {

struct LoopView {
  const OvArray<OvGePoint2d>& v;
  const OvArray<double>& b;
  int edges() const { return v.length() - 1; }
  bool straight(int i) const { return isStraightEdge(b, i); }
  double bulge(int i) const { return i < b.length() ? b[i] : 0.0; }
};

// True when edge i crosses edge j of the same loop; with crossings, the
// contact points are recorded (loop index -1, edge i).
bool testSelfEdgePair(const LoopView& loop, int i, int j, double k, OvDbMPolygonCrossingArray* crossings,
                      const OvGeVector2d& offset);
// True when the tested loop crosses held loop hi at edge t against edge h;
// marks the held record touched on contact; with crossings, the points are
// recorded (loop index hi, edge t).
bool testLoopEdgePair(OvDbImpMPolygon& imp, const LoopView& tested, int t, const LoopView& held, int h,
                      OvDbMPolygonLoop& heldRecord, int hi, double k, OvDbMPolygonCrossingArray* crossings);

}  // namespace mloop
