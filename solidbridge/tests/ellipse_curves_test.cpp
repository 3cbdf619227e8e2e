// Ellipse curves: creation and its refusals, the radius-ratio rule, the
// defining data and points, and the centre and axis edits with both options.
#include <cmath>
#include <numbers>

#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
// Creates ellipses as wire bodies or bare edges, edits them through the modeler functions, and
// reads back their defining data, ends and points. Most expectations follow from one formula: the
// point at t is centre + cos(t) * major + sin(t) * minor, where minor is the normal crossed with
// major, times the ratio. Edits change the entity in place, so later steps in a test start from
// the shape the earlier ones left. Refused input is told apart from a kernel failure by whether a
// report or a printed message appears.
constexpr double kPi = std::numbers::pi;

double gap(const OvGePoint3d& a, const OvGePoint3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class Ellipses : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // Centred on the origin in the xy plane, with the major axis along x. With wire set the result
  // is a BODY, otherwise an EDGE whose owning body is kept for clean-up. A null result is passed
  // on, so callers can test for refusal.
  ENTITY* make(double major, double ratio, double start = 0, double end = 2 * kPi, int wire = 1) {
    ENTITY* e = modelerCreateEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 3), OvGeVector3d(major, 0, 0), ratio,
                                     start, end, wire);
    if (e) keep(wire ? static_cast<BODY*>(e) : static_cast<EDGE*>(e)->owning_body());
    return e;
  }
  static OvGePoint3d at(const ENTITY* c, double t) {
    OvGePoint3d p;
    modelerEvalCurve(c, t, p, nullptr, nullptr);
    return p;
  }
};

