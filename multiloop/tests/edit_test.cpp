/*
 * Runs the editing calls of OvDbMPolygon on small polygons: object snaps, edge entities, grips,
 * stretch points and explode. The cases build squares and two-arc circles, call balanceTree after
 * adding the loops where an edit depends on their nesting, make the call, and then read the
 * geometry back through PolygonLoops or from the entities handed out. Input and results are in the
 * polygon's own coordinates, with its offset vector already added. Indices are the thread through
 * the file: edge markers count from 1 across the loops, stretch points from 0, and grips from 0
 * with the hatch's own grip first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/gematrix3d.h"
#include "host/rxclass.h"
#include "multiloop/tests/wholepolygon.h"

namespace {

// Looks for p among the points within 1e-9, so a case depends neither on the order of the snaps
// nor on how many others come with it.
bool contains(const OvGePoint3dArray& points, const OvGePoint3d& p) {
  for (const OvGePoint3d& q : points) {
    if (q.distanceTo(p) < 1e-9) return true;
  }
  return false;
}

// Gives a circle as two half arcs from its leftmost point, with the first vertex repeated at the
// end. The caller must pass bulges of 1 with it, since a bulge is the tangent of a quarter of the
// arc's angle and tan(180° / 4) = 1. For centre (15, 15) and radius 2 the vertices are (13, 15),
// (17, 15), (13, 15).
OvGePoint2dArray circleLoop(double cx, double cy, double r) {
  return pts({{cx - r, cy}, {cx + r, cy}, {cx - r, cy}});
}

class MPolygonEditing : public ::testing::Test {
 protected:
  // The class must be registered before the hierarchy is built, because the build links the
  // classes known by then; the casts in the cases below rely on it.
  void SetUp() override {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
  }
};

TEST_F(MPolygonEditing, SnapsLieAtTheElevationWithAnOffsetVector) {
  OvDbMPolygon poly;
  poly.setElevation(2);
  poly.appendMPolygonLoop(square(10, 10, 10), zeros(5));
  poly.appendMPolygonLoop(circleLoop(15, 15, 2), nums({1, 1, 1}));
  poly.balanceTree();
  // With a zero offset the snaps below would come out right even if the offset were never added,
  // so the case first makes sure there is one.
  ASSERT_NE(poly.getOffsetVector().x, 0);
  OvGePoint3dArray snaps;
  OvDbIntArray ids;
  const OvGeMatrix3d view;
  // Marker 1 is the edge from (10, 10) to (20, 10), and the pick at x = 19 lies nearest its far
  // end.
  ASSERT_EQ(poly.getOsnapPoints(OvDb::kOsModeEnd, 1, OvGePoint3d(19, 10, 2), OvGePoint3d(), view, snaps, ids),
            Vorn::eOK);
  EXPECT_TRUE(contains(snaps, OvGePoint3d(20, 10, 2)));
  snaps.removeAll();
  // Marker 2 is the edge from (20, 10) to (20, 20), whose middle is (20, 15).
  poly.getOsnapPoints(OvDb::kOsModeMid, 2, OvGePoint3d(20, 14, 2), OvGePoint3d(), view, snaps, ids);
  EXPECT_TRUE(contains(snaps, OvGePoint3d(20, 15, 2)));
  // The circle loop's first edge (marker 5) is a half arc about (15, 15).
  snaps.removeAll();
  poly.getOsnapPoints(OvDb::kOsModeCen, 5, OvGePoint3d(15, 13, 2), OvGePoint3d(), view, snaps, ids);
  ASSERT_FALSE(snaps.isEmpty());
  EXPECT_TRUE(contains(snaps, OvGePoint3d(15, 15, 2)));
  // Other modes, markers that name no edge: nothing, and no failure.
  snaps.removeAll();
  EXPECT_EQ(poly.getOsnapPoints(OvDb::kOsModeIns, 1, OvGePoint3d(), OvGePoint3d(), view, snaps, ids), Vorn::eOK);
  EXPECT_EQ(poly.getOsnapPoints(OvDb::kOsModeEnd, -3, OvGePoint3d(), OvGePoint3d(), view, snaps, ids), Vorn::eOK);
  EXPECT_EQ(poly.getOsnapPoints(OvDb::kOsModeEnd, 99, OvGePoint3d(), OvGePoint3d(), view, snaps, ids), Vorn::eOK);
  EXPECT_TRUE(snaps.isEmpty());
}

TEST_F(MPolygonEditing, EdgeEntitiesOfMarkers) {
  OvDbMPolygon poly;
  poly.setElevation(1);
  poly.setColorIndex(4);
  poly.appendMPolygonLoop(square(0, 0, 4), zeros(5));
  poly.appendMPolygonLoop(circleLoop(2, 2, 1), nums({1, 1, 1}));
  poly.balanceTree();
  // The caller owns the entity returned. Marker 2 is the square's second edge, which starts at (4,
  // 0), and the elevation supplies z = 1.
  std::unique_ptr<OvDbEntity> line(poly.subentPtr(OvDbFullSubentPath(OvDb::kEdgeSubentType, 2)));
  ASSERT_NE(OvDbLine::cast(line.get()), nullptr);
  EXPECT_TRUE(OvDbLine::cast(line.get())->startPoint().isEqualTo(OvGePoint3d(4, 0, 1)));
  EXPECT_EQ(line->colorIndex(), 4);
  std::unique_ptr<OvDbEntity> arc(poly.subentPtr(OvDbFullSubentPath(OvDb::kEdgeSubentType, 6)));
  ASSERT_NE(OvDbArc::cast(arc.get()), nullptr);
  EXPECT_TRUE(OvDbArc::cast(arc.get())->center().isEqualTo(OvGePoint3d(2, 2, 1)));
  EXPECT_NEAR(OvDbArc::cast(arc.get())->radius(), 1, 1e-12);
  // The square has markers 1 to 4 and the circle's two arcs 5 and 6, so 7 is the first that names
  // no edge. It gives null, as do a negative marker and a face instead of an edge.
  EXPECT_EQ(poly.subentPtr(OvDbFullSubentPath(OvDb::kEdgeSubentType, 7)), nullptr);
  EXPECT_EQ(poly.subentPtr(OvDbFullSubentPath(OvDb::kEdgeSubentType, -1)), nullptr);
  EXPECT_EQ(poly.subentPtr(OvDbFullSubentPath(OvDb::kFaceSubentType, 1)), nullptr);
}

TEST_F(MPolygonEditing, GripAndStretchLists) {
  OvDbMPolygon empty;
  OvGePoint3dArray grips, stretch;
  OvDbIntArray modes, ids;
  ASSERT_EQ(empty.getGripPoints(grips, modes, ids), Vorn::eOK);
  // Without loops the hatch's grip is still there, at the origin, but there is nothing to stretch.
  ASSERT_EQ(grips.length(), 1);
  EXPECT_TRUE(grips[0].isEqualTo(OvGePoint3d(0, 0, 0)));
  ASSERT_EQ(empty.getStretchPoints(stretch), Vorn::eOK);
  EXPECT_TRUE(stretch.isEmpty());

  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(10, 10, 10), zeros(5));
  poly.balanceTree();
  grips.removeAll();
  ASSERT_EQ(poly.getGripPoints(grips, modes, ids), Vorn::eOK);
  // One grip for the hatch, then the square's four vertices and four edge middles, alternating:
  // grip 1 is a vertex, grip 2 the middle of the edge that starts there.
  ASSERT_EQ(grips.length(), 1 + 8);
  EXPECT_TRUE(grips[0].isEqualTo(OvGePoint3d(15, 15, 0)));  // the hatch's grip with the offset
  EXPECT_TRUE(grips[1].isEqualTo(OvGePoint3d(10, 10, 0)));
  EXPECT_TRUE(grips[2].isEqualTo(OvGePoint3d(15, 10, 0)));
  ASSERT_EQ(poly.getStretchPoints(stretch), Vorn::eOK);
  // The loop was given five vertices, but the last repeats the first and has no stretch point of
  // its own.
  EXPECT_EQ(stretch.length(), 4);
}

TEST_F(MPolygonEditing, MovingGripZeroMovesTheWholePolygon) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(10, 10, 10), zeros(5));
  poly.balanceTree();
  OvDbIntArray indices;
  // Grip 3 is the vertex (20, 10). It is listed before grip 0 to show that grip 0 decides wherever
  // it stands: the vertex moves once, to x = 21, not twice to 22.
  indices.append(3);
  indices.append(0);
  ASSERT_EQ(poly.moveGripPointsAt(indices, OvGeVector3d(1, 2, 0)), Vorn::eOK);
  PolygonLoops loops(poly);
  EXPECT_NEAR(loops.vertices[0][0].x, 11, 1e-9);
  EXPECT_NEAR(loops.vertices[0][0].y, 12, 1e-9);
  EXPECT_NEAR(loops.vertices[0][1].x, 21, 1e-9);
  // An empty selection or a zero offset changes nothing.
  EXPECT_EQ(poly.moveGripPointsAt(OvDbIntArray(), OvGeVector3d(1, 0, 0)), Vorn::eOK);
  EXPECT_EQ(poly.moveGripPointsAt(indices, OvGeVector3d(0, 0, 0)), Vorn::eOK);
  EXPECT_NEAR(PolygonLoops(poly).vertices[0][0].x, 11, 1e-9);
}

TEST_F(MPolygonEditing, CircleGripsResizeOrMoveTheCircle) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(circleLoop(0, 0, 1), nums({1, 1, 1}));
  poly.balanceTree();
  // Grips: 0 the hatch, then the circle's two vertices and two arc middles.
  OvDbIntArray one;
  one.append(1);  // the vertex (-1, 0)
  // The vertex goes from (-1, 0) to (-2, 0). The circle keeps its centre and takes radius 2, so
  // the vertices end up 4 apart; had the one vertex moved alone, the centre would have slid to
  // (-0.5, 0).
  ASSERT_EQ(poly.moveGripPointsAt(one, OvGeVector3d(-1, 0, 0)), Vorn::eOK);
  PolygonLoops resized(poly);
  ASSERT_EQ(resized.vertices[0].length(), 3);
  EXPECT_NEAR(resized.vertices[0][0].distanceTo(resized.vertices[0][1]), 4, 1e-9);
  const OvGePoint2d centre((resized.vertices[0][0].x + resized.vertices[0][1].x) / 2,
                           (resized.vertices[0][0].y + resized.vertices[0][1].y) / 2);
  EXPECT_NEAR(centre.x, 0, 1e-9);

  OvDbIntArray two;
  two.append(1);
  two.append(2);
  // With two of the circle's grips selected the same call moves the circle instead: the diameter
  // stays 4 and the centre goes from (0, 0) to (5, 1).
  ASSERT_EQ(poly.moveGripPointsAt(two, OvGeVector3d(5, 1, 0)), Vorn::eOK);
  PolygonLoops moved(poly);
  EXPECT_NEAR(moved.vertices[0][0].distanceTo(moved.vertices[0][1]), 4, 1e-9);
  EXPECT_NEAR((moved.vertices[0][0].x + moved.vertices[0][1].x) / 2, 5, 1e-9);
  EXPECT_NEAR((moved.vertices[0][0].y + moved.vertices[0][1].y) / 2, 1, 1e-9);
}

TEST_F(MPolygonEditing, MoveThatMakesLoopsCrossIsRefusedUnlessTheyAlreadyCrossed) {
  OvDbMPolygon poly;
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  poly.appendMPolygonLoop(square(2, 2, 2), zeros(5));
  poly.balanceTree();
  const PolygonLoops before(poly);
  // Stretch the inner square's first vertex far outside the outer one.
  const int innerFirst = 4;  // stretch points: 4 of the outer square, then the inner's
  OvDbIntArray indices;
  indices.append(innerFirst);
  // The corner would go from (2, 2) to (-18, 2), dragging its two edges across the outer square.
  // The refusal must leave the polygon as it was, which the loops below compare vertex by vertex.
  EXPECT_EQ(poly.moveStretchPointsAt(indices, OvGeVector3d(-20, 0, 0)), Vorn::eInvalidInput);
  const PolygonLoops after(poly);
  ASSERT_EQ(after.vertices.size(), before.vertices.size());
  for (size_t i = 0; i < before.vertices.size(); ++i) {
    for (int k = 0; k < before.vertices[i].length(); ++k) {
      EXPECT_NEAR(after.vertices[i][k].x, before.vertices[i][k].x, 1e-9);
      EXPECT_NEAR(after.vertices[i][k].y, before.vertices[i][k].y, 1e-9);
    }
  }

  OvDbMPolygon crossed;
  addCrossingPair(crossed);
  ASSERT_TRUE(crossed.imp()->loops().hasCrossingLoop());
  OvDbIntArray corner;
  corner.append(1);
  // Loops that cross before the move do not block it, so a polygon already in that state can still
  // be edited.
  EXPECT_EQ(crossed.moveStretchPointsAt(corner, OvGeVector3d(0, -20, 0)), Vorn::eOK);
  EXPECT_NEAR(PolygonLoops(crossed).vertices[0][1].y, -20, 1e-9);
}

TEST_F(MPolygonEditing, AStretchedOrResizedExcludedLoopStaysExcluded) {
  // One edit of a polygon with an excluded inner loop: circle picks the inner loop's shape, and
  // grips picks whether the indices are grips or stretch points.
  struct Case {
    const char* what;
    bool circle, grips;
    std::vector<int> indices;
    OvGeVector3d offset;
    Vorn::ErrorStatus status;
    OvGePoint2d vertex;  // a vertex the excluded loop has afterwards
  };
  // Stretch points: the outer square's 4, then the inner loop's. Grips: the
  // hatch's, the outer square's 8, then the circle's 4 (vertex (4, 5) first;
  // excluded, the circle runs the other way and its grips move vertices).
  const Case cases[] = {
      {"stretched corner", false, false, {4}, OvGeVector3d(0.5, 0.5, 0), Vorn::eOK, OvGePoint2d(4.5, 4.5)},
      {"stretch refused", false, false, {4}, OvGeVector3d(-20, 0, 0), Vorn::eInvalidInput, OvGePoint2d(4, 4)},
      {"grip on a circle vertex", true, true, {9}, OvGeVector3d(-0.5, 0, 0), Vorn::eOK, OvGePoint2d(3.5, 5)},
      {"grips on a circle vertex and middle", true, true, {9, 10}, OvGeVector3d(1, 1, 0), Vorn::eOK, OvGePoint2d(5, 6)},
  };
  // Worked through: stretch point 4 is the inner corner (4, 4), which goes to (4.5, 4.5) or, when
  // refused, stays. Grip 9 = 1 + 8 is the circle's vertex (4, 5), which goes to (3.5, 5), or to
  // (5, 6) when grip 10 moves along.
  for (const Case& c : cases) {
    OvDbMPolygon poly;
    poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
    if (c.circle)
      poly.appendMPolygonLoop(circleLoop(5, 5, 1), nums({1, 1, 1}));
    else
      poly.appendMPolygonLoop(square(4, 4, 2), zeros(5));
    poly.balanceTree();
    ASSERT_EQ(poly.setLoopDirection(1, OvDbMPolygon::kExcludedLoop), Vorn::eOK);
    OvDbIntArray indices;
    for (int i : c.indices) indices.append(i);
    EXPECT_EQ(c.grips ? poly.moveGripPointsAt(indices, c.offset) : poly.moveStretchPointsAt(indices, c.offset),
              c.status)
        << c.what;
    ASSERT_EQ(poly.numMPolygonLoops(), 2) << c.what;
    const PolygonLoops loops(poly);
    // The edit may reorder the loops, so the excluded one is searched for instead of assumed at
    // index 1, and there must be exactly one.
    int excluded = -1;
    for (int i = 0; i < 2; ++i) {
      OvDbMPolygon::loopDir dir = OvDbMPolygon::kCounterClockwiseLoop;
      ASSERT_EQ(poly.getLoopDirection(i, dir), Vorn::eOK);
      if (dir == OvDbMPolygon::kExcludedLoop) {
        EXPECT_EQ(excluded, -1) << c.what;
        excluded = i;
      }
    }
    ASSERT_NE(excluded, -1) << c.what;
    bool found = false;
    // Compared against all vertices, since an excluded loop may run the other way round.
    for (const OvGePoint2d& v : loops.vertices[excluded]) found = found || v.distanceTo(c.vertex) < 1e-9;
    EXPECT_TRUE(found) << c.what;
  }
}

TEST_F(MPolygonEditing, ExplodeGivesACircleAndAClosedPolyline) {
  OvDbMPolygon poly;
  poly.setElevation(3);
  poly.setColorIndex(2);
  poly.appendMPolygonLoop(square(0, 0, 10), zeros(5));
  poly.appendMPolygonLoop(circleLoop(5, 5, 2), nums({1, 1, 1}));
  OvDbVoidPtrArray entities;
  ASSERT_EQ(poly.explode(entities), Vorn::eOK);
  ASSERT_EQ(entities.length(), 2);
  // The array carries plain pointers to new entities, which the caller must delete.
  std::unique_ptr<OvDbEntity> first(static_cast<OvDbEntity*>(entities[0]));
  std::unique_ptr<OvDbEntity> second(static_cast<OvDbEntity*>(entities[1]));
  OvDbPolyline* polyline = OvDbPolyline::cast(first.get());
  ASSERT_NE(polyline, nullptr);
  // The repeated closing vertex is kept even though the polyline is also marked closed, hence 5
  // and not 4.
  EXPECT_EQ(polyline->numVerts(), 5u);
  EXPECT_TRUE(polyline->isClosed());
  EXPECT_EQ(polyline->elevation(), 3);
  EXPECT_NE(polyline->colorIndex(), 2);  // the polygon's properties are not copied
  OvDbCircle* circle = OvDbCircle::cast(second.get());
  ASSERT_NE(circle, nullptr);
  EXPECT_TRUE(circle->center().isEqualTo(OvGePoint3d(5, 5, 3)));
  EXPECT_NEAR(circle->radius(), 2, 1e-12);
}

}  // namespace
