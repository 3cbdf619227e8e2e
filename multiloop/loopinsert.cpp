// Loops entering the polygon: one at a time with crossing checks, from host
// boundary curves, or all at once into an empty polygon.
#include <cmath>

#include "host/db2dpolyline.h"
#include "host/dbcircle.h"
#include "host/dbcoords.h"
#include "host/dbpolyline.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "multiloop/impmpolygon.h"

namespace mloop {

// Expects a closed loop, one whose last vertex repeats the first. Each vertex is compared with the
// last one kept, not with its neighbour in the input: with tol 0.1 and vertices at x 0, 0.06 and
// 0.12 on one line, 0.06 is dropped and 0.12 stays. Vertices and bulges come out equal in number,
// with zeros for bulges the input lacks.
void normalizeLoop(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double tol,
                   OvGePoint2dArray& outVertices, OvGeDoubleArray& outBulges) {
  const OvGeTol t(tol, OvGeContext::gTol.equalVector());
  outVertices.setLogicalLength(0);
  outBulges.setLogicalLength(0);
  for (int i = 0; i < vertices.length(); ++i) {
    if (!outVertices.isEmpty() && vertices[i].isEqualTo(outVertices.last(), t)) continue;
    outVertices.append(vertices[i]);
    outBulges.append(i < bulges.length() ? bulges[i] : 0.0);
  }
  // The closing vertex takes the exact coordinates of the first, so a gap within the tolerance
  // does not stay in the loop.
  if (!outVertices.isEmpty()) outVertices.last() = outVertices.first();
}

}  // namespace mloop

