/*
 * Keeps the loops of a polygon as a tree of records, each nested in its parent, in step with the
 * hatch that stores their geometry. Loops numbered below the hatch's loop count live in the hatch;
 * the later ones carry their own arrays. Two lookups are derived from the tree: mByIndex from
 * number to record, and mBoxes with mBoxOwner from box to record. Edits change the hatch first,
 * then the numbers, then the tree and the lookups. A lookup that can't be kept up is marked stale
 * and rebuilt from the tree at its next use.
 */
#include "multiloop/loopset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "host/dbhatch.h"
#include "multiloop/boxtree.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/mpolygon.h"

namespace {

bool boxOverlaps(const OvDbMPolygonLoop& c, const OvGePoint2d& min, const OvGePoint2d& max) {
  return !(max.x < c.boxMin.x || min.x > c.boxMax.x || max.y < c.boxMin.y || min.y > c.boxMax.y);
}

// Bulges read from the hatch: zeros when it has none.
void fillBulges(const OvArray<OvGePoint2d>& vertices, OvArray<double>& bulges) {
  if (bulges.isEmpty() && !vertices.isEmpty()) {
    bulges.setLogicalLength(vertices.length());
    bulges.setAll(0.0);
  }
}

// Child arrays grow by a fixed step; a record with many children grows its
// storage by doubling instead, so that appending stays cheap.
template <class T>
void appendGrowing(OvArray<T*>& children, T* child) {
  // A full array of 64 children grows to room for 128; below 64 the array's own growth step
  // applies.
  if (children.length() == children.physicalLength() && children.length() >= 64)
    children.setPhysicalLength(children.length() * 2);
  children.append(child);
}

// The loop the other way round: with m bulges and n = m - 1 edges the inner
// vertices swap (first and last stay), the bulges swap and change sign.
void reverseArrays(OvArray<OvGePoint2d>& v, OvArray<double>& b) {
  // For a closed square A B C D A, m is 5 and n is 4: B and D swap, bulge 0 trades with 3 and 1
  // with 2, each negated because an arc walked backwards bends to the other side. The closing
  // bulge, entry 4, is not touched.
  const int m = b.length();
  const int n = m - 1;
  if (m < 3 || v.length() != m) return;
  for (int j = 1; j < n - j; ++j) v.swap(j, n - j);
  for (int j = 0; j < n - 1 - j; ++j) {
    const double first = b[j];
    b[j] = -b[n - 1 - j];
    b[n - 1 - j] = -first;
  }
  // An odd number of edges leaves one bulge in the middle without a partner: with 3 edges bulge 1
  // stays in place and only changes sign.
  if (n % 2 == 1) b[(n - 1) / 2] = -b[(n - 1) / 2];
}

// A hatch loop as reversing leaves it in the hatch: zero bulges when it has
// none, reversed, and its closing bulge equal to the new first one.
void reverseHatchArrays(OvArray<OvGePoint2d>& v, OvArray<double>& b) {
  fillBulges(v, b);
  reverseArrays(v, b);
  if (b.length() > 3) b.last() = b[0];
}

// Visits parents before children, in child order, and stops as soon as a visit returns true. The
// record passed in is not visited itself. A visitor must not add or remove children, since the
// arrays are being iterated.
template <class Visit>
bool walk(OvDbMPolygonLoop& record, Visit& visit) {
  for (OvDbMPolygonLoop* child : record.children) {
    if (visit(*child)) return true;
    if (walk(*child, visit)) return true;
  }
  return false;
}

}  // namespace

// A record owns its whole subtree, so children that are to survive must be taken out of the array
// before it is deleted.
OvDbMPolygonLoop::~OvDbMPolygonLoop() {
  for (int i = children.length() - 1; i >= 0; --i) delete children[i];
}

// The cache counts as current when it has one box per edge, 4 for 5 vertices. A change that keeps
// the edge count goes unnoticed, so code that moves or reverses a loop has to clear edgeBoxes. A
// rebuild also sets boxMin and boxMax, which reach the box index only through noteBox.
const mloop::EdgeBoxMap& OvDbMPolygonLoop::refreshEdgeBoxes(const OvArray<OvGePoint2d>& v, const OvArray<double>& b) {
  const size_t edges = v.length() < 2 ? 0 : static_cast<size_t>(v.length() - 1);
  if (edgeBoxes.size() != edges) mloop::buildEdgeBoxes(v, b, edgeBoxes, boxMin, boxMax);
  return edgeBoxes;
}

OvDbMPolygonLoopSet::OvDbMPolygonLoopSet(OvDbImpMPolygon* owner, OvDbMPolygon* entity)
    : mOwner(owner), mEntity(entity) {
  // The root stands for no loop. Its clockwise direction fits the alternation in which outermost
  // loops run counter-clockwise.
  mRoot.loopIndex = -1;
  mRoot.direction = OvDbMPolygon::kClockwiseLoop;
}

OvDbMPolygonLoopSet::~OvDbMPolygonLoopSet() = default;

OvDbHatch& OvDbMPolygonLoopSet::hatch() { return mOwner->hatch(); }

int OvDbMPolygonLoopSet::countLoops() {
  mLoopCount = mRecords;
  return mLoopCount;
}

