/*
 * Checks how a polygon's loops are oriented by nesting depth and what area, perimeter and lookups
 * follow from that nesting. Loops go straight into the loop set through Poly::add, and a test
 * balances them where it needs alternating directions. Each loop has a stored direction, 0 for
 * counter-clockwise and 1 for clockwise, which is separate from the real winding of its vertices.
 * Several tests therefore read the vertices back and compare the two.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/gepoint3d.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/tests/fixtures.h"

namespace {

struct Poly {
  std::unique_ptr<OvDbMPolygon> p{new OvDbMPolygon};
  OvDbMPolygonLoopSet& set() { return p->imp()->loops(); }
  // Gives the loop one zero bulge per vertex, so its edges are straight. The ASSERT can stand here
  // because add returns void.
  void add(const OvArray<OvGePoint2d>& v) { ASSERT_EQ(set().appendLoop(v, zeros(v.length()), false, true), Vorn::eOK); }
};

// The squares are all drawn counter-clockwise, so only the one at depth 1 has to turn. Reading it
// back shows that its vertices were reversed too, not just its stored direction.
TEST(LoopDirections, BalanceGivesConcentricSquaresAlternatingDirections) {
  Poly poly;
  poly.add(square(0, 0, 10));
  poly.add(square(2, 2, 6));
  poly.add(square(4, 4, 2));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(poly.set().loopAt(i)->direction, 0);
  poly.set().balanceLoopTree();
  EXPECT_EQ(poly.set().loopAt(0)->direction, 0);
  EXPECT_EQ(poly.set().loopAt(1)->direction, 1);
  EXPECT_EQ(poly.set().loopAt(2)->direction, 0);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  poly.set().getLoop(1, v, b, true);
  EXPECT_TRUE(mloop::isClockwiseLoop(v, b));
  EXPECT_EQ(poly.set().countUnbalanced(false), 0);
}

TEST(LoopDirections, StoredDirectionFixedWithoutReversingWhenWindingIsRight) {
  Poly poly;
  poly.add(square(0, 0, 1));
  // Makes the stored direction disagree with a winding that is already right for an outer loop.
  // Balancing counts it as one unbalanced loop and resets the field, but must leave the vertices
  // alone.
  poly.set().loopAt(0)->direction = 1;
  EXPECT_EQ(poly.set().countUnbalanced(true), 1);
  EXPECT_EQ(poly.set().loopAt(0)->direction, 0);
  OvArray<OvGePoint2d> v;
  OvArray<double> b;
  poly.set().getLoop(0, v, b, true);
  EXPECT_FALSE(mloop::isClockwiseLoop(v, b));
}

TEST(LoopDirections, ExcludedLoopIsNotFlippedOnEveryBalance) {
  Poly poly;
  poly.add(square(0, 0, 10));
  poly.add(square(2, 2, 6));
  poly.add(square(4, 4, 2));
  poly.set().balanceLoopTree();
  ASSERT_EQ(poly.p->setLoopDirection(1, OvDbMPolygon::kExcludedLoop), Vorn::eOK);
  // The loop nested in the excluded one is judged at the excluded loop's depth.
  poly.set().loopAt(2)->direction = 1;
  poly.set().countUnbalanced(true);
  EXPECT_EQ(poly.set().loopAt(2)->direction, 1);
  // The earlier call settles the directions, so this count is the steady value that a further
  // balance must repeat.
  const int settled = poly.set().countUnbalanced(true);
  OvArray<OvGePoint2d> before, after;
  OvArray<double> b;
  poly.p->getMPolygonLoopAt(1, before, b);
  EXPECT_EQ(poly.set().countUnbalanced(true), settled);
  EXPECT_EQ(poly.set().countUnbalanced(false), 0);
  poly.p->getMPolygonLoopAt(1, after, b);
  // Reversing a closed square of five vertices swaps index 1 with index 3, here the corners (8, 2)
  // and (2, 8). Comparing one vertex is therefore enough to notice a flip.
  EXPECT_EQ(before[1].x, after[1].x);
  EXPECT_EQ(before[1].y, after[1].y);
}

// As a hole the inner square takes 4 from the area of 100 but adds 8 to the perimeter of 40. Once
// excluded it counts towards neither.
TEST(LoopDirections, AreaAndPerimeterOfSquareWithHole) {
  Poly poly;
  poly.add(square(0, 0, 10));
  poly.add(square(4, 4, 2));
  poly.set().balanceLoopTree();
  EXPECT_NEAR(poly.p->getArea(), 96, 1e-9);
  EXPECT_NEAR(poly.p->getPerimeter(), 48, 1e-9);
  ASSERT_EQ(poly.p->setLoopDirection(1, OvDbMPolygon::kExcludedLoop), Vorn::eOK);
  EXPECT_NEAR(poly.p->getArea(), 100, 1e-9);
  EXPECT_NEAR(poly.p->getPerimeter(), 40, 1e-9);
}

TEST(LoopQueries, LoopsAtPointAndNearest) {
  Poly poly;
  poly.add(square(0, 0, 10));
  poly.add(square(4, 4, 2));
  poly.add(square(20, 0, 1));
  OvArray<int> found;
  // Loop 0 contains this point as well, but only the innermost loop is reported. The next query
  // lies on an edge of loop 2 and finds that loop.
  EXPECT_EQ(poly.p->isPointInsideMPolygon(OvGePoint3d(5, 5, 0), found, 1e-6), 1);
  EXPECT_EQ(found[0], 1);
  found.removeAll();
  EXPECT_EQ(poly.p->isPointInsideMPolygon(OvGePoint3d(20.5, 0, 0), found, 1e-6), 1);
  EXPECT_EQ(found[0], 2);
  found.removeAll();
  EXPECT_EQ(poly.p->isPointInsideMPolygon(OvGePoint3d(50, 50, 0), found, 1e-6), 0);
  EXPECT_TRUE(found.isEmpty());
  // A caller's entry does not stand in for the containment search.
  OvArray<int> prefilled;
  prefilled.append(7);
  // The return value is the length of the array, with the caller's 7 included, so one new hit
  // gives 2 and stands at index 1.
  EXPECT_EQ(poly.p->isPointInsideMPolygon(OvGePoint3d(1, 1, 0), prefilled, 1e-6), 2);
  EXPECT_EQ(prefilled[1], 0);
  EXPECT_EQ(poly.p->getClosestLoopTo(OvGePoint3d(19, 0.5, 0)), 2);
  OvArray<int> children;
  poly.p->getChildLoops(0, children);
  ASSERT_EQ(children.length(), 1);
  EXPECT_EQ(children[0], 1);
  EXPECT_EQ(poly.p->getParentLoop(1), 0);
  EXPECT_EQ(poly.p->getParentLoop(0), -1);
  // Only loops 0 to 2 exist, so index 3 gives -2. That differs from the -1 of a valid loop without
  // a parent.
  EXPECT_EQ(poly.p->getParentLoop(3), -2);
  OvDbMPolygon empty;
  EXPECT_EQ(empty.getClosestLoopTo(OvGePoint3d(0, 0, 0)), -1);
}

}  // namespace
