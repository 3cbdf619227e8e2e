#include "multiloop/loopset.h"

#include <cmath>
#include <map>

#include "host/dbhatch.h"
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

template <class Visit>
bool walk(OvDbMPolygonLoop& record, Visit& visit) {
  for (OvDbMPolygonLoop* child : record.children) {
    if (visit(*child)) return true;
    if (walk(*child, visit)) return true;
  }
  return false;
}

}  // namespace

OvDbMPolygonLoop::~OvDbMPolygonLoop() {
  for (int i = children.length() - 1; i >= 0; --i) delete children[i];
}

const mloop::EdgeBoxMap& OvDbMPolygonLoop::refreshEdgeBoxes(const OvArray<OvGePoint2d>& v, const OvArray<double>& b) {
  const size_t edges = v.length() < 2 ? 0 : static_cast<size_t>(v.length() - 1);
  if (edgeBoxes.size() != edges) mloop::buildEdgeBoxes(v, b, edgeBoxes, boxMin, boxMax);
  return edgeBoxes;
}

OvDbMPolygonLoopSet::OvDbMPolygonLoopSet(OvDbImpMPolygon* owner, OvDbMPolygon* entity)
    : mOwner(owner), mEntity(entity) {
  mRoot.loopIndex = -1;
  mRoot.direction = OvDbMPolygon::kClockwiseLoop;
}

OvDbMPolygonLoopSet::~OvDbMPolygonLoopSet() = default;

OvDbHatch& OvDbMPolygonLoopSet::hatch() { return mOwner->hatch(); }

int OvDbMPolygonLoopSet::countLoops() {
  mLoopCount = 0;
  auto count = [this](OvDbMPolygonLoop&) {
    ++mLoopCount;
    return false;
  };
  walk(mRoot, count);
  return mLoopCount;
}

OvDbMPolygonLoop* OvDbMPolygonLoopSet::loopAt(int index) {
  mFound = nullptr;
  auto find = [this, index](OvDbMPolygonLoop& r) {
    if (r.loopIndex != index) return false;
    mFound = &r;
    return true;
  };
  walk(mRoot, find);
  return mFound;
}

bool OvDbMPolygonLoopSet::hasCrossingLoop() {
  auto crossing = [](OvDbMPolygonLoop& r) { return r.crossing; };
  return walk(mRoot, crossing);
}

void OvDbMPolygonLoopSet::shiftIndicesDown(int index) {
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (r.loopIndex > index) --r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
}

void OvDbMPolygonLoopSet::shiftIndicesUp(int index) {
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (r.loopIndex >= index) ++r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
}

void OvDbMPolygonLoopSet::shiftOutsideIndicesUp(int index) {
  auto shift = [index](OvDbMPolygonLoop& r) {
    if (!r.inHatch && r.loopIndex < index) ++r.loopIndex;
    return false;
  };
  walk(mRoot, shift);
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::getLoop(int index, OvArray<OvGePoint2d>& vertices, OvArray<double>& bulges,
                                               bool relative) {
  if (index < 0) return Vorn::eInvalidInput;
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
  if (!relative) {
    const OvGeVector2d offset = mEntity->getOffsetVector();
    for (OvGePoint2d& p : vertices) p += offset;
  }
  return Vorn::eOK;
}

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
  if (hatch().appendLoop(0, *r->vertices, *r->bulges) != Vorn::eOK) return;
  r->vertices.reset();
  r->bulges.reset();
  r->inHatch = true;
  shiftOutsideIndicesUp(r->loopIndex);
  r->loopIndex = hatch().numLoops() - 1;
  r->edgeBoxes.clear();
}

int OvDbMPolygonLoopSet::detachFromHatch(OvDbMPolygonLoop* r) {
  const int a = r->loopIndex;
  auto vertices = std::make_unique<OvArray<OvGePoint2d>>();
  auto bulges = std::make_unique<OvArray<double>>();
  int32_t type = 0;
  hatch().getLoopAt(a, type, *vertices, *bulges);
  fillBulges(*vertices, *bulges);
  Vorn::ErrorStatus es = hatch().removeLoopAt(a);
  if (es != Vorn::eOK) return es;
  r->vertices = std::move(vertices);
  r->bulges = std::move(bulges);
  r->inHatch = false;
  shiftIndicesDown(a);
  r->loopIndex = countLoops() - 1;
  return r->loopIndex;
}

