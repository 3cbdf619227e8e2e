/*
 * Implements a polyline whose owned vertex objects hold their points directly, without the shared
 * normal, elevation and bulges of a planar one. End points, extents and object snaps are computed
 * straight from the vertex list, whose order is the order along the curve. Closure is just a flag,
 * and the segment from the last vertex back to the first is formed where it is needed. Appending,
 * iterating and registering go through the vertex-list helpers, which receive the polyline as
 * owner.
 */
#include "host/db3dpolyline.h"

#include <limits>

#include "host/dbextents.h"
#include "host/dbspline.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/entities/dbvertexlist.h"

namespace db = standin::host::db;

STANDIN_DB_CONS_MEMBERS(OvDb3dPolylineVertex, OvDbEntity, u"VERTEX")
STANDIN_DB_CONS_MEMBERS(OvDb3dPolyline, OvDbCurve, u"POLYLINE")

OvDb3dPolylineVertex::OvDb3dPolylineVertex() = default;
OvDb3dPolylineVertex::OvDb3dPolylineVertex(const OvGePoint3d& position) : mPosition(position) {}
OvDb3dPolylineVertex::~OvDb3dPolylineVertex() = default;

// The type is fixed, with no member behind it.
OvDb::Vertex3dType OvDb3dPolylineVertex::vertexType() const { return OvDb::k3dSimpleVertex; }
OvGePoint3d OvDb3dPolylineVertex::position() const { return mPosition; }

Vorn::ErrorStatus OvDb3dPolylineVertex::setPosition(const OvGePoint3d& position) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mPosition = position;
  return status;
}

OvDb3dPolyline::OvDb3dPolyline() = default;

OvDb3dPolyline::OvDb3dPolyline(OvDb::Poly3dType type, const OvGePoint3dArray& vertices, bool closed)
    : mType(type), mClosed(closed) {
  // Each point gets a vertex object of its own, owned by the list, in the order given. The closed
  // flag supplies the last segment, so the first point need not be repeated.
  for (const OvGePoint3d& p : vertices) mVertices.push_back(std::make_unique<OvDb3dPolylineVertex>(p));
}

OvDb3dPolyline::~OvDb3dPolyline() = default;

OvDb::Poly3dType OvDb3dPolyline::polyType() const { return mType; }

Vorn::ErrorStatus OvDb3dPolyline::setPolyType(OvDb::Poly3dType type) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mType = type;
  return status;
}

bool OvDb3dPolyline::isClosed() const { return mClosed; }

Vorn::ErrorStatus OvDb3dPolyline::setClosed(bool closed) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mClosed = closed;
  return status;
}

Vorn::ErrorStatus OvDb3dPolyline::appendVertex(OvDbObjectId& vertexId, OvDb3dPolylineVertex* vertex) {
  return db::appendOwnedVertex(*this, mVertices, vertexId, vertex);
}

Vorn::ErrorStatus OvDb3dPolyline::appendVertex(OvDb3dPolylineVertex* vertex) {
  OvDbObjectId id;
  return appendVertex(id, vertex);
}

void OvDb3dPolyline::registerVertices() const { db::registerOwnedVertices(*this, mVertices); }

// The caller must delete the returned iterator.
OvDbObjectIterator* OvDb3dPolyline::vertexIterator() const {
  return new OvDbObjectIterator(db::ownedVertexList(*this, mVertices));
}

Vorn::ErrorStatus OvDb3dPolyline::getStartPoint(OvGePoint3d& point) const {
  if (mVertices.empty()) return Vorn::eDegenerateGeometry;
  point = mVertices.front()->position();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb3dPolyline::getEndPoint(OvGePoint3d& point) const {
  if (mVertices.empty()) return Vorn::eDegenerateGeometry;
  // A closed curve ends where it began: with vertices A, B, C the end point is A, while the open
  // polyline ends at C.
  point = mClosed ? mVertices.front()->position() : mVertices.back()->position();
  return Vorn::eOK;
}

// The uniform clamped B-spline of degree 2 or 3 with the vertices as control
// points (a closed polyline repeats its first vertex at the end).
Vorn::ErrorStatus OvDb3dPolyline::getSpline(OvDbSpline*& spline) const {
  // Cleared first so the caller sees null on each path that returns an error. A type that is
  // neither quadratic nor cubic has degree 0 here and stops at eNotApplicable, as does a point
  // list from which clampedSpline() makes no curve.
  spline = nullptr;
  const int degree = mType == OvDb::k3dQuadSplinePoly ? 2 : mType == OvDb::k3dCubicSplinePoly ? 3 : 0;
  if (degree == 0) return Vorn::eNotApplicable;
  OvGePoint3dArray points;
  for (const auto& vertex : mVertices) points.append(vertex->position());
  if (mClosed && !points.isEmpty()) points.append(points.first());
  spline = db::clampedSpline(degree, points, mClosed);
  return spline != nullptr ? Vorn::eOK : Vorn::eNotApplicable;
}

Vorn::ErrorStatus OvDb3dPolyline::subTransformBy(const OvGeMatrix3d& transform) {
  for (auto& vertex : mVertices) vertex->setPosition(vertex->position().transformBy(transform));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb3dPolyline::subGetGeomExtents(OvDbExtents& extents) const {
  if (mVertices.empty()) return Vorn::eInvalidExtents;
  // A B-spline lies within the box of its control points, which are the
  // vertices here, so one box serves every kind.
  for (const auto& vertex : mVertices) extents.addPoint(vertex->position());
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb3dPolyline::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                                    const OvGePoint3d&, const OvGeMatrix3d&,
                                                    OvGePoint3dArray& snapPoints, OvDbIntArray&) const {
  const size_t n = mVertices.size();
  // Fewer than two vertices make no segment, and with none at all the n - 1 below would wrap to a
  // huge value. That case and the modes not handled here add no snap point but still return eOK.
  if (n < 2 || (mode != OvDb::kOsModeEnd && mode != OvDb::kOsModeMid && mode != OvDb::kOsModeNear)) {
    return Vorn::eOK;
  }
  // Four vertices give three segments when open and four when closed.
  const size_t segments = mClosed ? n : n - 1;
  size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  OvGePoint3d nearest;
  for (size_t i = 0; i < segments; ++i) {
    // The modulus closes the loop: for i = 3 of four vertices the segment ends at vertex 0. In an
    // open polyline i + 1 stays below n.
    const OvGeLineSeg3d segment(mVertices[i]->position(), mVertices[(i + 1) % n]->position());
    const OvGePoint3d closest = segment.closestPointTo(pickPoint);
    // Strictly smaller, so at equal distance the earlier segment stays chosen. The infinite
    // starting value lets the first segment at a finite distance win.
    if (closest.distanceTo(pickPoint) < bestDistance) {
      bestDistance = closest.distanceTo(pickPoint);
      best = i;
      nearest = closest;
    }
  }
  const OvGePoint3d a = mVertices[best]->position(), b = mVertices[(best + 1) % n]->position();
  // Both ends of the nearest segment are added, not just the one closer to the pick point.
  if (mode == OvDb::kOsModeEnd) {
    snapPoints.append(a);
    snapPoints.append(b);
  } else if (mode == OvDb::kOsModeMid) {
    snapPoints.append(a + (b - a) * 0.5);
  } else {
    snapPoints.append(nearest);
  }
  return Vorn::eOK;
}
