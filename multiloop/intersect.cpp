// Intersection with other entities: lines, arcs, circles and 2D and 3D
// polylines meet every loop edge through the geometry library; any other
// entity intersects itself with each edge in turn. The edges are taken in a
// shifted frame (world position minus the offset vector at the elevation, O)
// so that the numbers stay small; the other geometry is moved by -O and the
// points found are moved back by +O.
#include <cmath>
#include <memory>
#include <vector>

#include "host/db2dpolyline.h"
#include "host/db3dpolyline.h"
#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbcoords.h"
#include "host/dbellipse.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "host/gecircarc3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/geplane.h"
#include "multiloop/edit.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/planartests.h"

namespace me = multiloop::edit;

namespace {

// One loop edge in the shifted frame.
struct Edge {
  // Selects the valid member: segment when true, arc when false. The other keeps its default and
  // must not be read.
  bool straight = true;
  OvGeLineSeg3d segment;
  OvGeCircArc3d arc;
};

// Reads every loop's edges in the shifted frame; the first failing loop read
// is returned.
Vorn::ErrorStatus shiftedEdges(const OvDbMPolygon& poly, std::vector<Edge>& edges) {
  const OvGeVector3d normal = poly.normal();
  const OvGeVector2d o = poly.getOffsetVector();
  for (int i = 0; i < poly.numMPolygonLoops(); ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    Vorn::ErrorStatus es = poly.getMPolygonLoopAt(i, v, b);
    if (es != Vorn::eOK) return es;
    // Consecutive vertices are joined and no closing edge is added: five vertices give four edges,
    // fewer than two give none.
    for (int k = 0; k + 1 < v.length(); ++k) {
      // The offset comes off before the conversion to world axes, and the height passed below is
      // 0, not the elevation. With offset (1000, 2000), vertex (1005, 2003) becomes (5, 3). Adding
      // shiftVector() to a hit restores both parts.
      const OvGePoint2d p0(v[k].x - o.x, v[k].y - o.y), p1(v[k + 1].x - o.x, v[k + 1].y - o.y);
      Edge edge;
      const OvGePoint3d start = me::toWorld(p0, 0.0, normal), end = me::toWorld(p1, 0.0, normal);
      // The empty test has to come first, as an empty array means straight edges and has no b[k]
      // to read. A nearly zero bulge also counts as straight, because three almost collinear
      // points fix no usable circle.
      if (b.isEmpty() || std::fabs(b[k]) < mloop::kStraightBulge) {
        edge.segment.set(start, end);
      } else {
        edge.straight = false;
        edge.arc.set(start, me::toWorld(mloop::bulgeMidpoint(p0, p1, b[k]), 0.0, normal), end);
      }
      edges.push_back(edge);
    }
  }
  return Vorn::eOK;
}

// Opens the arc's range to a full turn on the same circle, which is how the arc tests extend an
// argument.
OvGeCircArc3d fullCircle(const OvGeCircArc3d& arc) {
  return OvGeCircArc3d(arc.center(), arc.normal(), arc.refVec(), arc.radius(), 0.0, 2 * M_PI);
}

// The angles are measured from refVec, which a translation leaves alone, so they carry over
// unchanged.
OvGeCircArc3d movedArc(const OvGeCircArc3d& arc, const OvGeVector3d& by) {
  return OvGeCircArc3d(arc.center() + by, arc.normal(), arc.refVec(), arc.radius(), arc.startAng(), arc.endAng());
}

}  // namespace

// Joins offset and elevation into one world vector. With normal (0, 0, 1), offset (100, 50) and
// elevation 5 it is (100, 50, 5). It has to match shiftedEdges(), which leaves out exactly these
// two parts.
OvGeVector3d OvDbImpMPolygon::shiftVector() const {
  OvGeVector3d shift;
  ovdbEcs2Wcs(OvGeVector3d(mOffset.x, mOffset.y, mHatch.elevation()), shift, mHatch.normal());
  return shift;
}

// The arc through the start, the bulge's midpoint and the end, all at the
// start's height, in world coordinates.
void OvDbImpMPolygon::bulgeArcTo3d(const OvGePoint3d& p1, const OvGePoint3d& p2, double bulge,
                                   const OvGeVector3d& normal, OvGeCircArc3d& arc) {
  const OvGePoint2d a(p1.x, p1.y), b(p2.x, p2.y);
  OvGePoint3d start, middle, end;
  // A bulge is defined in the plane, so the midpoint is found in 2D before the three points are
  // converted. The height of p2 is not used.
  const OvGePoint2d mid = mloop::bulgeMidpoint(a, b, bulge);
  ovdbEcs2Wcs(OvGePoint3d(a.x, a.y, p1.z), start, normal);
  ovdbEcs2Wcs(OvGePoint3d(mid.x, mid.y, p1.z), middle, normal);
  ovdbEcs2Wcs(OvGePoint3d(b.x, b.y, p1.z), end, normal);
  arc.set(start, middle, end);
}

