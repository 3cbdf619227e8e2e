// Periodic parameters brought into an interval, parameter-space B-splines
// from data, curves along them on surfaces, and the projection objects'
// arguments and results.
#include "kernel/curves_on_surfaces.h"

#include <cmath>
#include <vector>

#include "kernel/construct.h"
#include "kernel/pcurves.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// Checks the parameter and projection functions against values known from simple shapes: a line in
// parameter space, a meridian of a sphere, and a segment above a box. Failing calls are tested
// beside good ones, for the null result or failed outcome they must give. Bodies and curves handed
// over are deleted by the tests themselves, which also exercises the ownership rules.
constexpr double kTwoPi = 6.283185307179586;

class CurvesOnSurfaceDefs : public KernelTest {};

TEST_F(CurvesOnSurfaceDefs, AParameterMovesByWholePeriodsIntoTheInterval) {
  const double nan = std::nan("");
  struct Case {
    interval range;
    double t, period, mapped;
  } cases[] = {
      {interval(3, 3 + kTwoPi), 0.1, kTwoPi, 0.1 + kTwoPi},
      {interval(3, 3 + kTwoPi), 20.0, kTwoPi, 20.0 - 2 * kTwoPi},
      {interval(-1, 1), 0.5, 2, 0.5},
      {interval(-1, 1), -3.5, 2, 0.5},
      {interval(0, 1), 7.25, 2, 7.25},  // shorter than a period: unchanged
      {interval(0, 10), 7.25, 0, 7.25},  // no period
      {interval(), 7.25, 2, 7.25},       // empty
      {interval(interval_infinite, 0, 0), 7.25, 2, 7.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(map_into_interval(c.range, c.t, c.period), c.mapped) << c.t;
  // NaN equals nothing, itself included, so this case cannot go in the table above.
  EXPECT_TRUE(std::isnan(map_into_interval(interval(0, 10), nan, 2)));
}

TEST_F(CurvesOnSurfaceDefs, ParameterSplinesFromDataThatDoNotFitAreNull) {
  const par_pos line[2] = {par_pos(0, 0), par_pos(1, 2)}, bad[2] = {par_pos(0, 0), par_pos(std::nan(""), 2)};
  // The second weight is zero, which makes the rational curve below fail although its points and
  // knots are good.
  const double knots[4] = {0, 0, 1, 1}, nanKnots[4] = {0, 0, std::nan(""), 1}, weights[2] = {1, 0};
  // Five values, because make reads 2 + 2 + 1 knots before the degree is judged; a shorter array
  // would be read past its end.
  const double quadratic[5] = {0, 0, 0, 1, 1};  // degree 2 over 2 points: too few
  bs2_curve made = bs2_curve_xs::make(1, 2, line, false, nullptr, knots);
  ASSERT_NE(made, nullptr);
  // Halfway from (0, 0) to (1, 2), v is 1.
  EXPECT_NEAR(bs2_curve_position(0.5, made).v, 1, 1e-12);
  bs2_curve_delete(made);
  EXPECT_EQ(bs2_curve_xs::make(1, 2, bad, false, nullptr, knots), nullptr);
  EXPECT_EQ(bs2_curve_xs::make(1, 2, line, false, nullptr, nanKnots), nullptr);
  EXPECT_EQ(bs2_curve_xs::make(2, 2, line, false, nullptr, quadratic), nullptr);
  EXPECT_EQ(bs2_curve_xs::make(1, 2, line, true, nullptr, knots), nullptr);
  EXPECT_EQ(bs2_curve_xs::make(1, 2, line, true, weights, knots), nullptr);
  EXPECT_EQ(bs2_curve_xs::make(1, 1, line, false, nullptr, knots), nullptr);
}

TEST_F(CurvesOnSurfaceDefs, ACurveAlongAParameterLineOfASphereIsItsMeridian) {
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(3, ball).ok());
  const surface& s = ball->lump()->shell()->first_face()->geometry()->equation();
  // Along v at one u, from -pi/4 to pi/4: a quarter of a great circle.
  const par_pos ends[2] = {par_pos(1, -kTwoPi / 8), par_pos(1, kTwoPi / 8)};
  const double knots[4] = {0, 0, 1, 1};
  bs2_curve pcur = bs2_curve_xs::make(1, 2, ends, false, nullptr, knots);
  curve* on = nullptr;
  ASSERT_TRUE(QVR_MAKE_CURVE::param_curve(s, pcur, on).ok());
  ASSERT_NE(on, nullptr);
  const interval r = on->param_range();
  // A quarter circle of radius 3 is 3 * pi / 2 long, about 4.712.
  EXPECT_NEAR(on->length(r.start_pt(), r.end_pt()), 3 * kTwoPi / 4, 2e-6);
  // The sphere is centred on the origin, so nine points spread over the range must all lie 3 away
  // from it.
  for (int k = 0; k <= 8; ++k) EXPECT_NEAR((on->eval_position(r.start_pt() + k * r.length() / 8) - position()).len(), 3, get_resabs());
  curve_xs::destroy(on);
  // A null parameter curve fails, and the pointer used for the earlier curve must come back null.
  EXPECT_FALSE(QVR_MAKE_CURVE::param_curve(s, nullptr, on).ok());
  EXPECT_EQ(on, nullptr);
  // The curve on the surface had its own copy, so this one is still the test's to delete.
  bs2_curve_delete(pcur);
  api_del_entity(ball);
}

TEST_F(CurvesOnSurfaceDefs, ProjectionsRefuseBadArgumentsAndHandTheirResultOverOnce) {
  BODY* box = cuboid(2, 2, 2);  // centred on the origin
  BODY* wire = nullptr;
  // One unit long, two units above the top face at z = 1, and wholly over the box, so each image
  // has the full length.
  const position line[2] = {position(-0.5, 0, 3), position(0.5, 0, 3)};
  ASSERT_TRUE(api_make_kwire(nullptr, unit_vector(0, 0, 1), 2, line, nullptr, wire).ok());
  QVR_SWEEP_INTERSECT sweep;
  sweep.set_sweep1(wire, unit_vector(0, 0, -1), false);
  sweep.set_body2(box);
  EXPECT_FALSE(sweep.compute().ok()) << "a sweep one way only";
  // The same object is used again after the refusal; only the flag differs.
  sweep.set_sweep1(wire, unit_vector(0, 0, -1), true);
  ASSERT_TRUE(sweep.compute().ok());
  BODY* crossing = sweep.get_intersection();
  ASSERT_NE(crossing, nullptr);
  // The first call took the body away, so nothing is left to hand over.
  EXPECT_EQ(sweep.get_intersection(), nullptr);
  double length = 0;
  ASSERT_TRUE(api_wire_len(crossing, length).ok());
  // The swept line crosses both faces, giving two images of length 1.
  EXPECT_NEAR(length, 2.0, 1e-7) << "the line's images on the top and the bottom";
  api_del_entity(crossing);
  ASSERT_TRUE(sweep.compute().ok());  // left with the object, which frees it
  QVR_NORMAL_PROJECTION normal;
  normal.set_projection_body(box);
  EXPECT_FALSE(normal.compute().ok()) << "no wire";
  // Not null, but neither a body nor an edge, so it reaches the last check of the wire argument.
  normal.set_wire_body(box->lump());
  EXPECT_FALSE(normal.compute().ok()) << "a lump is no wire";
  normal.set_wire_body(wire);
  ASSERT_TRUE(normal.compute().ok());
  BODY* feet = normal.get_projection();
  ASSERT_NE(feet, nullptr);
  ASSERT_TRUE(api_wire_len(feet, length).ok());
  EXPECT_NEAR(length, 2.0, 1e-6) << "the feet on the top and on the bottom face";
  api_del_entity(feet);
  api_del_entity(wire);
  api_del_entity(box);
}

}  // namespace
