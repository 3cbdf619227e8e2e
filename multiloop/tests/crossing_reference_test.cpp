// The crossing checks find their candidate edge pairs through box trees and
// reach the held loops through the loop set's box index. Here random loop
// sets go through them and through the one-axis sweep they replace (edge boxes
// in maps by smallest x, each box paired with the boxes that start inside its
// x range, every held loop visited in turn), on the same pair tests, and the
// marks, crossing records, sides and flags are compared whole.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/gematrix3d.h"
#include "multiloop/crossingpairs.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/loopgeom.h"
#include "multiloop/tests/fixtures.h"

namespace {

using mloop::EdgeBox;
using mloop::EdgeBoxMap;
using mloop::LoopView;
using Points = OvArray<OvGePoint2d>;
using Bulges = OvArray<double>;
using Records = std::vector<std::unique_ptr<OvDbMPolygonLoop>>;

// Copies the vertices with the polygon's offset taken away, the coordinates in which the held
// loops are compared here; the caller's array is left as it was.
OvGePoint2dArray relative(const OvGePoint2dArray& v, const OvGeVector2d& offset) {
  OvGePoint2dArray copy(v);
  for (OvGePoint2d& p : copy) p -= offset;
  return copy;
}

// The one-axis sweeps.

void sweepSelf(OvDbImpMPolygon& imp, bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
               const Points& vertices, const Bulges& bulges, double k) {
  // Pairs the loop's own edges. Fewer than 3 vertices leave crosses false and the records
  // untouched.
  crosses = false;
  if (vertices.length() < 3) return;
  const OvGePoint2dArray rel = relative(vertices, imp.offset());
  const LoopView loop{rel, bulges};
  EdgeBoxMap map;
  OvGePoint2d min, max;
  mloop::buildEdgeBoxes(rel, bulges, map, min, max);
  // The map is ordered by smallest x, and a box is paired with those after it that start no later
  // than its maxX, so a pair comes up once. upper_bound keeps equal values in: a box from x 2 to 5
  // meets one that starts at 5. The walk needs maxX not below the box's own key, or end would lie
  // before b.
  for (auto a = map.begin(); a != map.end(); ++a) {
    const auto end = map.upper_bound(a->second.maxX);
    for (auto b = std::next(a); b != end; ++b) {
      if (!mloop::boxesOverlap(a->second, b->second)) continue;
      // Without findAll no array is passed, so nothing is recorded and the first crossing pair
      // ends the scan.
      if (mloop::testSelfEdgePair(loop, a->second.edge, b->second.edge, k, findAll ? &crossings : nullptr,
                                  imp.offset())) {
        crosses = true;
        if (!findAll) return;
      }
    }
  }
}

// Scans one loop against the held ones in index order, leaving the marks that the entity's scan is
// then compared with. After a return at the first crossing, later records keep the marks of
// earlier scans, and the comparison covers those too.
void sweepPolygon(OvDbImpMPolygon& imp, bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                  const Points& vertices, const Bulges& bulges, double k) {
  OvDbMPolygonLoopSet& loops = imp.loops();
  const int n = loops.countLoops();
  crosses = false;
  if (vertices.length() < 3) return;
  const OvGePoint2dArray rel = relative(vertices, imp.offset());
  // Cleared after the vertex check but before the empty check: too short a loop leaves the flag as
  // it was, an empty polygon ends with it false.
  imp.setTouchingLoops(false);
  if (n == 0) return;
  const LoopView tested{rel, bulges};
  EdgeBoxMap testedMap;
  OvGePoint2d tMin, tMax;
  mloop::buildEdgeBoxes(rel, bulges, testedMap, tMin, tMax);
  const EdgeBox testedBox{tMin.x, tMin.y, tMax.x, tMax.y, -1};
  OvGePoint2dArray hv;
  OvGeDoubleArray hb;
  for (int i = 0; i < n; ++i) {
    OvDbMPolygonLoop* r = loops.loopAt(i);
    if (r == nullptr) continue;
    r->touched = false;
    // Reset before the box check, so a full scan leaves the polygon with the side found for the
    // last held loop visited, undecided if that loop's box was missed.
    imp.setCrossingSide(mloop::kSideUndecided);
    if (!mloop::boxesOverlap(EdgeBox{r->boxMin.x, r->boxMin.y, r->boxMax.x, r->boxMax.y, -1}, testedBox)) {
      r->testedOutside = false;
      continue;
    }
    loops.getLoop(i, hv, hb, true);
    const EdgeBoxMap& heldMap = r->refreshEdgeBoxes(hv, hb);
    const LoopView held{hv, hb};
    auto t = testedMap.begin();
    auto h = heldMap.begin();
    while (t != testedMap.end() && h != heldMap.end()) {
      // Merges the two maps by smallest x. The box that starts first is paired with the other
      // map's boxes from its cursor on; on equal x the held edge goes first. With held starts 0
      // and 2 and a tested start 1, held 0 is current, then tested 1, and the walk ends as the
      // tested boxes run out. This order fixes the order of the crossing records.
      const bool currentIsTested = h->first > t->first;
      const EdgeBox& current = currentIsTested ? t->second : h->second;
      auto from = currentIsTested ? h : t;
      const auto to = currentIsTested ? heldMap.upper_bound(current.maxX) : testedMap.upper_bound(current.maxX);
      for (auto s = from; s != to; ++s) {
        if (!mloop::boxesOverlap(current, s->second)) continue;
        const int te = currentIsTested ? current.edge : s->second.edge;
        const int he = currentIsTested ? s->second.edge : current.edge;
        if (mloop::testLoopEdgePair(imp, tested, te, held, he, *r, i, k, findAll ? &crossings : nullptr)) {
          crosses = true;
          if (!findAll) return;
        }
      }
      if (currentIsTested)
        ++t;
      else
        ++h;
    }
    // Read after the loop's last pair, since the pair tests share this one side. The early return
    // above skips the line, so that record keeps its former testedOutside.
    r->testedOutside = imp.crossingSide() == mloop::kSideOutside;
    if (r->touched) imp.setTouchingLoops(true);
  }
}

// Marks the loops of a whole set in one sweep over their edges together. Vertices are used as
// given, without taking the offset away. The mark goes on a loop that crosses itself or an earlier
// loop.
void sweepMark(OvDbImpMPolygon& imp, const std::vector<Points>& vertexArrays, const std::vector<Bulges>& bulgeArrays,
               Records& records, double k) {
  EdgeBoxMap map;
  const size_t count = records.size();
  for (size_t p = 0; p < count; ++p) {
    EdgeBoxMap loopMap;
    OvGePoint2d min, max;
    mloop::buildEdgeBoxes(vertexArrays[p], bulgeArrays[p], loopMap, min, max);
    // A loop without edge boxes leaves its record's box alone and takes no part in the sweep.
    if (loopMap.empty()) continue;
    records[p]->boxMin = min;
    records[p]->boxMax = max;
    // Puts the boxes back in edge order, because loopMap is ordered by x. The indexing needs edge
    // numbers from 0 to size - 1 without gaps.
    std::vector<EdgeBox> boxes(loopMap.size());
    for (const auto& [key, box] : loopMap) boxes[static_cast<size_t>(box.edge)] = box;
    for (EdgeBox box : boxes) {
      box.loop = static_cast<int32_t>(p);
      // The hint places the box after those with an equal key, so boxes starting at the same x are
      // met by loop, then by edge.
      map.emplace_hint(map.upper_bound(box.minX), box.minX, box);
    }
  }
  // Pairs of different loops alternate in this sweep while the polygon holds a single side, so the
  // side is kept per held loop, loaded before a pair test and stored after it.
  std::vector<int32_t> sides(count, mloop::kSideUndecided);
  for (auto a = map.begin(); a != map.end(); ++a) {
    const size_t c = static_cast<size_t>(a->second.loop);
    // Read once per box: if loop c gets its mark during the inner walk, this box is still tested
    // against other loops to the end, while later boxes of c are skipped.
    if (records[c]->crossing) continue;
    const auto end = map.upper_bound(a->second.maxX);
    for (auto b = std::next(a); b != end; ++b) {
      const size_t e = static_cast<size_t>(b->second.loop);
      if (records[e]->crossing || !mloop::boxesOverlap(a->second, b->second)) continue;
      if (e == c) {
        const LoopView l{vertexArrays[c], bulgeArrays[c]};
        if (mloop::testSelfEdgePair(l, a->second.edge, b->second.edge, k, nullptr, imp.offset()))
          records[c]->crossing = true;
        continue;
      }
      // The loop with the higher index is the tested one and gets the mark, as if the loops were
      // added in order: of loops 2 and 5 that cross, 5 is marked.
      const bool aTested = c > e;
      const size_t testedLoop = aTested ? c : e, heldLoop = aTested ? e : c;
      imp.setCrossingSide(sides[heldLoop]);
      const LoopView tl{vertexArrays[testedLoop], bulgeArrays[testedLoop]};
      const LoopView hl{vertexArrays[heldLoop], bulgeArrays[heldLoop]};
      if (mloop::testLoopEdgePair(imp, tl, aTested ? a->second.edge : b->second.edge, hl,
                                  aTested ? b->second.edge : a->second.edge, *records[heldLoop],
                                  static_cast<int>(heldLoop), k, nullptr))
        records[testedLoop]->crossing = true;
      sides[heldLoop] = imp.crossingSide();
    }
  }
}

// Random loops on a coarse lattice, so that boxes start at equal x, touch,
// repeat and nest, with arcs, crossing shapes, long rows and loops of many
// edges among them.
struct Loop {
  // Closed: the last vertex repeats the first, so 5 vertices make the 4 edges of a square.
  Points v;
  // One number per vertex, shaping the edge that starts there: 0 is straight, 1 or -1 a half
  // circle. The closing vertex starts no edge.
  Bulges b;
};

class Shapes {
 public:
  explicit Shapes(unsigned seed) : rng_(seed) {}
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  Loop any() {
    switch (pick(0, 7)) {
      case 0:
      case 1: return square(pick(0, 16), pick(0, 16), pick(1, 6));
      case 2: return polygon(pick(3, 5));
      case 3: {
        Loop l = square(pick(0, 14), pick(0, 14), pick(2, 5));
        // About half of the sides become arcs, with bulges from 0.25 to 1 either way; the fifth
        // number, at the closing vertex, stays 0.
        for (int i = 0; i < 4; ++i)
          if (pick(0, 1) == 1) l.b[i] = (pick(0, 1) ? 1 : -1) * 0.25 * pick(1, 4);
        return l;
      }
      case 4: {  // a circle as two half arcs
        const double x = pick(0, 16), y = pick(0, 16), r = pick(1, 3);
        return {pts({{x - r, y}, {x + r, y}, {x - r, y}}), nums({1, 1, 0})};
      }
      case 5: return rect(pick(0, 4), pick(0, 16), pick(8, 20), 1);
      case 6: return comb(pick(0, 8), pick(0, 8), pick(12, 30));
      default: return rect(pick(0, 16), pick(0, 4), 1, pick(8, 20));
    }
  }