namespace {

// Appends to v and b, so both must come in empty. Vertices within tol of the last kept one are
// dropped before the size checks, so a polyline that shrinks to one point is refused.
Vorn::ErrorStatus loopFromPolyline(const OvDbPolyline* pline, double tol, OvGePoint2dArray& v, OvGeDoubleArray& b) {
  if (pline == nullptr || !pline->isClosed() || pline->numVerts() < 2) return Vorn::eInvalidInput;
  const OvGeTol t(tol, OvGeContext::gTol.equalVector());
  for (unsigned int i = 0; i < pline->numVerts(); ++i) {
    OvGePoint2d p;
    double bulge = 0;
    pline->getPointAt(i, p);
    pline->getBulgeAt(i, bulge);
    if (!v.isEmpty() && p.isEqualTo(v.last(), t)) continue;
    v.append(p);
    b.append(bulge);
  }
  if (v.length() < 2) return Vorn::eInvalidInput;
  // Two vertices make a loop only when both edges are arcs, as with the two half circles that
  // loopFromCircle passes in.
  if (v.length() <= 2 && (b[0] == 0 || b[1] == 0)) return Vorn::eInvalidInput;
  // A polyline that already repeats its first vertex only has the repeat made exact. Otherwise the
  // closing vertex is added: a square with 4 corners leaves with 5 vertices and 5 bulges, the last
  // bulge belonging to no edge.
  if (v.last().isEqualTo(v.first(), t) && v.length() > 2) {
    v.last() = v.first();
  } else {
    v.append(v.first());
    b.append(0.0);
  }
  return Vorn::eOK;
}

// Reads the vertices through the database, opening and closing them one at a time. Spline control
// vertices are left out, as they do not lie on the curve. No tolerance is applied here; the
// insertion that follows normalizes the loop.
Vorn::ErrorStatus loopFrom2dPolyline(const OvDb2dPolyline* pline, OvGePoint2dArray& v, OvGeDoubleArray& b) {
  if (pline == nullptr || !pline->isClosed()) return Vorn::eInvalidInput;
  OvDbObjectIterator* it = pline->vertexIterator();
  if (it == nullptr) return Vorn::eOutOfMemory;
  Vorn::ErrorStatus es = Vorn::eOK;
  for (it->start(); !it->done() && es == Vorn::eOK; it->step()) {
    OvDbObject* object = nullptr;
    es = ovdbOpenOvDbObject(object, it->objectId(), OvDb::kForRead);
    if (es != Vorn::eOK) break;
    if (const OvDb2dVertex* vertex = OvDb2dVertex::cast(object);
        vertex != nullptr && vertex->vertexType() != OvDb::k2dSplineCtlVertex) {
      v.append(OvGePoint2d(vertex->position().x, vertex->position().y));
      b.append(vertex->bulge());
    }
    object->close();
  }
  // The iterator belongs to this function, so it is deleted before the error check and goes on
  // both paths.
  delete it;
  if (es != Vorn::eOK) return es;
  if (v.length() <= 2) return Vorn::eInvalidInput;
  v.append(v.first());
  b.append(b.first());
  return Vorn::eOK;
}

// The circle becomes two half-circle edges between the points at parameters 0 and pi. A bulge is
// the tangent of a quarter of the arc's angle, so a half circle has tan(45 degrees) = 1. Radius 5
// about the origin gives (5,0), (-5,0), (5,0) with bulges 1, 1, 0.
Vorn::ErrorStatus loopFromCircle(const OvDbCircle* circle, OvGePoint2dArray& v, OvGeDoubleArray& b) {
  if (circle == nullptr) return Vorn::eInvalidInput;
  OvGePoint3d start, half, s, t;
  circle->getStartPoint(start);
  circle->getPointAtParam(M_PI, half);
  ovdbWcs2Ecs(start, s, circle->normal());
  ovdbWcs2Ecs(half, t, circle->normal());
  OvDbPolyline pline;
  pline.setNormal(circle->normal());
  pline.setElevation(s.z);
  pline.addVertexAt(0, OvGePoint2d(s.x, s.y), 1.0);
  pline.addVertexAt(1, OvGePoint2d(t.x, t.y), 1.0);
  pline.setClosed(true);
  // Tolerance 0 keeps the two points of a very small circle from being merged into one.
  return loopFromPolyline(&pline, 0.0, v, b);
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::insertLoopChecked(int index, bool append, const OvGePoint2dArray& vertices,
                                                     const OvGeDoubleArray& bulges, bool excludeCrossing, double tol) {
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  mloop::normalizeLoop(vertices, bulges, tol, v, b);
  // Three entries are two different vertices and the closing one, the least a loop of two arcs
  // needs.
  if (v.length() < 3) return Vorn::eInvalidInput;
  // Both tests run before the set is touched, so a refused loop leaves the tree and the hatch as
  // they were. If crossings are allowed, the result is stored with the loop's record.
  const bool crossing = mEntity->loopCrossesItself(v, b, tol) || mEntity->selfCrosses(v, b, tol);
  if (crossing && excludeCrossing) return Vorn::eAmbiguousInput;
  // The last argument says that the vertices are not yet relative to the polygon's offset; the set
  // subtracts it from its own copy.
  if (append) return mLoops->appendLoop(v, b, crossing, false);
  return mLoops->insertLoop(index, v, b, crossing, false);
}

Vorn::ErrorStatus OvDbImpMPolygon::createLoops(const OvArray<OvGePoint2dArray>& loops,
                                               const OvArray<OvGeDoubleArray>& bulges, OvGeIntArray& rejected,
                                               bool excludeCrossing, double tol) {
  rejected.setLogicalLength(0);
  if (mLoops->countLoops() > 0) return Vorn::eAmbiguousInput;
  if (loops.isEmpty() || bulges.length() != loops.length()) return Vorn::eInvalidInput;
  const size_t count = static_cast<size_t>(loops.length());
  std::vector<OvGePoint2dArray> v(count);
  std::vector<OvGeDoubleArray> b(count);
  std::vector<std::unique_ptr<OvDbMPolygonLoop>> records(count);
  for (size_t i = 0; i < count; ++i) {
    mloop::normalizeLoop(loops[static_cast<int>(i)], bulges[static_cast<int>(i)], tol, v[i], b[i]);
    if (v[i].length() < 3) return Vorn::eInvalidInput;
    // buildFromLoops stores the vertices as they come, so the offset is taken off here, before the
    // crossing scan computes with them.
    for (OvGePoint2d& p : v[i]) p -= mOffset;
    records[i] = std::make_unique<OvDbMPolygonLoop>();
  }
  mloop::BoxIndex loopBoxes;
  // Must run before buildFromLoops, which reads the boxes and marks of the records and does not
  // compute them.
  Vorn::ErrorStatus es = markCrossingLoops(v, b, records, tol, &loopBoxes);
  if (es != Vorn::eOK) return es;
  if (excludeCrossing) {
    // Lists all crossing loops, not just the first, and returns before buildFromLoops has changed
    // the set.
    for (size_t i = 0; i < count; ++i)
      if (records[i]->crossing) rejected.append(static_cast<int>(i));
    if (!rejected.isEmpty()) return Vorn::eAmbiguousInput;
  }
  bool touching = false;
  for (const auto& r : records) touching = touching || r->touched;
  mTouching = touching;
  return mLoops->buildFromLoops(records, v, b, &loopBoxes);
}

Vorn::ErrorStatus OvDbImpMPolygon::createLoopsFromBoundaries(const OvArray<OvDbObjectId>& ids, OvGeIntArray& rejected,
                                                             bool excludeCrossing, double tol) {
  rejected.setLogicalLength(0);
  OvArray<OvGePoint2dArray> loops;
  OvArray<OvGeDoubleArray> bulges;
  for (int i = 0; i < ids.length(); ++i) {
    OvDbEntity* entity = nullptr;
    if (ovdbOpenOvDbEntity(entity, ids[i], OvDb::kForRead) != Vorn::eOK) continue;
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    Vorn::ErrorStatus es;
    if (const OvDbCircle* circle = OvDbCircle::cast(entity)) {
      es = loopFromCircle(circle, v, b);
    } else if (const OvDbPolyline* pline = OvDbPolyline::cast(entity)) {
      es = loopFromPolyline(pline, tol, v, b);
    } else if (const OvDb2dPolyline* pline2d = OvDb2dPolyline::cast(entity)) {
      es = loopFrom2dPolyline(pline2d, v, b);
    } else {
      es = Vorn::eInvalidInput;
    }
    // Closed before the result is looked at, so that a refused entity does not stay open.
    entity->close();
    if (es != Vorn::eOK) {
      rejected.append(i);
      continue;
    }
    loops.append(v);
    bulges.append(b);
  }
  // One unusable boundary stops the whole call; rejected then holds positions in ids.
  if (!rejected.isEmpty()) return Vorn::eInvalidInput;
  return createLoops(loops, bulges, rejected, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::insertMPolygonLoopAt(int index, const OvGePoint2dArray& vertices,
                                                     const OvGeDoubleArray& bulges, bool excludeCrossing, double tol) {
  return mImp->insertLoopChecked(index, false, vertices, bulges, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::appendMPolygonLoop(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                   bool excludeCrossing, double tol) {
  // The index -1 is not read when appending.
  return mImp->insertLoopChecked(-1, true, vertices, bulges, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::appendLoopFromBoundary(const OvDbCircle* boundary, bool excludeCrossing, double tol) {
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  Vorn::ErrorStatus es = loopFromCircle(boundary, v, b);
  return es != Vorn::eOK ? es : appendMPolygonLoop(v, b, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::appendLoopFromBoundary(const OvDbPolyline* boundary, bool excludeCrossing, double tol) {
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  Vorn::ErrorStatus es = loopFromPolyline(boundary, tol, v, b);
  return es != Vorn::eOK ? es : appendMPolygonLoop(v, b, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::appendLoopFromBoundary(const OvDb2dPolyline* boundary, bool excludeCrossing,
                                                       double tol) {
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  Vorn::ErrorStatus es = loopFrom2dPolyline(boundary, v, b);
  return es != Vorn::eOK ? es : appendMPolygonLoop(v, b, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::createLoops(const OvArray<OvGePoint2dArray>& loops,
                                            const OvArray<OvGeDoubleArray>& bulges, OvGeIntArray& rejected,
                                            bool excludeCrossing, double tol) {
  return mImp->createLoops(loops, bulges, rejected, excludeCrossing, tol);
}

Vorn::ErrorStatus OvDbMPolygon::createLoopsFromBoundaries(const OvArray<OvDbObjectId>& ids, OvGeIntArray& rejected,
                                                          bool excludeCrossing, double tol) {
  return mImp->createLoopsFromBoundaries(ids, rejected, excludeCrossing, tol);
}

namespace {
void deleteSubtree(OvDbMPolygonNode* node) {
  for (int i = node->children.length() - 1; i >= 0; --i) deleteSubtree(node->children[i]);
  delete node;
}
}  // namespace

// Frees everything below the node. The node itself goes only when it stands for no loop; one with
// a loop number stays, without children, because its parent's child array still points to it.
void OvDbMPolygon::deleteMPolygonTree(OvDbMPolygonNode* node) const {
  if (node == nullptr) return;
  for (int i = node->children.length() - 1; i >= 0; --i) deleteSubtree(node->children[i]);
  node->children.removeAll();
  if (node->loopIndex == -1) delete node;
}
