// The curves' geometry: parameters, extents, grips, snaps, explode and
// intersections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/db2dpolyline.h"
#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbdatabase.h"
#include "host/dbellipse.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/dbsymtb.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"

namespace {

// Uses EXPECT, so a mismatch prints the corner found and the test goes on to its remaining checks.
void expectBox(const OvDbExtents& box, OvGePoint3d min, OvGePoint3d max) {
  EXPECT_TRUE(box.minPoint().isEqualTo(min, OvGeTol(1e-9, 1e-9)))
      << box.minPoint().x << "," << box.minPoint().y << "," << box.minPoint().z;
  EXPECT_TRUE(box.maxPoint().isEqualTo(max, OvGeTol(1e-9, 1e-9)))
      << box.maxPoint().x << "," << box.maxPoint().y << "," << box.maxPoint().z;
}

// A closed square 0..10 whose last side is a half circle bulging outwards.
std::unique_ptr<OvDbPolyline> squareWithArc() {
  auto polyline = std::make_unique<OvDbPolyline>();
  polyline->addVertexAt(0, OvGePoint2d(0, 0));
  polyline->addVertexAt(1, OvGePoint2d(10, 0));
  polyline->addVertexAt(2, OvGePoint2d(10, 10));
  // The bulge belongs to the segment that starts at this vertex, here the closing side back to (0,
  // 0). A bulge is the tangent of a quarter of the swept angle, so 1 means a half circle. On a
  // side of length 10 that gives radius 5, centre (0, 5) and a leftmost point at (-5, 5).
  polyline->addVertexAt(3, OvGePoint2d(0, 10), 1.0);
  // Without closing, the fourth side and its arc would not exist.
  polyline->setClosed(true);
  return polyline;
}

TEST(HostDbCurve, ExtentsOfArcsReachTheirTrueExtremes) {
  OvDbExtents circle, arc, ellipse, polyline;
  // With its normal along X the circle lies in the plane x = 1, so it spreads by its radius in Y
  // and Z only.
  ASSERT_EQ(OvDbCircle(OvGePoint3d(1, 2, 3), OvGeVector3d(1, 0, 0), 2).getGeomExtents(circle), Vorn::eOK);
  expectBox(circle, OvGePoint3d(1, 0, 1), OvGePoint3d(1, 4, 5));
  // Both ends of this arc lie at y = sqrt(0.5), yet it peaks at y = 1 in between. A box built from
  // the end points alone would miss that.
  ASSERT_EQ(OvDbArc(OvGePoint3d(0, 0, 0), 1, M_PI / 4, 3 * M_PI / 4).getGeomExtents(arc), Vorn::eOK);
  expectBox(arc, OvGePoint3d(-std::sqrt(0.5), std::sqrt(0.5), 0), OvGePoint3d(std::sqrt(0.5), 1, 0));
  // The ratio 0.5 makes the minor half axis 1.5 against a major one of 3.
  OvDbEllipse e(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, OvGeVector3d(3, 0, 0), 0.5);
  ASSERT_EQ(e.getGeomExtents(ellipse), Vorn::eOK);
  expectBox(ellipse, OvGePoint3d(-3, -1.5, 0), OvGePoint3d(3, 1.5, 0));
  ASSERT_EQ(squareWithArc()->getGeomExtents(polyline), Vorn::eOK);
  expectBox(polyline, OvGePoint3d(-5, 0, 0), OvGePoint3d(10, 10, 0));
}

TEST(HostDbCurve, PolylineParametersLengthsAndArea) {
  auto polyline = squareWithArc();
  double end = 0, dist = 0, area = 0, param = 0;
  ASSERT_EQ(polyline->getEndParam(end), Vorn::eOK);
  // Each segment spans one unit of parameter, so four segments end at 4.
  EXPECT_EQ(end, 4.0);
  ASSERT_EQ(polyline->getDistAtParam(end, dist), Vorn::eOK);
  // Three straight sides of 10, plus half the circumference of a circle of radius 5.
  EXPECT_NEAR(dist, 30 + 5 * M_PI, 1e-9);
  ASSERT_EQ(polyline->getArea(area), Vorn::eOK);
  // The square plus the half disc that bulges out of it.
  EXPECT_NEAR(area, 100 + M_PI * 25 / 2, 1e-9);
  OvGePoint3d point;
  // Halfway along segment 3, which is the middle of the arc.
  ASSERT_EQ(polyline->getPointAtParam(3.5, point), Vorn::eOK);
  EXPECT_TRUE(point.isEqualTo(OvGePoint3d(-5, 5, 0), OvGeTol(1e-9, 1e-9)));
  // A quarter of the way up segment 1, hence 1.25.
  ASSERT_EQ(polyline->getParamAtPoint(OvGePoint3d(10, 2.5, 0), param), Vorn::eOK);
  EXPECT_NEAR(param, 1.25, 1e-12);
  // The middle of the square is not on the curve, so it has no parameter.
  EXPECT_EQ(polyline->getParamAtPoint(OvGePoint3d(5, 5, 0), param), Vorn::eInvalidInput);
  EXPECT_EQ(polyline->getPointAtParam(4.5, point), Vorn::eInvalidInput);
  // Reversed winding, same area.
  OvDbPolyline clockwise;
  // Clockwise order makes a signed area negative, but the result must be positive. This polyline
  // is never closed either, so the area counts the missing side from last vertex to first.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}}) {
    clockwise.addVertexAt(clockwise.numVerts(), OvGePoint2d(x, y));
  }
  ASSERT_EQ(clockwise.getArea(area), Vorn::eOK);
  EXPECT_NEAR(area, 100, 1e-12);
}

