// The area a curve encloses: closed curves either way round, open ones
// closed by their chord, curves in no plane, and failures.
#include <algorithm>
#include <cmath>

#include "solidbridge/crvgeometry.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

class CurveArea : public SplineFixture {
 protected:
  ENTITY* arc(double r, double ratio, double start, double end, double nz = 1) {
    return held(modelerCreateEllipse(OvGePoint3d(1, 2, 3), OvGeVector3d(0, 0, nz), OvGeVector3d(r, 0, 0), ratio,
                                     start, end, 1));
  }
  // The area with the calls recorded: the number of entities deleted.
  double measured(const ENTITY* c, int closed, long& deletions) {
    standin::kernel::test::record_calls(true);
    const double a = modelerCurveArea(c, closed);
    const auto calls = standin::kernel::test::recorded_calls();
    standin::kernel::test::record_calls(false);
    deletions = std::count(calls.begin(), calls.end(), "api_del_entity");
    return a;
  }
};

TEST_F(CurveArea, ClosedCurvesGiveTheirAreaEitherWayRound) {
  struct Case {
    double r, ratio, nz, expected;
  };
  for (const Case c : {Case{1, 1, 1, kPi}, Case{1, 1, -1, kPi}, Case{3, 0.5, 1, kPi * 3 * 1.5},
                       Case{2, 0.25, -1, kPi * 2 * 0.5}}) {
    ENTITY* e = arc(c.r, c.ratio, 0, 2 * kPi, c.nz);
    long deletions = 0;
    EXPECT_NEAR(measured(e, 1, deletions), c.expected, 1e-6);
    EXPECT_EQ(deletions, 1);  // the copy
  }
}

TEST_F(CurveArea, OpenArcsAreClosedByTheirChord) {
  for (double theta : {kPi, kPi / 3, 1.5 * kPi}) {
    for (double r : {1.0, 2.5}) {
      ENTITY* a = arc(r, 1, 0.4, 0.4 + theta);
      OvGePoint3d s0, e0;
      modelerGetCurveEnds(a, s0, e0);
      long deletions = 0;
      EXPECT_NEAR(measured(a, 0, deletions), r * r / 2 * (theta - std::sin(theta)), 1e-6);
      EXPECT_EQ(deletions, 1);  // the closing wire, holding the copy
      // The caller's curve is as it was.
      OvGePoint3d s1, e1;
      modelerGetCurveEnds(a, s1, e1);
      EXPECT_LT(gap(s0, s1), 1e-12);
      EXPECT_LT(gap(e0, e1), 1e-12);
      EXPECT_EQ(entityToEdge(a)->owning_body()->lump(), nullptr);
    }
  }
}

TEST_F(CurveArea, WireInNoPlaneIsCoveredBySurfaceThroughIt) {
  // The corners of z = xy over the unit square; the bilinear patch has area 1.2807.
  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 1), position(0, 1, 0), position(0, 0, 0)});
  const double a = modelerCurveArea(w, 1);
  EXPECT_GT(a, 1.0);
  EXPECT_LT(a, 1.29);
}

TEST_F(CurveArea, FailuresGiveMinusOneAfterOneReport) {
  ENTITY* circle = arc(1, 1, 0, 2 * kPi);
  for (const char* failing : {"api_cover_wires", "api_copy_entity"}) {
    sbtest::record().reported.clear();
    fail_next_call(failing, 2);
    EXPECT_EQ(modelerCurveArea(circle, 1), -1.0);
    EXPECT_EQ(sbtest::record().reported.size(), 1u);
  }
  ENTITY* open = arc(1, 1, 0, kPi);
  sbtest::record().reported.clear();
  fail_next_call("api_unite_wires", 2);
  long deletions = 0;
  EXPECT_EQ(measured(open, 0, deletions), -1.0);
  EXPECT_EQ(deletions, 2);  // the copy and the closing wire
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  sbtest::record().reported.clear();
  EXPECT_EQ(modelerCurveArea(nullptr, 1), -1.0);
  // An open curve said to be closed cannot be covered.
  EXPECT_EQ(modelerCurveArea(open, 1), -1.0);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  // The curve still measures.
  EXPECT_NEAR(modelerCurveArea(circle, 1), kPi, 1e-6);
}

}  // namespace
