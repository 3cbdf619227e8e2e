/*
 * Tests the loop geometry functions on small shapes whose results can be worked out by hand:
 * signed area, bounding boxes, containment, interior points and tessellation. Loops are vertex
 * lists that repeat their first point, with either one bulge per vertex or the empty kNone for
 * straight edges. The recurring circle is two half circles between (0, 0) and (2, 0), with radius
 * 1 and centre (1, 0). Its chords enclose nothing, so a function that ignored the bulges would
 * give a clearly different answer.
 */
#include "multiloop/loopgeom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "multiloop/tests/fixtures.h"

using namespace mloop;

TEST(LoopGeometry, SignedAreaOfSquaresAndBulgedCircle) {
  EXPECT_DOUBLE_EQ(signedLoopArea(square(0, 0, 1), kNone), 1.0);
  EXPECT_FALSE(isClockwiseLoop(square(0, 0, 1), kNone));
  auto reversed = square(0, 0, 1);
  reversed.reverse();
  EXPECT_DOUBLE_EQ(signedLoopArea(reversed, kNone), -1.0);
  EXPECT_TRUE(isClockwiseLoop(reversed, kNone));
  // The chords cancel out, so the whole area comes from the arcs, pi / 2 from each. Negative
  // bulges run clockwise and turn the sign.
  EXPECT_NEAR(signedLoopArea(pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 1, 1})), M_PI, 1e-12);
  EXPECT_NEAR(signedLoopArea(pts({{0, 0}, {2, 0}, {0, 0}}), nums({-1, -1, -1})), -M_PI, 1e-12);
  EXPECT_EQ(signedLoopArea(pts({{0, 0}}), kNone), 0.0);
}

TEST(LoopGeometry, BoundingBoxIncludesArcs) {
  OvGePoint2d min, max;
  // The vertices all have y = 0, so the limits -1 and 1 can only come from the arcs.
  loopBoundingBox(pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 1, 1}), min, max);
  EXPECT_NEAR(min.x, 0, 1e-9);
  EXPECT_NEAR(min.y, -1, 1e-9);
  EXPECT_NEAR(max.x, 2, 1e-9);
  EXPECT_NEAR(max.y, 1, 1e-9);
  // An empty loop leaves the box inverted, with min at 1e50 and max at -1e50, so a caller must not
  // take it for a real extent.
  loopBoundingBox(pts({}), kNone, min, max);
  EXPECT_EQ(min.x, 1e50);
  EXPECT_EQ(max.y, -1e50);
}

// The key is the smallest x of an edge's box. The bottom, top and left edges share 0, while the
// right edge has 2 and comes last.
TEST(LoopGeometry, EdgeBoxMapKeepsEdgeOrderForEqualKeys) {
  EdgeBoxMap map;
  OvGePoint2d min, max;
  buildEdgeBoxes(square(0, 0, 2), kNone, map, min, max);
  ASSERT_EQ(map.size(), 4u);
  auto it = map.begin();
  EXPECT_EQ(it->second.edge, 0);  // key 0: edges 0, 2 and 3 in edge order
  EXPECT_EQ((++it)->second.edge, 2);
  EXPECT_EQ((++it)->second.edge, 3);
  EXPECT_EQ((++it)->second.edge, 1);
  EXPECT_EQ(min.x, 0);
  EXPECT_EQ(max.y, 2);
}

struct InsideCase {
  OvGePoint2d p;
  bool inside;
};