TEST(HostDbCurve, PolylineGripsAlternateVerticesAndSegmentMidpoints) {
  auto polyline = squareWithArc();
  OvGePoint3dArray grips;
  OvDbIntArray modes, ids;
  ASSERT_EQ(polyline->getGripPoints(grips, modes, ids), Vorn::eOK);
  // Four vertices and four midpoints: grip 2i is vertex i, and grip 2i + 1 is the middle of the
  // segment that starts there.
  ASSERT_EQ(grips.length(), 8);
  EXPECT_EQ(grips[0], OvGePoint3d(0, 0, 0));
  EXPECT_EQ(grips[1], OvGePoint3d(5, 0, 0));
  EXPECT_EQ(grips[2], OvGePoint3d(10, 0, 0));
  EXPECT_TRUE(grips[7].isEqualTo(OvGePoint3d(-5, 5, 0)));  // the arc's midpoint
  // A straight segment's midpoint moves the segment; an arc's bends it.
  OvDbIntArray indices;
  // Grip 1 carries both ends of the bottom side down by 2, and grip 7 pulls the arc's middle from
  // (-5, 5) to (-5, 3) in the same call. The arc's end at vertex 0 moves as well, so its bend has
  // to be worked out for the new chord.
  indices.append(1);
  indices.append(7);
  ASSERT_EQ(polyline->moveGripPointsAt(indices, OvGeVector3d(0, -2, 0)), Vorn::eOK);
  OvGePoint2d first, second;
  polyline->getPointAt(0, first);
  polyline->getPointAt(1, second);
  EXPECT_EQ(first, OvGePoint2d(0, -2));
  EXPECT_EQ(second, OvGePoint2d(10, -2));
  // The bent arc passes through the moved midpoint.
  double param = 0;
  ASSERT_EQ(polyline->getParamAtPoint(OvGePoint3d(-5, 3, 0), param), Vorn::eOK);
  EXPECT_GT(param, 3.0);
  // The last valid grip is 7, so 8 is just out of range.
  indices[0] = 8;
  EXPECT_EQ(polyline->moveGripPointsAt(indices, OvGeVector3d(1, 0, 0)), Vorn::eInvalidIndex);
}