void OvDbMPolygonLoopSet::reverseLoop(OvDbMPolygonLoop* r) {
  mEntity->assertWriteEnabled();
  if (r == nullptr || r->loopIndex < 0 || r->loopIndex >= countLoops()) return;
  OvArray<OvGePoint2d> hatchVertices;
  OvArray<double> hatchBulges;
  const bool inHatch = r->inHatch;
  if (inHatch) {
    int32_t type = 0;
    if (hatch().getLoopAt(r->loopIndex, type, hatchVertices, hatchBulges) != Vorn::eOK) return;
    fillBulges(hatchVertices, hatchBulges);
  } else if (!r->vertices) {
    return;
  }
  OvArray<OvGePoint2d>& v = inHatch ? hatchVertices : *r->vertices;
  OvArray<double>& b = inHatch ? hatchBulges : *r->bulges;
  const int m = b.length();
  const int n = m - 1;
  if (m >= 3 && v.length() == m) {
    for (int j = 1; j < n - j; ++j) v.swap(j, n - j);
    for (int j = 0; j < n - 1 - j; ++j) {
      const double first = b[j];
      b[j] = -b[n - 1 - j];
      b[n - 1 - j] = -first;
    }
    if (n % 2 == 1) b[(n - 1) / 2] = -b[(n - 1) / 2];
  }
  r->edgeBoxes.clear();
  if (!inHatch) return;
  if (m > 3) b[n] = b[0];
  if (hatch().removeLoopAt(r->loopIndex) == Vorn::eOK) hatch().insertLoopAt(r->loopIndex, 0, v, b);
}

bool OvDbMPolygonLoopSet::containsNewLoop(OvDbMPolygonLoop* c, const OvArray<OvGePoint2d>& vertices, bool crossing) {
  if (crossing || !c->touched) {
    OvArray<OvGePoint2d> cv;
    OvArray<double> cb;
    getLoop(c->loopIndex, cv, cb, true);
    return !vertices.isEmpty() && mloop::pointInLoop(vertices.first(), cv, cb);
  }
  return !c->testedOutside;
}

Vorn::ErrorStatus OvDbMPolygonLoopSet::addLoopRecord(int index, const OvArray<OvGePoint2d>& vertices,
                                                     const OvArray<double>& bulges, bool inHatch, bool crossing) {
  OvGePoint2d interior;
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

  OvDbMPolygonLoop* current = &mRoot;
  while (!current->children.isEmpty()) {
    OvDbMPolygonLoop* encloser = nullptr;
    for (OvDbMPolygonLoop* child : current->children) {
      if (!boxOverlaps(*child, min, max)) continue;
      const bool contains = containsNewLoop(child, vertices, crossing);
      child->touched = false;
      if (contains) {
        encloser = child;
        break;
      }
    }
    if (encloser == nullptr) break;
    current = encloser;
  }
  // Loops of the current record that lie inside the new loop move below it.
  for (int i = current->children.length() - 1; i >= 0; --i) {
    OvDbMPolygonLoop* child = current->children[i];
    if (boxOverlaps(*child, min, max) && mloop::pointInLoop(child->interiorPoint, vertices, bulges)) {
      child->parent = record.get();
      record->children.append(child);
      current->children.removeAt(i);
    }
  }
  record->parent = current;
  current->children.append(record.release());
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
  if (index < hatch().numLoops()) {
    Vorn::ErrorStatus es = hatch().removeLoopAt(index);
    if (es != Vorn::eOK) return es;
  }
  parent->children.removeAt(place);
  for (OvDbMPolygonLoop* child : record->children) {
    child->parent = parent;
    parent->children.append(child);
  }
  record->children.removeAll();
  delete record;
  shiftIndicesDown(index);
  return Vorn::eOK;
}

void OvDbMPolygonLoopSet::deleteChildren(OvDbMPolygonLoop* record) {
  for (int i = record->children.length() - 1; i >= 0; --i) delete record->children[i];
  record->children = OvArray<OvDbMPolygonLoop*>(0, 8);
}

void OvDbMPolygonLoopSet::clearLoops() { deleteChildren(&mRoot); }

