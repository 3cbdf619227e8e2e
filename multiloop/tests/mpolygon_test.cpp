/*
 * Checks what a new polygon entity reports before it has loops, and how setting a loop's direction
 * rearranges its vertices. The second test runs one loop through a chain of changes, so each step
 * depends on the state left by the one before.
 */
#include "multiloop/mpolygon.h"

#include <gtest/gtest.h>

#include "multiloop/impmpolygon.h"
#include "multiloop/tests/fixtures.h"

namespace {

TEST(MPolygonEntity, NewEntityDefaults) {
  OvDbMPolygon poly;
  EXPECT_EQ(poly.numMPolygonLoops(), 0);
  EXPECT_EQ(poly.patternColor().colorIndex(), 256);
  EXPECT_EQ(poly.getOffsetVector().x, 0);
  EXPECT_FALSE(poly.hatch()->associative());
  EXPECT_TRUE(poly.isBalanced());
  EXPECT_EQ(poly.evaluateHatch(true), Vorn::eOK);
  // Starts at the other value, so the check below proves that the failing call still writes its
  // output.
  OvDbMPolygon::loopDir dir = OvDbMPolygon::kClockwiseLoop;
  EXPECT_EQ(poly.getLoopDirection(0, dir), Vorn::eInvalidInput);
  EXPECT_EQ(dir, OvDbMPolygon::kCounterClockwiseLoop);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  EXPECT_EQ(poly.getMPolygonLoopAt(0, v, b), Vorn::eInvalidInput);
  EXPECT_EQ(poly.setLoopDirection(0, OvDbMPolygon::kClockwiseLoop), Vorn::eInvalidInput);
}

TEST(MPolygonEntity, LoopDirectionTransitions) {
  OvDbMPolygon poly;
  ASSERT_EQ(poly.appendMPolygonLoop(square(0, 0, 1), zeros(5)), Vorn::eOK);
  OvArray<OvGePoint2d> first, v;
  OvArray<double> b;
  poly.getMPolygonLoopAt(0, first, b);
  ASSERT_EQ(poly.setLoopDirection(0, OvDbMPolygon::kClockwiseLoop), Vorn::eOK);  // 0 -> 1 reverses
  poly.getMPolygonLoopAt(0, v, b);
  EXPECT_EQ(v[0].x, first[0].x);
  // Reversal keeps the start vertex. In a closed loop of five vertices, where the last repeats the
  // first, old vertex 3 becomes vertex 1.
  EXPECT_EQ(v[1].y, first[3].y);
  ASSERT_EQ(poly.setLoopDirection(0, OvDbMPolygon::kExcludedLoop), Vorn::eOK);  // 1 -> 2 keeps vertices
  poly.getMPolygonLoopAt(0, first, b);
  EXPECT_EQ(first[1].y, v[1].y);
  ASSERT_EQ(poly.setLoopDirection(0, OvDbMPolygon::kExcludedLoop), Vorn::eOK);  // 2 -> 2 reverses again
  // The second call undoes the reversal of the first, so the vertices must match those read before
  // the pair.
  ASSERT_EQ(poly.setLoopDirection(0, OvDbMPolygon::kExcludedLoop), Vorn::eOK);
  poly.getMPolygonLoopAt(0, v, b);
  EXPECT_EQ(v[1].x, first[1].x);
  EXPECT_EQ(v[1].y, first[1].y);
  OvDbMPolygon::loopDir dir;
  ASSERT_EQ(poly.getLoopDirection(0, dir), Vorn::eOK);
  EXPECT_EQ(dir, OvDbMPolygon::kExcludedLoop);
  EXPECT_EQ(poly.setPatternColor(OvCmColor()), Vorn::eOK);
}

}  // namespace