  // Parcels in rows and columns that share their sides, some with a loop
  // inside.
  std::vector<Loop> parcels(int rows, int columns) {
    std::vector<Loop> out;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        out.push_back(square(c * 4, r * 4, 4));
        // Starts 1 unit inside the parcel and ends at 2 or 3 of its 4 units, so the inner loop
        // stays clear of the parcel's sides.
        if (pick(0, 2) == 0) out.push_back(square(c * 4 + 1, r * 4 + 1, pick(1, 2)));
      }
    return out;
  }

 private:
  static Loop withZeros(Points v) {
    // The vertices are moved first, so the length below must be read from l.v, not from v.
    Loop l{std::move(v), Bulges()};
    l.b = zeros(l.v.length());
    return l;
  }
  Loop square(double x, double y, double side) { return withZeros(::square(x, y, side)); }
  Loop rect(double x, double y, double w, double h) {
    return withZeros(pts({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}));
  }
  Loop polygon(int corners) {
    Points v;
    for (int i = 0; i < corners; ++i) v.append(OvGePoint2d(pick(0, 12), pick(0, 12)));
    v.append(v.first());
    return withZeros(v);
  }
  // A row of teeth: many short edges, enough for the trees' own paths.
  Loop comb(double x, double y, int teeth) {
    // Makes 2 * teeth + 3 edges, 27 for 12 teeth: valleys at y, tips 1 to 3 above, the base at y -
    // 1. The outline does not cross itself.
    Points v;
    for (int i = 0; i < teeth; ++i) {
      v.append(OvGePoint2d(x + i, y));
      v.append(OvGePoint2d(x + i + 0.5, y + 1 + pick(0, 2)));
    }
    v.append(OvGePoint2d(x + teeth, y));
    v.append(OvGePoint2d(x + teeth, y - 1));
    v.append(OvGePoint2d(x, y - 1));
    v.append(v.first());
    return withZeros(v);
  }