// Recounts the records and fills the slots in tree order. Gaps are allowed in an exact index, but
// negative or repeated numbers are not: the numbers 0, 1, 1 fill two slots, count three records
// and give the state Lookup.
void OvDbMPolygonLoopSet::rebuildIndex() {
  mByIndex.clear();
  int32_t records = 0;
  bool exact = true;
  auto place = [&](OvDbMPolygonLoop& r) {
    ++records;
    if (r.loopIndex < 0) {
      exact = false;
      return false;
    }
    const size_t at = static_cast<size_t>(r.loopIndex);
    if (at >= mByIndex.size()) mByIndex.resize(at + 1, nullptr);
    if (mByIndex[at] == nullptr) {
      mByIndex[at] = &r;
    } else {
      exact = false;  // the first record in tree order keeps the slot
    }
    return false;
  };
  walk(mRoot, place);
  mRecords = records;
  mIndexState = exact ? IndexState::Exact : IndexState::Lookup;
}

// Call it after the record has its new number. A slot that is already taken means that two records
// share a number, so the index is given up until the next rebuild.
void OvDbMPolygonLoopSet::placeInIndex(OvDbMPolygonLoop* r) {
  if (mIndexState != IndexState::Exact) {
    mIndexState = IndexState::Stale;
    return;
  }
  if (r->loopIndex < 0) {
    mIndexState = IndexState::Stale;
    return;
  }
  const size_t at = static_cast<size_t>(r->loopIndex);
  if (at >= mByIndex.size()) mByIndex.resize(at + 1, nullptr);
  if (mByIndex[at] != nullptr) {
    mIndexState = IndexState::Stale;
    return;
  }
  mByIndex[at] = r;
}

// Call it while the record still has its old number, since that number finds the slot. The slot is
// left empty rather than erased; shiftIndicesDown closes the gap.
void OvDbMPolygonLoopSet::takeFromIndex(OvDbMPolygonLoop* r) {
  if (mIndexState != IndexState::Exact) {
    mIndexState = IndexState::Stale;
    return;
  }
  const size_t at = static_cast<size_t>(r->loopIndex);
  if (r->loopIndex < 0 || at >= mByIndex.size() || mByIndex[at] != r) {
    mIndexState = IndexState::Stale;
    return;
  }
  mByIndex[at] = nullptr;
}

OvDbMPolygonLoop* OvDbMPolygonLoopSet::loopAt(int index) {
  // A rebuild leaves the state Exact or Lookup, and both can answer for numbers from 0 up. A
  // number without a record gives null.
  if (mIndexState == IndexState::Stale) rebuildIndex();
  mFound = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < mByIndex.size()) {
    mFound = mByIndex[static_cast<size_t>(index)];
  } else if (index < 0 && mIndexState != IndexState::Exact) {
    // Only a set whose numbering is broken holds a negative number.
    auto find = [this, index](OvDbMPolygonLoop& r) { return r.loopIndex == index ? (mFound = &r, true) : false; };
    walk(mRoot, find);
  }
  return mFound;
}

bool OvDbMPolygonLoopSet::hasCrossingLoop() {
  auto crossing = [](OvDbMPolygonLoop& r) { return r.crossing; };
  return walk(mRoot, crossing);
}

// The renumbering passes work on the index's slots when it is exact: the
// records a pass changes are exactly those in the slots it visits.
void OvDbMPolygonLoopSet::shiftIndicesDown(int index) {
  if (mIndexState == IndexState::Exact && index >= 0) {
    const size_t at = static_cast<size_t>(index);
    if (at + 1 >= mByIndex.size()) return;
    // The record above the index can only move down into a free number, so one of the two slots
    // has to be empty. After loop 1 of 0 to 3 is taken out, slot 1 is empty, records 2 and 3
    // become 1 and 2, and erasing slot 1 lines the slots up again.
    if (mByIndex[at] == nullptr || mByIndex[at + 1] == nullptr) {
      for (size_t k = at + 1; k < mByIndex.size(); ++k)
        if (mByIndex[k] != nullptr) --mByIndex[k]->loopIndex;
      mByIndex.erase(mByIndex.begin() + static_cast<std::ptrdiff_t>(mByIndex[at] == nullptr ? at : at + 1));
      return;
    }
  }
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (r.loopIndex > index) --r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
  mIndexState = IndexState::Stale;
}

