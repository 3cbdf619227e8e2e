// The editing protocol: the entity of one boundary edge, object snaps on an
// edge, grip and stretch points and moving them, and explode. Each works loop
// by loop through temporary host curves built from the loop's vertices and
// bulges, and lets the host's curve code do the geometric work.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbcoords.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gematrix3d.h"
#include "host/gevector3d.h"
#include "multiloop/edit.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/loopgeom.h"
#include "multiloop/planartests.h"

namespace multiloop::edit {

// With b the tangent of a quarter of the swept angle, k is the cotangent of half of it, which
// places the centre on the chord's perpendicular bisector. From (0,0) to (2,0) with b = 0.5, k is
// 0.75, the centre (1, 0.75) and the radius 1.25. b must not be zero, so callers sort out straight
// edges first.
EdgeArc edgeArc(const OvGePoint2d& p0, const OvGePoint2d& p1, double b) {
  EdgeArc arc;
  const double k = (1 / b - b) / 2;
  arc.center.set((p0.x + p1.x - (p1.y - p0.y) * k) / 2, ((p1.x - p0.x) * k + (p0.y + p1.y)) / 2);
  arc.radius = std::hypot(p0.x - arc.center.x, p0.y - arc.center.y);
  const double a0 = mloop::directionAngle(arc.center.x, arc.center.y, p0.x, p0.y);
  const double a1 = mloop::directionAngle(arc.center.x, arc.center.y, p1.x, p1.y);
  // Host arcs run counterclockwise from start to end, so an edge with a negative bulge swaps its
  // two ends.
  arc.startAngle = b > 0 ? a0 : a1;
  arc.endAngle = b > 0 ? a1 : a0;
  return arc;
}

// A circle is held as two half turns: start, opposite point, start again, with equal bulges of
// exactly 1 or -1. The comparison has no tolerance, so a nearly round loop is treated as an
// ordinary one.
bool isCircleLoop(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges) {
  if (vertices.length() != 3 || bulges.length() != 3) return false;
  return bulges[0] == bulges[1] && bulges[1] == bulges[2] && std::fabs(bulges[0]) == 1.0;
}

OvGePoint3d toWorld(const OvGePoint2d& p, double z, const OvGeVector3d& normal) {
  OvGePoint3d world;
  ovdbEcs2Wcs(OvGePoint3d(p.x, p.y, z), world, normal);
  return world;
}

}  // namespace multiloop::edit

namespace me = multiloop::edit;

namespace {

// The loop and edge of a boundary marker; false when it names no edge.
bool edgeOfMarker(const OvDbImpMPolygon& imp, int64_t marker, int& loop, int& edge) {
  // The upper bound keeps the narrowing to int from turning a large 64-bit marker into a
  // different, valid one.
  if (marker <= 0 || marker > 0x7FFFFFFF) return false;
  if (imp.getLoopAtGsMarker(static_cast<int>(marker), loop) != Vorn::eOK) return false;
  if (loop >= imp.loops().countLoops()) return false;
  // Takes off the edges of the earlier loops to leave a zero-based edge. With loops of 5 and 4
  // vertices, marker 6 starts as 5, loses 4 and names edge 1 of loop 1.
  int64_t e = marker - 1;
  for (int i = 0; i < loop; ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    imp.loops().getLoop(i, v, b, true);
    e -= v.length() - 1;
  }
  edge = static_cast<int>(e);
  return true;
}

// A new line or arc for edge j of a loop in the plane at height z.
OvDbEntity* edgeCurve(const OvGePoint2dArray& v, const OvGeDoubleArray& b, int j, double z,
                      const OvGeVector3d& normal) {
  // The caller owns the new curve: subSubentPtr hands it on, while the snap code holds it in a
  // unique_ptr.
  if (mloop::isStraightEdge(b, j)) {
    auto* line = new OvDbLine(me::toWorld(v[j], z, normal), me::toWorld(v[j + 1], z, normal));
    line->setNormal(normal);
    return line;
  }
  const me::EdgeArc arc = me::edgeArc(v[j], v[j + 1], b[j]);
  auto* curve = new OvDbArc(me::toWorld(arc.center, z, normal), normal, arc.radius, arc.startAngle, arc.endAngle);
  return curve;
}

// A temporary polyline in the entity's plane through the given vertices.
void fillPolyline(OvDbPolyline& polyline, const OvGePoint2dArray& v, const OvGeDoubleArray& b, int count,
                  const OvGeVector3d& normal, double elevation) {
  // Vertices beyond the bulge array become straight. A count below the number of vertices lets
  // movePoints leave off the repeated closing vertex.
  polyline.setNormal(normal);
  polyline.setElevation(elevation);
  for (int i = 0; i < count; ++i) {
    polyline.addVertexAt(static_cast<unsigned int>(i), v[i], i < b.length() ? b[i] : 0.0, -1, -1, 0);
  }
}

// One loop touched by a move, kept as it was before removal so that a rollback can put it back.
// The indices stay in the numbering of the whole entity; subtracting first makes them local to the
// loop.
struct Selection {
  int loop = 0;
  int first = 0;  // the list index of the loop's first point
  std::vector<int> indices;
  OvGePoint2dArray vertices;  // relative, as removed
  OvGeDoubleArray bulges;
  bool excluded = false;
};

}  // namespace