  std::mt19937 rng_;
};

std::string point(const OvGePoint2d& p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ")";
  return s.str();
}

// No tolerance: both ways run the same pair tests on the same numbers, so their results must agree
// exactly.
bool same(const OvGePoint2d& a, const OvGePoint2d& b) { return a.x == b.x && a.y == b.y; }

std::string recordDifferences(const OvDbMPolygonLoop& a, const OvDbMPolygonLoop& b, size_t i) {
  std::string out;
  auto note = [&](const char* what, bool differs) {
    if (differs) out += " loop " + std::to_string(i) + " " + what;
  };
  note("crossing", a.crossing != b.crossing);
  note("touched", a.touched != b.touched);
  note("testedOutside", a.testedOutside != b.testedOutside);
  note("box", !same(a.boxMin, b.boxMin) || !same(a.boxMax, b.boxMax));
  return out;
}

std::string crossingDifferences(const OvDbMPolygonCrossingArray& a, const OvDbMPolygonCrossingArray& b) {
  // Records are compared by position, so the same crossings in another order also count as a
  // difference; the text names the first one.
  if (a.length() != b.length())
    return " " + std::to_string(a.length()) + " crossing records against " + std::to_string(b.length());
  for (int i = 0; i < a.length(); ++i)
    if (a[i]->getLoopIndex() != b[i]->getLoopIndex() || a[i]->getEdgeIndex() != b[i]->getEdgeIndex() ||
        !same(a[i]->getCrossingPoint(), b[i]->getCrossingPoint()))
      return " crossing record " + std::to_string(i) + " at " + point(a[i]->getCrossingPoint()) + " against " +
             point(b[i]->getCrossingPoint());
  return "";
}

