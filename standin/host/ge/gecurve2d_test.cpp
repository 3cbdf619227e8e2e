/*
 * Checks 2D arcs and segments against values worked out independently of the library. Arcs are
 * built from bulges, three points or angles, and are then evaluated, boxed, transformed and
 * intersected; segments are tested for their common part. Refused input is covered as well, both
 * by its error flag and by the old arc surviving. Where several similar inputs are tried, a table
 * of cases is run through one loop, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/geboundblock2d.h"
#include "host/gecircarc2d.h"
#include "host/geline2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix2d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Given explicitly where a check should not depend on the default tolerance.
const OvGeTol kTight(1e-9, 1e-9);

OvGeLineSeg2d seg(double x0, double y0, double x1, double y1) { return OvGeLineSeg2d({x0, y0}, OvGePoint2d(x1, y1)); }

TEST(HostGeCircArc2d, BulgeArcsRunFromStartToEndThroughTheBulgeMidpoint) {
  struct Case {
    OvGePoint2d start, end;
    double bulge;  // tangent of a quarter of the included angle
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, 1.0},                              // half circle below the chord, counter-clockwise
      {{0, 0}, {2, 0}, -1.0},                             // half circle above, clockwise
      {{1, 1}, {4, 5}, 0.3},     {{1, 1}, {4, 5}, -2.5},  // more than a half turn
      {{-3, 2}, {-3, -1}, 1e-5},
  };
  for (const Case& c : cases) {
    const OvGeCircArc2d arc(c.start, c.end, c.bulge, false);
    const double dx = c.end.x - c.start.x, dy = c.end.y - c.start.y;
    // The chord's middle moved by bulge / 2 times (dy, -dx). For (1, 1) to (4, 5) with bulge 0.3
    // this is ((5 + 1.2) / 2, (6 - 0.9) / 2) = (3.1, 2.55).
    const OvGePoint2d mid((c.start.x + c.end.x + c.bulge * dy) / 2, (c.start.y + c.end.y - c.bulge * dx) / 2);
    // A bulge of 0.3 gives about 1.166 radians, and with the chord of 5 a radius of about 4.54. A
    // bulge of 2.5 gives about 4.76, which is more than pi.
    const double included = 4 * std::atan(std::fabs(c.bulge));
    const double chord = c.start.distanceTo(c.end);
    EXPECT_TRUE(arc.startPoint().isEqualTo(c.start, kTight)) << c.bulge;
    EXPECT_TRUE(arc.endPoint().isEqualTo(c.end, kTight)) << c.bulge;
    EXPECT_TRUE(arc.isOn(mid, kTight)) << c.bulge;
    // The nearly flat case has a radius of about 75000, and a small error in the angle grows by
    // that factor in the point, hence the looser tolerance.
    EXPECT_TRUE(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).isEqualTo(mid, OvGeTol(1e-7, 1e-7))) << c.bulge;
    EXPECT_NEAR(arc.endAng() - arc.startAng(), included, 1e-9) << c.bulge;
    // The tolerance is relative to the radius for the same reason.
    EXPECT_NEAR(arc.radius(), chord / (2 * std::sin(included / 2)), 1e-6 * arc.radius()) << c.bulge;
    EXPECT_EQ(arc.isClockWise(), c.bulge < 0) << c.bulge;
  }
}

TEST(HostGeCircArc2d, BulgeFlagGivesTheArcToChordDistance) {
  // Here 1.0 is a distance, so h = 1 and c = 4 give (4 + 1) / 2 = 2.5. Read as a plain bulge it
  // would be a half circle of radius 2.
  const OvGeCircArc2d arc(OvGePoint2d(0, 0), OvGePoint2d(4, 0), 1.0, true);
  EXPECT_TRUE(arc.isOn(OvGePoint2d(2, -1)));
  EXPECT_NEAR(arc.radius(), 2.5, 1e-12);  // r = (c^2 / 4 + h^2) / 2h
}

TEST(HostGeCircArc2d, DegenerateConstructionsAreRefusedWithAFlag) {
  // One arc goes through all three refusals, so the final checks show that none of them changed
  // it.
  OvGeCircArc2d arc(OvGePoint2d(5, 5), 2.0);
  OvGe::ErrorCondition flag = OvGe::kOk;
  arc.set(OvGePoint2d(0, 0), OvGePoint2d(1, 1), OvGePoint2d(2, 2), flag);
  EXPECT_EQ(flag, OvGe::kLinearlyDependentArg1Arg2Arg3);
  arc.set(OvGePoint2d(0, 0), OvGePoint2d(1, 1), OvGePoint2d(0, 0), flag);
  EXPECT_EQ(flag, OvGe::kEqualArg1Arg3);
  arc.set(OvGePoint2d(3, 3), OvGePoint2d(3, 3), 0.5, false, flag);
  EXPECT_EQ(flag, OvGe::kEqualArg1Arg2);
  EXPECT_TRUE(arc.center().isEqualTo({5, 5}));
  // Exact comparison is right because the radius must never have been written.
  EXPECT_EQ(arc.radius(), 2.0);
}

TEST(HostGeCircArc2d, BoundBlockReachesTheExtremesTheArcPasses) {
  const OvGeCircArc2d arc(OvGePoint2d(1, 1), 2.0, kPi / 4, 5 * kPi / 4);  // through the top and the left
  OvGePoint2d minP, maxP;
  arc.orthoBoundBlock().getMinMaxPoints(minP, maxP);
  // Offset of both ends from the centre, 2 * cos(pi / 4). The left and top extremes give -1 and 3,
  // while the ends give 1 - r and 1 + r.
  const double r = std::sqrt(2.0);
  EXPECT_TRUE(minP.isEqualTo({-1, 1 - r}, kTight));
  EXPECT_TRUE(maxP.isEqualTo({1 + r, 3}, kTight));
}

TEST(HostGeCircArc2d, TransformsKeepEveryParameterOnItsImage) {
  // These points run clockwise, so the mirroring transform has to turn the sense to
  // counter-clockwise.
  const OvGeCircArc2d original(OvGePoint2d(0, 0), OvGePoint2d(1, 2), OvGePoint2d(3, 1));
  OvGeMatrix2d flip;
  // Mirrors x. The negative determinant is what makes transformBy change the sense.
  flip.entry[0][0] = -1.0;
  const OvGeMatrix2d transforms[] = {OvGeMatrix2d::rotation(0.8, OvGePoint2d(2, 2)),
                                     OvGeMatrix2d::scaling(3.0) * flip * OvGeMatrix2d::translation({1, -4})};
  for (const OvGeMatrix2d& m : transforms) {
    OvGeCircArc2d arc = original;
    arc.transformBy(m);
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
      // The original's parameters are used on the transformed arc too, so a shift of the angles
      // would fail even if the shape were right.
      const double t = original.startAng() + f * (original.endAng() - original.startAng());
      EXPECT_TRUE(arc.evalPoint(t).isEqualTo(m * original.evalPoint(t), kTight)) << f;
    }
  }
}

TEST(HostGeCircArc2d, IntersectionsWithSegmentsAndArcs) {
  const OvGeCircArc2d circle(OvGePoint2d(0, 0), 5.0);
  struct Case {
    OvGeLineSeg2d segment;
    int count;
  };
  const Case cases[] = {
      {seg(-6, 3, 6, 3), 2},                      // crosses at (-4, 3) and (4, 3)
      {seg(0, 3, 6, 3), 1},                       // starts inside
      {seg(-6, 5, 6, 5), 1},                      // tangent at (0, 5)
      {seg(-6, 5 + 0.5e-10, 6, 5 + 0.5e-10), 1},  // tangent within equalPoint
      {seg(-6, 6, 6, 6), 0},
      {seg(-1, 0, 1, 0), 0},  // inside, too short
  };
  for (const Case& c : cases) {
    // Starts at a value no call returns, which proves that a miss sets the count to 0.
    int n = -1;
    OvGePoint2d p1, p2;
    EXPECT_EQ(circle.intersectWith(c.segment, n, p1, p2), c.count > 0);
    EXPECT_EQ(n, c.count);
    if (n > 0) {
      EXPECT_TRUE(circle.isOn(p1) && c.segment.isOn(p1));
    }
    if (n > 1) {
      EXPECT_TRUE(circle.isOn(p2) && c.segment.isOn(p2) && !p1.isEqualTo(p2));
    }
  }

  int n = 0;
  OvGePoint2d p1, p2;
  // Centres 8 apart with radii 5 meet at x = 4, where y is +3 or -3. The order of the two is not
  // fixed, so the checks accept either.
  const OvGeCircArc2d other(OvGePoint2d(8, 0), 5.0);
  ASSERT_TRUE(circle.intersectWith(other, n, p1, p2));
  ASSERT_EQ(n, 2);
  EXPECT_TRUE(p1.isEqualTo({4, -3}) || p1.isEqualTo({4, 3}));
  EXPECT_TRUE(p2.isEqualTo({4, -3}) || p2.isEqualTo({4, 3}));
  // The upper half only keeps the upper point.
  ASSERT_TRUE(circle.intersectWith(OvGeCircArc2d(OvGePoint2d(8, 0), 5.0, 0.0, kPi), n, p1, p2));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(p1.isEqualTo({4, 3}));
  EXPECT_TRUE(circle.intersectWith(OvGeCircArc2d(OvGePoint2d(10, 0), 5.0), n, p1, p2));  // touching
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(p1.isEqualTo({5, 0}));
  EXPECT_FALSE(circle.intersectWith(OvGeCircArc2d(OvGePoint2d(0, 0), 5.0, 0.0, 1.0), n, p1, p2));  // one circle
}

TEST(HostGeLineSeg2d, OverlapIsTheCommonPartOfColinearEntities) {
  const OvGeLineSeg2d a(OvGePoint2d(0, 0), OvGePoint2d(4, 0));
  struct Case {
    OvGeLineSeg2d b;
    bool overlaps;
    OvGePoint2d from, to;
  };
  const Case cases[] = {
      {seg(2, 0, 6, 0), true, {2, 0}, {4, 0}},
      {seg(3, 0, -1, 0), true, {0, 0}, {3, 0}},  // opposite direction: still in a's direction
      {seg(1, 0, 2, 0), true, {1, 0}, {2, 0}},
      {seg(4, 0, 6, 0), false, {}, {}},  // a single common point
      {seg(5, 0, 6, 0), false, {}, {}},
      {seg(0, 1, 4, 1), false, {}, {}},  // parallel, apart
  };
  for (const Case& c : cases) {
    // Starts as null so that the check after a failed overlap shows that nothing was handed out.
    OvGeLinearEnt2d* common = nullptr;
    ASSERT_EQ(a.overlap(c.b, common), c.overlaps) << c.b.startPoint().x;
    if (!c.overlaps) {
      EXPECT_EQ(common, nullptr);
      continue;
    }
    // The caller owns the entity that overlap returns, so it is wrapped at once and freed even if
    // a later assertion leaves the test.
    std::unique_ptr<OvGeLinearEnt2d> owned(common);
    // The cast below is only valid for a segment, so a wrong type has to stop the test here.
    ASSERT_EQ(owned->type(), OvGe::kLineSeg2d);
    const auto* seg = static_cast<const OvGeLineSeg2d*>(owned.get());
    EXPECT_TRUE(seg->startPoint().isEqualTo(c.from));
    EXPECT_TRUE(seg->endPoint().isEqualTo(c.to));
  }
}

}  // namespace
