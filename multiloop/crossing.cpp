// Crossing tests of loops: a loop against itself, a loop against the held
// loops, and a whole set of new loops. Only edges whose boxes overlap reach
// the exact pair tests, found through box trees and tested in the order of a
// sweep by smallest x.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "host/dbhatch.h"
#include "multiloop/boxtree.h"
#include "multiloop/crossingpairs.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/planartests.h"

using mloop::EdgeBox;
using mloop::EdgeBoxMap;
using mloop::EdgeContact;
using mloop::LoopView;

namespace {

// Classifies edge i of x (the reference edge) against edge j of y.
EdgeContact classify(const LoopView& x, int i, const LoopView& y, int j, OvGePoint2d& a, OvGePoint2d& b, double k) {
  const OvGePoint2d &p1 = x.v[i], &p2 = x.v[i + 1], &p3 = y.v[j], &p4 = y.v[j + 1];
  const bool si = x.straight(i), sj = y.straight(j);
  if (si && sj) return mloop::classifySegmentSegment(p1, p2, p3, p4, a, b, k);
  if (si) return mloop::classifySegmentArc(p1, p2, p3, p4, y.bulge(j), a, b, true, k);
  if (sj) return mloop::classifySegmentArc(p3, p4, p1, p2, x.bulge(i), a, b, false, k);
  return mloop::classifyArcArc(p1, p2, x.bulge(i), p3, p4, y.bulge(j), a, b, k);
}

void addCrossing(OvDbMPolygonCrossingArray* crossings, const OvGeVector2d& offset, int loop, int edge,
                 const OvGePoint2d& p) {
  if (crossings == nullptr) return;
  const OvGePoint2d q = p + offset;
  for (const OvDbMPolygonCrossing* c : *crossings)
    if (c->getLoopIndex() == loop && c->getCrossingPoint().isEqualTo(q, OvGeContext::gTol)) return;
  auto* record = new OvDbMPolygonCrossing;
  record->setLoopIndex(loop);
  record->setEdgeIndex(edge);
  record->setCrossingPoint(q);
  crossings->append(record);
}

}  // namespace

// Edge i against edge j of the same loop.
bool mloop::testSelfEdgePair(const LoopView& l, int i, int j, double k, OvDbMPolygonCrossingArray* crossings,
                      const OvGeVector2d& offset) {
  OvGePoint2d a, b;
  const EdgeContact contact = classify(l, i, l, j, a, b, k);
  const OvGeTol& g = OvGeContext::gTol;
  const int n = l.v.length();
  bool crosses = false;
  bool recordA = true, recordB = false;
  switch (contact) {
    case mloop::kPointAtStart:
      crosses = !l.v[i].isEqualTo(l.v[j + 1], g);
      break;
    case mloop::kPointAtEnd:
      crosses = !l.v[i + 1].isEqualTo(l.v[j], g);
      break;
    case mloop::kPointInside:
    case mloop::kTangentContact:
      crosses = true;
      break;
    case mloop::kPairSpansEdge:
      crosses = n != 3, recordB = true;
      break;
    case mloop::kPairInside:
      crosses = true, recordB = true;
      break;
    case mloop::kPairFromStart:
      crosses = true, recordB = true, recordA = !l.v[i + 1].isEqualTo(l.v[j], g);
      break;
    case mloop::kPairToEnd:
      crosses = true, recordB = true, recordA = !l.v[i].isEqualTo(l.v[j + 1], g);
      break;
    default:
      break;
  }
  if (crosses) {
    if (recordA) addCrossing(crossings, offset, -1, i, a);
    if (recordB) addCrossing(crossings, offset, -1, i, b);
  }
  return crosses;
}

namespace {
struct Probe {
  int edge;
  int32_t position;
  bool atB;  // contact point b rather than a
};
}  // namespace

