/*
 * Checks the planar edge tests: how two straight or arc edges touch, the box of an arc edge, angle
 * normalization and the side of a loop on which a probing edge lies. A table of edge pairs feeds
 * one parameterized test, which picks the classifier from the bulges. Separate tests cover the
 * tolerance limits, NaN input and the remaining functions with worked values.
 */
#include "multiloop/planartests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mloop;

namespace {

// One row of the contact table. The outcome and the points a and b are told along the reference
// edge, so swapping the two edges can change the expected result.
struct PairCase {
  const char* name;
  // Edges: reference (p1, p2, bulge1), other (p3, p4, bulge2); 0 = straight.
  OvGePoint2d p1, p2;
  double b1;
  OvGePoint2d p3, p4;
  double b2;
  // Tolerance factor handed to the classifier, which scales it by the edge size within limits; the
  // size rule test below shows both limits.
  double k;
  EdgeContact expected;
  OvGePoint2d a, b;  // checked when the result has outputs
  // False for rows with a single contact point or none, whose b is just a default value.
  bool checkB;
};

EdgeContact run(const PairCase& c, OvGePoint2d& a, OvGePoint2d& b) {
  const bool s1 = std::fabs(c.b1) < kStraightBulge, s2 = std::fabs(c.b2) < kStraightBulge;
  if (s1 && s2) return classifySegmentSegment(c.p1, c.p2, c.p3, c.p4, a, b, c.k);
  if (s1) return classifySegmentArc(c.p1, c.p2, c.p3, c.p4, c.b2, a, b, true, c.k);
  // The segment goes first even when the reference is the arc; false tells the classifier so. In
  // the row "arc shares segment ends" the segment runs from (-1, 0) to (1, 0), yet a is (1, 0),
  // the arc's start.
  if (s2) return classifySegmentArc(c.p3, c.p4, c.p1, c.p2, c.b1, a, b, false, c.k);
  return classifyArcArc(c.p1, c.p2, c.b1, c.p3, c.p4, c.b2, a, b, c.k);
}

// A bulge is the tangent of a quarter of the sweep, positive for counter-clockwise, so bulge 1 is
// a half circle: from (1, 0) to (-1, 0) it passes (0, 1). In "arcs sharing a stretch" the second
// arc runs from 90 to 270 degrees, so the common part is 90 to 180 degrees, from (0, 1) to (-1,
// 0).
const PairCase kCases[] = {
    {"collinear overlap to end", {0, 0}, {2, 0}, 0, {1, 0}, {3, 0}, 0, 1e-6, kPairToEnd, {1, 0}, {2, 0}, true},
    {"crossing in the middle", {0, 0}, {2, 0}, 0, {1, -1}, {1, 1}, 0, 1e-6, kPointInside, {1, 0}, {}, false},
    {"touch at end", {0, 0}, {2, 0}, 0, {2, 0}, {2, 1}, 0, 1e-6, kPointAtEnd, {2, 0}, {}, false},
    {"touch at start", {0, 0}, {2, 0}, 0, {0, 0}, {0, 1}, 0, 1e-6, kPointAtStart, {0, 0}, {}, false},
    {"identical segments", {0, 0}, {2, 0}, 0, {0, 0}, {2, 0}, 0, 1e-6, kPairSpansEdge, {0, 0}, {2, 0}, true},
    {"reversed copy", {0, 0}, {2, 0}, 0, {2, 0}, {0, 0}, 0, 1e-6, kPairSpansEdge, {0, 0}, {2, 0}, true},
    {"overlap from start", {0, 0}, {2, 0}, 0, {-1, 0}, {1, 0}, 0, 1e-6, kPairFromStart, {0, 0}, {1, 0}, true},
    {"overlap inside", {0, 0}, {4, 0}, 0, {1, 0}, {2, 0}, 0, 1e-6, kPairInside, {1, 0}, {2, 0}, true},
    {"parallel apart", {0, 0}, {2, 0}, 0, {0, 1}, {2, 1}, 0, 1e-6, kNoContact, {}, {}, false},
    {"degenerate segment", {0, 0}, {0, 0}, 0, {0, 0}, {1, 1}, 0, 1e-6, kNoContact, {}, {}, false},
    {"segment shares arc ends", {1, 0}, {-1, 0}, 0, {1, 0}, {-1, 0}, 1, 1e-6, kPairSpansEdge, {1, 0}, {-1, 0}, true},
    {"arc shares segment ends", {1, 0}, {-1, 0}, 1, {-1, 0}, {1, 0}, 0, 1e-6, kPairSpansEdge, {1, 0}, {-1, 0}, true},
    {"segment crosses arc", {0, -2}, {0, 2}, 0, {1, 0}, {-1, 0}, 1, 1e-6, kPointInside, {0, 1}, {}, false},
    {"arcs end to end on one circle", {1, 0}, {-1, 0}, 1, {-1, 0}, {1, 0}, 1, 1e-6, kNoContact, {}, {}, false},
    {"arcs sharing a stretch", {1, 0}, {-1, 0}, 1, {0, 1}, {0, -1}, 1, 1e-6, kPairToEnd, {0, 1}, {-1, 0}, true},
    {"tangent circles", {-1, 0}, {1, 0}, -1, {1, 2}, {3, 2}, 1, 1e-6, kNoContact, {}, {}, false},
};

class PairTests : public testing::TestWithParam<PairCase> {};

TEST_P(PairTests, ClassifiesContact) {
  const PairCase& c = GetParam();
  // Starting at 99, far from the table's points, shows up an output that was not written.
  OvGePoint2d a(99, 99), b(99, 99);
  EXPECT_EQ(run(c, a, b), c.expected) << c.name;
  if (c.expected != kNoContact && c.expected != kTangentContact) {
    EXPECT_NEAR(a.x, c.a.x, 1e-9) << c.name;
    EXPECT_NEAR(a.y, c.a.y, 1e-9) << c.name;
    if (c.checkB) {
      EXPECT_NEAR(b.x, c.b.x, 1e-9) << c.name;
      EXPECT_NEAR(b.y, c.b.y, 1e-9) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PairTests, testing::ValuesIn(kCases));

TEST(PairTests, SizeRuleClampsTinyAndHugeEdges) {
  OvGePoint2d a, b;
  // Edges of 1e-9: the point tolerance stays 1e-5 * k, so a contact at the
  // far end still counts as the start, which is checked first.
  EXPECT_EQ(classifySegmentSegment({0, 0}, {1e-9, 0}, {1e-9, 0}, {1e-9, 1e-9}, a, b, 1.0), kPointAtStart);
  // Edges of 1e9: the point tolerance is 1e6 * k, not 1e9 * k.
  EXPECT_EQ(classifySegmentSegment({0, 0}, {1e9, 0}, {5e5, -1}, {5e5, 1}, a, b, 1.0), kPointAtStart);
  // At 2e6 from the start the contact lies beyond the 1e6 tolerance, while 5e5 above lay within
  // it. A tolerance of 1e9 would have taken both for the start.
  EXPECT_EQ(classifySegmentSegment({0, 0}, {1e9, 0}, {2e6, -1}, {2e6, 1}, a, b, 1.0), kPointInside);
}

TEST(PairTests, NaNCoordinatesGiveNoCrash) {
  OvGePoint2d a, b;
  const double nan = std::nan("");
  classifySegmentSegment({0, 0}, {nan, 0}, {0, 1}, {1, 0}, a, b, 1e-6);
  classifySegmentArc({0, 0}, {1, 0}, {nan, 0}, {1, 1}, 1, a, b, true, 1e-6);
  // A NaN bulge must give no contact; the two calls above just have to return.
  EXPECT_EQ(classifyArcArc({0, 0}, {1, 0}, nan, {0, 0}, {1, 1}, 1, a, b, 1e-6), kNoContact);
}

TEST(ArcEdgeBox, HalfCircleGivesSagittaBox) {
  OvGePoint2d min, max;
  arcEdgeBox({1, 0}, {-1, 0}, 1, min, max);
  EXPECT_NEAR(min.x, -1, 1e-12);
  EXPECT_NEAR(min.y, 0, 1e-12);
  EXPECT_NEAR(max.x, 1, 1e-12);
  EXPECT_NEAR(max.y, 1, 1e-12);
}

TEST(ArcEdgeBox, SweepAboveHalfTurnGivesCircleBox) {
  OvGePoint2d min, max;
  // The sweep is four times the arctangent of the bulge, so 270 degrees needs the tangent of 67.5
  // degrees, or 3 * pi / 8. The arc reaches the circle's four extreme points.
  arcEdgeBox({1, 0}, {0, -1}, std::tan(3 * M_PI / 8), min, max);  // 270 degrees counter-clockwise
  EXPECT_NEAR(min.x, -1, 1e-9);
  EXPECT_NEAR(min.y, -1, 1e-9);
  EXPECT_NEAR(max.x, 1, 1e-9);
  EXPECT_NEAR(max.y, 1, 1e-9);
}

TEST(Angles, NormalizeAngle) {
  EXPECT_NEAR(normalizeAngle(-M_PI / 2), 3 * M_PI / 2, 1e-12);
  EXPECT_NEAR(normalizeAngle(2 * M_PI), 0, 1e-12);
  EXPECT_NEAR(normalizeAngle(7 * M_PI), M_PI, 1e-9);
  // At this size neighbouring doubles lie far more than a turn apart, so no meaningful angle is
  // left and the result is exactly 0, as for infinity.
  EXPECT_EQ(normalizeAngle(1e300), 0.0);
  EXPECT_EQ(normalizeAngle(INFINITY), 0.0);
  // Turns beyond a 32-bit count are still removed.
  const double big = 2 * M_PI * 3e9 + 1.0;
  // Near 1.9e10 a double is spaced by about 4e-6, so the range is checked and not the remainder
  // 1.0.
  EXPECT_GE(normalizeAngle(big), 0.0);
  EXPECT_LT(normalizeAngle(big), 2 * M_PI);
  EXPECT_NEAR(directionAngle(0, 0, 0, -1), 3 * M_PI / 2, 1e-12);
}

TEST(ProbeSide, StraightProbeAcrossSquareEdge) {
  OvArray<OvGePoint2d> square;
  for (OvGePoint2d p : {OvGePoint2d(0, 0), OvGePoint2d(2, 0), OvGePoint2d(2, 2), OvGePoint2d(0, 2), OvGePoint2d(0, 0)})
    square.append(p);
  OvArray<double> none;
  // A vertical probing edge crossing the square's bottom edge (edge 0) at (1, 0).
  EXPECT_EQ(probeSide({1, -1}, {1, 1}, 0, square, none, 0, {1, 0}, 1e-3, kAfterContact), kSideInside);
  // The probe climbs from y = -1 to y = 1 and enters the square at y = 0, so the part before the
  // contact is outside.
  EXPECT_EQ(probeSide({1, -1}, {1, 1}, 0, square, none, 0, {1, 0}, 1e-3, kBeforeContact), kSideOutside);
  // Running along the square's edge the side is undecided.
  EXPECT_EQ(probeSide({0, 0}, {2, 0}, 0, square, none, 0, {1, 0}, 1e-3, kAfterContact), kSideUndecided);
  // The same edges decided the side above, so it is the position value 7 that leaves it undecided.
  EXPECT_EQ(probeSide({1, -1}, {1, 1}, 0, square, none, 0, {1, 0}, 1e-3, 7), kSideUndecided);
  // A probing edge of zero length has no direction to follow.
  EXPECT_EQ(probeSide({1, 1}, {1, 1}, 0, square, none, 0, {1, 0}, 1e-3, kAfterStart), kSideUndecided);
}

}  // namespace
