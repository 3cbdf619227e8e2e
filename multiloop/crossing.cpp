// Crossing tests of loops: a loop against itself, a loop against the held
// loops, and a whole set of new loops. Edge boxes are swept by smallest x so
// that only edges whose boxes overlap reach the exact pair tests.
#include "host/dbhatch.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/planartests.h"

using mloop::EdgeBox;
using mloop::EdgeBoxMap;
using mloop::EdgeContact;

namespace {

struct LoopView {
  const OvGePoint2dArray& v;
  const OvGeDoubleArray& b;
  int edges() const { return v.length() - 1; }
  bool straight(int i) const { return mloop::isStraightEdge(b, i); }
  double bulge(int i) const { return i < b.length() ? b[i] : 0.0; }
};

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

// Edge i against edge j of the same loop.
bool testSelfEdgePair(const LoopView& l, int i, int j, double k, OvDbMPolygonCrossingArray* crossings,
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

struct Probe {
  int edge;
  int32_t position;
  bool atB;  // contact point b rather than a
};

// Edge t of the tested loop against edge h of held loop index hi.
bool testLoopEdgePair(OvDbImpMPolygon& imp, const LoopView& tl, int t, const LoopView& hl, int h,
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

OvGePoint2dArray relativeCopy(const OvGePoint2dArray& vertices, const OvGeVector2d& offset) {
  OvGePoint2dArray copy(vertices);
  for (OvGePoint2d& p : copy) p -= offset;
  return copy;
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
  for (auto a = map.begin(); a != map.end(); ++a) {
    const auto end = map.upper_bound(a->second.maxX);
    for (auto b = std::next(a); b != end; ++b) {
      if (!mloop::boxesOverlap(a->second, b->second)) continue;
      if (testSelfEdgePair(loop, a->second.edge, b->second.edge, k, findAll ? &crossings : nullptr, mOffset)) {
        crosses = true;
        if (!findAll) return Vorn::eOK;
      }
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::polygonCrossingScan(bool& crosses, bool findAll,
                                                       OvDbMPolygonCrossingArray& crossings,
                                                       const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                       double k) {
  const int n = mLoops->countLoops();
  crosses = false;
  if (vertices.length() < 3) return Vorn::eInvalidInput;
  const OvGePoint2dArray rel = relativeCopy(vertices, mOffset);
  mTouching = false;
  if (n == 0) return Vorn::eOK;
  const LoopView tested{rel, bulges};
  EdgeBoxMap testedMap;
  OvGePoint2d tMin, tMax;
  mloop::buildEdgeBoxes(rel, bulges, testedMap, tMin, tMax);
  const EdgeBox testedBox{tMin.x, tMin.y, tMax.x, tMax.y, -1};
  OvGePoint2dArray hv;
  OvGeDoubleArray hb;
  for (int i = 0; i < n; ++i) {
    OvDbMPolygonLoop* r = mLoops->loopAt(i);
    if (r == nullptr) continue;
    r->touched = false;
    mCrossingSide = mloop::kSideUndecided;
    if (!mloop::boxesOverlap(EdgeBox{r->boxMin.x, r->boxMin.y, r->boxMax.x, r->boxMax.y, -1}, testedBox)) {
      r->testedOutside = false;
      continue;
    }
    mLoops->getLoop(i, hv, hb, true);
    const EdgeBoxMap& heldMap = r->refreshEdgeBoxes(hv, hb);
    const LoopView held{hv, hb};
    auto t = testedMap.begin();
    auto h = heldMap.begin();
    while (t != testedMap.end() && h != heldMap.end()) {
      const bool currentIsTested = h->first > t->first;
      const EdgeBox& current = currentIsTested ? t->second : h->second;
      auto from = currentIsTested ? h : t;
      const auto to = currentIsTested ? heldMap.upper_bound(current.maxX) : testedMap.upper_bound(current.maxX);
      for (auto s = from; s != to; ++s) {
        if (!mloop::boxesOverlap(current, s->second)) continue;
        const int te = currentIsTested ? current.edge : s->second.edge;
        const int he = currentIsTested ? s->second.edge : current.edge;
        if (testLoopEdgePair(*this, tested, te, held, he, *r, i, k, findAll ? &crossings : nullptr)) {
          crosses = true;
          if (!findAll) return Vorn::eOK;
        }
      }
      if (currentIsTested)
        ++t;
      else
        ++h;
    }
    r->testedOutside = mCrossingSide == mloop::kSideOutside;
    if (r->touched) mTouching = true;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::markCrossingLoops(const std::vector<OvGePoint2dArray>& vertexArrays,
                                                     const std::vector<OvGeDoubleArray>& bulgeArrays,
                                                     std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records,
                                                     double k) {
  EdgeBoxMap map;
  const size_t count = records.size();
  for (size_t p = 0; p < count; ++p) {
    EdgeBoxMap loopMap;
    OvGePoint2d min, max;
    mloop::buildEdgeBoxes(vertexArrays[p], bulgeArrays[p], loopMap, min, max);
    if (loopMap.empty()) continue;
    records[p]->boxMin = min;
    records[p]->boxMax = max;
    // Insert edge by edge so that equal keys keep loop and edge order.
    std::vector<EdgeBox> boxes(loopMap.size());
    for (const auto& [key, box] : loopMap) boxes[static_cast<size_t>(box.edge)] = box;
    for (EdgeBox box : boxes) {
      box.loop = static_cast<int32_t>(p);
      map.emplace_hint(map.upper_bound(box.minX), box.minX, box);
    }
  }
  std::vector<int32_t> sides(count, mloop::kSideUndecided);
  for (auto a = map.begin(); a != map.end(); ++a) {
    const size_t c = static_cast<size_t>(a->second.loop);
    if (records[c]->crossing) continue;
    const auto end = map.upper_bound(a->second.maxX);
    for (auto b = std::next(a); b != end; ++b) {
      const size_t e = static_cast<size_t>(b->second.loop);
      if (records[e]->crossing || !mloop::boxesOverlap(a->second, b->second)) continue;
      if (e == c) {
        const LoopView l{vertexArrays[c], bulgeArrays[c]};
        if (testSelfEdgePair(l, a->second.edge, b->second.edge, k, nullptr, mOffset)) records[c]->crossing = true;
        continue;
      }
      const bool aTested = c > e;
      const size_t testedLoop = aTested ? c : e, heldLoop = aTested ? e : c;
      const int testedEdge = aTested ? a->second.edge : b->second.edge;
      const int heldEdge = aTested ? b->second.edge : a->second.edge;
      mCrossingSide = sides[heldLoop];
      const LoopView tl{vertexArrays[testedLoop], bulgeArrays[testedLoop]};
      const LoopView hl{vertexArrays[heldLoop], bulgeArrays[heldLoop]};
      if (testLoopEdgePair(*this, tl, testedEdge, hl, heldEdge, *records[heldLoop], static_cast<int>(heldLoop), k,
                           nullptr))
        records[testedLoop]->crossing = true;
      sides[heldLoop] = mCrossingSide;
    }
  }
  return Vorn::eOK;
}