std::string polygonDifferences(OvDbMPolygon& fast, OvDbMPolygon& sweep) {
  OvDbImpMPolygon &f = *fast.imp(), &s = *sweep.imp();
  const int n = f.loops().countLoops();
  if (n != s.loops().countLoops()) return " loop counts differ";
  std::string out;
  if (f.crossingSide() != s.crossingSide()) out += " crossing side";
  if (f.touchingLoops() != s.touchingLoops()) out += " touching flag";
  for (int i = 0; i < n; ++i) {
    const OvDbMPolygonLoop* a = f.loops().loopAt(i);
    const OvDbMPolygonLoop* b = s.loops().loopAt(i);
    if ((a == nullptr) != (b == nullptr)) return out + " record " + std::to_string(i);
    if (a != nullptr) out += recordDifferences(*a, *b, size_t(i));
  }
  return out;
}

TEST(CrossingAgainstSweep, RandomLoopSetsGetTheSweepsMarksAndSides) {
  Shapes shapes(20261218);
  for (int round = 0; round < 160; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Loop> loops;
    // Rounds 4, 9, 14 and so on lay out parcels; rounds 3, 8, 13 and so on draw up to 80 loops,
    // the rest up to 25.
    if (round % 5 == 4) {
      loops = shapes.parcels(shapes.pick(2, 9), shapes.pick(2, 9));
      for (int extra = shapes.pick(0, 3); extra > 0; --extra) loops.push_back(shapes.any());
    } else {
      for (int count = shapes.pick(1, round % 5 == 3 ? 80 : 25); count > 0; --count) loops.push_back(shapes.any());
    }
    // An exact copy at the end of the set: its edges lie on those of the original.
    if (round % 7 == 0 && !loops.empty()) loops.push_back(loops[size_t(shapes.pick(0, int(loops.size()) - 1))]);
    std::vector<Points> v;
    std::vector<Bulges> b;
    Records fast, sweep;
    for (const Loop& l : loops) {
      v.push_back(l.v);
      b.push_back(l.b);
      fast.push_back(std::make_unique<OvDbMPolygonLoop>());
      sweep.push_back(std::make_unique<OvDbMPolygonLoop>());
    }
    OvDbMPolygon a, c;
    const double k = round % 3 == 0 ? 1e-3 : 1e-6;
    ASSERT_EQ(a.imp()->markCrossingLoops(v, b, fast, k), Vorn::eOK);
    sweepMark(*c.imp(), v, b, sweep, k);
    std::string out;
    for (size_t i = 0; i < loops.size(); ++i) out += recordDifferences(*fast[i], *sweep[i], i);
    if (a.imp()->crossingSide() != c.imp()->crossingSide()) out += " crossing side";
    ASSERT_EQ(out, "") << loops.size() << " loops";
  }
}

