/*
 * Checks 3D arcs, lines, rays and elliptical arcs on figures whose results can be worked out by
 * hand. Arcs are built, transformed, given new intervals and intersected with lines and other
 * arcs, in one plane, across planes and along a view direction. Lines and rays are tested for
 * meeting points that must lie within their extent. Elliptical arcs are taken through affine
 * matrices, and their lengths and closest points are compared with closed forms. Hits come in no
 * promised order, so the checks avoid relying on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/geboundblock3d.h"
#include "host/gecircarc3d.h"
#include "host/geellipArc3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/geray3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const OvGeTol kTight(1e-9, 1e-9);

TEST(HostGeCircArc3d, ThreePointArcsPassThroughTheirPoints) {
  const OvGePoint3d a(1, 0, 2), b(0, 1, 2), c(-1, 0, 2);
  const OvGeCircArc3d arc(a, b, c);
  EXPECT_TRUE(arc.center().isEqualTo({0, 0, 2}));
  EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
  EXPECT_TRUE(arc.normal().isEqualTo(OvGeVector3d::kZAxis));  // counter-clockwise seen from +z
  EXPECT_TRUE(arc.startPoint().isEqualTo(a));
  EXPECT_TRUE(arc.endPoint().isEqualTo(c));
  EXPECT_TRUE(arc.isOn(b));
  // This point lies at angle 3 pi / 2, past the end of the sweep from 0 to pi.
  EXPECT_FALSE(arc.isOn(OvGePoint3d(0, -1, 2)));  // on the circle, not on the arc
  // A half circle of radius 1, so the length equals the angle.
  EXPECT_NEAR(arc.length(arc.startAng(), arc.endAng()), kPi, 1e-12);

  OvGeCircArc3d unchanged(OvGePoint3d(9, 9, 9), OvGeVector3d::kZAxis, 1.0);
  OvGe::ErrorCondition flag = OvGe::kOk;
  // Three points on one line: the call must report the reason and leave the centre alone.
  unchanged.set(a, OvGePoint3d(2, 0, 2), OvGePoint3d(3, 0, 2), flag);
  EXPECT_EQ(flag, OvGe::kLinearlyDependentArg1Arg2Arg3);
  EXPECT_TRUE(unchanged.center().isEqualTo({9, 9, 9}));
}

TEST(HostGeCircArc3d, IntersectionsWithLines) {
  const OvGeCircArc3d circle(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 5.0);
  struct Case {
    OvGeLine3d line;
    int count;
  };
  // The rows reach each way through the line intersection. The piercing cases differ only in
  // distance from the axis: (3, 4) is exactly 5 away and hits, (1, 1) is about 1.41 away and
  // misses.
  const Case cases[] = {
      {OvGeLine3d(OvGePoint3d(0, 3, 0), OvGeVector3d(1, 0, 0)), 2},  // in the plane, crossing
      {OvGeLine3d(OvGePoint3d(0, 5, 0), OvGeVector3d(1, 0, 0)), 1},  // in the plane, tangent
      {OvGeLine3d(OvGePoint3d(0, 3, 1), OvGeVector3d(1, 0, 0)), 0},  // parallel, above
      {OvGeLine3d(OvGePoint3d(3, 4, 7), OvGeVector3d(0, 0, 1)), 1},  // through the circle
      {OvGeLine3d(OvGePoint3d(1, 1, 7), OvGeVector3d(0, 0, 1)), 0},  // through the disc only
  };
  for (const Case& c : cases) {
    int n = -1;
    OvGePoint3d p1, p2;
    // The return value is not looked at; the count, preset to -1, has to be right for hits and
    // misses alike.
    circle.intersectWith(c.line, n, p1, p2);
    EXPECT_EQ(n, c.count);
    for (int i = 0; i < n; ++i) {
      const OvGePoint3d& p = i == 0 ? p1 : p2;
      EXPECT_TRUE(circle.isOn(p) && c.line.isOn(p));
    }
  }
}

TEST(HostGeCircArc3d, IntersectionsWithArcsInOneOrTwoPlanes) {
  const OvGeCircArc3d a(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 1.0);
  // Perpendicular circle through (1, 0, 0) and (-1, 0, 0).
  const OvGeCircArc3d b(OvGePoint3d(0, 0, 0), OvGeVector3d::kYAxis, 1.0);
  int n = 0;
  OvGePoint3d p1, p2;
  ASSERT_TRUE(a.intersectWith(b, n, p1, p2));
  ASSERT_EQ(n, 2);
  // Either point may come first, so only the distance from the centre and the opposite signs are
  // checked.
  EXPECT_NEAR(std::fabs(p1.x), 1.0, 1e-12);
  EXPECT_NEAR(p1.x + p2.x, 0.0, 1e-12);
  // Coplanar circles.
  ASSERT_TRUE(a.intersectWith(OvGeCircArc3d(OvGePoint3d(1, 1, 0), OvGeVector3d::kZAxis, 1.0), n, p1, p2));
  EXPECT_EQ(n, 2);
  // Unit circles about (0, 0) and (1, 1) share exactly these two points.
  EXPECT_TRUE((p1.isEqualTo({1, 0, 0}) && p2.isEqualTo({0, 1, 0})) ||
              (p1.isEqualTo({0, 1, 0}) && p2.isEqualTo({1, 0, 0})));
  // Parallel planes one unit apart have no common line, so no candidates arise.
  EXPECT_FALSE(a.intersectWith(OvGeCircArc3d(OvGePoint3d(0, 0, 1), OvGeVector3d::kZAxis, 1.0), n, p1, p2));
}

TEST(HostGeCircArc3d, ProjectedIntersectionSeesTheLineAlongADirection) {
  const OvGeCircArc3d circle(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 2.0);
  // Hangs 3 above the circle and never touches it; only the view along z makes the two cross.
  const OvGeLineSeg3d above(OvGePoint3d(-5, 0, 3), OvGePoint3d(5, 0, 3));
  int n = 0;
  OvGePoint3d a1, a2, l1, l2;
  ASSERT_TRUE(circle.projIntersectWith(above, OvGeVector3d::kZAxis, n, a1, a2, l1, l2));
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(std::fabs(a1.x), 2.0, 1e-12);
  EXPECT_NEAR(a1.z, 0.0, 1e-12);
  // The point on the line lies straight above the one on the arc: same x, but at the line's own
  // height of 3.
  EXPECT_TRUE(l1.isEqualTo({a1.x, 0, 3}));
  EXPECT_TRUE(l2.isEqualTo({a2.x, 0, 3}));
  // Looking along x, the circle's normal is perpendicular to the view, so the call is refused.
  EXPECT_FALSE(circle.projIntersectWith(above, OvGeVector3d::kXAxis, n, a1, a2, l1, l2));  // edge-on view
}

TEST(HostGeCircArc3d, MirroringFlipsTheNormalAndKeepsThePoints) {
  // The tilted normal and partial sweep make sure that no axis or start angle is right by chance.
  const OvGeCircArc3d original(OvGePoint3d(1, 2, 3), OvGeVector3d(0, 1, 1), OvGeVector3d(1, 0, 0), 2.0, 0.5, 2.5);
  const OvGeMatrix3d m =
      OvGeMatrix3d::mirroring(OvGePlane(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 1, 0))) * OvGeMatrix3d::scaling(1.5);
  OvGeCircArc3d arc = original;
  arc.transformBy(m);
  // Each parameter must give the image of its old point, which holds only if the normal flips
  // together with the mirroring.
  for (double t : {0.5, 1.0, 2.0, 2.5}) EXPECT_TRUE(arc.evalPoint(t).isEqualTo(m * original.evalPoint(t), kTight));
  // The radius is 2 * 1.5 and stays positive although the matrix mirrors.
  EXPECT_NEAR(arc.radius(), 3.0, 1e-12);
}

TEST(HostGeCircArc3d, SetIntervalTakesTheAnglesOfABoundedInterval) {
  OvGeCircArc3d arc(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 1.0);
  ASSERT_TRUE(arc.setInterval(OvGeInterval(-kPi / 2, kPi / 2)));
  // Holds because the reference direction chosen for a +z normal is +x, so -pi / 2 points to -y.
  EXPECT_TRUE(arc.startPoint().isEqualTo({0, -1, 0}));
  EXPECT_TRUE(arc.endPoint().isEqualTo({0, 1, 0}));
  EXPECT_FALSE(arc.isOn(OvGePoint3d(-1, 0, 0)));
  // A default interval has no bounds and is refused.
  EXPECT_FALSE(arc.setInterval(OvGeInterval()));
  OvGeLineSeg3d segment;
  EXPECT_FALSE(segment.setInterval(OvGeInterval(0.0, 0.5)));  // a segment's interval is fixed
}

TEST(HostGeLine3d, SkewLinesDoNotMeetButMeetWhenSeenAlongTheirCommonNormal) {
  const OvGeLine3d a(OvGePoint3d(0, 0, 0), OvGeVector3d::kXAxis);
  // Passes over a at x = 2, at a height of 4, so the lines cross only when seen along z.
  const OvGeLine3d b(OvGePoint3d(2, -1, 4), OvGeVector3d::kYAxis);
  OvGePoint3d p, q;
  EXPECT_FALSE(a.intersectWith(b, p));
  ASSERT_TRUE(a.projIntersectWith(b, OvGeVector3d::kZAxis, p, q));
  // The first result lies on a and the second on b, one above the other.
  EXPECT_TRUE(p.isEqualTo({2, 0, 0}));
  EXPECT_TRUE(q.isEqualTo({2, 0, 4}));
  ASSERT_TRUE(a.intersectWith(OvGeLine3d(OvGePoint3d(2, -1, 0), OvGeVector3d::kYAxis), p));
  EXPECT_TRUE(p.isEqualTo({2, 0, 0}));
  // The full lines would cross at (2, 0, 0), but the first segment ends at x = 1.
  EXPECT_FALSE(OvGeLineSeg3d(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0))
                   .intersectWith(OvGeLineSeg3d(OvGePoint3d(2, -1, 0), OvGePoint3d(2, 1, 0)), p));
}

TEST(HostGeRay3d, RunsFromItsPointOnlyAndMeetsWhatLiesAhead) {
  // The direction has length 2 on purpose; after the reversal further down a unit vector is
  // expected.
  const OvGeRay3d ray(OvGePoint3d(1, 2, 3), OvGeVector3d(2, 0, 0));
  EXPECT_EQ(ray.type(), OvGe::kRay3d);
  EXPECT_TRUE(ray.isKindOf(OvGe::kLinearEnt3d));
  OvGeInterval range;
  ray.getInterval(range);
  EXPECT_TRUE(range.isBoundedBelow());
  EXPECT_FALSE(range.isBoundedAbove());
  EXPECT_EQ(range.lowerBound(), 0.0);
  // Points behind the start are closest to the start.
  EXPECT_TRUE(ray.closestPointTo(OvGePoint3d(-5, 7, 3)).isEqualTo(OvGePoint3d(1, 2, 3)));
  // A point ahead of the start gets its perpendicular foot on the ray.
  EXPECT_TRUE(ray.closestPointTo(OvGePoint3d(9, 7, 3)).isEqualTo(OvGePoint3d(9, 2, 3)));
  OvGePoint3d p;
  EXPECT_TRUE(ray.intersectWith(OvGeLineSeg3d(OvGePoint3d(4, 0, 3), OvGePoint3d(4, 5, 3)), p));
  EXPECT_TRUE(p.isEqualTo(OvGePoint3d(4, 2, 3)));
  // The segment crosses the ray's line at x = -4, behind the start at x = 1.
  EXPECT_FALSE(ray.intersectWith(OvGeLineSeg3d(OvGePoint3d(-4, 0, 3), OvGePoint3d(-4, 5, 3)), p));
  std::unique_ptr<OvGeRay3d> back(ray.copy());
  back->reverseParam();
  // Reversing keeps the start point and turns only the direction, so the reversed ray covers the
  // other half of the line.
  EXPECT_TRUE(back->pointOnLine().isEqualTo(OvGePoint3d(1, 2, 3)));
  EXPECT_TRUE(back->direction().isEqualTo(OvGeVector3d(-1, 0, 0)));
}

TEST(HostGeEllipArc3d, AnyAffineMatrixMapsItOntoAnEllipse) {
  const OvGeEllipArc3d original(OvGePoint3d(1, 1, 0), OvGeVector3d::kXAxis, OvGeVector3d::kYAxis, 3.0, 1.0, 0.2, 4.0);
  OvGeMatrix3d stretch;
  // Radii 3 and 1 become 3 along x and 4 along y, so the major and minor axes have to change
  // places.
  stretch.entry[1][1] = 4.0;  // the minor radius becomes the longer one
  OvGeMatrix3d shear;
  // Adds 0.7 y to x, so the images of the two axes are no longer perpendicular and new principal
  // axes must be found.
  shear.entry[0][1] = 0.7;
  for (const OvGeMatrix3d& m : {stretch, shear * OvGeMatrix3d::rotation(0.4, OvGeVector3d(1, 1, 1))}) {
    OvGeEllipArc3d arc = original;
    arc.transformBy(m);
    EXPECT_TRUE(arc.majorAxis().isPerpendicularTo(arc.minorAxis()));
    EXPECT_GE(arc.majorRadius(), arc.minorRadius());
    EXPECT_TRUE(arc.startPoint().isEqualTo(m * original.startPoint(), kTight));
    EXPECT_TRUE(arc.endPoint().isEqualTo(m * original.endPoint(), kTight));
    for (double f : {0.25, 0.5, 0.75}) {
      const double t = original.startAng() + f * (original.endAng() - original.startAng());
      // Only membership is checked between the ends, because with new axes a parameter need not
      // keep its point.
      EXPECT_TRUE(arc.isOn(m * original.evalPoint(t), kTight)) << f;
    }
  }
}

TEST(HostGeEllipArc3d, GenericLengthAndClosestPointAgreeWithClosedForms) {
  const OvGeEllipArc3d circle(OvGeCircArc3d(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 2.0));
  // The circumference of a circle of radius 2, reached here through the elliptical arc's length.
  EXPECT_NEAR(circle.length(0.0, 2 * kPi), 4 * kPi, 1e-9);
  EXPECT_TRUE(circle.isClosed());
  const OvGeEllipArc3d ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d::kXAxis, OvGeVector3d::kYAxis, 4.0, 1.0);
  // The point is off the plane; its projection (7, 0, 0) lies on the major axis beyond the vertex,
  // so the vertex is nearest.
  EXPECT_TRUE(ellipse.closestPointTo(OvGePoint3d(7, 0, 3)).isEqualTo({4, 0, 0}, kTight));
  EXPECT_TRUE(ellipse.closestPointTo(OvGePoint3d(0, -3, 0)).isEqualTo({0, -1, 0}, kTight));
  // A quarter from (4, 0) to (0, 1) is a * E(e), the complete elliptic
  // integral of the second kind with e^2 = 1 - b^2 / a^2 = 15 / 16.
  EXPECT_NEAR(ellipse.length(0.0, kPi / 2), 4.28921088757840, 1e-9);
  // Round trip: the parameter found for length 1 must measure length 1 again.
  const double t = ellipse.paramAtLength(0.0, 1.0);
  EXPECT_NEAR(ellipse.length(0.0, t), 1.0, 1e-9);
  OvGePoint3d minP, maxP;
  ellipse.orthoBoundBlock().getMinMaxPoints(minP, maxP);
  // Without angles the arc is the full ellipse, so the box reaches both radii on either side and
  // is flat in z.
  EXPECT_TRUE(minP.isEqualTo({-4, -1, 0}, kTight));
  EXPECT_TRUE(maxP.isEqualTo({4, 1, 0}, kTight));
}

}  // namespace