TEST(HostDbCurve, PolylineStretchPointsAreItsVertices) {
  auto polyline = squareWithArc();
  OvGePoint3dArray points;
  ASSERT_EQ(polyline->getStretchPoints(points), Vorn::eOK);
  EXPECT_EQ(points.length(), 4);
  OvDbIntArray indices;
  // Stretch points have no midpoints among them, so index 2 is vertex 2 at (10, 10); as a grip
  // index it would be vertex 1.
  indices.append(2);
  ASSERT_EQ(polyline->moveStretchPointsAt(indices, OvGeVector3d(1, 1, 0)), Vorn::eOK);
  OvGePoint2d moved;
  polyline->getPointAt(2, moved);
  EXPECT_EQ(moved, OvGePoint2d(11, 11));
}

TEST(HostDbCurve, PolylineInATiltedPlaneGivesWorldPoints) {
  OvDbPolyline polyline;
  polyline.setNormal(OvGeVector3d(1, 0, 0));  // ECS x is world y, ECS y is world z
  polyline.setElevation(4);
  polyline.addVertexAt(0, OvGePoint2d(1, 2));
  OvGePoint3d world;
  ASSERT_EQ(polyline.getPointAt(0, world), Vorn::eOK);
  // The elevation runs along the normal and becomes world x = 4, while the vertex (1, 2) supplies
  // y and z.
  EXPECT_EQ(world, OvGePoint3d(4, 1, 2));
  OvGeMatrix3d move = OvGeMatrix3d::translation(OvGeVector3d(1, 1, 1));
  ASSERT_EQ(polyline.transformBy(move), Vorn::eOK);
  polyline.getPointAt(0, world);
  EXPECT_TRUE(world.isEqualTo(OvGePoint3d(5, 2, 3)));
  // The part of the move along the normal goes into the elevation, from 4 to 5; the rest shifts
  // the vertices within the plane.
  EXPECT_NEAR(polyline.elevation(), 5, 1e-12);
}

TEST(HostDbCurve, AMirrorKeepsAnArcSegmentOnItsSide) {
  auto polyline = squareWithArc();
  // Mirrors across the plane x = 0, which turns the range -5..10 into -10..5. Mirroring reverses
  // the winding, so an arc that kept its bulge without allowing for that would bend into the
  // square, and the box would end at x = 0.
  OvGeMatrix3d mirror = OvGeMatrix3d::mirroring(OvGePlane(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 0, 0)));
  ASSERT_EQ(polyline->transformBy(mirror), Vorn::eOK);
  OvDbExtents box;
  polyline->getGeomExtents(box);
  expectBox(box, OvGePoint3d(-10, 0, 0), OvGePoint3d(5, 10, 0));
}

TEST(HostDbCurve, ExplodeGivesLinesAndArcsWithTheProperties) {
  auto polyline = squareWithArc();
  polyline->setLayer(u"EDGES");
  OvDbVoidPtrArray segments;
  ASSERT_EQ(polyline->explode(segments), Vorn::eOK);
  ASSERT_EQ(segments.length(), 4);
  // Segments come out in vertex order, so the bulged side is the last one.
  auto* arc = OvDbArc::cast(static_cast<OvDbEntity*>(segments[3]));
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->radius(), 5, 1e-12);
  EXPECT_TRUE(arc->center().isEqualTo(OvGePoint3d(0, 5, 0)));
  EXPECT_NEAR(arc->sweepAngle(), M_PI, 1e-12);
  for (void* segment : segments) {
    EXPECT_EQ(static_cast<OvDbEntity*>(segment)->layer(), OvString(u"EDGES"));
    // The exploded entities are in no database and belong to the caller, who has to delete them.
    delete static_cast<OvDbEntity*>(segment);
  }
  OvDbLine line;
  // A line has no simpler parts to break into.
  EXPECT_EQ(line.explode(segments), Vorn::eNotApplicable);
}