// Two polygons built alike: one goes through the entity's calls, the other
// through the sweeps and the loop set directly, as the calls would.
TEST(CrossingAgainstSweep, RandomPolygonsScanInsertRemoveAndMoveAsTheSweep) {
  Shapes shapes(7031);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    OvDbMPolygon fast, sweep;
    OvArray<Points> start;
    OvArray<Bulges> startBulges;
    std::vector<Loop> first = round % 2 ? shapes.parcels(shapes.pick(2, 6), shapes.pick(2, 6)) : std::vector<Loop>{};
    for (int count = shapes.pick(1, 20); count > 0; --count) first.push_back(shapes.any());
    for (const Loop& l : first) start.append(l.v), startBulges.append(l.b);
    OvGeIntArray rejected;
    ASSERT_EQ(fast.createLoops(start, startBulges, rejected, false, 1e-6), Vorn::eOK);
    ASSERT_EQ(sweep.createLoops(start, startBulges, rejected, false, 1e-6), Vorn::eOK);
    ASSERT_EQ(polygonDifferences(fast, sweep), "");
    for (int step = 0; step < 40; ++step) {
      const int n = fast.numMPolygonLoops();
      const int op = shapes.pick(0, 9);
      const Loop l = shapes.any();
      const double k = shapes.pick(0, 3) == 0 ? 1e-3 : 1e-6;
      const std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
      std::string differs;
      if (op <= 3) {  // a scan, every pair or up to the first crossing
        const bool findAll = op % 2 == 0;
        // Loops already held, given again, are the ones that touch most.
        Points v = l.v;
        Bulges b = l.b;
        if (op >= 2 && n > 0) fast.getMPolygonLoopAt(shapes.pick(0, n - 1), v, b);
        OvDbMPolygonCrossingArray found, expected;
        bool crosses = false, sweepCrosses = false;
        ASSERT_EQ(fast.loopCrossesMPolygon(crosses, findAll, found, v, b, k), Vorn::eOK);
        sweepPolygon(*sweep.imp(), sweepCrosses, findAll, expected, v, b, k);
        differs += crossingDifferences(found, expected);
        if (crosses != sweepCrosses) differs += " crosses";
        OvDbMPolygonCrossingArray self, selfExpected;
        ASSERT_EQ(fast.loopCrossesItself(crosses, findAll, self, v, b, k), Vorn::eOK);
        sweepSelf(*sweep.imp(), sweepCrosses, findAll, selfExpected, v, b, k);
        differs += crossingDifferences(self, selfExpected);
        if (crosses != sweepCrosses) differs += " crosses itself";
      } else if (op <= 6) {  // an insertion with its checks
        // Index n is the end as well, while -1 selects the append call.
        const int index = op == 6 ? -1 : shapes.pick(0, n);
        Points v;
        Bulges b;
        // The loop set is called directly below, so the loop is normalized here; the entity's call
        // gets it raw.
        mloop::normalizeLoop(l.v, l.b, 1e-6, v, b);
        bool itself = false, others = false;
        OvDbMPolygonCrossingArray unused;
        sweepSelf(*sweep.imp(), itself, false, unused, v, b, 1e-6);
        // Left out for a loop that crosses itself: the scan rewrites marks, sides and the touching
        // flag, and the comparison after the step would see that.
        if (!itself) sweepPolygon(*sweep.imp(), others, false, unused, v, b, 1e-6);
        OvDbMPolygonLoopSet& set = sweep.imp()->loops();
        if (index < 0) {
          ASSERT_EQ(fast.appendMPolygonLoop(l.v, l.b, false, 1e-6), Vorn::eOK);
          ASSERT_EQ(set.appendLoop(v, b, itself || others, false), Vorn::eOK);
        } else {
          ASSERT_EQ(fast.insertMPolygonLoopAt(index, l.v, l.b, false, 1e-6), Vorn::eOK);
          ASSERT_EQ(set.insertLoop(index, v, b, itself || others, false), Vorn::eOK);
        }
      } else if (op <= 8 && n > 0) {
        // Ops 7 and 8. On an empty polygon they end up in the move below instead.
        const int index = shapes.pick(0, n - 1);
        ASSERT_EQ(fast.removeMPolygonLoopAt(index), Vorn::eOK);
        ASSERT_EQ(sweep.removeMPolygonLoopAt(index), Vorn::eOK);
      } else {
        // Whole units, so loops moved here and loops added later still touch at equal coordinates.
        const OvGeMatrix3d move = OvGeMatrix3d::translation(OvGeVector3d(shapes.pick(-3, 3), shapes.pick(-3, 3), 0));
        ASSERT_EQ(fast.transformBy(move), Vorn::eOK);
        ASSERT_EQ(sweep.transformBy(move), Vorn::eOK);
      }
      ASSERT_EQ(differs + polygonDifferences(fast, sweep), "") << what;
    }
  }
}

}  // namespace