// Edge t of the tested loop against edge h of held loop index hi.
bool mloop::testLoopEdgePair(OvDbImpMPolygon& imp, const LoopView& tl, int t, const LoopView& hl, int h,
                      OvDbMPolygonLoop& held, int hi, double k, OvDbMPolygonCrossingArray* crossings) {
  OvGePoint2d a, b;
  const EdgeContact contact = classify(tl, t, hl, h, a, b, k);
  switch (contact) {
    case mloop::kPointAtStart:
    case mloop::kPointAtEnd:
    case mloop::kPointInside:
    case mloop::kPairSpansEdge:
    case mloop::kPairFromStart:
    case mloop::kPairToEnd:
    case mloop::kPairInside:
      held.touched = true;
      break;
    case mloop::kTangentContact:
      held.touched = true;
      return false;
    default:
      return false;
  }
  const int n = tl.v.length();
  const int prev = t == 0 ? n - 2 : t - 1;
  const int next = t == n - 2 ? 0 : t + 1;
  using mloop::kAfterContact, mloop::kAfterStart, mloop::kBeforeContact, mloop::kBeforeEnd;
  const Probe none{-1, 0, false};
  Probe pre = none, mid = none, g, hp;
  bool finalAtB = true;
  switch (contact) {
    case mloop::kPointAtStart:
      g = {prev, kBeforeEnd, false}, hp = {t, kAfterStart, false}, finalAtB = false;
      break;
    case mloop::kPointAtEnd:
      g = {t, kBeforeEnd, false}, hp = {next, kAfterStart, false}, finalAtB = false;
      break;
    case mloop::kPointInside:
      g = {t, kBeforeContact, false}, hp = {t, kAfterContact, false}, finalAtB = false;
      break;
    case mloop::kPairSpansEdge:
      pre = {prev, kBeforeEnd, false}, mid = {t, kAfterStart, false};
      g = {t, kBeforeEnd, false}, hp = {next, kAfterStart, false};
      break;
    case mloop::kPairFromStart:
      pre = {prev, kBeforeEnd, false}, mid = {t, kAfterStart, false};
      g = {t, kBeforeContact, true}, hp = {t, kAfterContact, true};
      break;
    case mloop::kPairToEnd:
      pre = {t, kBeforeContact, false}, mid = {t, kAfterContact, false};
      g = {t, kBeforeEnd, false}, hp = {next, kAfterStart, false};
      break;
    default:  // kPairInside
      pre = {t, kBeforeContact, false}, mid = {t, kAfterContact, false};
      g = {t, kBeforeContact, true}, hp = {t, kAfterContact, true};
      break;
  }
  auto probe = [&](const Probe& p) {
    return mloop::probeSide(tl.v[p.edge], tl.v[p.edge + 1], tl.bulge(p.edge), hl.v, hl.b, h, p.atB ? b : a, k,
                            p.position);
  };
  const bool findAll = crossings != nullptr;
  bool crossed = false;
  if (pre.edge >= 0) {
    const int32_t v = probe(pre);
    if (v != mloop::kSideUndecided) imp.setCrossingSide(v);
    const int32_t m = probe(mid);
    const int32_t s = imp.crossingSide();
    if ((m == mloop::kSideOutside && s == mloop::kSideInside) ||
        (m == mloop::kSideInside && s == mloop::kSideOutside)) {
      if (!findAll) {
        imp.setCrossingSide(m);
        return true;
      }
      addCrossing(crossings, imp.offset(), hi, t, a);
      crossed = true;
    }
    if (m != mloop::kSideUndecided) imp.setCrossingSide(m);
  }
  const int32_t gv = probe(g);
  if (gv != mloop::kSideUndecided) imp.setCrossingSide(gv);
  const int32_t hv = probe(hp);
  const int32_t side = imp.crossingSide();
  bool finalCross = false;
  if (hv == mloop::kSideInside) {
    finalCross = side == mloop::kSideOutside;
    imp.setCrossingSide(mloop::kSideInside);
  } else if (hv == mloop::kSideOutside) {
    finalCross = side == mloop::kSideInside;
    imp.setCrossingSide(mloop::kSideOutside);
  }
  if (finalCross) addCrossing(crossings, imp.offset(), hi, t, finalAtB ? b : a);
  return crossed || finalCross;
}