void OvDbImpMPolygon::saveAs(OvGiWorldDraw*, OvDb::SaveType) {}

// A positive marker of an edge names that edge: the path's index is the
// marker itself.
Vorn::ErrorStatus OvDbImpMPolygon::subGetSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker,
                                                              const OvGePoint3d&, const OvGeMatrix3d&, int& numPaths,
                                                              OvDbFullSubentPath*& paths, int,
                                                              OvDbObjectId*) const {
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  numPaths = 0;
  paths = nullptr;
  if (es != Vorn::eOK) return es;
  if (gsMarker <= 0) return Vorn::eInvalidInput;
  // Asking for another subentity type is no error, it just yields no paths. A positive marker is
  // not checked against the loops here; subSubentPtr returns null if it names no edge.
  if (type != OvDb::kEdgeSubentType) return Vorn::eOK;
  // The array is allocated with new[] and passes to the caller.
  paths = new OvDbFullSubentPath[1]{OvDbFullSubentPath(mEntity->objectId(), OvDb::kEdgeSubentType, gsMarker)};
  numPaths = 1;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::subGetGsMarkersAtSubentPath(const OvDbFullSubentPath&, OvArray<int64_t>&) const {
  return Vorn::eNotImplementedYet;
}

// Returns a new curve in absolute position that the caller owns, or null when the path names no
// edge of the boundary.
OvDbEntity* OvDbImpMPolygon::subSubentPtr(const OvDbFullSubentPath& path) const {
  if (path.subentId().type() != OvDb::kEdgeSubentType) return nullptr;
  int loop = 0, edge = 0;
  if (!edgeOfMarker(*this, path.subentId().index(), loop, edge)) return nullptr;
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  if (mLoops->getLoop(loop, v, b, false) != Vorn::eOK || edge < 0 || edge + 1 >= v.length()) return nullptr;
  OvDbEntity* curve = edgeCurve(v, b, edge, mHatch.elevation(), mHatch.normal());
  curve->setPropertiesFrom(mEntity, true);
  return curve;
}

Vorn::ErrorStatus OvDbImpMPolygon::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t marker, const OvGePoint3d& pick,
                                                     const OvGePoint3d& last, const OvGeMatrix3d& view,
                                                     OvGePoint3dArray& snaps, OvDbIntArray& geomIds) const {
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  // Other snap modes succeed without adding points.
  switch (mode) {
    case OvDb::kOsModeEnd: case OvDb::kOsModeMid: case OvDb::kOsModeCen: case OvDb::kOsModeQuad:
    case OvDb::kOsModePerp: case OvDb::kOsModeTan: case OvDb::kOsModeNear:
      break;
    default:
      return Vorn::eOK;
  }
  int loop = 0, edge = 0;
  if (mLoops->countLoops() == 0 || !edgeOfMarker(*this, marker, loop, edge)) return Vorn::eOK;
  OvGePoint2dArray v;
  OvGeDoubleArray b;
  es = mLoops->getLoop(loop, v, b, true);
  if (es != Vorn::eOK) return es;
  if (edge < 0 || edge + 1 >= v.length()) return Vorn::eOK;
  const OvGeVector3d normal = mHatch.normal();
  OvGeVector3d shift;
  // The edge is built from relative vertices at height zero, and this shift carries both the
  // offset and the elevation. The pick and last points move back by it before the host call, and
  // the snaps found move forward by it afterwards.
  ovdbEcs2Wcs(OvGeVector3d(mOffset.x, mOffset.y, mHatch.elevation()), shift, normal);
  std::unique_ptr<OvDbEntity> curve(edgeCurve(v, b, edge, 0.0, normal));
  OvGePoint3dArray found;
  es = curve->getOsnapPoints(mode, marker, pick - shift, last - shift, view, found, geomIds);
  for (const OvGePoint3d& p : found) snaps.append(p + shift);
  return es;
}