TEST_F(Ellipses, CreationRefusalsMakeNothingAndReportNothing) {
  const OvGePoint3d o(0, 0, 0);
  // Makes (c, 0, 1e-6) a unit vector, so its product with the z normal is exactly the cosine the
  // last row names.
  const double c = std::sqrt(1 - 1e-12);
  struct Case {
    const char* what;
    OvGeVector3d normal, major;
    double ratio, start, end;
  } cases[] = {
      {"zero normal", OvGeVector3d(0, 0, 0), OvGeVector3d(1, 0, 0), 0.5, 0, 1},
      {"zero major axis", OvGeVector3d(0, 0, 1), OvGeVector3d(0, 0, 0), 0.5, 0, 1},
      {"equal angles", OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 0.5, 1, 1 + 1e-8},
      {"ratio too small", OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 1e-8, 0, 1},
      {"axis with cosine 1e-6 to the normal", OvGeVector3d(0, 0, 1), OvGeVector3d(c, 0, 1e-6), 0.5, 0, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(modelerCreateEllipse(o, k.normal, k.major, k.ratio, k.start, k.end, 1), nullptr) << k.what;
  // Checked before the injected failure below, which adds a report: bad arguments are refused
  // silently, while a kernel failure is reported with message 8125.
  EXPECT_TRUE(sbtest::record().reported.empty());

  fail_next_call("api_mk_ed_ellipse", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(make(5, 0.5), nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, modelerMessageText(8125));
}

TEST_F(Ellipses, MoreThanATurnIsClampedToOne) {
  // 7 radians is more than 2 pi, about 6.283, so the end comes back as 2 pi.
  ENTITY* e = make(5, 0.5, 0, 7);
  ASSERT_TRUE(e);
  double s = 1, t = 0;
  modelerGetCurveParams(e, s, t);
  EXPECT_NEAR(s, 0, 1e-12);
  EXPECT_NEAR(t, 2 * kPi, 1e-12);
}

TEST_F(Ellipses, RatioAboveOneIsKeptOnAnEdgeAndNormalisedOnAWire) {
  ENTITY* edge = make(5, 2, 0, 2 * kPi, 0);
  ASSERT_TRUE(edge);
  EXPECT_EQ(modelerGetEllipseRadiusRatio(edge), 2);
  ENTITY* wire = make(5, 2);
  // A major radius 5 with ratio 2 has its other radius at 10. On the wire the 10 becomes major,
  // the ratio 1/2, and the old axis of length 5 the minor one.
  EXPECT_EQ(modelerGetEllipseRadiusRatio(wire), 0.5);
  OvGeVector3d minor;
  modelerGetEllipseMinorAxis(wire, minor);
  EXPECT_NEAR(std::hypot(minor.x, minor.y), 5, 1e-9);
}

TEST_F(Ellipses, SetRadiusRatioTwoDoublesTheMajorRadiusAndShiftsTheParameter) {
  ENTITY* e = make(5, 1);
  ASSERT_TRUE(e);
  // Taken before the edit, since the entity is changed in place. On the circle of radius 5 it is
  // about (-1.478, 4.777, 0), and the edited ellipse has (-1.478, 9.553, 0) at 0.3.
  const OvGePoint3d before = at(e, 0.3 + kPi / 2);
  modelerSetRadiusRatio(e, 2);
  OvGePoint3d c;
  OvGeVector3d n, major;
  double ratio = 0, s = 0, t = 0;
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  EXPECT_NEAR(std::hypot(major.x, major.y, major.z), 10, 1e-9);
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  // The new curve's point at t is the one the ratio-2 curve had at t + pi/2,
  // which lies on the circle scaled by 2 across the old major axis.
  const OvGePoint3d now = at(e, 0.3);
  EXPECT_NEAR(now.x, before.x, 1e-9);
  EXPECT_NEAR(now.y, 2 * before.y, 1e-9);
  // The quarter-turn shift does not show in the range: a full ellipse still runs from 0 to 2 pi.
  EXPECT_NEAR(s, 0, 1e-12);
  EXPECT_NEAR(t, 2 * kPi, 1e-12);
}

TEST_F(Ellipses, DefinitionPointsOfFullEllipsesAndArcs) {
  ENTITY* full = make(4, 0.5);
  OvGePoint3d p[5];
  // With 1 the points are the centre, both major axis ends and both minor axis ends.
  modelerGetEllipseDefnPts(full, 1, p[0], p[1], p[2], p[3], p[4]);
  EXPECT_LT(gap(p[0], OvGePoint3d(0, 0, 0)), 1e-12);
  EXPECT_LT(gap(p[1], OvGePoint3d(4, 0, 0)), 1e-9);
  EXPECT_LT(gap(p[2], OvGePoint3d(-4, 0, 0)), 1e-9);
  EXPECT_LT(gap(p[3], OvGePoint3d(0, 2, 0)), 1e-9);
  EXPECT_LT(gap(p[4], OvGePoint3d(0, -2, 0)), 1e-9);
  ENTITY* arc = make(4, 0.5, 0, kPi / 2);
  OvGePoint3d untouched(9, 9, 9);
  // With 0 the slots are the centre, start, middle and end of the arc; the fifth is not written,
  // so its marker must survive.
  p[4] = untouched;
  modelerGetEllipseDefnPts(arc, 0, p[0], p[1], p[2], p[3], p[4]);
  EXPECT_LT(gap(p[1], OvGePoint3d(4, 0, 0)), 1e-9);
  EXPECT_LT(gap(p[3], OvGePoint3d(0, 2, 0)), 1e-9);
  EXPECT_LT(gap(p[2], OvGePoint3d(4 * std::cos(kPi / 4), 2 * std::sin(kPi / 4), 0)), 1e-9);
  EXPECT_EQ(p[4].x, 9);
}

TEST_F(Ellipses, CentreEditMovesTheArcWithItsVertices) {
  ENTITY* arc = make(4, 0.5, 0, kPi / 2);
  modelerSetEllipseCenter(arc, OvGePoint3d(1, 2, 0));
  OvGePoint3d s, e;
  modelerGetCurveEnds(arc, s, e);
  // Start (4, 0) and end (0, 2) both move by (1, 2), giving (5, 2) and (1, 4).
  EXPECT_LT(gap(s, OvGePoint3d(5, 2, 0)), 1e-9);
  EXPECT_LT(gap(e, OvGePoint3d(1, 4, 0)), 1e-9);
}

TEST_F(Ellipses, MajorAxisEditsWithBothOptions) {
  ENTITY* e = make(4, 0.5);
  // Keeping the ratio: the minor radius scales and the ellipse turns.
  modelerSetMajorAxis(e, OvGeVector3d(0, 6, 0), kKeepRadiusRatio);
  OvGePoint3d c;
  OvGeVector3d n, major;
  double ratio = 0, s = 0, t = 0;
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  EXPECT_NEAR(major.y, 6, 1e-9);
  // Major radius 6 at ratio 0.5 makes the minor radius 3, the value the next edit keeps.
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  // Keeping the minor radius (3): the axis keeps its direction, the length
  // is the projection.
  modelerSetMajorAxis(e, OvGeVector3d(1, 4, 0), kKeepOtherRadius);
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  // (1, 4, 0) projected on the y direction has length 4, so the ratio becomes 3/4.
  EXPECT_NEAR(major.y, 4, 1e-9);
  EXPECT_NEAR(ratio, 0.75, 1e-12);
  // Opposite to the axis: a reversed axis and a negative ratio, which the
  // normalisation leaves as it is; the same ellipse, run the other way.
  const OvGePoint3d before = at(e, 0.4);
  modelerSetMajorAxis(e, OvGeVector3d(0, -4, 0), kKeepOtherRadius);
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  EXPECT_NEAR(major.y, -4, 1e-9);
  EXPECT_NEAR(ratio, -0.75, 1e-12);
  // Reversing the major axis with a negative ratio leaves the minor vector alone. The cosine term
  // changes sign, so pi - t now gives the point that t gave.
  EXPECT_LT(gap(at(e, kPi - 0.4), before), 1e-9);
  // At right angles: message 8127 through "%s" and nothing changes.
  sbtest::record().printed.clear();
  // The projection of (5, 0, 0) on the y axis is zero, which leaves no length to set.
  modelerSetMajorAxis(e, OvGeVector3d(5, 0, 0), kKeepOtherRadius);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(sbtest::record().printed[0].format, u"%s");
  EXPECT_EQ(sbtest::record().printed[0].text, modelerMessageText(8127));
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  EXPECT_NEAR(ratio, -0.75, 1e-12);
}

TEST_F(Ellipses, MinorAxisEditsWithBothOptions) {
  ENTITY* e = make(4, 0.5);
  OvGePoint3d c;
  OvGeVector3d n, major, minor;
  double ratio = 0, s = 0, t = 0;
  // Keeping the major axis: the ratio from the projection on the minor direction.
  modelerSetMinorAxis(e, OvGeVector3d(1, 3, 0), kKeepOtherRadius);
  modelerGetEllipseDefnData(e, c, n, major, ratio, s, t);
  // (1, 3, 0) projects to 3 on the minor direction, against the major radius 4.
  EXPECT_NEAR(ratio, 0.75, 1e-12);
  EXPECT_NEAR(major.x, 4, 1e-9);
  // Keeping the ratio: the given vector becomes the minor axis.
  modelerSetMinorAxis(e, OvGeVector3d(0, 1.5, 0), kKeepRadiusRatio);
  modelerGetEllipseMinorAxis(e, minor);
  // At ratio 0.75 a minor radius of 1.5 brings the major radius down to 2.
  EXPECT_NEAR(minor.y, 1.5, 1e-9);
  EXPECT_NEAR(modelerGetEllipseRadiusRatio(e), 0.75, 1e-12);
  sbtest::record().printed.clear();
  modelerSetMinorAxis(e, OvGeVector3d(3, 0, 0), kKeepOtherRadius);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  // (3, 0, 0) has no part along the minor direction, so the edit is refused with its own message.
  EXPECT_EQ(sbtest::record().printed[0].text, modelerMessageText(8129));
  EXPECT_NEAR(modelerGetEllipseRadiusRatio(e), 0.75, 1e-12);
}

TEST_F(Ellipses, ParamRangeAndBodiesAndNonEllipses) {
  ENTITY* e = make(4, 0.5);
  EXPECT_EQ(modelerSetEllipseParam(e, 0, kPi), Vorn::eOK);
  OvGePoint3d s, t;
  modelerGetCurveEnds(e, s, t);
  EXPECT_LT(gap(t, OvGePoint3d(-4, 0, 0)), 1e-9);
  // A wire body that already holds an ellipse is returned as the same pointer, so there is no
  // second entity to keep.
  EXPECT_EQ(modelerCreateEllipseFromBody(static_cast<BODY*>(e)), e);
  EXPECT_EQ(modelerCreateEllipseFromBody(nullptr), nullptr);
  BODY* poly = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerCreateEllipseFromBody(poly), nullptr);
  modelerNormalizeRadiusRatio(nullptr);
  // Markers that must survive, because reading a polyline as an ellipse writes none of the
  // outputs.
  OvGePoint3d c(7, 7, 7);
  OvGeVector3d n, major;
  double ratio = 3, a = 0, b = 0;
  modelerGetEllipseDefnData(poly, c, n, major, ratio, a, b);
  EXPECT_EQ(c.x, 7);
  EXPECT_EQ(ratio, 3);
  modelerSetMajorAxis(poly, OvGeVector3d(1, 0, 0), kKeepRadiusRatio);
  EXPECT_EQ(modelerGetEllipseRadiusRatio(nullptr), 0.0);
}

}  // namespace