void OvDbMPolygonLoopSet::shiftIndicesUp(int index) {
  if (mIndexState == IndexState::Exact) {
    const size_t at = static_cast<size_t>(std::max(index, 0));
    if (at >= mByIndex.size()) return;
    for (size_t k = at; k < mByIndex.size(); ++k)
      if (mByIndex[k] != nullptr) ++mByIndex[k]->loopIndex;
    // Opens an empty slot for the loop about to be added. Inserting at 1 among 0, 1, 2 leaves the
    // numbers 0, 2, 3, and addLoopRecord then fills slot 1.
    mByIndex.insert(mByIndex.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    return;
  }
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (r.loopIndex >= index) ++r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
  mIndexState = IndexState::Stale;
}

void OvDbMPolygonLoopSet::shiftOutsideIndicesUp(int index) {
  if (mIndexState == IndexState::Exact) {
    const size_t end = static_cast<size_t>(std::clamp<long long>(index, 0, static_cast<long long>(mByIndex.size())));
    auto moves = [this](size_t k) { return k < mByIndex.size() && mByIndex[k] != nullptr && !mByIndex[k]->inHatch; };
    bool fits = true;
    for (size_t k = 0; k < end && fits; ++k) {
      if (!moves(k)) continue;
      const size_t to = k + 1;
      // A record may move up only into a slot past the end, an empty one, or one whose own record
      // moves as well. Otherwise two records would share a number, and the plain walk below
      // handles that.
      fits = to >= mByIndex.size() || mByIndex[to] == nullptr || (to < end && moves(to));
    }
    if (fits) {
      // From the top down, so that a slot has been vacated before the record below it moves in.
      for (size_t k = end; k-- > 0;) {
        if (!moves(k)) continue;
        if (k + 1 >= mByIndex.size()) mByIndex.resize(k + 2, nullptr);
        ++mByIndex[k]->loopIndex;
        mByIndex[k + 1] = mByIndex[k];
        mByIndex[k] = nullptr;
      }
      return;
    }
  }
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (!r.inHatch && r.loopIndex < index) ++r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
  mIndexState = IndexState::Stale;
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::getLoop(int index, OvArray<OvGePoint2d>& vertices, OvArray<double>& bulges,
                                               bool relative) {
  if (index < 0) return Vorn::eInvalidInput;
  // fillBulges writes zeros only into an empty array, so bulges the caller had there must not
  // survive.
  vertices = OvArray<OvGePoint2d>();
  bulges = OvArray<double>();
  if (index < hatch().numLoops()) {
    int32_t type = 0;
    hatch().getLoopAt(index, type, vertices, bulges);
    fillBulges(vertices, bulges);
  } else {
    OvDbMPolygonLoop* record = loopAt(index);
    if (record == nullptr || !record->vertices) return Vorn::eInvalidInput;
    vertices = *record->vertices;
    bulges = *record->bulges;
  }
  // Stored vertices are relative to the polygon's offset; it is added here unless the caller asks
  // for them as stored.
  if (!relative) {
    const OvGeVector2d offset = mEntity->getOffsetVector();
    for (OvGePoint2d& p : vertices) p += offset;
  }
  return Vorn::eOK;
}

// The vertices must already be relative to the offset, since nothing is subtracted here as
// insertLoop does. In the hatch the loop is replaced at the same position, so no loop changes its
// number.
Vorn::ErrorStatus OvDbMPolygonLoopSet::setLoop(int index, const OvArray<OvGePoint2d>& vertices,
                                               const OvArray<double>& bulges) {
  if (index < 0) return Vorn::eInvalidInput;
  if (index < hatch().numLoops()) {
    Vorn::ErrorStatus es = hatch().removeLoopAt(index);
    if (es != Vorn::eOK) return es;
    return hatch().insertLoopAt(index, 0, vertices, bulges);
  }
  OvDbMPolygonLoop* record = loopAt(index);
  if (record == nullptr || !record->vertices) return Vorn::eInvalidInput;
  *record->vertices = vertices;
  *record->bulges = bulges;
  return Vorn::eOK;
}

void OvDbMPolygonLoopSet::commitToHatch(OvDbMPolygonLoop* r) {
  if (r == nullptr || !r->vertices) return;
  // If the hatch refuses the loop, the record keeps its own arrays and its number.
  if (hatch().appendLoop(0, *r->vertices, *r->bulges) != Vorn::eOK) return;
  r->vertices.reset();
  r->bulges.reset();
  r->inHatch = true;
  takeFromIndex(r);
  // Hatch loops hold the lowest numbers, so the outside loops below the old number make room. With
  // 0 and 1 in the hatch and 2, 3, 4 outside, committing 4 turns 2 and 3 into 3 and 4, and the
  // record takes the freed number 2.
  shiftOutsideIndicesUp(r->loopIndex);
  r->loopIndex = hatch().numLoops() - 1;
  placeInIndex(r);
  r->edgeBoxes.clear();
}

int OvDbMPolygonLoopSet::detachFromHatch(OvDbMPolygonLoop* r) {
  const int a = r->loopIndex;
  auto vertices = std::make_unique<OvArray<OvGePoint2d>>();
  auto bulges = std::make_unique<OvArray<double>>();
  int32_t type = 0;
  // The geometry is copied out before the hatch drops the loop, because the record has no arrays
  // of its own until then.
  hatch().getLoopAt(a, type, *vertices, *bulges);
  fillBulges(*vertices, *bulges);
  Vorn::ErrorStatus es = hatch().removeLoopAt(a);
  if (es != Vorn::eOK) return es;
  r->vertices = std::move(vertices);
  r->bulges = std::move(bulges);
  r->inHatch = false;
  // Empties the slot that shiftIndicesDown closes. With five loops, three of them in the hatch,
  // detaching 1 turns 2, 3, 4 into 1, 2, 3 and gives the record 4, so the hatch loops stay in
  // front.
  takeFromIndex(r);
  shiftIndicesDown(a);
  r->loopIndex = countLoops() - 1;
  placeInIndex(r);
  return r->loopIndex;
}

void OvDbMPolygonLoopSet::reverseLoop(OvDbMPolygonLoop* r) {
  mEntity->assertWriteEnabled();
  if (r == nullptr || r->loopIndex < 0 || r->loopIndex >= countLoops()) return;
  if (!r->inHatch) {
    if (!r->vertices) return;
    reverseArrays(*r->vertices, *r->bulges);
    // Reversing keeps the number of edges, so refreshEdgeBoxes would take the old boxes for
    // current ones.
    r->edgeBoxes.clear();
    return;
  }
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  int32_t type = 0;
  if (hatch().getLoopAt(r->loopIndex, type, v, b) != Vorn::eOK) return;
  reverseHatchArrays(v, b);
  r->edgeBoxes.clear();
  if (hatch().removeLoopAt(r->loopIndex) == Vorn::eOK) hatch().insertLoopAt(r->loopIndex, 0, v, b);
}

// The new loop's first vertex decides, unless the child is marked touched and the new loop is not
// crossing. Then the child's testedOutside mark gives the answer without a point test. Both loops
// are taken relative to the offset.
bool OvDbMPolygonLoopSet::containsNewLoop(OvDbMPolygonLoop* c, const OvArray<OvGePoint2d>& vertices, bool crossing) {
  if (crossing || !c->touched) {
    OvArray<OvGePoint2d> cv;
    OvArray<double> cb;
    getLoop(c->loopIndex, cv, cb, true);
    return !vertices.isEmpty() && mloop::pointInLoop(vertices.first(), cv, cb);
  }
  return !c->testedOutside;
}

// Expects the hatch to be changed already and the number to be free. It walks down from the root
// to the innermost record that contains the new loop, moves that record's children lying inside
// the new loop below it, and links the record last. Vertices must be relative to the offset.
Vorn::ErrorStatus OvDbMPolygonLoopSet::addLoopRecord(int index, const OvArray<OvGePoint2d>& vertices,
                                                     const OvArray<double>& bulges, bool inHatch, bool crossing) {
  OvGePoint2d interior;
  // Without an interior point the first vertex stands in for it, since later nesting tests need
  // some point of the loop.
  if (!mloop::interiorPointOf(vertices, bulges, interior) && !vertices.isEmpty()) interior = vertices.first();
  const int32_t direction =
      mloop::signedLoopArea(vertices, bulges) < 0 ? OvDbMPolygon::kClockwiseLoop : OvDbMPolygon::kCounterClockwiseLoop;
  OvGePoint2d min, max;
  mloop::loopBoundingBox(vertices, bulges, min, max);

  std::unique_ptr<OvDbMPolygonLoop> record(new (std::nothrow) OvDbMPolygonLoop);
  if (!record) return Vorn::eOutOfMemory;
  record->loopIndex = index;
  record->interiorPoint = interior;
  record->boxMin = min;
  record->boxMax = max;
  record->direction = direction;
  record->inHatch = inHatch;
  record->crossing = crossing;
  if (!inHatch) {
    record->vertices = std::make_unique<OvArray<OvGePoint2d>>(vertices);
    record->bulges = std::make_unique<OvArray<double>>(bulges);
    fillBulges(*record->vertices, *record->bulges);
  }

  // The walk looks only at children whose box overlaps the new loop's, in
  // their order: those come from the box index.
  std::vector<OvDbMPolygonLoop*> near;
  // The new record is not in the tree yet, so a rebuild here does not give it a second slot when
  // addBox runs.
  if (mBoxesStale) rebuildBoxes();
  mBoxes.overlapping({min.x, min.y, max.x, max.y}, [&](uint32_t slot) {
    OvDbMPolygonLoop* r = mBoxOwner[slot];
    if (r != nullptr && r->parent != nullptr && boxOverlaps(*r, min, max)) near.push_back(r);
  });
  // Grouped by parent, so that each level of the walk reads only its own.
  auto byParent = [](const OvDbMPolygonLoop* a, const OvDbMPolygonLoop* b) {
    // std::less gives a total order even for pointers into different objects, which a plain < does
    // not promise.
    return std::less<const OvDbMPolygonLoop*>()(a->parent, b->parent);
  };
  std::sort(near.begin(), near.end(), byParent);
  std::vector<std::pair<int, OvDbMPolygonLoop*>> among;  // (place, child) of the current record
  auto childrenNear = [&](OvDbMPolygonLoop* current) {
    among.clear();
    const std::less<const OvDbMPolygonLoop*> before;
    const auto from = std::lower_bound(near.begin(), near.end(), current,
                                       [&](const OvDbMPolygonLoop* r, const OvDbMPolygonLoop* p) { return before(r->parent, p); });
    const auto to = std::upper_bound(from, near.end(), current,
                                     [&](const OvDbMPolygonLoop* p, const OvDbMPolygonLoop* r) { return before(p, r->parent); });
    // The box index returns slots in no useful order; sorting by place restores the order of the
    // child array, so the first encloser in that order wins.
    for (auto r = from; r != to; ++r) among.emplace_back(placeAmongSiblings(*r), *r);
    std::sort(among.begin(), among.end());
  };
  OvDbMPolygonLoop* current = &mRoot;
  while (!current->children.isEmpty()) {
    OvDbMPolygonLoop* encloser = nullptr;
    childrenNear(current);
    for (const auto& [place, child] : among) {
      const bool contains = containsNewLoop(child, vertices, crossing);
      // Cleared only after containsNewLoop has read it; the mark serves one insertion.
      child->touched = false;
      if (contains) {
        encloser = child;
        break;
      }
    }
    if (encloser == nullptr) break;
    current = encloser;
  }
  // Loops of the current record that lie inside the new loop move below it,
  // taken from last to first; the others close up in their order.
  OvArray<OvDbMPolygonLoop*>& siblings = current->children;
  int moved = 0;
  // Looked up again because the descent may have ended at a record without children, with the
  // previous level still in the list.
  childrenNear(current);
  for (auto it = among.rbegin(); it != among.rend(); ++it) {
    OvDbMPolygonLoop* child = it->second;
    if (mloop::pointInLoop(child->interiorPoint, vertices, bulges)) {
      child->parent = record.get();
      child->childSlot = record->children.length();
      appendGrowing(record->children, child);
      // Emptied instead of removed, so that the places still waiting in the list stay right. If B
      // and D of A B C D move, the new record gets D, B and the siblings close up to A, C with
      // slots 0 and 1.
      siblings[it->first] = nullptr;
      ++moved;
    }
  }
  if (moved > 0) {
    int kept = 0;
    for (int i = 0; i < siblings.length(); ++i)
      if (siblings[i] != nullptr) (siblings[kept] = siblings[i])->childSlot = kept, ++kept;
    siblings.setLogicalLength(kept);
  }
  record->parent = current;
  record->childSlot = current->children.length();
  ++mRecords;
  placeInIndex(record.get());
  addBox(record.get());
  // Ownership passes to the tree as the last step; the child slot above was taken before the array
  // grew.
  appendGrowing(current->children, record.release());
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::insertLoop(int index, const OvArray<OvGePoint2d>& vertices,
                                                  const OvArray<double>& bulges, bool crossing, bool relative) {
  mEntity->assertWriteEnabled();
  const int h = hatch().numLoops();
  const int n = countLoops();
  if (index < 0 || index > n) return Vorn::eInvalidInput;
  OvArray<OvGePoint2d> copy(vertices);
  if (!relative) {
    const OvGeVector2d offset = mEntity->getOffsetVector();
    for (OvGePoint2d& p : copy) p -= offset;
  }
  // With 3 loops in the hatch and 5 in all, index 2 goes into the hatch, while 3, 4 and 5 make a
  // loop with its own arrays. The hatch comes before the renumbering, so that its refusal leaves
  // the numbers alone.
  if (index < h) {
    Vorn::ErrorStatus es = hatch().insertLoopAt(index, 0, copy, bulges);
    if (es != Vorn::eOK) return es;
    shiftIndicesUp(index);
    return addLoopRecord(index, copy, bulges, true, crossing);
  }
  shiftIndicesUp(index);
  return addLoopRecord(index, copy, bulges, false, crossing);
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::appendLoop(const OvArray<OvGePoint2d>& vertices, const OvArray<double>& bulges,
                                                  bool crossing, bool relative) {
  mEntity->assertWriteEnabled();
  const int n = countLoops();
  const int h = hatch().numLoops();
  OvArray<OvGePoint2d> copy(vertices);
  if (!relative) {
    const OvGeVector2d offset = mEntity->getOffsetVector();
    for (OvGePoint2d& p : copy) p -= offset;
  }
  // The hatch takes the loop only while it holds all the others. Once a loop lives outside, the
  // last number lies beyond the hatch's range, so the new loop stays outside too. Nothing needs
  // renumbering at the end.
  if (n == h) {
    Vorn::ErrorStatus es = hatch().insertLoopAt(n, 0, copy, bulges);
    if (es != Vorn::eOK) return es;
    return addLoopRecord(n, copy, bulges, true, crossing);
  }
  return addLoopRecord(n, copy, bulges, false, crossing);
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::removeLoop(int index) {
  mEntity->assertWriteEnabled();
  if (index < 0 || index >= countLoops()) return Vorn::eInvalidInput;
  OvDbMPolygonLoop* record = loopAt(index);
  if (record == nullptr || record->parent == nullptr) return Vorn::eInvalidInput;
  OvDbMPolygonLoop* parent = record->parent;
  int place = -1;
  if (!parent->children.find(record, place)) return Vorn::eInvalidInput;
  // The checks above come first, so an invalid number never reaches the hatch, and a refusal by
  // the hatch leaves the tree whole.
  if (index < hatch().numLoops()) {
    Vorn::ErrorStatus es = hatch().removeLoopAt(index);
    if (es != Vorn::eOK) return es;
  }
  parent->children.removeAt(place);
  for (int i = place; i < parent->children.length(); ++i) parent->children[i]->childSlot = i;
  // The children of the removed loop move up to its parent, behind the siblings already there.
  for (OvDbMPolygonLoop* child : record->children) {
    child->parent = parent;
    child->childSlot = parent->children.length();
    appendGrowing(parent->children, child);
  }
  // The destructor deletes whatever is still in this array, so the children that moved up have to
  // leave it first.
  record->children.removeAll();
  takeFromIndex(record);
  dropBox(record);
  delete record;
  --mRecords;
  shiftIndicesDown(index);
  return Vorn::eOK;
}

void OvDbMPolygonLoopSet::deleteChildren(OvDbMPolygonLoop* record) {
  for (int i = record->children.length() - 1; i >= 0; --i) delete record->children[i];
  record->children = OvArray<OvDbMPolygonLoop*>(0, 8);
}

// Drops the records only; the hatch keeps its loops. mBoxOwner may still point to deleted records
// afterwards, which is why its users check mBoxesStale before reading it.
void OvDbMPolygonLoopSet::clearLoops() {
  deleteChildren(&mRoot);
  mRecords = 0;
  mByIndex.clear();
  mIndexState = IndexState::Exact;
  mBoxesStale = true;
}

// The result is that of inserting every loop into the hatch, finding each
// loop's smallest encloser by a sweep over the smallest x of the boxes, and
// attaching the records top down, reversing each loop whose winding does not
// match its direction. The steps that touch the hatch run once per loop: the
// nesting and the directions are worked out first, and a loop to be reversed
// enters the hatch reversed.
Vorn::ErrorStatus OvDbMPolygonLoopSet::buildFromLoops(std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records,
                                                      const std::vector<OvArray<OvGePoint2d>>& vertexArrays,
                                                      const std::vector<OvArray<double>>& bulgeArrays,
                                                      mloop::BoxIndex* loopBoxes) {
  // The records must arrive with their boxes set. They stay with the caller until the build has
  // succeeded, when they are released into the tree.
  clearLoops();
  mEntity->assertWriteEnabled();
  const size_t count = records.size();
  if (vertexArrays.size() != count || bulgeArrays.size() != count) return Vorn::eInvalidInput;
  std::vector<OvGePoint2d> interior(count);
  std::vector<double> area(count);
  std::vector<bool> clockwise(count);
  for (size_t j = 0; j < count; ++j) {
    if (!mloop::interiorPointOf(vertexArrays[j], bulgeArrays[j], interior[j]) && !vertexArrays[j].isEmpty())
      interior[j] = vertexArrays[j].first();
    const double signedArea = mloop::signedLoopArea(vertexArrays[j], bulgeArrays[j]);
    area[j] = std::fabs(signedArea);
    clockwise[j] = signedArea < 0;
  }

  // Each loop's parent is, of the loops E whose smallest x is not above its
  // own, whose box holds its interior point and its smallest x, which are
  // larger and hold its interior point, the smallest; of equal ones the first
  // in the order of smallest x (index order among equal x).
  std::vector<size_t> byMinX(count);
  for (size_t j = 0; j < count; ++j) byMinX[j] = j;
  auto key = [&](size_t j) {
    const double x = records[j]->boxMin.x;
    // A NaN would break the ordering that the sort relies on, so such loops sort last.
    return std::isnan(x) ? std::numeric_limits<double>::infinity() : x;
  };
  std::stable_sort(byMinX.begin(), byMinX.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  std::vector<size_t> rank(count);
  // The inverse of byMinX: smallest x values of 5, 0, 5 give the order 1, 0, 2 and the ranks 1, 0,
  // 2.
  for (size_t k = 0; k < count; ++k) rank[byMinX[k]] = k;
  std::vector<mloop::Box> boxes(count);
  for (size_t j = 0; j < count; ++j)
    boxes[j] = {records[j]->boxMin.x, records[j]->boxMin.y, records[j]->boxMax.x, records[j]->boxMax.y};
  // The box index of the set, for the nesting and kept for the crossing
  // scans and insertions that follow: the one given when it holds these
  // boxes, else built here.
  bool given = loopBoxes != nullptr && loopBoxes->live() == count && loopBoxes->dead() == 0;
  // Compared byte by byte, so that boxes with identical NaN values still match. With no dead slots
  // and the right count, slot j is loop j.
  for (size_t j = 0; given && j < count; ++j)
    given = std::memcmp(&loopBoxes->box(static_cast<uint32_t>(j)), &boxes[j], sizeof(mloop::Box)) == 0;
  if (given)
    mBoxes = std::move(*loopBoxes);
  else
    mBoxes.assign(boxes);
  std::vector<long long> parent(count, -1);
  std::vector<size_t> candidates;
  for (size_t r = 0; r < count; ++r) {
    const OvGePoint2d& p = interior[r];
    const double x = records[r]->boxMin.x;
    // A flat box from the loop's smallest x to its interior point. For a smallest x of 2 and an
    // interior point (4,3) it spans x 2 to 4 at y 3, so a box containing it holds both.
    const mloop::Box query{std::min(x, p.x), p.y, std::max(x, p.x), p.y};
    candidates.clear();
    mBoxes.containing(query, [&](uint32_t e) {
      // A parent must be strictly larger. This leaves out twins of equal area and means that
      // following parents can never run in a circle, which the top-down pass below relies on.
      if (e != r && area[r] < area[e]) candidates.push_back(e);
    });
    std::sort(candidates.begin(), candidates.end(),
              [&](size_t a, size_t b) { return area[a] < area[b] || (area[a] == area[b] && rank[a] < rank[b]); });
    // Smallest first, so the first candidate that holds the point is the parent and the costly
    // tests on larger ones are skipped.
    for (size_t e : candidates) {
      if (mloop::pointInLoop(p, vertexArrays[e], bulgeArrays[e])) {
        parent[r] = static_cast<long long>(e);
        break;
      }
    }
  }

  // Attachment order and directions, top down. Every loop whose winding does
  // not match its direction is reversed, so that after the build each loop
  // winds as its direction says.
  std::vector<std::vector<size_t>> childrenOf(count + 1);
  // The extra entry at count collects the loops without a parent.
  for (size_t j = 0; j < count; ++j) childrenOf[parent[j] < 0 ? count : static_cast<size_t>(parent[j])].push_back(j);
  std::vector<int32_t> direction(count);
  std::vector<bool> reversed(count, false);
  std::vector<std::pair<long long, size_t>> order;  // (parent or -1, record), in attachment order
  order.reserve(count);
  {
    std::vector<std::pair<long long, size_t>> pending{{-1, count}};
    while (!pending.empty()) {
      // Copied out before the pop, since the entry is gone afterwards and the inner loop pushes
      // new ones.
      auto [p, slot] = pending.back();
      pending.pop_back();
      for (size_t j : childrenOf[slot]) {
        // Directions alternate with depth: three nested loops get counter-clockwise, clockwise,
        // counter-clockwise. If the outermost was given clockwise, it is marked for reversal.
        direction[j] = (p >= 0 && direction[static_cast<size_t>(p)] == OvDbMPolygon::kCounterClockwiseLoop)
                           ? OvDbMPolygon::kClockwiseLoop
                           : OvDbMPolygon::kCounterClockwiseLoop;
        reversed[j] = (direction[j] == OvDbMPolygon::kClockwiseLoop) != clockwise[j];
        order.emplace_back(p, j);
        pending.emplace_back(static_cast<long long>(j), j);
      }
    }
  }

  // Every loop into the hatch, in index order, the reversed ones reversed.
  // When the hatch refuses one, the loops before it stand as given.
  for (size_t j = 0; j < count; ++j) {
    Vorn::ErrorStatus es;
    if (reversed[j]) {
      OvArray<OvGePoint2d> v(vertexArrays[j]);
      OvArray<double> b(bulgeArrays[j]);
      reverseHatchArrays(v, b);
      es = hatch().insertLoopAt(static_cast<int>(j), 0, v, b);
    } else {
      // Inserting at j in rising order makes the position in the hatch equal to the loop's number.
      es = hatch().insertLoopAt(static_cast<int>(j), 0, vertexArrays[j], bulgeArrays[j]);
    }
    if (es != Vorn::eOK) {
      for (size_t k = 0; k < j; ++k) {
        records[k]->loopIndex = static_cast<int32_t>(k);
        records[k]->inHatch = true;
        if (reversed[k] && hatch().removeLoopAt(static_cast<int>(k)) == Vorn::eOK)
          hatch().insertLoopAt(static_cast<int>(k), 0, vertexArrays[k], bulgeArrays[k]);
      }
      return es;
    }
  }
  for (size_t j = 0; j < count; ++j) {
    OvDbMPolygonLoop& r = *records[j];
    r.loopIndex = static_cast<int32_t>(j);
    r.inHatch = true;
    r.interiorPoint = interior[j];
    r.direction = direction[j];
    r.children = OvArray<OvDbMPolygonLoop*>(0, 8);
    // The edge boxes were made for the unreversed loop, and their number alone would not show
    // that.
    if (reversed[j]) r.edgeBoxes.clear();
  }
  mRoot.children.setPhysicalLength(static_cast<int>(childrenOf[count].size()));
  for (size_t j = 0; j < count; ++j)
    if (!childrenOf[j].empty()) records[j]->children.setPhysicalLength(static_cast<int>(childrenOf[j].size()));
  for (auto [p, j] : order) {
    OvDbMPolygonLoop* owner = p < 0 ? &mRoot : records[static_cast<size_t>(p)].get();
    OvDbMPolygonLoop* r = records[j].get();
    r->parent = owner;
    r->childSlot = owner->children.length();
    owner->children.append(r);
  }
  mByIndex.assign(count, nullptr);
  for (size_t j = 0; j < count; ++j) mByIndex[j] = records[j].release();
  mRecords = static_cast<int32_t>(count);
  mIndexState = IndexState::Exact;
  // Slots and loop numbers agree at this moment, so one array fills both lookups. They drift apart
  // with later insertions and removals.
  mBoxOwner = mByIndex;
  mSlotMarked.assign(count, false);
  mMarkedSlots.clear();
  mBoxesStale = false;
  for (size_t j = 0; j < count; ++j) {
    // noteMarks finds the record by its slot and does nothing while the boxes are stale, so both
    // are set before it runs.
    mBoxOwner[j]->boxSlot = static_cast<int32_t>(j);
    noteMarks(mBoxOwner[j]);
  }
  return Vorn::eOK;
}

namespace {
void buildNodes(const OvDbMPolygonLoop& record, OvDbMPolygonNode* node) {
  for (const OvDbMPolygonLoop* child : record.children) {
    auto* childNode = new OvDbMPolygonNode;
    childNode->parent = node;
    childNode->loopIndex = child->loopIndex;
    appendGrowing(node->children, childNode);
    buildNodes(*child, childNode);
  }
}

// Copies everything but what can be derived. Edge boxes are refilled on demand, box slots by
// rebuildBoxes, and the child slot is repaired by placeAmongSiblings.
void copyChildren(const OvDbMPolygonLoop& from, OvDbMPolygonLoop& to) {
  for (const OvDbMPolygonLoop* child : from.children) {
    auto* copy = new OvDbMPolygonLoop;
    copy->parent = &to;
    copy->loopIndex = child->loopIndex;
    copy->direction = child->direction;
    if (child->vertices) copy->vertices = std::make_unique<OvArray<OvGePoint2d>>(*child->vertices);
    if (child->bulges) copy->bulges = std::make_unique<OvArray<double>>(*child->bulges);
    copy->inHatch = child->inHatch;
    copy->crossing = child->crossing;
    copy->interiorPoint = child->interiorPoint;
    copy->boxMin = child->boxMin;
    copy->boxMax = child->boxMax;
    copy->touched = child->touched;
    copy->testedOutside = child->testedOutside;
    appendGrowing(to.children, copy);
    copyChildren(*child, *copy);
  }
}
}  // namespace

// The caller owns the nodes; deleteMPolygonTree frees them. They mirror the records' nesting and
// numbers and are not updated by later edits.
Vorn::ErrorStatus OvDbMPolygonLoopSet::buildNodeTree(OvDbMPolygonNode*& root) {
  root = new OvDbMPolygonNode;
  buildNodes(mRoot, root);
  return Vorn::eOK;
}

void OvDbMPolygonLoopSet::transformRecords(const OvGeMatrix2d& m) {
  // The box index holds copies of the boxes, so it is out of date once the records move. Loop
  // geometry is not transformed here.
  mBoxesStale = true;
  mRoot.edgeBoxes.clear();
  auto move = [&m](OvDbMPolygonLoop& r) {
    r.edgeBoxes.clear();
    r.boxMin.transformBy(m);
    r.boxMax.transformBy(m);
    r.interiorPoint.transformBy(m);
    return false;
  };
  walk(mRoot, move);
}

// Must not be given this set's own root, which is emptied before copying starts. The final rebuild
// also restores the record count that clearing set to 0.
void OvDbMPolygonLoopSet::copyRecordsFrom(const OvDbMPolygonLoop& otherRoot) {
  clearLoops();
  copyChildren(otherRoot, mRoot);
  rebuildIndex();
}

namespace {
mloop::Box boxOf(const OvDbMPolygonLoop& r) { return {r.boxMin.x, r.boxMin.y, r.boxMax.x, r.boxMax.y}; }
bool hasMarks(const OvDbMPolygonLoop& r) { return r.touched || r.testedOutside; }
}  // namespace

// The child slot is a hint that is checked before use. If the array does not hold the record
// there, a search finds the place and stores it.
int OvDbMPolygonLoopSet::placeAmongSiblings(OvDbMPolygonLoop* r) {
  OvArray<OvDbMPolygonLoop*>& siblings = r->parent->children;
  if (r->childSlot < 0 || r->childSlot >= siblings.length() || siblings[r->childSlot] != r) {
    int at = -1;
    siblings.find(r, at);
    r->childSlot = at;
  }
  return r->childSlot;
}

void OvDbMPolygonLoopSet::rebuildBoxes() {
  mBoxes.clear();
  mBoxOwner.clear();
  mMarkedSlots.clear();
  mSlotMarked.clear();
  // Set before the marks are noted, because noteMarks returns at once while the boxes are stale.
  mBoxesStale = false;
  std::vector<mloop::Box> boxes;
  auto add = [&](OvDbMPolygonLoop& r) {
    r.boxSlot = static_cast<int32_t>(boxes.size());
    boxes.push_back(boxOf(r));
    mBoxOwner.push_back(&r);
    return false;
  };
  walk(mRoot, add);
  mBoxes.assign(boxes);
  mSlotMarked.assign(boxes.size(), false);
  for (OvDbMPolygonLoop* r : mBoxOwner) noteMarks(r);
}

void OvDbMPolygonLoopSet::addBox(OvDbMPolygonLoop* r) {
  if (mBoxesStale) return;
  // The slot number must match the position in mBoxOwner and mSlotMarked, so the three grow
  // together.
  r->boxSlot = static_cast<int32_t>(mBoxes.add(boxOf(*r)));
  mBoxOwner.push_back(r);
  mSlotMarked.push_back(false);
  noteMarks(r);
}

void OvDbMPolygonLoopSet::dropBox(OvDbMPolygonLoop* r) {
  if (mBoxesStale || !ownsBoxSlot(r)) return;
  mBoxes.remove(static_cast<uint32_t>(r->boxSlot));
  // Scans skip a slot without an owner. With 100 live boxes the 1125th dead one passes 1024 + 100
  // and calls for a rebuild.
  mBoxOwner[static_cast<size_t>(r->boxSlot)] = nullptr;
  // Slots are not reused: start afresh once most of them are gone.
  if (mBoxes.dead() > 1024 + mBoxes.live()) mBoxesStale = true;
}

// A record whose slot belongs to another, or to none, shows that the lookup no longer fits the
// tree; it is then marked for rebuilding instead of being changed in the wrong place.
bool OvDbMPolygonLoopSet::ownsBoxSlot(OvDbMPolygonLoop* r) {
  if (r->boxSlot >= 0 && static_cast<size_t>(r->boxSlot) < mBoxOwner.size() && mBoxOwner[size_t(r->boxSlot)] == r)
    return true;
  mBoxesStale = true;
  return false;
}

// To be called after a record's touched or testedOutside mark is set, so that loopsMeeting can
// find it without a walk. The flag per slot keeps a record from being listed twice.
void OvDbMPolygonLoopSet::noteMarks(OvDbMPolygonLoop* r) {
  if (mBoxesStale || !hasMarks(*r) || !ownsBoxSlot(r)) return;
  const size_t slot = static_cast<size_t>(r->boxSlot);
  if (mSlotMarked[slot]) return;
  mSlotMarked[slot] = true;
  mMarkedSlots.push_back(static_cast<uint32_t>(slot));
}

void OvDbMPolygonLoopSet::noteBox(OvDbMPolygonLoop* r) {
  if (!mBoxesStale && ownsBoxSlot(r)) mBoxes.move(static_cast<uint32_t>(r->boxSlot), boxOf(*r));
}

// Fills meeting with the loops numbered below n whose box overlaps q, in order of number, and
// marked with those that carry a mark but lie elsewhere. It returns false when numbers are
// negative or repeated, and the caller then has to find the loops another way.
bool OvDbMPolygonLoopSet::loopsMeeting(const mloop::Box& q, int n, std::vector<OvDbMPolygonLoop*>& meeting,
                                       std::vector<OvDbMPolygonLoop*>& marked) {
  if (mIndexState == IndexState::Stale) rebuildIndex();
  if (mIndexState != IndexState::Exact) return false;
  if (mBoxesStale) rebuildBoxes();
  meeting.clear();
  marked.clear();
  auto meets = [&q](const OvDbMPolygonLoop& r) { return boxOf(r).overlaps(q); };
  mBoxes.overlapping(q, [&](uint32_t slot) {
    OvDbMPolygonLoop* r = mBoxOwner[slot];
    if (r != nullptr && r->loopIndex < n && meets(*r)) meeting.push_back(r);
  });
  size_t kept = 0;
  for (const uint32_t slot : mMarkedSlots) {
    OvDbMPolygonLoop* r = mBoxOwner[slot];
    if (r == nullptr || !hasMarks(*r)) {
      // Slots whose record is gone or has lost its marks leave the list here; clearing the flag
      // lets noteMarks list the slot again.
      mSlotMarked[slot] = false;
      continue;
    }
    // The list is compacted in place: kept never runs ahead of the reading position, so no unread
    // slot is overwritten.
    mMarkedSlots[kept++] = slot;
    if (r->loopIndex < n && !meets(*r)) marked.push_back(r);
  }
  mMarkedSlots.resize(kept);
  std::sort(meeting.begin(), meeting.end(),
            [](const OvDbMPolygonLoop* a, const OvDbMPolygonLoop* b) { return a->loopIndex < b->loopIndex; });
  return true;
}
