// B-spline data of spline faces seen through the modeler: knot vectors in
// the stored and the truly periodic form, periodicity, and the surface's
// points at the knot grid.
#include <algorithm>
#include <string>
#include <vector>

#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlnurbspoints.h"
#include "solidbridge/modlsurface_knots.h"

namespace {

std::vector<double> valuesOf(const OvGeKnotVector& k) {
  return std::vector<double>(k.getPtr(), k.getPtr() + k.length());
}

// Counts calls by their full recorded name, so the result depends on recording having been
// switched on before the calls in question.
int requestsIn(const char* direction) {
  const std::string name = std::string("QVR_BS3_SURFACE_EDIT::set_truly_periodic_") + direction;
  auto calls = standin::kernel::test::recorded_calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

class SplineFaces : public KernelBodiesTest {};

TEST_F(SplineFaces, KnotVectorsAreStoredOnesUnlessAPeriodicDirectionIsMadeTrulyPeriodic) {
  struct Case {
    const char* name;
    bool ring, inU, flag;
    std::vector<double> knots;
  } cases[] = {
      {"clamped u", false, true, false, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {"clamped u, flag changes nothing", false, true, true, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {"periodic u stored", true, true, false, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // 14 u knots of degree 3: knots 3 to 10, the 8 of one period.
      {"periodic u truly", true, true, true, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"open v of the ring", true, false, true, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* face = firstFace(c.ring ? splineRing() : splinePatch({0.5}));
    // Each row needs its own face, because a truly periodic request changes the face's data: the
    // last row expects the flag off although the row before it turned it on.
    bs3_surface data = faceSplineSurface(face);
    ASSERT_NE(data, nullptr);
    OvGeKnotVector knots;
    knots.append(42);  // replaced, not appended to
    (c.inU ? getNurbsSurfaceKnotsU : getNurbsSurfaceKnotsV)(data, knots, c.flag);
    EXPECT_EQ(valuesOf(knots), c.knots);
    // The request acted on the face's own data.
    EXPECT_EQ(QVR_BS3_SURFACE_EDIT(faceSplineSurface(face)).get_truly_periodic_u(), c.ring && c.inU && c.flag);
  }
  // A refused request keeps the stored knots.
  bs3_surface ring = faceSplineSurface(firstFace(splineRing()));
  // The ring is fetched first, so the injected failure hits only the request made inside the knot
  // query. A length of 14 proves the stored form came back, as the periodic form has 8 knots.
  standin::kernel::test::fail_next_call("QVR_BS3_SURFACE_EDIT::set_truly_periodic_u", 1);
  OvGeKnotVector knots;
  getNurbsSurfaceKnotsU(ring, knots, true);
  EXPECT_EQ(knots.length(), 14);
}

TEST_F(SplineFaces, PeriodicityIsAskedOfTheEditOnlyWhereThereIsAPeriod) {
  struct Case {
    const char* name;
    FACE* face;
    bool inU;
    Vorn::ErrorStatus status;
    // The value after the call. For the rows with invalid input it is the starting value true,
    // which shows that the output was not written.
    bool periodic;
    int requests;
  } cases[] = {
      {"ring u", firstFace(splineRing()), true, Vorn::eOK, true, 1},
      {"ring v: period 0", firstFace(splineRing()), false, Vorn::eOK, false, 0},
      {"clamped patch u", firstFace(splinePatch()), true, Vorn::eOK, false, 0},
      {"plane", firstFace(box()), true, Vorn::eInvalidInput, true, 0},
      {"cone", curvedFace(cone()), true, Vorn::eInvalidInput, true, 0},
      {"sphere", firstFace(sphere()), false, Vorn::eInvalidInput, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.face, nullptr);
    // Recording is started anew for each row. The clamped patch expects no request in u although
    // the ring row before it made one, so the counts must not add up.
    standin::kernel::test::record_calls(true);
    bool periodic = true;  // stays for invalid input, else is written
    EXPECT_EQ(c.inU ? modelerSurfaceIsPeriodicInU(c.face, periodic) : modelerSurfaceIsPeriodicInV(c.face, periodic),
              c.status);
    EXPECT_EQ(periodic, c.periodic);
    EXPECT_EQ(requestsIn(c.inU ? "u" : "v"), c.requests);
  }
  bool periodic = false;
  EXPECT_EQ(modelerSurfaceIsPeriodicInU(nullptr, periodic), Vorn::eInvalidInput);
  standin::kernel::test::fail_next_call("QVR_BS3_SURFACE_EDIT::set_truly_periodic_u", 1);
  // Starts as true so that the final false must have been written by the call and is not left over
  // from above.
  periodic = true;
  EXPECT_EQ(modelerSurfaceIsPeriodicInU(firstFace(splineRing()), periodic), Vorn::eOK);
  EXPECT_FALSE(periodic) << "a refused request answers false";
}

TEST_F(SplineFaces, KnotPointsAreTheSurfacesPointsAtTheKnotGrid) {
  struct Case {
    const char* name;
    BODY* body;
    // Parameter pairs in the order the points are expected, with v running fastest. An empty list
    // stands for the ring, whose grid is filled in by the loop below.
    std::vector<std::pair<double, double>> params;
  } cases[] = {
      {"clamped bicubic: its corners", splinePatch(), {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"an interior knot each way",
       splinePatch({0.5}, {0.25}),
       {{0, 0}, {0, 0.25}, {0, 1}, {0.5, 0}, {0.5, 0.25}, {0.5, 1}, {1, 0}, {1, 0.25}, {1, 1}}},
      {"a period of the ring", splineRing(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* face = firstFace(c.body);
    std::vector<std::pair<double, double>> params = c.params;
    // One period in u has the knots 0 to 7 and the open v has 0 and 1, which gives 8 * 2 = 16
    // pairs, or 17 points with the marker.
    if (params.empty())
      for (int u = 0; u <= 7; ++u) params.insert(params.end(), {{u, 0.0}, {u, 1.0}});
    OvArray<OvGePoint3d> points;
    points.append(OvGePoint3d(7, 7, 7));  // appended to
    ASSERT_EQ(modelerGetNURBSKnotPoints(face, points), Vorn::eOK);
    ASSERT_EQ(points.length(), static_cast<int>(params.size()) + 1);
    const surface& s = face->geometry()->equation();
    for (size_t k = 0; k < params.size(); ++k) {
      const position p = s.eval_position(par_pos(params[k].first, params[k].second));
      // Index k + 1 skips the marker point put in before the call.
      EXPECT_TRUE(points[int(k) + 1].isEqualTo(OvGePoint3d(p.x(), p.y(), p.z()))) << k;
    }
  }
  // The clamped patch's corners are its corner poles.
  OvArray<OvGePoint3d> corners;
  ASSERT_EQ(modelerGetNURBSKnotPoints(firstFace(splinePatch()), corners), Vorn::eOK);
  // With v fastest, the corners come as (0, 0), (0, 1), (1, 0), (1, 1), so index 3 is the far
  // corner in both directions.
  EXPECT_TRUE(corners[3].isEqualTo(OvGePoint3d(1, 1, 0)));
  // Twice without emptying doubles the points.
  ASSERT_EQ(modelerGetNURBSKnotPoints(firstFace(splinePatch()), corners), Vorn::eOK);
  EXPECT_EQ(corners.length(), 8);
}

TEST_F(SplineFaces, KnotPointsComeWithLoggingOffAndItsStateBack) {
  FACE* face = firstFace(splinePatch());
  for (const bool on : {true, false}) {
    api_logging(on);
    // Recording starts after the test's own api_logging call, so the two calls counted below come
    // from the modeler alone.
    standin::kernel::test::record_calls(true);
    OvArray<OvGePoint3d> points;
    ASSERT_EQ(modelerGetNURBSKnotPoints(face, points), Vorn::eOK);
    const auto calls = standin::kernel::test::recorded_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_logging"), 2) << "off, then back";
    EXPECT_EQ(application_logging_on() != 0, on);
  }
  // The last pass left logging off, and the setting outlives the test body, so it is turned on
  // again here.
  api_logging(true);
}

TEST_F(SplineFaces, FacesWithoutBSplineDataGiveInvalidInputAndLeaveTheArray) {
  OvArray<OvGePoint3d> points;
  points.append(OvGePoint3d(1, 2, 3));
  EXPECT_EQ(modelerGetNURBSKnotPoints(firstFace(box()), points), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetNURBSKnotPoints(nullptr, points), Vorn::eInvalidInput);
  // Neither failing call may add to the array or empty it, so the one marker point remains.
  EXPECT_EQ(points.length(), 1);
  EXPECT_EQ(faceSplineSurface(firstFace(cylinder())), nullptr);
  EXPECT_EQ(faceSplineSurface(nullptr), nullptr);
}

}  // namespace
