// NURBS surface queries of spline faces: degrees, counts, spans, knots,
// poles and the whole description, in the stored form and in a periodic
// direction's truly periodic view; faces without B-spline data refused.
#include <functional>
#include <vector>

#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"

namespace {
// Checks the NURBS queries against two spline faces whose numbers are known beforehand: a clamped
// bicubic patch and a ring that is periodic in u. Each test takes a face from the fixture, calls
// the queries one after another and compares the results with values worked out from degree and
// knots. The clamped face must read the same in both views, while the ring must shrink to one
// period when the flag is set. The last test passes faces with no B-spline data and checks that
// the outputs keep the values they started with.
std::vector<double> valuesOf(const OvGeKnotVector& k) { return std::vector<double>(k.getPtr(), k.getPtr() + k.length()); }

class NurbsSurfaceQueries : public KernelBodiesTest {
 protected:
  FACE* clampedFace() { return firstFace(splinePatch({0.5})); }  // bicubic, u knots 0^4 0.5 1^4
  FACE* ringFace() { return firstFace(splineRing()); }           // cubic periodic u: 10 stored points, 14 knots
};

// The expected numbers follow from points = knots - degree - 1. In u the nine knots give 9 - 3 - 1
// = 5 points, and in v eight knots give 8 - 3 - 1 = 4.
TEST_F(NurbsSurfaceQueries, ClampedFaceReadsItsStoredDescriptionWhateverTheFlag) {
  FACE* face = clampedFace();
  int du = 0, dv = 0;
  ASSERT_EQ(modelerNurbsSurfaceGetDegreeInU(face, du), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetDegreeInV(face, dv), Vorn::eOK);
  EXPECT_EQ(du, 3);
  EXPECT_EQ(dv, 3);
  // A clamped direction has no period to cut down to, so both flag values must give identical
  // counts and knots.
  for (bool flag : {false, true}) {
    int nu = 0, nv = 0, ku = 0, kv = 0;
    ASSERT_EQ(modelerNurbsSurfaceGetNumberControlPointsInU(face, nu, flag), Vorn::eOK);
    ASSERT_EQ(modelerNurbsSurfaceGetNumberControlPointsInV(face, nv, flag), Vorn::eOK);
    ASSERT_EQ(modelerNurbsSurfaceGetNumberKnotsInU(face, ku, flag), Vorn::eOK);
    ASSERT_EQ(modelerNurbsSurfaceGetNumberKnotsInV(face, kv, flag), Vorn::eOK);
    EXPECT_EQ(nu, 5) << flag;
    EXPECT_EQ(nv, 4) << flag;
    EXPECT_EQ(ku, 9) << flag;
    EXPECT_EQ(kv, 8) << flag;
    OvGeKnotVector knots;
    ASSERT_EQ(modelerNurbsSurfaceGetUknots(face, knots, flag), Vorn::eOK);
    EXPECT_EQ(valuesOf(knots), (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1})) << flag;
  }
  // Starts as true, so the false expected below can only come from the query writing it.
  bool rational = true;
  ASSERT_EQ(modelerNurbsSurfaceIsRational(face, rational), Vorn::eOK);
  EXPECT_FALSE(rational);
  // Starts at -1 to tell a written zero from an output left alone.
  int poles = -1;
  ASSERT_EQ(modelerNurbsSurfaceGetPolesInU(face, poles), Vorn::eOK);
  EXPECT_EQ(poles, 0);
}

// A span lies between two distinct neighbouring knots, so repeated end knots add none. In u the
// distinct values 0, 0.5 and 1 make two spans, and in v there is just one.
TEST_F(NurbsSurfaceQueries, SpansOfAClampedBicubicAreItsKnotIntervals) {
  FACE* face = clampedFace();
  int su = 0, sv = 0;
  ASSERT_EQ(modelerNurbsSurfaceGetNumberSpansInU(face, su), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetNumberSpansInV(face, sv), Vorn::eOK);
  EXPECT_EQ(su, 2);
  EXPECT_EQ(sv, 1);
  struct Case {
    int span;
    double lo, hi;
  };
  for (Case c : {Case{0, 0, 0.5}, Case{1, 0.5, 1}}) {
    OvGeInterval range;
    ASSERT_EQ(modelerNurbsSurfaceGetSpanParamRangeInU(face, c.span, range), Vorn::eOK);
    EXPECT_DOUBLE_EQ(range.lowerBound(), c.lo) << c.span;
    EXPECT_DOUBLE_EQ(range.upperBound(), c.hi) << c.span;
  }
  // A span the face does not have: refused, the range untouched.
  for (int bad : {-1, 2, 100}) {
    // The upper bound of 9 lies outside the face's 0 to 1 range, so a refused call that still
    // wrote a range would show. The bad indices cover below zero, one past the last span, and far
    // beyond.
    OvGeInterval range(0.0, 9.0);
    EXPECT_EQ(modelerNurbsSurfaceGetSpanParamRangeInU(face, bad, range), Vorn::eInvalidInput) << bad;
    EXPECT_DOUBLE_EQ(range.upperBound(), 9.0) << bad;
  }
  OvGeInterval range;
  // With one span in v, index 1 is already one past the end.
  EXPECT_EQ(modelerNurbsSurfaceGetSpanParamRangeInV(face, 1, range), Vorn::eInvalidInput);
}

