/*
 * Runs the entity's two crossing checks, a loop against itself and a loop against those already
 * held, on small shapes whose answers can be worked out by hand. The tests look at the crosses
 * flag, at the records collected on request, and at the marks a scan leaves on the held loops.
 */
#include <gtest/gtest.h>

#include <memory>

#include "multiloop/impmpolygon.h"
#include "multiloop/tests/fixtures.h"

namespace {

TEST(Crossing, BowTieCrossesItselfOnceAtItsMiddle) {
  OvDbMPolygon poly;
  OvDbMPolygonCrossingArray found;
  bool crosses = false;
  // Edge 0 along y = x meets edge 2 along x + y = 2 at (1, 1). The record carries the lower edge
  // number, and loop index -1, as no held loop is involved.
  const auto bowTie = pts({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}});
  ASSERT_EQ(poly.loopCrossesItself(crosses, true, found, bowTie, zeros(5), 1e-6), Vorn::eOK);
  EXPECT_TRUE(crosses);
  ASSERT_EQ(found.length(), 1);
  EXPECT_EQ(found[0]->getLoopIndex(), -1);
  EXPECT_EQ(found[0]->getEdgeIndex(), 0);
  EXPECT_NEAR(found[0]->getCrossingPoint().x, 1, 1e-9);
  EXPECT_NEAR(found[0]->getCrossingPoint().y, 1, 1e-9);
}

TEST(Crossing, SelfCrossingCases) {
  OvDbMPolygon poly;
  EXPECT_FALSE(poly.loopCrossesItself(square(0, 0, 1), zeros(5), 1e-6));
  EXPECT_FALSE(poly.loopCrossesItself(pts({{0, 0}, {1, 0}, {0, 0}}), zeros(3), 1e-6));
  // Edge 2 runs back down along edge 1 at x = 2, and that overlap counts as a crossing, while the
  // bare out-and-back loop above does not.
  EXPECT_TRUE(poly.loopCrossesItself(pts({{0, 0}, {2, 0}, {2, 1}, {2, 0.5}, {1, 0.5}, {0, 0}}), zeros(6), 1e-6));
  // Starts as true so that the refused call is seen to clear it.
  bool crosses = true;
  OvDbMPolygonCrossingArray found;
  EXPECT_EQ(poly.loopCrossesItself(crosses, true, found, pts({{0, 0}, {1, 0}}), zeros(2), 1e-6), Vorn::eInvalidInput);
  EXPECT_FALSE(crosses);
}

TEST(Crossing, CornerTouchIsATouchNotACrossing) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.appendMPolygonLoop(pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), zeros(5)), Vorn::eOK);
  OvDbMPolygonCrossingArray found;
  bool crosses = true;
  const auto triangle = pts({{2, 2}, {3, 3}, {3, 2}, {2, 2}});
  ASSERT_EQ(poly.loopCrossesMPolygon(crosses, true, found, triangle, zeros(4), 1e-6), Vorn::eOK);
  EXPECT_FALSE(crosses);
  EXPECT_EQ(found.length(), 0);
  OvDbMPolygonLoop* held = poly.imp()->loops().loopAt(0);
  EXPECT_TRUE(held->touched);
  EXPECT_TRUE(held->testedOutside);
}

TEST(Crossing, InsideWithoutContactDoesNotTouch) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.appendMPolygonLoop(square(0, 0, 10), zeros(5)), Vorn::eOK);
  EXPECT_FALSE(poly.selfCrosses(square(2, 2, 1), zeros(5)));
  EXPECT_FALSE(poly.imp()->loops().loopAt(0)->touched);
}

TEST(Crossing, OverlappingSquaresGiveRecordsInSweepOrder) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.appendMPolygonLoop(pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), zeros(5)), Vorn::eOK);
  // The tested left side, edge 3, meets the held bottom at (1, 0); the tested top, edge 2, meets
  // the held right side at (2, 1). Records name the held loop but the tested loop's edge. The held
  // bottom starts at x = 0, ahead of the tested edges, so its crossing comes first.
  const auto tested = pts({{1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, -1}});
  OvDbMPolygonCrossingArray found;
  bool crosses = false;
  ASSERT_EQ(poly.loopCrossesMPolygon(crosses, true, found, tested, zeros(5), 1e-6), Vorn::eOK);
  EXPECT_TRUE(crosses);
  ASSERT_EQ(found.length(), 2);
  EXPECT_EQ(found[0]->getLoopIndex(), 0);
  EXPECT_EQ(found[0]->getEdgeIndex(), 3);
  EXPECT_NEAR(found[0]->getCrossingPoint().x, 1, 1e-9);
  EXPECT_NEAR(found[0]->getCrossingPoint().y, 0, 1e-9);
  EXPECT_EQ(found[1]->getEdgeIndex(), 2);
  EXPECT_NEAR(found[1]->getCrossingPoint().x, 2, 1e-9);
  EXPECT_NEAR(found[1]->getCrossingPoint().y, 1, 1e-9);
  OvDbMPolygonCrossingArray none;
  ASSERT_EQ(poly.loopCrossesMPolygon(crosses, false, none, tested, zeros(5), 1e-6), Vorn::eOK);
  EXPECT_TRUE(crosses);
  EXPECT_EQ(none.length(), 0);
}

TEST(Crossing, NewCrossingRecordIsEmpty) {
  OvDbMPolygonCrossing c;
  EXPECT_EQ(c.getLoopIndex(), -1);
  EXPECT_EQ(c.getEdgeIndex(), -1);
  EXPECT_EQ(c.getCrossingPoint().x, 0);
}

}  // namespace