namespace {

OvGePoint2dArray relativeCopy(const OvGePoint2dArray& vertices, const OvGeVector2d& offset) {
  OvGePoint2dArray copy(vertices);
  for (OvGePoint2d& p : copy) p -= offset;
  return copy;
}

mloop::Box boxOf(const EdgeBox& e) { return {e.minX, e.minY, e.maxX, e.maxY}; }

// The boxes of a map in map order with their edges: the order of the sweep.
void sweepOrder(const EdgeBoxMap& map, std::vector<mloop::Box>& boxes, std::vector<int32_t>& edges) {
  boxes.clear();
  edges.clear();
  for (const auto& entry : map) {
    boxes.push_back(boxOf(entry.second));
    edges.push_back(entry.second.edge);
  }
}

// Bits whose unsigned order is the order of the values; both zeros are one
// value and not-a-number comes last, with infinity.
uint64_t orderedBits(double v) {
  if (std::isnan(v)) v = std::numeric_limits<double>::infinity();
  if (v == 0) v = 0;
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return (u >> 63) != 0 ? ~u : u | (uint64_t(1) << 63);
}

struct Keyed {
  uint64_t key;
  uint32_t item;
};

// A stable sort by key, eleven bits at a time from the lowest, skipping the
// digits that all keys share.
void radixSort(std::vector<Keyed>& entries) {
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t(1) << kBits;
  std::vector<Keyed> other(entries.size());
  std::vector<size_t> count(kBuckets);
  for (int shift = 0; shift < 64; shift += kBits) {
    std::fill(count.begin(), count.end(), 0);
    for (const Keyed& e : entries) ++count[(e.key >> shift) & (kBuckets - 1)];
    if (std::find(count.begin(), count.end(), entries.size()) != count.end()) continue;
    size_t at = 0;
    for (size_t& c : count) at += std::exchange(c, at);
    for (const Keyed& e : entries) other[count[(e.key >> shift) & (kBuckets - 1)]++] = e;
    entries.swap(other);
  }
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::selfCrossingScan(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                                    const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                    double k) {
  crosses = false;
  if (vertices.length() < 3) return Vorn::eInvalidInput;
  const OvGePoint2dArray rel = relativeCopy(vertices, mOffset);
  const LoopView loop{rel, bulges};
  EdgeBoxMap map;
  OvGePoint2d min, max;
  mloop::buildEdgeBoxes(rel, bulges, map, min, max);
  std::vector<mloop::Box> boxes;
  std::vector<int32_t> edges;
  sweepOrder(map, boxes, edges);
  mloop::sweepPairs(
      boxes.data(), boxes.size(), [](size_t) { return true; },
      [&](size_t a, size_t b) {
        if (!mloop::testSelfEdgePair(loop, edges[a], edges[b], k, findAll ? &crossings : nullptr, mOffset)) return false;
        crosses = true;
        return !findAll;
      });
  return Vorn::eOK;
}

// The pairs of a tested and a held loop are those of a sweep over both maps
// merged by smallest x, the held loop's boxes first among equal ones; each
// pair is tested when the first of its two boxes in that order is reached.
// Few boxes are paired directly; else each box of the smaller side is looked
// up in a tree of the other's (the tested loop's tree is kept for the scan).
bool OvDbImpMPolygon::scanHeldLoop(ScanState& scan, OvDbMPolygonLoop& r, int i, bool findAll,
                                   OvDbMPolygonCrossingArray& crossings, double k) {
  mLoops->getLoop(i, scan.held, scan.heldBulges, true);
  const EdgeBoxMap& heldMap = r.refreshEdgeBoxes(scan.held, scan.heldBulges);
  const LoopView tested{scan.tested, scan.testedBulges};
  const LoopView held{scan.held, scan.heldBulges};
  auto test = [&](int te, int he) {
    if (!mloop::testLoopEdgePair(*this, tested, te, held, he, r, i, k, findAll ? &crossings : nullptr)) return false;
    scan.crosses = true;
    return !findAll;
  };
  constexpr size_t kDirect = 32;
  if (heldMap.size() + scan.testedBoxes.size() <= kDirect) {
    scan.merged.clear();
    scan.mergedEdges.clear();
    auto t = scan.testedMap.begin();
    auto h = heldMap.begin();
    while (t != scan.testedMap.end() || h != heldMap.end()) {
      const bool takeTested = h == heldMap.end() || (t != scan.testedMap.end() && h->first > t->first);
      const EdgeBox& box = takeTested ? (t++)->second : (h++)->second;
      scan.merged.push_back(boxOf(box));
      // Tested edges are numbered from 0, held ones from -1 down.
      scan.mergedEdges.push_back(takeTested ? box.edge : -1 - box.edge);
    }
    return mloop::sweepPairs(
        scan.merged.data(), scan.merged.size(), [](size_t) { return true; },
        [&](size_t a, size_t b) {
          const int32_t ea = scan.mergedEdges[a], eb = scan.mergedEdges[b];
          if ((ea >= 0) == (eb >= 0)) return false;
          return ea >= 0 ? test(ea, -1 - eb) : test(eb, -1 - ea);
        });
  }
  std::vector<mloop::Box> heldBoxes;
  std::vector<int32_t> heldEdges;
  sweepOrder(heldMap, heldBoxes, heldEdges);
  // A box's place in the merged order: smallest x, held before tested, then
  // its place in its own map.
  struct Place {
    uint64_t x;
    uint32_t at;  // tested ones with the top bit set
    bool operator<(const Place& o) const { return x < o.x || (x == o.x && at < o.at); }
  };
  constexpr uint32_t kTested = 0x80000000u;
  auto placeOf = [&](bool isTested, size_t at) {
    const mloop::Box& box = isTested ? scan.testedBoxes[at] : heldBoxes[at];
    return Place{orderedBits(box.minX), uint32_t(at) | (isTested ? kTested : 0)};
  };
  std::vector<std::pair<Place, Place>> pairs;
  auto add = [&](size_t t, size_t h) {
    const Place pt = placeOf(true, t), ph = placeOf(false, h);
    pairs.push_back(pt < ph ? std::make_pair(pt, ph) : std::make_pair(ph, pt));
  };
  auto others = [](const std::vector<mloop::Box>& boxes, std::vector<uint32_t>& out) {
    for (uint32_t j = 0; j < boxes.size(); ++j)
      if (!boxes[j].finite()) out.push_back(j);
  };
  std::vector<uint32_t> unbounded;
  if (heldBoxes.size() >= scan.testedBoxes.size()) {
    // An overlap search still finds every finite box of a tree that also
    // holds others; those are paired by hand.
    const mloop::BoxTree tree(heldBoxes);
    others(heldBoxes, unbounded);
    for (size_t t = 0; t < scan.testedBoxes.size(); ++t) {
      const mloop::Box& q = scan.testedBoxes[t];
      if (!q.finite()) {
        for (size_t h = 0; h < heldBoxes.size(); ++h)
          if (q.overlaps(heldBoxes[h])) add(t, h);
        continue;
      }
      tree.overlapping(q, [&](uint32_t h) { if (heldBoxes[h].finite()) add(t, h); });
      for (uint32_t h : unbounded)
        if (q.overlaps(heldBoxes[h])) add(t, h);
    }
  } else {
    if (!scan.testedTree) scan.testedTree = std::make_unique<mloop::BoxTree>(scan.testedBoxes);
    others(scan.testedBoxes, unbounded);
    for (size_t h = 0; h < heldBoxes.size(); ++h) {
      const mloop::Box& q = heldBoxes[h];
      if (!q.finite()) {
        for (size_t t = 0; t < scan.testedBoxes.size(); ++t)
          if (q.overlaps(scan.testedBoxes[t])) add(t, h);
        continue;
      }
      scan.testedTree->overlapping(q, [&](uint32_t t) { if (scan.testedBoxes[t].finite()) add(t, h); });
      for (uint32_t t : unbounded)
        if (q.overlaps(scan.testedBoxes[t])) add(t, h);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [earlier, later] : pairs) {
    const Place& pt = (earlier.at & kTested) != 0 ? earlier : later;
    const Place& ph = (earlier.at & kTested) != 0 ? later : earlier;
    if (test(scan.testedEdges[pt.at & ~kTested], heldEdges[ph.at])) return true;
  }
  return false;
}

// Visits the held loops in number order: a loop whose box does not overlap
// the tested loop's is only cleared of the marks of the last scan, so the
// loops that meet it come from the loop set's box index and the others that
// hold marks from its list of them.
Vorn::ErrorStatus OvDbImpMPolygon::polygonCrossingScan(bool& crosses, bool findAll,
                                                       OvDbMPolygonCrossingArray& crossings,
                                                       const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                       double k) {
  const int n = mLoops->countLoops();
  crosses = false;
  if (vertices.length() < 3) return Vorn::eInvalidInput;
  ScanState scan;
  scan.tested = relativeCopy(vertices, mOffset);
  scan.testedBulges = bulges;
  mTouching = false;
  if (n == 0) return Vorn::eOK;
  OvGePoint2d tMin, tMax;
  mloop::buildEdgeBoxes(scan.tested, bulges, scan.testedMap, tMin, tMax);
  sweepOrder(scan.testedMap, scan.testedBoxes, scan.testedEdges);
  const mloop::Box testedBox{tMin.x, tMin.y, tMax.x, tMax.y};
  // One held loop; true when a crossing ends the scan.
  auto visit = [&](OvDbMPolygonLoop& r, int i) {
    r.touched = false;
    mCrossingSide = mloop::kSideUndecided;
    const mloop::Box held{r.boxMin.x, r.boxMin.y, r.boxMax.x, r.boxMax.y};
    if (!held.overlaps(testedBox)) {
      r.testedOutside = false;
      return false;
    }
    const bool stop = scanHeldLoop(scan, r, i, findAll, crossings, k);
    if (!stop) {
      r.testedOutside = mCrossingSide == mloop::kSideOutside;
      if (r.touched) mTouching = true;
    }
    if (r.boxMin.x != held.minX || r.boxMin.y != held.minY || r.boxMax.x != held.maxX || r.boxMax.y != held.maxY)
      mLoops->noteBox(&r);
    mLoops->noteMarks(&r);
    return stop;
  };
  std::vector<OvDbMPolygonLoop*> meeting, marked;
  if (!mLoops->loopsMeeting(testedBox, n, meeting, marked)) {
    for (int i = 0; i < n; ++i) {
      OvDbMPolygonLoop* r = mLoops->loopAt(i);
      if (r != nullptr && visit(*r, i)) return crosses = true, Vorn::eOK;
    }
    crosses = scan.crosses;
    return Vorn::eOK;
  }
  auto clearMarksBelow = [&](int i) {
    for (OvDbMPolygonLoop* r : marked)
      if (r->loopIndex < i) r->touched = r->testedOutside = false;
  };
  for (OvDbMPolygonLoop* r : meeting) {
    if (visit(*r, r->loopIndex)) return clearMarksBelow(r->loopIndex), crosses = true, Vorn::eOK;
  }
  clearMarksBelow(n);
  // The side is that left by the last loop visited, undecided when it did
  // not meet the tested loop.
  int last = n - 1;
  while (last >= 0 && mLoops->loopAt(last) == nullptr) --last;
  if (last >= 0 && (meeting.empty() || meeting.back()->loopIndex != last)) mCrossingSide = mloop::kSideUndecided;
  crosses = scan.crosses;
  return Vorn::eOK;
}

// The pairs of the sweep over all edge boxes by smallest x are the pairs of
// overlapping boxes, each tested when the first of its two boxes in that
// order is reached. A pair test reads and writes only the state of its two
// loops (marks, the held loop's side), and the polygon's crossing side, which
// each test of two loops starts from the held loop's side. So the outcome is
// that of any order in which the pairs of every loop keep their sweep order
// and the pairs of two loops keep theirs among themselves. Edges of different
// loops overlap only where the loops' boxes do: the pairs of loops come from a
// walk of a tree of loop boxes against itself. A loop that meets no other is
// tested alone; the pairs of the loops that meet others are tested together
// in the order of the sweep over all their edges.
Vorn::ErrorStatus OvDbImpMPolygon::markCrossingLoops(const std::vector<OvGePoint2dArray>& vertexArrays,
                                                     const std::vector<OvGeDoubleArray>& bulgeArrays,
                                                     std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records,
                                                     double k, mloop::BoxIndex* loopBoxes) {
  const size_t count = records.size();
  std::vector<mloop::Box> boxes;  // every edge, loop by loop and edge by edge
  std::vector<uint32_t> first(count + 1, 0);
  enum : uint8_t { kNoEdges, kBounded, kUnbounded };  // edges all finite, or not
  std::vector<uint8_t> kind(count, kNoEdges);
  std::vector<uint32_t> unbounded;
  size_t total = 0;
  for (const OvGePoint2dArray& v : vertexArrays) total += v.length() < 2 ? 0 : size_t(v.length() - 1);
  boxes.reserve(total);
  std::vector<mloop::Box> recordBoxes(count);
  for (size_t p = 0; p < count; ++p) {
    first[p] = static_cast<uint32_t>(boxes.size());
    OvGePoint2d min, max;
    const size_t added = mloop::appendEdgeBoxes(vertexArrays[p], bulgeArrays[p], boxes, min, max);
    if (added != 0) {
      records[p]->boxMin = min;
      records[p]->boxMax = max;
      bool finite = true;
      for (size_t e = first[p]; e < boxes.size(); ++e) finite = finite && boxes[e].finite();
      kind[p] = finite ? kBounded : kUnbounded;
      if (!finite) unbounded.push_back(static_cast<uint32_t>(p));
    }
    const OvDbMPolygonLoop& r = *records[p];
    recordBoxes[p] = {r.boxMin.x, r.boxMin.y, r.boxMax.x, r.boxMax.y};
  }
  first[count] = static_cast<uint32_t>(boxes.size());
  auto edgesOf = [&](size_t p) { return first[p + 1] - first[p]; };

  // Pairs of edges of different loops, as edge numbers.
  std::vector<std::pair<uint32_t, uint32_t>> between;
  std::vector<bool> meets(count, false);
  std::vector<mloop::Box> joined;
  auto collectBetween = [&](uint32_t c, uint32_t e) {
    const uint32_t fc = first[c], nc = edgesOf(c), fe = first[e], ne = edgesOf(e);
    const size_t before = between.size();
    if (size_t(nc) * ne <= 1024) {
      for (uint32_t a = fc; a < fc + nc; ++a)
        for (uint32_t b = fe; b < fe + ne; ++b)
          if (boxes[a].overlaps(boxes[b])) between.emplace_back(a, b);
    } else {
      joined.assign(boxes.begin() + fc, boxes.begin() + fc + nc);
      joined.insert(joined.end(), boxes.begin() + fe, boxes.begin() + fe + ne);
      mloop::sweepPairs(
          joined.data(), joined.size(), [](size_t) { return true; },
          [&](size_t a, size_t b) {
            if (a < nc && b >= nc) between.emplace_back(fc + uint32_t(a), fe + uint32_t(b - nc));
            return false;
          });
    }
    if (between.size() > before) meets[c] = meets[e] = true;
  };
  {
    mloop::BoxIndex local;
    mloop::BoxIndex& index = loopBoxes != nullptr ? *loopBoxes : local;
    index.assign(recordBoxes);
    index.overlappingPairs([&](uint32_t c, uint32_t e) {
      if (kind[c] == kBounded && kind[e] == kBounded) collectBetween(c, e);
    });
    for (uint32_t c : unbounded)
      for (uint32_t e = 0; e < count; ++e)
        if (e != c && kind[e] != kNoEdges && (e > c || kind[e] == kBounded)) collectBetween(std::min(c, e), std::max(c, e));
  }

  // A loop that meets no other is marked when any pair of its edges crosses,
  // whatever their order.
  for (size_t p = 0; p < count; ++p) {
    if (meets[p]) continue;
    const LoopView l{vertexArrays[p], bulgeArrays[p]};
    const uint32_t f = first[p];
    records[p]->crossing = records[p]->crossing || mloop::sweepPairs(
        boxes.data() + f, edgesOf(p), [](size_t) { return true; },
        [&](size_t a, size_t b) { return mloop::testSelfEdgePair(l, int(a), int(b), k, nullptr, mOffset); });
  }

  // The loops that meet others: ranks in the sweep over all their edges.
  std::vector<uint32_t> rank(boxes.size());
  std::vector<uint32_t> byRank;
  {
    std::vector<Keyed> keyed;
    for (size_t p = 0; p < count; ++p)
      if (meets[p])
        for (uint32_t e = first[p]; e < first[p + 1]; ++e) keyed.push_back({orderedBits(boxes[e].minX), e});
    radixSort(keyed);
    byRank.resize(keyed.size());
    for (uint32_t r = 0; r < keyed.size(); ++r) {
      byRank[r] = keyed[r].item;
      rank[keyed[r].item] = r;
    }
  }
  const uint64_t ranked = byRank.size();
  std::vector<Keyed> pairs;  // earlier rank × ranked + later rank, and the earlier rank
  auto emit = [&](uint32_t a, uint32_t b) {
    uint32_t ra = rank[a], rb = rank[b];
    if (ra > rb) std::swap(ra, rb);
    pairs.push_back({uint64_t(ra) * ranked + rb, ra});
  };
  for (const auto& [a, b] : between) emit(a, b);
  for (size_t p = 0; p < count; ++p) {
    if (!meets[p]) continue;
    const uint32_t f = first[p];
    mloop::sweepPairs(
        boxes.data() + f, edgesOf(p), [](size_t) { return true; },
        [&](size_t a, size_t b) { return emit(f + uint32_t(a), f + uint32_t(b)), false; });
  }
  radixSort(pairs);

  std::vector<uint32_t> loopOf(boxes.size());
  for (size_t p = 0; p < count; ++p)
    for (uint32_t e = first[p]; e < first[p + 1]; ++e) loopOf[e] = static_cast<uint32_t>(p);
  std::vector<int32_t> sides(count, mloop::kSideUndecided);
  uint64_t row = ~uint64_t(0);
  bool skipRow = false;
  for (const Keyed& pair : pairs) {
    const uint32_t a = byRank[pair.item], b = byRank[pair.key - uint64_t(pair.item) * ranked];
    const size_t c = loopOf[a], e = loopOf[b];
    if (pair.item != row) {
      row = pair.item;
      skipRow = records[c]->crossing;
    }
    if (skipRow || records[e]->crossing) continue;
    const int edgeA = static_cast<int>(a - first[c]), edgeB = static_cast<int>(b - first[e]);
    if (e == c) {
      const LoopView l{vertexArrays[c], bulgeArrays[c]};
      if (mloop::testSelfEdgePair(l, edgeA, edgeB, k, nullptr, mOffset)) records[c]->crossing = true;
      continue;
    }
    const bool aTested = c > e;
    const size_t testedLoop = aTested ? c : e, heldLoop = aTested ? e : c;
    const int testedEdge = aTested ? edgeA : edgeB;
    const int heldEdge = aTested ? edgeB : edgeA;
    mCrossingSide = sides[heldLoop];
    const LoopView tl{vertexArrays[testedLoop], bulgeArrays[testedLoop]};
    const LoopView hl{vertexArrays[heldLoop], bulgeArrays[heldLoop]};
    if (mloop::testLoopEdgePair(*this, tl, testedEdge, hl, heldEdge, *records[heldLoop], static_cast<int>(heldLoop),
                                k, nullptr))
      records[testedLoop]->crossing = true;
    sides[heldLoop] = mCrossingSide;
  }
  return Vorn::eOK;
}