// The stored form repeats degree points to close the ring, so one period has 10 - 3 = 7 points.
// Its knots bound seven spans, which takes 7 + 1 = 8 values.
TEST_F(NurbsSurfaceQueries, PeriodicDirectionCountsOnePeriodInTheTrulyPeriodicView) {
  FACE* face = ringFace();
  int n = 0, k = 0;
  ASSERT_EQ(modelerNurbsSurfaceGetNumberControlPointsInU(face, n, false), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetNumberKnotsInU(face, k, false), Vorn::eOK);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(k, 14);
  OvGeKnotVector stored, period;
  ASSERT_EQ(modelerNurbsSurfaceGetUknots(face, stored, false), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetNumberControlPointsInU(face, n, true), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetNumberKnotsInU(face, k, true), Vorn::eOK);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(k, 8);
  ASSERT_EQ(modelerNurbsSurfaceGetUknots(face, period, true), Vorn::eOK);
  const std::vector<double> all = valuesOf(stored);
  ASSERT_EQ(all.size(), 14u);
  // Stored knots 3 to 10 are the period itself: the three before and the three after only carry
  // the periodic overlap, and 14 - 3 - 3 = 8.
  EXPECT_EQ(valuesOf(period), std::vector<double>(all.begin() + 3, all.begin() + 11));
  // v is not periodic: the flag leaves it alone.
  ASSERT_EQ(modelerNurbsSurfaceGetNumberControlPointsInV(face, n, true), Vorn::eOK);
  EXPECT_EQ(n, 2);
}

TEST_F(NurbsSurfaceQueries, AllDataGivesTheNetAndKnotsOfTheView) {
  FACE* face = ringFace();
  struct Case {
    bool flag;
    int nu, knotsU;
  };
  for (Case c : {Case{false, 10, 14}, Case{true, 7, 8}}) {
    int du = 0, dv = 0, nu = 0, nv = 0;
    bool rational = true;
    OvArray<OvGePoint3d> points;
    OvArray<double> weights;
    // A stale weight goes in so that the length check below proves the call empties the array, not
    // just that it adds nothing.
    weights.append(5.0);
    OvGeKnotVector ku, kv;
    ASSERT_EQ(modelerNurbsSurfaceGetAllData(face, du, dv, rational, nu, nv, points, weights, ku, kv, c.flag),
              Vorn::eOK);
    EXPECT_EQ(du, 3);
    EXPECT_EQ(dv, 1);
    EXPECT_FALSE(rational);
    EXPECT_EQ(nu, c.nu);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(points.length(), c.nu * 2);
    EXPECT_EQ(weights.length(), 0) << "no weights for a non-rational face";
    EXPECT_EQ(ku.length(), c.knotsU);
    EXPECT_EQ(valuesOf(kv), (std::vector<double>{0, 0, 1, 1}));
    // Point (i, j) at i * nv + j: pole 1 of the ring, at z = 1.
    const bs3_surface_const_xs xs(faceSplineSurface(face));
    // Pole (1, 1) is index 1 * 2 + 1 = 3 in the returned net. It lies within the first seven u
    // rows, so the same check holds for both views.
    const position p = xs.control_point(1, 1);
    EXPECT_NEAR(points[1 * 2 + 1].distanceTo(OvGePoint3d(p.x(), p.y(), p.z())), 0.0, 1e-15);
  }
}

TEST_F(NurbsSurfaceQueries, FacesWithoutBSplineDataAreRefusedUntouched) {
  // Three ways to have no spline: no face at all, a conical side and the flat top of a box.
  std::vector<FACE*> faces = {nullptr, firstFace(cone()), faceFacing(box(), vector(0, 0, 1))};
  for (FACE* face : faces) {
    // The outputs get recognisable values before the calls. They are shared by the whole list, so
    // one check after the loop catches a write by any of the calls that use them.
    int n = 77;
    bool b = true;
    OvGeInterval range(0.0, 9.0);
    OvGeKnotVector knots;
    knots.append(4.0);
    OvArray<OvGePoint3d> points;
    OvArray<double> weights;
    int du, dv, nu, nv;
    const std::vector<std::function<Vorn::ErrorStatus()>> calls = {
        [&] { return modelerNurbsSurfaceGetDegreeInU(face, n); },
        [&] { return modelerNurbsSurfaceGetDegreeInV(face, n); },
        [&] { return modelerNurbsSurfaceGetNumberControlPointsInU(face, n, true); },
        [&] { return modelerNurbsSurfaceGetNumberControlPointsInV(face, n, false); },
        [&] { return modelerNurbsSurfaceGetNumberSpansInU(face, n); },
        [&] { return modelerNurbsSurfaceGetNumberSpansInV(face, n); },
        [&] { return modelerNurbsSurfaceGetNumberKnotsInU(face, n, false); },
        [&] { return modelerNurbsSurfaceGetNumberKnotsInV(face, n, true); },
        [&] { return modelerNurbsSurfaceIsRational(face, b); },
        [&] { return modelerNurbsSurfaceGetSpanParamRangeInU(face, 0, range); },
        [&] { return modelerNurbsSurfaceGetSpanParamRangeInV(face, 0, range); },
        [&] { return modelerNurbsSurfaceGetPolesInU(face, n); },
        [&] { return modelerNurbsSurfaceGetPolesInV(face, n); },
        [&] { return modelerNurbsSurfaceGetUknots(face, knots, true); },
        [&] { return modelerNurbsSurfaceGetVknots(face, knots, false); },
        [&] { return modelerNurbsSurfaceGetAllData(face, du, dv, b, nu, nv, points, weights, knots, knots, true); },
    };
    // The index in the message is the position in the list above, which is the only way to tell
    // which query failed.
    for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k](), Vorn::eInvalidInput) << "call " << k;
    EXPECT_EQ(n, 77);
    EXPECT_TRUE(b);
    EXPECT_DOUBLE_EQ(range.upperBound(), 9.0);
    // The full description receives this vector for both u and v knots, so one length check covers
    // both.
    EXPECT_EQ(knots.length(), 1);
  }
}
}  // namespace