Vorn::ErrorStatus OvDbMPolygonLoopSet::buildFromLoops(std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records,
                                                      const std::vector<OvArray<OvGePoint2d>>& vertexArrays,
                                                      const std::vector<OvArray<double>>& bulgeArrays) {
  clearLoops();
  mEntity->assertWriteEnabled();
  const size_t count = records.size();
  if (vertexArrays.size() != count || bulgeArrays.size() != count) return Vorn::eInvalidInput;
  for (size_t j = 0; j < count; ++j) {
    Vorn::ErrorStatus es = hatch().insertLoopAt(static_cast<int>(j), 0, vertexArrays[j], bulgeArrays[j]);
    if (es != Vorn::eOK) return es;
    records[j]->loopIndex = static_cast<int32_t>(j);
    records[j]->inHatch = true;
  }
  std::vector<double> area(count);
  std::vector<bool> clockwise(count);
  for (size_t j = 0; j < count; ++j) {
    OvDbMPolygonLoop& r = *records[j];
    if (!mloop::interiorPointOf(vertexArrays[j], bulgeArrays[j], r.interiorPoint) && !vertexArrays[j].isEmpty())
      r.interiorPoint = vertexArrays[j].first();
    const double signedArea = mloop::signedLoopArea(vertexArrays[j], bulgeArrays[j]);
    area[j] = std::fabs(signedArea);
    clockwise[j] = signedArea < 0;
  }
  // Each loop's containment parent is the smallest loop that encloses it.
  // Candidates are all entries whose smallest x lies within the encloser's
  // x range, also those with the same smallest x placed before it.
  std::multimap<double, size_t> byMinX;
  for (size_t j = 0; j < count; ++j) byMinX.emplace_hint(byMinX.end(), records[j]->boxMin.x, j);
  std::vector<long long> parent(count, -1);
  for (const auto& [key, e] : byMinX) {
    const OvDbMPolygonLoop& E = *records[e];
    const auto end = byMinX.upper_bound(E.boxMax.x);
    for (auto it = byMinX.lower_bound(key); it != end; ++it) {
      const size_t r = it->second;
      if (r == e) continue;
      const OvGePoint2d& p = records[r]->interiorPoint;
      if (p.x < E.boxMin.x || p.x > E.boxMax.x || p.y < E.boxMin.y || p.y > E.boxMax.y) continue;
      if (!(area[r] < area[e])) continue;
      if (parent[r] >= 0 && !(area[parent[r]] > area[e])) continue;
      if (mloop::pointInLoop(p, vertexArrays[e], bulgeArrays[e])) parent[r] = static_cast<long long>(e);
    }
  }
  // Attach the records below their parents, top down, with the rule's
  // directions; a loop wound the other way is reversed.
  std::vector<std::vector<size_t>> childrenOf(count + 1);
  for (size_t j = 0; j < count; ++j) childrenOf[parent[j] < 0 ? count : static_cast<size_t>(parent[j])].push_back(j);
  std::vector<std::pair<OvDbMPolygonLoop*, size_t>> pending{{&mRoot, count}};
  while (!pending.empty()) {
    auto [p, slot] = pending.back();
    pending.pop_back();
    for (size_t j : childrenOf[slot]) {
      OvDbMPolygonLoop* r = records[j].release();
      r->parent = p;
      r->children = OvArray<OvDbMPolygonLoop*>(0, 8);
      r->direction = (p != &mRoot && p->direction == OvDbMPolygon::kCounterClockwiseLoop)
                         ? OvDbMPolygon::kClockwiseLoop
                         : OvDbMPolygon::kCounterClockwiseLoop;
      p->children.append(r);
      if ((r->direction == OvDbMPolygon::kClockwiseLoop) != clockwise[j]) reverseLoop(r);
      pending.emplace_back(r, j);
    }
  }
  return Vorn::eOK;
}

namespace {
void buildNodes(const OvDbMPolygonLoop& record, OvDbMPolygonNode* node) {
  for (const OvDbMPolygonLoop* child : record.children) {
    auto* childNode = new OvDbMPolygonNode;
    childNode->parent = node;
    childNode->loopIndex = child->loopIndex;
    node->children.append(childNode);
    buildNodes(*child, childNode);
  }
}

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
    to.children.append(copy);
    copyChildren(*child, *copy);
  }
}
}  // namespace

Vorn::ErrorStatus OvDbMPolygonLoopSet::buildNodeTree(OvDbMPolygonNode*& root) {
  root = new OvDbMPolygonNode;
  buildNodes(mRoot, root);
  return Vorn::eOK;
}

void OvDbMPolygonLoopSet::transformRecords(const OvGeMatrix2d& m) {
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

void OvDbMPolygonLoopSet::copyRecordsFrom(const OvDbMPolygonLoop& otherRoot) {
  clearLoops();
  copyChildren(otherRoot, mRoot);
}
