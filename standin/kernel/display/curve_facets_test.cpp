// Curve polylines: every kind of curve faceted within the tolerance from end
// to end, the point limit, bad arguments and an injected fault.
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/curves.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using CurveFacets = KernelTest;
const double pi = 3.14159265358979323846;

// The projection of p on the line through a and b is clamped to the segment, so a point beyond an
// end is measured to that end. With a at (0, 0, 0), b at (2, 0, 0) and p at (3, 1, 0), t is 6 / 4
// = 1.5, becomes 1, and the distance is that to b, the square root of 2.
double segment_distance(const position& p, const position& a, const position& b) {
  const vector ab = b - a;
  const double len2 = ab % ab;
  // Coincident ends make len2 zero; t is then 0 and the distance is that to a, with no division by
  // zero.
  double t = len2 > 0 ? ((p - a) % ab) / len2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return (p - (a + t * ab)).len();
}

// The largest distance from a dense sampling of the curve to the polyline.
double worst_deviation(const curve& c, double start, double end, const std::vector<position>& polyline) {
  double worst = 0;
  const int samples = 2000;
  for (int k = 0; k <= samples; ++k) {
    const position p = c.eval_position(start + (end - start) * k / samples);
    // A polyline of fewer than two points has no segment, so nearest stays at HUGE_VAL and the
    // deviation exceeds any finite tolerance.
    double nearest = HUGE_VAL;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
      nearest = std::fmin(nearest, segment_distance(p, polyline[i], polyline[i + 1]));
    worst = std::fmax(worst, nearest);
  }
  return worst;
}

std::vector<position> facet(const curve& c, double start, double end, double tolerance, int max_points,
                            outcome& result) {
  // The buffer has at least one element even for a max_points of zero or less, while the call
  // still gets max_points unchanged.
  std::vector<position> buffer(max_points > 0 ? max_points : 1);
  int count = -1;
  result = api_facet_curve(c, start, end, tolerance, max_points, count, buffer.data());
  // A count left at -1 or set to 0 gives an empty vector, which is how the tests below see a
  // failed call.
  buffer.resize(count > 0 ? count : 0);
  return buffer;
}

TEST_F(CurveFacets, EveryCurveIsFacetedWithinTheToleranceFromEndToEnd) {
  const position spline_points[] = {position(0, 0, 0), position(1, 2, 0), position(3, -1, 1), position(4, 0, 0)};
  // Four control points of degree 3 take 4 + 3 + 1 = 8 knots; with each end repeated four times
  // the spline is one cubic span over [0, 1], and its case facets just 0.2 to 0.9.
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  auto spline =
      std::make_unique<intcurve>(new int_cur(bs3_curve_from_ctrlpts(3, 4, spline_points, nullptr, 8, knots), 0));
  const straight line(position(1, 1, 1), unit_vector(1, 0, 0));
  const ellipse circle(position(0, 0, 2), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
  const ellipse flat(position(1, 0, 0), unit_vector(0, 1, 0), vector(0, 0, 3), 0.5);
  const struct {
    const char* name;
    const curve* c;
    double start, end, tolerance;
    int exact_count;  // 0: any
  } cases[] = {
      {"line", &line, -2, 5, 0.01, 2},
      {"full circle", &circle, 0, 2 * pi, 0.01, 0},
      {"circular arc", &circle, 1, 2.5, 0.001, 0},
      {"ellipse", &flat, 0.5, 4, 0.005, 0},
      {"spline", spline.get(), 0.2, 0.9, 0.001, 0},
  };
  for (const auto& c : cases) {
    outcome r;
    const std::vector<position> pts = facet(*c.c, c.start, c.end, c.tolerance, 2000, r);
    ASSERT_TRUE(r.ok()) << c.name << ": " << find_err_mess(r.error_number());
    // This has to stop the test, since front() and back() below are undefined on an empty vector.
    ASSERT_GE(pts.size(), 2u) << c.name;
    if (c.exact_count) {
      EXPECT_EQ(pts.size(), static_cast<size_t>(c.exact_count)) << c.name;
    }
    EXPECT_TRUE(same_point(pts.front(), c.c->eval_position(c.start))) << c.name;
    EXPECT_TRUE(same_point(pts.back(), c.c->eval_position(c.end))) << c.name;
    EXPECT_LE(worst_deviation(*c.c, c.start, c.end, pts), c.tolerance) << c.name;
    // The address picks out both the full circle and the arc. A chord of angle t on radius 2
    // strays by 2 * (1 - cos(t / 2)), so a tolerance of 0.01 allows about 0.2 radians, or at least
    // 32 chords for the full circle.
    if (c.c == &circle) {
      for (const position& p : pts) EXPECT_NEAR((p - circle.centre()).len(), 2, 1e-9) << c.name;
      EXPECT_GT(pts.size(), 10u) << c.name;  // a circle needs more than a few chords at this tolerance
    }
  }
}

TEST_F(CurveFacets, AFinerToleranceTakesMorePoints) {
  const ellipse circle(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
  outcome r;
  const size_t coarse = facet(circle, 0, 2 * pi, 0.01, 2000, r).size();
  // The deviation grows with the square of the chord's angle, so a tolerance a hundred times finer
  // needs about ten times as many chords.
  const size_t fine = facet(circle, 0, 2 * pi, 0.0001, 2000, r).size();
  ASSERT_TRUE(r.ok());
  EXPECT_GT(fine, coarse);
}

TEST_F(CurveFacets, MorePointsThanAllowedFail) {
  const ellipse circle(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
  outcome r;
  // On a unit circle 1e-6 allows chords of about 0.0028 radians, some 2,200 of them, far past the
  // limit of 10.
  EXPECT_TRUE(facet(circle, 0, 2 * pi, 1e-6, 10, r).empty());
  EXPECT_EQ(r.error_number(), get_kernel_geometry_errmod().message_code(3));
}

TEST_F(CurveFacets, BadArgumentsAreRefused) {
  const straight line(position(), unit_vector(0, 0, 1));
  position buffer[4];
  // The cases call the API directly, because facet() would replace the null buffer and hide the
  // count. NaN has its own case since it compares false with everything, and room for one point
  // cannot hold both ends.
  const struct {
    const char* name;
    double start, end, tolerance;
    int max_points;
    position* points;
  } cases[] = {
      {"empty range", 1, 1, 0.01, 4, buffer},         {"backward range", 2, 1, 0.01, 4, buffer},
      {"zero tolerance", 0, 1, 0, 4, buffer},         {"nan tolerance", 0, 1, NAN, 4, buffer},
      {"infinite end", 0, INFINITY, 0.01, 4, buffer}, {"room for one", 0, 1, 0.01, 1, buffer},
      {"no buffer", 0, 1, 0.01, 4, nullptr},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that the refused call itself sets the count to 0.
    int count = -1;
    outcome r = api_facet_curve(line, c.start, c.end, c.tolerance, c.max_points, count, c.points);
    EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(2)) << c.name;
    EXPECT_EQ(count, 0) << c.name;
  }
}

TEST_F(CurveFacets, AnInjectedFaultFailsTheCall) {
  const straight line(position(), unit_vector(0, 0, 1));
  standin::kernel::test::fail_next_call("api_facet_curve", get_kernel_geometry_errmod().message_code(0));
  outcome r;
  EXPECT_TRUE(facet(line, 0, 1, 0.01, 10, r).empty());
  EXPECT_EQ(r.error_number(), get_kernel_geometry_errmod().message_code(0));
  EXPECT_EQ(facet(line, 0, 1, 0.01, 10, r).size(), 2u);  // only the next call
}

}  // namespace