Vorn::ErrorStatus OvDbImpMPolygon::intersectEdgesWithSegment(OvGeLineSeg3d segment, OvDb::Intersect mode,
                                                             const OvGePlane* plane, OvGePoint3dArray& points) const {
  const OvGeVector3d shift = shiftVector();
  const OvGeLineSeg3d moved(segment.startPoint() - shift, segment.endPoint() - shift);
  const OvGeLine3d unbounded(moved.startPoint(), moved.endPoint());
  // The argument is the segment passed in: these two modes replace it by the endless line through
  // its ends, and the others leave it bounded.
  const bool extend = mode == OvDb::kExtendArg || mode == OvDb::kExtendBoth;
  const OvGeLinearEnt3d& target = extend ? static_cast<const OvGeLinearEnt3d&>(unbounded) : moved;
  std::vector<Edge> edges;
  Vorn::ErrorStatus es = shiftedEdges(*mEntity, edges);
  for (const Edge& edge : edges) {
    OvGePoint3d p, q, p1, p2, q1, q2;
    int n = 0;
    if (edge.straight) {
      // With a plane, the two need not meet in space, but only as seen along its normal. Of the
      // two points returned, p lies on the loop edge and is kept; q lies on the argument.
      if (plane == nullptr ? edge.segment.intersectWith(target, p)
                           : edge.segment.projIntersectWith(target, plane->normal(), p, q)) {
        points.append(p + shift);
      }
      continue;
    }
    const bool hit = plane == nullptr ? edge.arc.intersectWith(target, n, p1, p2)
                                      : edge.arc.projIntersectWith(target, plane->normal(), n, p1, p2, q1, q2);
    if (!hit) continue;
    // n tells how many of the points are filled in: a line can cut an arc twice or touch it once.
    if (n >= 1) points.append(p1 + shift);
    if (n > 1) points.append(p2 + shift);
  }
  return es;
}

Vorn::ErrorStatus OvDbImpMPolygon::intersectEdgesWithArc(OvGeCircArc3d arc, OvDb::Intersect mode,
                                                         const OvGePlane* plane, OvGePoint3dArray& points,
                                                         bool asCircle) const {
  const OvGeVector3d shift = shiftVector();
  const OvGeCircArc3d moved = movedArc(arc, shift * -1.0);
  const OvGeCircArc3d circle = fullCircle(moved);
  const bool extend = asCircle || mode == OvDb::kExtendArg || mode == OvDb::kExtendBoth;
  const OvGeCircArc3d& argument = extend ? circle : moved;
  std::vector<Edge> edges;
  Vorn::ErrorStatus es = shiftedEdges(*mEntity, edges);
  for (const Edge& edge : edges) {
    OvGePoint3d c1, c2, q1, q2;
    int n = 0;
    if (edge.straight) {
      // The argument makes the call here, so the loop edge is the second operand and its points
      // come back in q1 and q2; c1 and c2, on the argument, are dropped.
      const bool hit = plane == nullptr
                           ? argument.intersectWith(edge.segment, n, q1, q2)
                           : argument.projIntersectWith(edge.segment, plane->normal(), n, c1, c2, q1, q2);
      if (!hit) continue;
      if (n >= 1) points.append(q1 + shift);
      if (n > 1) points.append(q2 + shift);
      continue;
    }
    if (plane == nullptr) {
      if (!argument.intersectWith(edge.arc, n, q1, q2)) continue;
      if (n >= 1) points.append(q1 + shift);
      if (n > 1) points.append(q2 + shift);
      continue;
    }
    // Arc against arc across a plane: through the database's entities.
    OvDbEllipse ellipse(edge.arc.center(), edge.arc.normal(), edge.arc.refVec() * edge.arc.radius(), 1.0,
                        edge.arc.startAng(), edge.arc.endAng());
    // The ellipse takes the edge's own reference vector as its major axis, so with a ratio of 1
    // the edge's angles pass to it unchanged. An arc entity has no such vector, and its angles
    // have to be turned below.
    std::unique_ptr<OvDbEntity> other;
    if (extend) {
      other = std::make_unique<OvDbCircle>(circle.center(), circle.normal(), circle.radius());
    } else {
      OvGeVector3d x = moved.refVec();
      auto temporary = std::make_unique<OvDbArc>(moved.center(), moved.normal(), moved.radius(), 0.0, 0.0);
      // The arc's angles are measured from its plane's own x axis.
      OvGeVector3d planeX = moved.normal().perpVector();
      planeX.normalize();
      // The signed angle from planeX to the reference vector about the normal. With normal (0, 0,
      // 1), planeX (1, 0, 0) and x (0, 1, 0) it is atan2(1, 0), or 90 degrees, so an arc from 0 to
      // 30 degrees is stored as 90 to 120.
      const double turn = std::atan2(planeX.crossProduct(x).dotProduct(moved.normal()), planeX.dotProduct(x));
      temporary->setStartAngle(moved.startAng() + turn);
      temporary->setEndAngle(moved.endAng() + turn);
      other = std::move(temporary);
    }
    // Kept apart from points, because these hits are still in the shifted frame while points holds
    // world coordinates.
    OvGePoint3dArray found;
    Vorn::ErrorStatus status = ellipse.intersectWith(other.get(), mode, *plane, found, 0, 0);
    if (status != Vorn::eOK) return status;
    for (const OvGePoint3d& p : found) points.append(p + shift);
  }
  return es;
}

