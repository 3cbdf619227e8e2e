/*
 * Checks the points where a multi-loop polygon meets lines, circles, ellipses and polylines,
 * together with the status codes it returns. Most tests intersect the fixture's 2 by 2 square with
 * one other entity and compare the result with coordinates worked out by hand. Results are added
 * to the caller's array, so a test that reuses one calls removeAll before it counts again. Further
 * tests cover extension modes, a projection plane, offset and elevation, and loops holding NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/db2dpolyline.h"
#include "host/db3dpolyline.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/geplane.h"
#include "host/rxclass.h"
#include "multiloop/tests/wholepolygon.h"

namespace {

// Compares in order as well as by value, so a caller also pins the sequence in which hits are
// reported. The length is asserted first because the loop indexes points by the expected list. A
// failed ASSERT returns from this helper only, and the calling test carries on.
void expectPoints(const OvGePoint3dArray& points, std::initializer_list<OvGePoint3d> expected) {
  ASSERT_EQ(points.length(), static_cast<int>(expected.size()));
  int i = 0;
  for (const OvGePoint3d& p : expected) {
    EXPECT_NEAR(points[i].x, p.x, 1e-9) << i;
    EXPECT_NEAR(points[i].y, p.y, 1e-9) << i;
    EXPECT_NEAR(points[i].z, p.z, 1e-9) << i;
    ++i;
  }
}

// GoogleTest builds a new fixture for each test, so a test may change square2 without affecting
// the next one.
class MPolygonIntersection : public ::testing::Test {
 protected:
  // Registers the polygon class before the class hierarchy is built, then fills the square.
  // square() repeats its first corner at the end, so four sides need five vertices and five zero
  // bulges.
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    square2.appendMPolygonLoop(square(0, 0, 2), zeros(5));
  }
  OvDbMPolygon square2;
};

// The line runs from left to right, yet x = 2 comes first. The square's edges run bottom, right,
// top, left, so the right edge is met before the left one.
TEST_F(MPolygonIntersection, LineAcrossASquareInEdgeOrder) {
  OvDbLine line(OvGePoint3d(-1, 0.5, 0), OvGePoint3d(3, 0.5, 0));
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&line, OvDb::kOnBothOperands, points), Vorn::eOK);
  expectPoints(points, {{2, 0.5, 0}, {0, 0.5, 0}});
}

// The line stops at (1, 0.5), inside the square, and so crosses only the left edge. Extending it
// adds the hit at x = 2, which is why the two modes that extend the argument expect 2 and the
// others 1.
TEST_F(MPolygonIntersection, ModesExtendOnlyTheArgument) {
  OvDbLine line(OvGePoint3d(-1, 0.5, 0), OvGePoint3d(1, 0.5, 0));
  // Only the first entry spells out std::pair; the list's element type is deduced from it and the
  // braced entries convert to it.
  for (auto [mode, count] : {std::pair{OvDb::kOnBothOperands, 1}, {OvDb::kExtendThis, 1}, {OvDb::kExtendArg, 2},
                             {OvDb::kExtendBoth, 2}}) {
    OvGePoint3dArray points;
    ASSERT_EQ(square2.intersectWith(&line, mode, points), Vorn::eOK);
    EXPECT_EQ(points.length(), count) << mode;
  }
}

TEST_F(MPolygonIntersection, OffsetVectorAndElevationAreRespected) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(10, 10, 2), zeros(5));
  poly.balanceTree();
  // Makes sure the case is a real one: with a zero offset the checks below would pass even if the
  // offset were ignored. The expected points are in the caller's coordinates, with the offset
  // already added back.
  ASSERT_NE(poly.getOffsetVector().x, 0);
  OvDbLine line(OvGePoint3d(9, 10.5, 0), OvGePoint3d(13, 10.5, 0));
  OvGePoint3dArray points;
  ASSERT_EQ(poly.intersectWith(&line, OvDb::kOnBothOperands, points), Vorn::eOK);
  expectPoints(points, {{12, 10.5, 0}, {10, 10.5, 0}});

  // A polygon above the XY plane meets a line at its height.
  poly.setElevation(2);
  OvDbLine raised(OvGePoint3d(9, 10.5, 2), OvGePoint3d(13, 10.5, 2));
  points.removeAll();
  ASSERT_EQ(poly.intersectWith(&raised, OvDb::kOnBothOperands, points), Vorn::eOK);
  expectPoints(points, {{12, 10.5, 2}, {10, 10.5, 2}});
}

// A null argument is an error, while the polygon itself or a negative marker gives eOK with no
// hits. The line would cross the square twice, so the unchanged length shows that the marker -1
// suppressed the search.
TEST_F(MPolygonIntersection, NullSelfAndNegativeMarkers) {
  OvDbLine line(OvGePoint3d(-1, 0.5, 0), OvGePoint3d(3, 0.5, 0));
  OvGePoint3dArray points;
  points.append(OvGePoint3d(7, 7, 7));
  EXPECT_EQ(square2.intersectWith(nullptr, OvDb::kOnBothOperands, points), Vorn::eNullEntityPointer);
  EXPECT_EQ(square2.intersectWith(&square2, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_EQ(square2.intersectWith(&line, OvDb::kOnBothOperands, points, -1, 0), Vorn::eOK);
  ASSERT_EQ(points.length(), 1);  // points already there are kept
}

TEST_F(MPolygonIntersection, CirclesAndArcs) {
  OvDbCircle circle(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, 1);
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&circle, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_EQ(points.length(), 4);  // tangent to every edge

  OvDbMPolygon round;
  // A bulge of 1 is a half circle, so two edges between (-1, 0) and (1, 0) make the unit circle.
  // At y = 0.5 it is met at x = ±sqrt(1 - 0.25), and fabs leaves the order of the two hits open.
  round.appendMPolygonLoop(pts({{-1, 0}, {1, 0}, {-1, 0}}), nums({1, 1, 1}));
  OvDbLine line(OvGePoint3d(-3, 0.5, 0), OvGePoint3d(3, 0.5, 0));
  points.removeAll();
  ASSERT_EQ(round.intersectWith(&line, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  EXPECT_NEAR(std::fabs(points[0].x), std::sqrt(0.75), 1e-9);
}

TEST_F(MPolygonIntersection, TwoDPolylineBulgesGiveArcs) {
  // A half circle of radius 0.5 about (0, 1), clockwise over the top: it
  // meets the square's left edge at (0, 1.5), where its chord would give (0, 1).
  OvDb2dPolyline polyline;
  // The bulge belongs to the vertex where the segment starts, so -1 here shapes the only segment.
  // The lower half of that circle, which would meet the edge at (0, 0.5), is not part of the
  // polyline.
  polyline.appendVertex(new OvDb2dVertex(OvGePoint3d(-0.5, 1, 0), -1.0));
  polyline.appendVertex(new OvDb2dVertex(OvGePoint3d(0.5, 1, 0)));
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&polyline, OvDb::kOnBothOperands, points), Vorn::eOK);
  expectPoints(points, {{0, 1.5, 0}});

}

TEST_F(MPolygonIntersection, SplineFitTwoDPolylineGoesThroughItsSpline) {
  OvDb2dPolyline polyline;
  for (auto [x, y] : {std::pair{-1.0, 0.5}, {1.0, 0.5}, {3.0, 0.5}}) {
    auto* vertex = new OvDb2dVertex(OvGePoint3d(x, y, 0));
    vertex->setVertexType(OvDb::k2dSplineCtlVertex);
    polyline.appendVertex(vertex);
  }
  // The type is set once the three control vertices are in place, since the spline is worked out
  // from them. The bare polyline further down has none and gives eNotApplicable.
  ASSERT_EQ(polyline.setPolyType(OvDb::k2dQuadSplinePoly), Vorn::eOK);
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&polyline, OvDb::kOnBothOperands, points), Vorn::eOK);
  // The spline over collinear control points is their line: it crosses the
  // square's two side edges (each found once per edge it meets).
  ASSERT_EQ(points.length(), 2);
  EXPECT_NEAR(points[0].y, 0.5, 1e-9);

  OvDb2dPolyline bare;
  bare.setPolyType(OvDb::k2dCubicSplinePoly);
  EXPECT_EQ(square2.intersectWith(&bare, OvDb::kOnBothOperands, points), Vorn::eNotApplicable);
}

// Puts NaN into one vertex and one bulge, then runs the operations that walk the loops. Only the
// status is checked, because no particular coordinates can be expected from such input.
TEST_F(MPolygonIntersection, NotANumberVerticesNeverCrash) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  poly.appendMPolygonLoop(square(8, 2, 4), zeros(5), false);
  poly.balanceDisplay();
  // Writes straight into the stored loop record after balancing, so the NaN values do not pass
  // through appendMPolygonLoop. Loop 1 is the smaller square, which spans x from 8 to 12 and
  // crosses the first square's side at x = 10.
  OvDbMPolygonLoop* record = poly.imp()->loops().loopAt(1);
  ASSERT_TRUE(record != nullptr && record->vertices);
  (*record->vertices)[1].x = std::nan("");
  (*record->bulges)[2] = std::nan("");
  OvDbLine line(OvGePoint3d(-1, 3, 0), OvGePoint3d(20, 3, 0));
  OvGePoint3dArray points;
  EXPECT_EQ(poly.intersectWith(&line, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_EQ(poly.intersectWith(&line, OvDb::kOnBothOperands, OvGePlane(), points), Vorn::eOK);
  OvDbExtents extents;
  EXPECT_EQ(poly.getGeomExtents(extents), Vorn::eOK);
  OvDbVoidPtrArray exploded;
  EXPECT_EQ(poly.explode(exploded), Vorn::eOK);
  // explode hands over new entities that the caller must delete. The array holds void pointers, so
  // each is cast back to OvDbEntity for the delete to reach the right destructor.
  for (void* entity : exploded) delete static_cast<OvDbEntity*>(entity);
  OvGePoint3dArray grips;
  OvDbIntArray modes, ids;
  EXPECT_EQ(poly.getGripPoints(grips, modes, ids), Vorn::eOK);
}

// The open polyline's second segment stays at x = 3, outside the square, so only the first one
// gives hits. Closing it adds a segment that crosses x = 2 at y = 1.25 and x = 0 at y = 0.75,
// making 4.
TEST_F(MPolygonIntersection, ThreeDPolylineSegmentsOnceAndTheClosingSegment) {
  OvGePoint3dArray vertices;
  vertices.append(OvGePoint3d(-1, 0.5, 0));
  vertices.append(OvGePoint3d(3, 0.5, 0));
  vertices.append(OvGePoint3d(3, 1.5, 0));
  OvDb3dPolyline open(OvDb::k3dSimplePoly, vertices, false);
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&open, OvDb::kOnBothOperands, points), Vorn::eOK);
  expectPoints(points, {{2, 0.5, 0}, {0, 0.5, 0}});

  OvDb3dPolyline closed(OvDb::k3dSimplePoly, vertices, true);
  points.removeAll();
  ASSERT_EQ(square2.intersectWith(&closed, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_EQ(points.length(), 4);  // the closing segment from (3, 1.5) to (-1, 0.5) crosses twice

  OvDb3dPolyline spline(OvDb::k3dCubicSplinePoly, vertices, false);
  // Adds a fourth control point to the three from the array for the cubic spline. Its crossings
  // have no simple coordinates, so the loop below only asks that each point lies on the line of
  // one of the square's sides.
  spline.appendVertex(new OvDb3dPolylineVertex(OvGePoint3d(-1, 1.8, 0)));
  points.removeAll();
  ASSERT_EQ(square2.intersectWith(&spline, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_FALSE(points.isEmpty());
  for (const OvGePoint3d& p : points) {
    const bool onEdge = std::fabs(p.x) < 1e-7 || std::fabs(p.x - 2) < 1e-7 || std::fabs(p.y) < 1e-7 ||
                        std::fabs(p.y - 2) < 1e-7;
    EXPECT_TRUE(onEdge) << p.x << ", " << p.y;
  }

  // The value 5 is cast in to get a polyline type that is not supported, which must be reported as
  // eInvalidInput.
  OvDb3dPolyline odd(static_cast<OvDb::Poly3dType>(5), vertices, false);
  EXPECT_EQ(square2.intersectWith(&odd, OvDb::kOnBothOperands, points), Vorn::eInvalidInput);
}

TEST_F(MPolygonIntersection, EllipsePlainAndProjected) {
  // The half axes are 2 along x and 2 * 0.25 = 0.5 along y, so the curve spans y from 0.5 to 1.5
  // and misses the top and bottom edges. It crosses x = 0 and x = 2 twice each, at y = 1 ± 0.433.
  OvDbEllipse ellipse(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, OvGeVector3d(2, 0, 0), 0.25, 0, 2 * M_PI);
  OvGePoint3dArray points;
  ASSERT_EQ(square2.intersectWith(&ellipse, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 4);
  for (const OvGePoint3d& p : points) {
    EXPECT_TRUE(std::fabs(p.x) < 1e-7 || std::fabs(p.x - 2) < 1e-7);
  }

  // The ellipse lifted to z = 3 and seen along z: its points are moved onto
  // the polygon's edges, each to the hit nearest to its own projection.
  OvDbEllipse lifted(OvGePoint3d(1, 1, 3), OvGeVector3d::kZAxis, OvGeVector3d(2, 0, 0), 0.25, 0, 2 * M_PI);
  const OvGePlane xy(OvGePoint3d::kOrigin, OvGeVector3d::kZAxis);
  points.removeAll();
  // Without a projection plane the curve at z = 3 and the square at z = 0 do not meet. The same
  // pair gives four points once the plane is passed.
  EXPECT_EQ(square2.intersectWith(&lifted, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_TRUE(points.isEmpty());
  ASSERT_EQ(square2.intersectWith(&lifted, OvDb::kOnBothOperands, xy, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 4);
  for (const OvGePoint3d& p : points) {
    EXPECT_NEAR(p.z, 0, 1e-9);
    EXPECT_TRUE(std::fabs(p.x) < 1e-7 || std::fabs(p.x - 2) < 1e-7);
  }

  // Seen along a direction in the polygon's plane, the projection lines of
  // the found points run inside the plane and miss the edges' lines in
  // general: such points stay as the ellipse gave them.
  OvDbEllipse upright(OvGePoint3d(1, 1, 0), OvGeVector3d::kYAxis, OvGeVector3d(3, 0, 0), 0.2, 0, 2 * M_PI);
  // The viewing plane sits at y = 5 and the ellipse at y = 1, so a point left on the viewing plane
  // would fail the check on y.
  const OvGePlane side(OvGePoint3d(0, 5, 0), OvGeVector3d::kYAxis);
  points.removeAll();
  ASSERT_EQ(square2.intersectWith(&upright, OvDb::kOnBothOperands, side, points), Vorn::eOK);
  for (const OvGePoint3d& p : points) EXPECT_NEAR(p.y, 1, 1e-7);
}

}  // namespace