// Sets the numbering that movePoints relies on. Grips start with one entry for the whole entity,
// then give two per edge, loop by loop; stretch points have no leading entry and give one per
// edge.
Vorn::ErrorStatus OvDbImpMPolygon::collectPoints(OvGePoint3dArray& points, bool grips) const {
  Vorn::ErrorStatus es = mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  const OvGeVector3d normal = mHatch.normal();
  if (grips) {
    if (mHatch.numLoops() == 0) {
      points.append(OvGePoint3d(0, 0, 0));
    } else {
      OvDbIntArray modes, ids;
      const int before = points.length();
      es = mHatch.getGripPoints(points, modes, ids);
      if (es != Vorn::eOK) return es;
      OvGeVector3d shift;
      ovdbEcs2Wcs(OvGeVector3d(mOffset.x, mOffset.y, 0), shift, normal);
      // The hatch knows only relative loops, so its grip needs the offset added.
      if (points.length() > before) points[before] += shift;
    }
  }
  const int count = mLoops->countLoops();
  for (int i = 0; i < count; ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    if (mLoops->getLoop(i, v, b, false) != Vorn::eOK) continue;
    OvDbPolyline polyline;
    fillPolyline(polyline, v, b, v.length(), normal, mHatch.elevation());
    OvDbIntArray modes, ids;
    es = grips ? polyline.getGripPoints(points, modes, ids) : polyline.getStretchPoints(points);
    if (es != Vorn::eOK) return es;
    // The polyline is left open with the first vertex repeated at its end, so its last point
    // duplicates the first and is dropped.
    if (!points.isEmpty()) points.removeLast();
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::movePoints(const OvDbIntArray& indices, const OvGeVector3d& offset, bool grips) {
  if (indices.isEmpty() || offset.isZeroLength()) return Vorn::eOK;
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  // Grip 0 stands for the whole polygon, so its presence moves everything and the other indices
  // are ignored.
  if (grips && std::find(indices.begin(), indices.end(), 0) != indices.end()) {
    return mEntity->transformBy(OvGeMatrix3d::translation(offset));
  }

  std::vector<int> sorted(indices.begin(), indices.end());
  // Sorted indices let one pass over the loops hand each index to its owner.
  std::sort(sorted.begin(), sorted.end());
  std::vector<Selection> records;
  size_t next = 0;
  int boundary = grips ? 1 : 0;
  const int count = mLoops->countLoops();
  for (int i = 0; i < count && next < sorted.size(); ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    mLoops->getLoop(i, v, b, true);
    const int first = boundary;
    // Each loop owns the indices from first up to but not including boundary. With loops of 5 and
    // 4 vertices, grips 1 to 8 belong to loop 0 and 9 to 14 to loop 1; as stretch points the
    // ranges are 0 to 3 and 4 to 6.
    boundary += (grips ? 2 : 1) * (v.length() - 1);
    Selection selection;
    while (next < sorted.size() && sorted[next] < boundary) {
      // Negative stretch indices and grip indices below 1 are dropped here; those past the last
      // loop are never reached.
      if (sorted[next] >= first) selection.indices.push_back(sorted[next]);
      ++next;
    }
    if (selection.indices.empty()) continue;
    selection.loop = i;
    selection.first = first;
    records.push_back(std::move(selection));
  }
  if (records.empty()) return Vorn::eOK;

  // Must be read before the loops are taken out. A polygon that already had crossings may keep
  // them, so the crossing tests below are skipped for it.
  const bool crossingBefore = mLoops->hasCrossingLoop();
  // Going from the highest loop down keeps the lower recorded indices valid. All touched loops
  // leave before any returns, so a moved loop is not tested against the old shape of itself or of
  // another moved loop.
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    const OvDbMPolygonLoop* record = mLoops->loopAt(r->loop);
    r->excluded = record != nullptr && record->direction == OvDbMPolygon::kExcludedLoop;
    mLoops->getLoop(r->loop, r->vertices, r->bulges, true);
    mLoops->removeLoop(r->loop);
  }

  const OvGeVector3d normal = mHatch.normal();
  const double elevation = mHatch.elevation();
  std::vector<int> inserted;
  auto absolute = [this](const OvGePoint2dArray& relative) {
    OvGePoint2dArray out = relative;
    for (OvGePoint2d& p : out) p += mOffset;
    return out;
  };
  // Runs once, after the last loop is back, on success and on rollback alike. The loops are
  // settled before the hatch is evaluated from them.
  auto settle = [this]() {
    mLoops->rebuildAndSettle();
    mHatch.evaluateHatch(true);
  };
  // Undoes the new loops from the highest index down, then reinserts the saved ones in ascending
  // order, so each lands at its old index. It passes the status through, so a failing step can
  // return it directly.
  auto rollback = [&](Vorn::ErrorStatus status) {
    for (auto at = inserted.rbegin(); at != inserted.rend(); ++at) mLoops->removeLoop(*at);
    for (const Selection& r : records) {
      mEntity->insertMPolygonLoopAt(r.loop, absolute(r.vertices), r.bulges, false, 1e-6);
      if (r.excluded) setLoopDirection(r.loop, OvDbMPolygon::kExcludedLoop);
    }
    settle();
    return status;
  };

  // A circle gripped alone is rebuilt as a circle, since moving single polyline vertices could
  // leave it out of round. One grip changes the radius; several move the centre.
  if (grips && records.size() == 1 && me::isCircleLoop(records[0].vertices, records[0].bulges)) {
    const Selection& r = records[0];
    const OvGePoint2dArray v = absolute(r.vertices);
    OvGeVector3d planeOffset;
    ovdbWcs2Ecs(offset, planeOffset, normal);
    OvGePoint3d centre((v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, elevation + planeOffset.z);
    double radius = v[0].distanceTo(v[1]) / 2;
    if (r.indices.size() == 1) {
      OvDbPolyline polyline;
      fillPolyline(polyline, v, r.bulges, 2, normal, elevation);
      polyline.setClosed(true);
      OvGePoint3dArray gripPoints;
      OvDbIntArray modes, ids;
      es = polyline.getGripPoints(gripPoints, modes, ids);
      const int at = r.indices[0] - r.first;
      if (es != Vorn::eOK) return rollback(es);
      if (at < 0 || at >= gripPoints.length()) return rollback(Vorn::eInvalidIndex);
      OvGePoint3d moved;
      // The new radius is the distance in the plane from the old centre to the dragged grip. With
      // centre (0,0) and a grip at (5,0), an offset of (0,12) gives (5,12) and so a radius of 13.
      ovdbWcs2Ecs(gripPoints[at] + offset, moved, normal);
      radius = std::hypot(moved.x - centre.x, moved.y - centre.y);
    } else {
      centre.x += planeOffset.x;
      centre.y += planeOffset.y;
    }
    OvGePoint3d worldCentre;
    ovdbEcs2Wcs(centre, worldCentre, normal);
    OvDbCircle circle(worldCentre, normal, radius);
    OvGePoint3d worldS, worldT, s, t;
    circle.getStartPoint(worldS);
    circle.getPointAtParam(M_PI, worldT);
    ovdbWcs2Ecs(worldS, s, normal);
    ovdbWcs2Ecs(worldT, t, normal);
    OvGePoint2dArray loop;
    // Only x and y are kept, so a drag out of the plane does not change the elevation.
    loop.append(OvGePoint2d(s.x, s.y));
    loop.append(OvGePoint2d(t.x, t.y));
    loop.append(OvGePoint2d(s.x, s.y));
    OvGeDoubleArray bulges;
    for (int i = 0; i < 3; ++i) bulges.append(1.0);
    if (!crossingBefore && mEntity->selfCrosses(loop, bulges, 1e-6)) return rollback(Vorn::eInvalidInput);
    es = mLoops->insertLoop(r.loop, loop, bulges, crossingBefore, false);
    if (es != Vorn::eOK) return rollback(es);
    inserted.push_back(r.loop);
    if (r.excluded) {
      setLoopDirection(r.loop, OvDbMPolygon::kExcludedLoop);
    } else {
      // The new loop is built with bulges of 1 whichever way the old one ran, so the direction is
      // taken from the saved vertices.
      setLoopDirection(r.loop, mloop::isClockwiseLoop(r.vertices, r.bulges) ? OvDbMPolygon::kClockwiseLoop
                                                                            : OvDbMPolygon::kCounterClockwiseLoop);
    }
    settle();
    return Vorn::eOK;
  }

  // Records are in ascending loop order, so each insertion finds the lower loops already back in
  // place and its index is right.
  for (const Selection& r : records) {
    const OvGePoint2dArray v = absolute(r.vertices);
    OvDbPolyline polyline;
    // The closing vertex is left out and the polyline closed instead, so that moving the first
    // vertex carries both edges that meet there.
    fillPolyline(polyline, v, r.bulges, v.length() - 1, normal, elevation);
    polyline.setClosed(true);
    OvDbIntArray own;
    // Grip 11 of a loop whose first index is 9 becomes the polyline's grip 2.
    for (int index : r.indices) own.append(index - r.first);
    es = grips ? polyline.moveGripPointsAt(own, offset) : polyline.moveStretchPointsAt(own, offset);
    if (es != Vorn::eOK) return rollback(es);
    OvGePoint2dArray moved;
    OvGeDoubleArray bulges;
    for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
      OvGePoint2d p;
      double bulge = 0;
      polyline.getPointAt(i, p);
      polyline.getBulgeAt(i, bulge);
      moved.append(p);
      bulges.append(bulge);
    }
    if (moved.isEmpty()) return rollback(Vorn::eInvalidInput);
    // Restores the stored form, in which the first vertex and its bulge are repeated at the end.
    moved.append(moved.first());
    bulges.append(bulges.first());
    if (!crossingBefore &&
        (mEntity->selfCrosses(moved, bulges, 1e-6) || mEntity->loopCrossesItself(moved, bulges, 1e-6))) {
      return rollback(Vorn::eInvalidInput);
    }
    es = mLoops->insertLoop(r.loop, moved, bulges, crossingBefore, false);
    if (es != Vorn::eOK) return rollback(es);
    inserted.push_back(r.loop);
    if (r.excluded) setLoopDirection(r.loop, OvDbMPolygon::kExcludedLoop);
  }
  settle();
  return Vorn::eOK;
}

// Yields one new entity per readable loop, a circle or a closed polyline, and hands their
// ownership to the caller. Loops that cannot be read are skipped without failing the call.
Vorn::ErrorStatus OvDbImpMPolygon::subExplode(OvDbVoidPtrArray& entities) const {
  const OvGeVector3d normal = mHatch.normal();
  const double elevation = mHatch.elevation();
  const int count = mLoops->countLoops();
  for (int i = 0; i < count; ++i) {
    OvGePoint2dArray v;
    OvGeDoubleArray b;
    if (mLoops->getLoop(i, v, b, false) != Vorn::eOK) continue;
    if (me::isCircleLoop(v, b)) {
      const OvGePoint2d centre((v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2);
      entities.append(new OvDbCircle(me::toWorld(centre, elevation, normal), normal, v[0].distanceTo(v[1]) / 2));
      continue;
    }
    auto* polyline = new OvDbPolyline();
    fillPolyline(*polyline, v, b, v.length(), normal, elevation);
    polyline->setClosed(true);
    entities.append(polyline);
  }
  return Vorn::eOK;
}