// Points on the boundary count as outside, corners included. The remaining cases lie level with a
// vertex, where a scan along y could count the two edges that meet there wrongly.
TEST(LoopGeometry, EvenOddOnVerticesAndEdges) {
  const auto sq = square(0, 0, 2);
  const InsideCase cases[] = {
      {{1, 1}, true},  {{1, 0}, false},  {{0, 0}, false}, {{2, 1}, false},
      {{3, 1}, false}, {{-1, 0}, false}, {{1, 2}, false}, {{-1, 2}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(evenOddInside(c.p, sq), c.inside) << c.p.x << "," << c.p.y;
  // A diamond: a point level with the apex that the loop only touches.
  const auto diamond = pts({{0, 0}, {1, -1}, {2, 0}, {1, 1}, {0, 0}});
  EXPECT_TRUE(evenOddInside({1, 0}, diamond));
  EXPECT_FALSE(evenOddInside({-1, 1}, diamond));
  EXPECT_FALSE(evenOddInside({-1, 0}, diamond));
  // An arrow whose right vertex (2, 1) is only touched from below.
  const auto roof = pts({{0, 0}, {4, 0}, {4, 2}, {2, 1}, {0, 2}, {0, 0}});
  // The level y = 1 crosses the sides at x = 0 and x = 4 and only touches the notch at (2, 1).
  // Counting that touch as one crossing would make the total odd and put this point inside.
  EXPECT_FALSE(evenOddInside({-1, 1}, roof));
  EXPECT_TRUE(evenOddInside({1, 1}, roof));
  EXPECT_FALSE(evenOddInside({1, 1}, pts({{1, 1}})));
}

TEST(LoopGeometry, PointInBulgedLoop) {
  const auto circle = pts({{0, 0}, {2, 0}, {0, 0}});
  const auto bulges = nums({1, 1, 1});
  EXPECT_TRUE(pointInLoop({1, 0.9}, circle, bulges));
  EXPECT_FALSE(pointInLoop({1, 1.1}, circle, bulges));
}

TEST(LoopGeometry, InteriorPoint) {
  OvGePoint2d p;
  ASSERT_TRUE(interiorPointOf(square(0, 0, 2), kNone, p));
  EXPECT_TRUE(evenOddInside(p, square(0, 0, 2)));
  // The vertices are collinear, so there is no inside and the function must return false.
  EXPECT_FALSE(interiorPointOf(pts({{0, 0}, {1, 0}, {2, 0}, {0, 0}}), kNone, p));
  ASSERT_TRUE(interiorPointOf(pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 1, 1}), p));
  EXPECT_TRUE(pointInLoop(p, pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 1, 1})));
}

TEST(LoopGeometry, PointOnLoopIsRelativeToEdgeSize) {
  const auto sq = square(0, 0, 1);
  // On a side of length 1 the tolerance 0.01 accepts a distance of 0.005 and rejects 0.02. The
  // last case is 0.005 outside the top of the arc, far from its chord.
  EXPECT_TRUE(pointOnLoop({0.5, 0.005}, sq, kNone, 0.01));
  EXPECT_FALSE(pointOnLoop({0.5, 0.02}, sq, kNone, 0.01));
  EXPECT_TRUE(pointOnLoop({1, 1.005}, pts({{0, 0}, {2, 0}, {0, 0}}), nums({1, 1, 1}), 0.01));
}

// The optional point controls how finely arcs are divided: close to an arc means more points, far
// away means fewer. The same out array is passed each time and its length is checked without
// clearing, so each call has to replace the earlier contents.
TEST(LoopGeometry, TessellationLimits) {
  const auto circle = pts({{0, 0}, {2, 0}, {0, 0}});
  const auto bulges = nums({1, 1, 1});
  OvArray<OvGePoint2d> out;
  tessellateLoop(circle, bulges, out);
  EXPECT_EQ(out.length(), 2 * 10 + 1);  // 9 inner points per arc, the vertices and the last
  // This point is 1e-12 from the lowest point of the lower arc and asks for extremely short steps.
  // The limit of 999 inner points per arc keeps the total at 2001 or less.
  const OvGePoint2d near(1, -1 + 1e-12);
  tessellateLoop(circle, bulges, out, &near);
  EXPECT_LE(out.length(), 2 + 2 * 999 + 1);
  EXPECT_GT(out.length(), 999);
  const OvGePoint2d far(1000, 1000);
  tessellateLoop(circle, bulges, out, &far);
  EXPECT_EQ(out.length(), 3);  // too far for any inner point
  tessellateLoop(pts({}), kNone, out);
  EXPECT_TRUE(out.isEmpty());
}