TEST(HostDbCurve, IntersectionsOfLinesArcsAndPolylines) {
  OvDbLine line(OvGePoint3d(-10, 0, 0), OvGePoint3d(10, 0, 0));
  OvDbCircle circle(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 5);
  OvGePoint3dArray points;
  ASSERT_EQ(line.intersectWith(&circle, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  // The absolute value keeps the check independent of which crossing is listed first.
  EXPECT_NEAR(std::fabs(points[0].x), 5, 1e-9);
  OvDbLine shortLine(OvGePoint3d(-1, 0, 0), OvGePoint3d(1, 0, 0));
  // Results are appended, so the array has to be emptied before a new count.
  points.setLogicalLength(0);
  // Both ends lie inside the circle, so the segment itself never reaches it.
  shortLine.intersectWith(&circle, OvDb::kOnBothOperands, points);
  EXPECT_EQ(points.length(), 0);
  // Now the short line counts as endless and meets the circle at x = -5 and x = 5.
  shortLine.intersectWith(&circle, OvDb::kExtendThis, points);
  EXPECT_EQ(points.length(), 2);
  points.setLogicalLength(0);
  auto polyline = squareWithArc();
  // At y = 5 this line cuts the arc at x = -5 and the right side at x = 10.
  OvDbLine across(OvGePoint3d(-20, 5, 0), OvGePoint3d(20, 5, 0));
  ASSERT_EQ(polyline->intersectWith(&across, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  EXPECT_EQ(line.intersectWith(nullptr, OvDb::kOnBothOperands, points), Vorn::eNullEntityPointer);
  // Ellipses meet lines through the sampled intersection of curves.
  OvDbEllipse ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, OvGeVector3d(4, 0, 0), 0.5, 0, 2 * M_PI);
  OvDbLine through(OvGePoint3d(-10, 1, 0), OvGePoint3d(10, 1, 0));
  points.setLogicalLength(0);
  ASSERT_EQ(through.intersectWith(&ellipse, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  // The half axes are 4 and 2. At y = 1 the ellipse equation gives x = 4 * sqrt(1 - 1/4) on either
  // side.
  EXPECT_NEAR(std::fabs(points[0].x), 4 * std::sqrt(0.75), 1e-9);
}

TEST(HostDbCurve, CircleGripsSetTheRadiusOrMoveTheCentre) {
  OvDbCircle circle(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 2);
  OvDbIntArray quadrant;
  quadrant.append(2);  // the point at pi/2
  ASSERT_EQ(circle.moveGripPointsAt(quadrant, OvGeVector3d(0, 1, 0)), Vorn::eOK);
  EXPECT_EQ(circle.radius(), 3);
  OvDbIntArray centre;
  centre.append(0);
  ASSERT_EQ(circle.moveGripPointsAt(centre, OvGeVector3d(1, 1, 0)), Vorn::eOK);
  EXPECT_EQ(circle.center(), OvGePoint3d(1, 1, 0));
  // Dragging the centre moves the whole circle and must leave the radius alone.
  EXPECT_EQ(circle.radius(), 3);
  OvGePoint3d start, quarter;
  circle.getStartPoint(start);
  // The parameter is pi, so despite its name the variable gets the point opposite the start: 1 - 3
  // = -2 in x.
  circle.getPointAtParam(M_PI, quarter);
  EXPECT_TRUE(start.isEqualTo(OvGePoint3d(4, 1, 0)));
  EXPECT_TRUE(quarter.isEqualTo(OvGePoint3d(-2, 1, 0)));
  EXPECT_EQ(circle.setRadius(0), Vorn::eInvalidInput);
}

TEST(HostDbCurve, ArcsAndCirclesRefuseNonUniformScaling) {
  OvGeMatrix3d stretch;
  // The default matrix is the identity, so this doubles x alone. A circle or arc would turn into
  // an ellipse, which neither class can hold.
  stretch.entry[0][0] = 2;
  OvDbCircle circle;
  EXPECT_EQ(circle.transformBy(stretch), Vorn::eCannotScaleNonUniformly);
  OvDbArc arc(OvGePoint3d(0, 0, 0), 1, 0, 1);
  EXPECT_EQ(arc.transformBy(stretch), Vorn::eCannotScaleNonUniformly);
  ASSERT_EQ(arc.transformBy(OvGeMatrix3d::scaling(2.0)), Vorn::eOK);
  EXPECT_EQ(arc.radius(), 2);
  // Uniform scaling doubles the radius but leaves the angles as they were.
  EXPECT_NEAR(arc.endAngle(), 1, 1e-12);
}

TEST(HostDbCurve, LineSnapsAndGrips) {
  OvDbLine line(OvGePoint3d(0, 0, 0), OvGePoint3d(10, 0, 0));
  OvGePoint3dArray snaps;
  OvDbIntArray ids;
  OvGeMatrix3d view;
  line.getOsnapPoints(OvDb::kOsModeMid, 0, OvGePoint3d(), OvGePoint3d(), view, snaps, ids);
  // The nearest snap uses the first point argument, the pick, while the perpendicular snap below
  // uses the second. The three calls append to one array, so the order of the calls fixes the
  // indices checked.
  line.getOsnapPoints(OvDb::kOsModeNear, 0, OvGePoint3d(3, 5, 0), OvGePoint3d(), view, snaps, ids);
  line.getOsnapPoints(OvDb::kOsModePerp, 0, OvGePoint3d(), OvGePoint3d(7, -2, 0), view, snaps, ids);
  ASSERT_EQ(snaps.length(), 3);
  EXPECT_EQ(snaps[0], OvGePoint3d(5, 0, 0));
  EXPECT_EQ(snaps[1], OvGePoint3d(3, 0, 0));
  EXPECT_EQ(snaps[2], OvGePoint3d(7, 0, 0));
  OvDbIntArray middle;
  // Grip 1 is the line's middle, and moving it shifts both ends by the same offset.
  middle.append(1);
  ASSERT_EQ(line.moveGripPointsAt(middle, OvGeVector3d(0, 1, 0)), Vorn::eOK);
  EXPECT_EQ(line.startPoint(), OvGePoint3d(0, 1, 0));
  EXPECT_EQ(line.endPoint(), OvGePoint3d(10, 1, 0));
}

TEST(HostDbCurve, A2dPolylineInADatabaseIteratesVerticesByIdSkippingNothing) {
  OvDbDatabase db;
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(ovdbOpenObject(space, db.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  auto* polyline = new OvDb2dPolyline();
  // This vertex joins while the polyline is still outside the database; the next one is added
  // afterwards and receives an id at once. The iteration must find both.
  polyline->appendVertex(new OvDb2dVertex(OvGePoint3d(0, 0, 0), 0.5));
  ASSERT_EQ(space->appendOvDbEntity(polyline), Vorn::eOK);
  OvDbObjectId added;
  ASSERT_EQ(polyline->appendVertex(added, new OvDb2dVertex(OvGePoint3d(3, 0, 0))), Vorn::eOK);
  EXPECT_FALSE(added.isNull());
  polyline->setClosed(true);
  OvDbObjectIterator* iterator = polyline->vertexIterator();
  int count = 0;
  for (iterator->start(); !iterator->done(); iterator->step()) {
    OvDb2dVertex* vertex = nullptr;
    ASSERT_EQ(ovdbOpenObject(vertex, iterator->objectId(), OvDb::kForRead), Vorn::eOK);
    // Vertices are objects of their own, tied to the polyline through their owner id.
    EXPECT_EQ(vertex->ownerId(), polyline->objectId());
    EXPECT_EQ(vertex->bulge(), count == 0 ? 0.5 : 0.0);
    // Closes each vertex before stepping on, so that none stays open.
    vertex->close();
    ++count;
  }
  // The caller owns the iterator.
  delete iterator;
  EXPECT_EQ(count, 2);
  OvDbExtents box;
  ASSERT_EQ(polyline->getGeomExtents(box), Vorn::eOK);
  // An arc's height is bulge times half the chord: 0.5 * 1.5 = 0.75, so the box reaches down to
  // about y = -0.75. The closing side has no bulge and adds nothing.
  EXPECT_LT(box.minPoint().y, -0.5);  // the bulge's arc below the chord
  // Both objects are closed before db goes out of scope and is destroyed.
  polyline->close();
  space->close();
}

}  // namespace
