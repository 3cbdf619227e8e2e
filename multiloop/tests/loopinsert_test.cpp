/*
 * Exercises adding loops to an OvDbMPolygon through its public calls: raw vertices with bulges,
 * circles, polylines, and whole sets through createLoops. The tests build their own polygons,
 * check the returned status and read loops or the loop count back, which shows whether a refused
 * loop was stored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/dbcircle.h"
#include "host/dbpolyline.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/tests/fixtures.h"

namespace {

TEST(LoopInsertion, NormalisesDuplicatesAndClosesOpenLoops) {
  OvDbMPolygon poly;
  // Six points go in. (1, 1e-9) lies 1e-9 from (1, 0) and is dropped, leaving five, and the last
  // of them, (0.5, 0.5), becomes (0, 0). The two bulges given grow to five, one per vertex.
  ASSERT_EQ(poly.appendMPolygonLoop(pts({{0, 0}, {1, 0}, {1, 1e-9}, {1, 1}, {0, 1}, {0.5, 0.5}}), nums({0, 0})),
            Vorn::eOK);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  ASSERT_EQ(poly.getMPolygonLoopAt(0, v, b), Vorn::eOK);
  ASSERT_EQ(v.length(), 5);  // duplicate dropped, open end replaced by the start
  EXPECT_EQ(v.last().x, 0);
  EXPECT_EQ(v.last().y, 0);
  EXPECT_EQ(b.length(), 5);
}

TEST(LoopInsertion, RefusedCrossingLoopLeavesPolygonUnchanged) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.appendMPolygonLoop(square(0, 0, 2), zeros(5)), Vorn::eOK);
  const auto bowTie = pts({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}});
  EXPECT_EQ(poly.appendMPolygonLoop(bowTie, zeros(5), true), Vorn::eAmbiguousInput);
  // The square from (1, 1) to (3, 3) does not cross itself; it is refused for cutting the stored
  // square from (0, 0) to (2, 2).
  EXPECT_EQ(poly.insertMPolygonLoopAt(0, square(1, 1, 2), zeros(5), true), Vorn::eAmbiguousInput);
  EXPECT_EQ(poly.numMPolygonLoops(), 1);
  EXPECT_EQ(poly.appendMPolygonLoop(bowTie, zeros(5), false), Vorn::eOK);
  EXPECT_TRUE(poly.imp()->loops().loopAt(1)->crossing);
  EXPECT_EQ(poly.insertMPolygonLoopAt(5, square(9, 9, 1), zeros(5)), Vorn::eInvalidInput);
}

TEST(LoopInsertion, CircleAndPolylineBoundaries) {
  OvDbMPolygon poly;
  OvDbCircle circle(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), 1);
  ASSERT_EQ(poly.appendLoopFromBoundary(&circle), Vorn::eOK);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  poly.getMPolygonLoopAt(0, v, b);
  // Two half circles of bulge 1, from (1, 0) to (-1, 0) and back, plus the repeated start make
  // three vertices.
  ASSERT_EQ(v.length(), 3);
  EXPECT_NEAR(v[0].x, 1, 1e-12);
  EXPECT_NEAR(v[1].x, -1, 1e-12);
  EXPECT_EQ(b[0], 1);
  EXPECT_NEAR(poly.getArea(), M_PI, 1e-9);

  OvDbPolyline twoArcs;
  twoArcs.addVertexAt(0, OvGePoint2d(10, 0), 1);
  twoArcs.addVertexAt(1, OvGePoint2d(12, 0), 1);
  twoArcs.setClosed(true);
  EXPECT_EQ(poly.appendLoopFromBoundary(&twoArcs), Vorn::eOK);
  // One arc and its chord are refused, though two arcs over the same two vertices passed.
  twoArcs.setBulgeAt(1, 0);
  EXPECT_EQ(poly.appendLoopFromBoundary(&twoArcs), Vorn::eInvalidInput);
  OvDbPolyline open;
  open.addVertexAt(0, OvGePoint2d(0, 0));
  open.addVertexAt(1, OvGePoint2d(1, 0));
  open.addVertexAt(2, OvGePoint2d(1, 1));
  EXPECT_EQ(poly.appendLoopFromBoundary(&open), Vorn::eInvalidInput);
  EXPECT_EQ(poly.appendLoopFromBoundary(static_cast<const OvDbCircle*>(nullptr)), Vorn::eInvalidInput);
  EXPECT_EQ(poly.numMPolygonLoops(), 2);
}

TEST(LoopInsertion, CreateLoopsRejectsCrossingAndNeedsEmptyPolygon) {
  OvDbMPolygon poly;
  OvArray<OvGePoint2dArray> loops;
  OvArray<OvGeDoubleArray> bulges;
  loops.append(square(0, 0, 10));
  loops.append(square(2, 2, 2));
  loops.append(pts({{20, 0}, {22, 2}, {22, 0}, {20, 2}, {20, 0}}));
  for (int i = 0; i < 3; ++i) bulges.append(zeros(5));
  OvArray<int> rejected;
  EXPECT_EQ(poly.createLoops(loops, bulges, rejected, true), Vorn::eAmbiguousInput);
  ASSERT_EQ(rejected.length(), 1);
  EXPECT_EQ(rejected[0], 2);
  // One bad loop keeps the whole set out: the two good squares are not stored either.
  EXPECT_EQ(poly.numMPolygonLoops(), 0);
  loops.removeLast();
  bulges.removeLast();
  ASSERT_EQ(poly.createLoops(loops, bulges, rejected, true), Vorn::eOK);
  EXPECT_EQ(poly.numMPolygonLoops(), 2);
  EXPECT_EQ(poly.getParentLoop(1), 0);
  // The same input was accepted a moment ago; it is refused now because the polygon already holds
  // loops.
  EXPECT_EQ(poly.createLoops(loops, bulges, rejected, true), Vorn::eAmbiguousInput);
  OvArray<OvGeDoubleArray> fewer;
  OvDbMPolygon other;
  EXPECT_EQ(other.createLoops(loops, fewer, rejected, true), Vorn::eInvalidInput);
}

}  // namespace