// Adds no shift: intersectWithEntity() moves the line into the shifted frame beforehand and moves
// the chosen hit back itself.
Vorn::ErrorStatus OvDbImpMPolygon::intersectEdgesWithLine(const OvGeLine3d& line, OvGePoint3dArray& points) const {
  std::vector<Edge> edges;
  Vorn::ErrorStatus es = shiftedEdges(*mEntity, edges);
  for (const Edge& edge : edges) {
    OvGePoint3d p, p1, p2;
    int n = 0;
    if (edge.straight) {
      if (edge.segment.intersectWith(line, p)) points.append(p);
    } else if (edge.arc.intersectWith(line, n, p1, p2)) {
      if (n >= 1) points.append(p1);
      if (n > 1) points.append(p2);
    }
  }
  return es;
}

namespace {

// The positions of a polyline's vertices, opened for read through their ids
// when the polyline is in a database.
template <class Vertex, class Polyline>
Vorn::ErrorStatus vertexData(const Polyline& polyline, std::vector<OvGePoint3d>& positions,
                             std::vector<double>* bulges) {
  std::unique_ptr<OvDbObjectIterator> it(polyline.vertexIterator());
  if (!it) return Vorn::eOutOfMemory;
  for (it->start(); !it->done(); it->step()) {
    OvDbObject* object = it->entity();
    // Vertices of a polyline in a database must be opened before they are read and closed again
    // before the next step; otherwise the iterator's pointer is used directly.
    const bool opened = polyline.database() != nullptr;
    if (opened) {
      Vorn::ErrorStatus es = ovdbOpenOvDbObject(object, it->objectId(), OvDb::kForRead);
      if (es != Vorn::eOK) return es;
    }
    if (const Vertex* vertex = Vertex::cast(object); vertex != nullptr) {
      positions.push_back(vertex->position());
      // Decided at compile time, so that bulge() is not compiled for the 3D vertex type. One bulge
      // goes in per position, which keeps the indices of both arrays in step.
      if constexpr (std::is_same_v<Vertex, OvDb2dVertex>) {
        if (bulges != nullptr) bulges->push_back(vertex->bulge());
      }
    }
    if (opened) object->close();
  }
  return Vorn::eOK;
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::intersect2dPolylineEdges(const OvDb2dPolyline& polyline, OvDb::Intersect mode,
                                                            const OvGePlane* plane, OvGePoint3dArray& points) const {
  const int type = polyline.polyType();
  if (type < 0 || type > 3) return Vorn::eInvalidInput;
  // Types 2 and 3 are intersected as one spline; 0 and 1 go on segment by segment with their
  // bulges.
  if (type >= 2) return intersectSplinePath(polyline, mode, plane, points);
  std::vector<OvGePoint3d> positions;
  std::vector<double> bulges;
  Vorn::ErrorStatus es = vertexData<OvDb2dVertex>(polyline, positions, &bulges);
  if (es != Vorn::eOK) return es;
  // A closed polyline also has its closing segment, which is the last.
  if (polyline.isClosed() && positions.size() > 2) {
    positions.push_back(positions.front());
    // Keeps the arrays equally long; this zero is not read. With four vertices there are now five
    // positions, and the closing segment, j = 3, takes its bulge from the fourth vertex.
    bulges.push_back(0.0);
  }
  const OvGeVector3d normal = polyline.normal();
  const double elevation = polyline.elevation();
  es = Vorn::eOK;
  for (size_t j = 0; j + 1 < positions.size(); ++j) {
    // The requested extension goes to the last segment alone: with four positions, j runs from 0
    // to 2 and j = 2 takes mode. Extending an inner segment would report hits off the polyline.
    const OvDb::Intersect segmentMode = j + 2 == positions.size() ? mode : OvDb::kOnBothOperands;
    // Vertex positions are in the polyline's coordinate system, at its elevation.
    const OvGePoint3d a(positions[j].x, positions[j].y, elevation), b(positions[j + 1].x, positions[j + 1].y, elevation);
    if (std::fabs(bulges[j]) > 1e-10) {
      OvGeCircArc3d arc;
      bulgeArcTo3d(a, b, bulges[j], normal, arc);
      es = intersectEdgesWithArc(arc, segmentMode, plane, points, false);
    } else {
      OvGePoint3d wa, wb;
      ovdbEcs2Wcs(a, wa, normal);
      ovdbEcs2Wcs(b, wb, normal);
      es = intersectEdgesWithSegment(OvGeLineSeg3d(wa, wb), segmentMode, plane, points);
    }
  }
  return es;
}

Vorn::ErrorStatus OvDbImpMPolygon::intersect3dPolylineEdges(const OvDb3dPolyline& polyline, OvDb::Intersect mode,
                                                            const OvGePlane* plane, OvGePoint3dArray& points) const {
  const int type = polyline.polyType();
  if (type == OvDb::k3dQuadSplinePoly || type == OvDb::k3dCubicSplinePoly) {
    return intersectSplinePath(polyline, mode, plane, points);
  }
  if (type != OvDb::k3dSimplePoly) return Vorn::eInvalidInput;
  std::vector<OvGePoint3d> positions;
  Vorn::ErrorStatus es = vertexData<OvDb3dPolylineVertex>(polyline, positions, nullptr);
  if (es != Vorn::eOK) return es;
  // 3D vertex positions are already in world coordinates and have no bulges, so repeating the
  // first one is enough to add the closing segment.
  if (polyline.isClosed() && positions.size() > 2) positions.push_back(positions.front());
  for (size_t j = 0; j + 1 < positions.size(); ++j) {
    const OvDb::Intersect segmentMode = j + 2 == positions.size() ? mode : OvDb::kOnBothOperands;
    es = intersectEdgesWithSegment(OvGeLineSeg3d(positions[j], positions[j + 1]), segmentMode, plane, points);
    if (es != Vorn::eOK) return es;
  }
  return Vorn::eOK;
}

// Each loop edge as a new line or arc in world coordinates (no shift).
Vorn::ErrorStatus OvDbImpMPolygon::edgeEntities(std::vector<std::unique_ptr<OvDbEntity>>& edges) const {
  const OvGeVector3d normal = mHatch.normal();
  // The elevation goes in here, unlike in shiftedEdges(), because these entities meet others at
  // their true place.
  const double elevation = mHatch.elevation();
  for (int i = 0; i < mLoops->countLoops(); ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    Vorn::ErrorStatus es = mLoops->getLoop(i, v, b, false);
    if (es != Vorn::eOK) return es;
    for (int k = 0; k + 1 < v.length(); ++k) {
      if (mloop::isStraightEdge(b, k)) {
        auto line = std::make_unique<OvDbLine>(me::toWorld(v[k], elevation, normal), me::toWorld(v[k + 1], elevation, normal));
        line->setNormal(normal);
        edges.push_back(std::move(line));
        continue;
      }
      // The arc is worked out in plane coordinates. Only its centre needs converting, since radius
      // and angles hold in any plane with the same normal.
      const me::EdgeArc arc = me::edgeArc(v[k], v[k + 1], b[k]);
      edges.push_back(std::make_unique<OvDbArc>(me::toWorld(arc.center, elevation, normal), normal, arc.radius,
                                                arc.startAngle, arc.endAngle));
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::intersectSplinePath(const OvDbCurve& curve, OvDb::Intersect mode,
                                                       const OvGePlane* plane, OvGePoint3dArray& points) const {
  OvDbSpline* made = nullptr;
  Vorn::ErrorStatus es = curve.getSpline(made);
  if (es != Vorn::eOK) return es;
  // The new spline belongs to this method and is freed on the returns below.
  std::unique_ptr<OvDbSpline> spline(made);
  // The spline makes the calls below, so extending the argument of the original request means
  // extending the caller here.
  if (mode == OvDb::kExtendArg || mode == OvDb::kExtendBoth) mode = OvDb::kExtendThis;
  std::vector<std::unique_ptr<OvDbEntity>> edges;
  es = edgeEntities(edges);
  if (es != Vorn::eOK) return es;
  for (const auto& edge : edges) {
    es = plane != nullptr ? spline->intersectWith(edge.get(), mode, *plane, points, 0, 0)
                          : spline->intersectWith(edge.get(), mode, points, 0, 0);
  }
  return es;
}

Vorn::ErrorStatus OvDbImpMPolygon::intersectWithEntity(const OvDbEntity* other, OvDb::Intersect mode,
                                                       const OvGePlane* plane, OvGePoint3dArray& points,
                                                       int64_t thisMarker, int64_t otherMarker) const {
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  if (other == nullptr) return Vorn::eNullEntityPointer;
  // A negative marker, or the polygon tested against itself, gives no points and counts as
  // success.
  if (thisMarker < 0 || other == mEntity) return Vorn::eOK;

  if (const OvDbLine* line = OvDbLine::cast(other)) {
    return intersectEdgesWithSegment(OvGeLineSeg3d(line->startPoint(), line->endPoint()), mode, plane, points);
  }
  if (const OvDbArc* arc = OvDbArc::cast(other)) {
    // An arc entity's angles start at its plane's own x axis, so that axis has to be the reference
    // vector for them to pass unchanged. intersectEdgesWithArc() relies on the same axis when it
    // builds an arc entity.
    OvGeVector3d ref = arc->normal().perpVector();
    ref.normalize();
    return intersectEdgesWithArc(
        OvGeCircArc3d(arc->center(), arc->normal(), ref, arc->radius(), arc->startAngle(), arc->endAngle()), mode,
        plane, points, false);
  }
  if (const OvDbCircle* circle = OvDbCircle::cast(other)) {
    OvGeCircArc3d full;
    full.set(circle->center(), circle->normal(), circle->radius());
    return intersectEdgesWithArc(full, mode, plane, points, true);
  }
  if (const OvDb2dPolyline* polyline = OvDb2dPolyline::cast(other)) {
    return intersect2dPolylineEdges(*polyline, mode, plane, points);
  }
  if (const OvDb3dPolyline* polyline = OvDb3dPolyline::cast(other)) {
    return intersect3dPolylineEdges(*polyline, mode, plane, points);
  }

  // Any other entity intersects itself with each edge (it is the one
  // extended in this reversed call).
  const OvDb::Intersect reversed =
      mode == OvDb::kExtendArg || mode == OvDb::kExtendBoth ? OvDb::kExtendThis : mode;
  std::vector<std::unique_ptr<OvDbEntity>> edges;
  es = edgeEntities(edges);
  if (es != Vorn::eOK) return es;
  // Points the caller already held are left alone; the correction below starts at the first one
  // added here.
  const int before = points.length();
  for (const auto& edge : edges) {
    es = plane != nullptr ? other->intersectWith(edge.get(), reversed, *plane, points, otherMarker, thisMarker)
                          : other->intersectWith(edge.get(), reversed, points, otherMarker, thisMarker);
    if (es != Vorn::eOK) return es;
  }
  if (plane == nullptr) return Vorn::eOK;

  // Each point found on the other entity moves onto the polygon's edge that
  // its projection line meets nearest to it.
  const OvGeVector3d shift = shiftVector();
  const OvGeVector3d direction = plane->normal();
  // In the shifted frame the polygon's plane passes through the origin, since the shift has taken
  // out the elevation.
  const OvGePlane shiftedPlane(OvGePoint3d::kOrigin, mHatch.normal());
  for (int k = before; k < points.length(); ++k) {
    // With a horizontal plane through the origin, shift (100, 50, 5) and a found point (102, 50,
    // 9), the shifted point is (2, 0, 4) and q is (2, 0, 0). The vertical line through q meets a
    // horizontal polygon's edge at (2, 0, 0), and adding the shift gives (102, 50, 5).
    const OvGePoint3d q = plane->closestPointTo(points[k] - shift);
    OvGePoint3dArray hits;
    es = intersectEdgesWithLine(OvGeLine3d(q, direction), hits);
    if (es != Vorn::eOK) return es;
    // Where the projection line meets no edge, the point stays as it was found.
    if (hits.isEmpty()) continue;
    OvGePoint3d target = q;
    shiftedPlane.project(q, direction, target);
    OvGePoint3d best = hits[0];
    for (const OvGePoint3d& h : hits) {
      // Several hits arise when the projection line runs within the polygon's plane and crosses
      // more than one edge. The strict comparison keeps the earlier hit when two are equally near.
      if (h.distanceTo(target) < best.distanceTo(target)) best = h;
    }
    points[k] = best + shift;
  }
  return Vorn::eOK;
}
