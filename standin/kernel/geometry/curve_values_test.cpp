// Curve definitions as values: copies, negation and transforms keep their
// points; B-spline definition data, knot insertion and degree elevation
// against the textbook formulas; corners found on splines; edge ends set
// and vertices lost in a body's shape, and rolled back with a failed frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/intersections.h"
#include "kernel/savestream.h"
#include "kernel/splines.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/testing.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Distance between two points, the measure most checks here hold against a tolerance.
double gap(const position& a, const position& b) { return (a - b).len(); }

// A clamped cubic of 6 control points over [0, 3].
bs3_curve sampleCubic() {
  const position pts[] = {position(0, 0, 0), position(1, 2, 0), position(2, 2, 1),
                          position(3, 0, 0), position(4, 0, 1), position(5, 1, 1)};
  // Ten knots for six points of degree 3 (6 + 3 + 1). The range is deliberately not [0, 1], and
  // the null weights in the call below make the curve non-rational.
  const double knots[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  return bs3_curve_from_ctrlpts(3, 6, pts, nullptr, 10, knots);
}

class CurveValues : public KernelTest {};

TEST_F(CurveValues, CopiesNegatedCopiesAndMappedCopiesKeepThePoints) {
  // One curve of each kind goes through the same checks, so the overrides of straight, ellipse and
  // intcurve are held to one behaviour.
  std::vector<std::unique_ptr<curve>> originals;
  originals.emplace_back(new straight(position(1, 2, 3), unit_vector(1, 1, 0)));
  originals.emplace_back(new ellipse(position(1, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 0.5));
  originals.emplace_back(new intcurve(new int_cur(sampleCubic(), 0)));
  // Rotation, scaling by 2 and translation together, so that a curve mapping its points but not
  // its parameters, or the reverse, fails below.
  const transf motion =
      Yvk::rotate_transf(0.7, vector(0, 1, 1)) * Yvk::scale_transf(2) * Yvk::translate_transf(vector(1, -2, 5));
  for (const auto& c : originals) {
    std::unique_ptr<curve> copy(c->make_copy());
    std::unique_ptr<curve> negated(c->make_copy());
    negated->negate();
    std::unique_ptr<curve> mapped(c->make_copy());
    *mapped *= motion;
    // These parameters lie inside the spline's range [0, 3] as well as on the line and the
    // ellipse.
    for (double t : {0.3, 1.0, 2.5}) {
      SCOPED_TRACE(c->type());
      EXPECT_LT(gap(copy->eval_position(t), c->eval_position(t)), 1e-12);
      // Negation changes the sign of the parameter, not the points: what was at 0.3 is now at
      // -0.3.
      EXPECT_LT(gap(negated->eval_position(-t), c->eval_position(t)), 1e-9);
      position p, q;
      vector d, e;
      c->eval(t, p, &d);
      negated->eval(-t, q, &e);
      EXPECT_LT((d + e).len(), 1e-9);  // the tangent turns round
      // A straight's parameters are lengths: they stretch with the scale.
      double at = c->type() == straight_type ? 2 * t : t;
      EXPECT_LT(gap(mapped->eval_position(at), c->eval_position(t) * motion), 1e-9);
    }
  }
}

TEST_F(CurveValues, EllipseRatiosAboveOneAndBelowZeroEvaluate) {
  // With a major radius of 5, ratio 2 gives y = 10 sin t and ratio -0.5 gives y = -2.5 sin t, so
  // the second ellipse runs the opposite way round.
  for (double ratio : {2.0, -0.5}) {
    ellipse e(position(), unit_vector(0, 0, 1), vector(5, 0, 0), ratio);
    for (double t : {0.0, 0.4, 2.0}) {
      position p;
      e.eval(t, p);
      position expected(5 * std::cos(t), 5 * ratio * std::sin(t), 0);
      EXPECT_LT(gap(p, expected), 1e-9) << ratio;
      // Asked through eval_position as well, so that both ways of evaluating must agree.
      EXPECT_LT(gap(e.eval_position(t), expected), 1e-9) << ratio;
    }
  }
}

TEST_F(CurveValues, DefinitionArraysUseTheFullKnotVector) {
  bs3_curve c = sampleCubic();
  int dim = 0, degree = 0, rational = 0, n = 0, nk = 0;
  position* pts = nullptr;
  double* w = nullptr;
  double* k = nullptr;
  // The arrays are handed over to the caller, which deletes them below.
  bs3_curve_to_array(c, dim, degree, rational, n, pts, w, nk, k);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(rational, 0);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(nk, 10);
  // A non-rational curve gives no weight array, yet bs3_curve_weight still answers 1 for each
  // valid index.
  EXPECT_EQ(w, nullptr);
  // The first knot is repeated four times at indices 0 to 3, so index 4 is the first inner knot.
  EXPECT_EQ(k[3], 0);
  EXPECT_EQ(k[4], 1);
  EXPECT_EQ(k[9], 3);
  EXPECT_EQ(bs3_curve_num_ctlpts(c), 6);
  double weight = 7;
  EXPECT_TRUE(bs3_curve_weight(c, 5, weight));
  EXPECT_EQ(weight, 1);
  // Valid indices are 0 to 5, so 6 is refused.
  EXPECT_FALSE(bs3_curve_weight(c, 6, weight));
  delete[] pts;
  delete[] k;
  bs3_curve_delete(c);
}

TEST_F(CurveValues, KnotInsertionFollowsBoehmsFormula) {
  bs3_curve c = sampleCubic();
  int n = 0;
  position* before = nullptr;
  bs3_curve_control_points(c, n, before);
  const double U[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  const double t = 1.5;
  // The knot 1.5 falls between U[4] = 1 and U[5] = 2. Points 0 and 1 therefore stay, points 2 to 4
  // are mixed, and the old points 4 and 5 move up to 5 and 6.
  const int p = 3, k = 4;  // t in [U[4], U[5])
  std::vector<position> expected;
  // Runs to n inclusive, as the insertion adds one point.
  for (int i = 0; i <= n; ++i) {
    if (i <= k - p) {
      expected.push_back(before[i]);
    } else if (i > k) {
      expected.push_back(before[i - 1]);
    } else {
      // The weight of the later point falls from one mixed point to the next: 1.5 / 2 = 0.75 at i
      // = 2, 1.5 / 3 = 0.5 at i = 3 and 0.5 / 2 = 0.25 at i = 4.
      const double a = (t - U[i]) / (U[i + p] - U[i]);
      // Positions are turned into vectors from the origin so that they can be weighted and added.
      vector mix = a * (before[i] - position()) + (1 - a) * (before[i - 1] - position());
      expected.push_back(position() + mix);
    }
  }
  EXPECT_EQ(bs3_curve_add_knot(c, t, 1, 1e-10), 1);
  int m = 0;
  position* after = nullptr;
  bs3_curve_control_points(c, m, after);
  ASSERT_EQ(m, n + 1);
  for (int i = 0; i < m; ++i) EXPECT_LT(gap(after[i], expected[i]), 1e-12) << i;
  // At an existing knot: refused within the knot tolerance, taken with none.
  EXPECT_EQ(bs3_curve_add_knot(c, 2, 1, 1e-10), 0);
  // The call adds one control point, 7 to 8, though it returns 2: the knot at 2 then has
  // multiplicity 2.
  EXPECT_EQ(bs3_curve_add_knot(c, 2, 1, 0), 2);
  EXPECT_EQ(bs3_curve_num_ctlpts(c), 8);
  delete[] before;
  delete[] after;
  bs3_curve_delete(c);
}

TEST_F(CurveValues, DegreeElevationOfABezierFollowsTheTextbook) {
  const position P[] = {position(0, 0, 0), position(3, 3, 0), position(6, 0, 3)};
  const double knots[] = {0, 0, 0, 1, 1, 1};
  bs3_curve c = bs3_curve_from_ctrlpts(2, 3, P, nullptr, 6, knots);
  // Elevation changes c in place. A Bezier of degree 2 with three points must become one of degree
  // 3 with four, tracing the same curve.
  bs3_curve_degree_elevate(c);
  EXPECT_EQ(bs3_curve_degree(c), 3);
  int n = 0;
  position* Q = nullptr;
  bs3_curve_control_points(c, n, Q);
  ASSERT_EQ(n, 4);
  auto mix = [](const position& a, double wa, const position& b, double wb) {
    return position(wa * a.x() + wb * b.x(), wa * a.y() + wb * b.y(), wa * a.z() + wb * b.z());
  };
  EXPECT_LT(gap(Q[0], P[0]), 1e-12);
  // The ends stay fixed and the inner points are weighted means: Q1 = (2, 2, 0) and Q2 = (4, 2,
  // 1).
  EXPECT_LT(gap(Q[1], mix(P[0], 1.0 / 3, P[1], 2.0 / 3)), 1e-12);
  EXPECT_LT(gap(Q[2], mix(P[1], 2.0 / 3, P[2], 1.0 / 3)), 1e-12);
  EXPECT_LT(gap(Q[3], P[2]), 1e-12);
  delete[] Q;
  bs3_curve_delete(c);
}

TEST_F(CurveValues, CornersOfTwoCubicSegmentsAreFoundAndSmoothJointsAreNot) {
  // Two cubic segments meeting at 0.5 in a right angle at (3, 0, 0).
  const position pts[] = {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 0),
                          position(3, 1, 0), position(3, 2, 0), position(3, 3, 0)};
  // A triple knot in a cubic guarantees no more than a continuous position at 0.5, which is what
  // lets the control points turn a corner there.
  const double knots[] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
  EDGE* corner = nullptr;
  ASSERT_TRUE(api_mk_ed_int_ctrlpts(3, 0, 0, 0, 7, pts, nullptr, 1e-12, 11, knots, 1e-10, corner).ok());
  curve_irregularities* records = nullptr;
  int count = 0;
  ASSERT_TRUE(api_check_cur_smoothness(corner, records, count).ok());
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(records->par, 0.5, 1e-12);
  delete records;

  EDGE* smooth = nullptr;
  // Evenly spaced points on a line under the same knots: the triple knot is still there but the
  // tangent does not break, so the check must go by geometry and not by multiplicity.
  const position line[] = {position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(3, 0, 0),
                           position(4, 0, 0), position(5, 0, 0), position(6, 0, 0)};
  ASSERT_TRUE(api_mk_ed_int_ctrlpts(3, 0, 0, 0, 7, line, nullptr, 1e-12, 11, knots, 1e-10, smooth).ok());
  ASSERT_TRUE(api_check_cur_smoothness(smooth, records, count).ok());
  EXPECT_EQ(count, 0);
  const double at = 0.5;
  bs3_curve s = static_cast<const intcurve&>(smooth->geometry()->equation()).cur();
  EXPECT_NE(bs3_curve_find_bad_disc(s, &at, 1, 1e-7), 0);
  api_del_entity(corner);
  api_del_entity(smooth);
}

TEST_F(CurveValues, CubicInterpolationHasKnotsAtTheChordLengths) {
  // The chords are 5 (a 3-4-5 triangle) and 12, so the middle point belongs at 5/17 of the range.
  const position pts[] = {position(0, 0, 0), position(3, 4, 0), position(3, 4, 12)};
  EDGE* e = nullptr;
  ASSERT_TRUE(api_mk_ed_cubic(3, pts, nullptr, nullptr, 0, e).ok());
  bs3_curve c = static_cast<const intcurve&>(e->geometry()->equation()).cur();
  int nk = 0;
  double* k = nullptr;
  bs3_curve_knots(c, nk, k);
  // Distinct knots at the chord-length parameters 0, 5 and 17, scaled to the range.
  std::vector<double> distinct;
  // The knots come in ascending order with repeats at the ends, so comparing with the last one
  // kept is enough to drop duplicates.
  for (int i = 0; i < nk; ++i)
    if (distinct.empty() || k[i] > distinct.back() + 1e-12) distinct.push_back(k[i]);
  ASSERT_EQ(distinct.size(), 3u);
  // Compared as a ratio, so the test does not depend on how long the parameter range is.
  EXPECT_NEAR((distinct[1] - distinct[0]) / (distinct[2] - distinct[0]), 5.0 / 17, 1e-9);
  for (int i = 0; i < 3; ++i) EXPECT_LT(gap(bs3_curve_position(distinct[i], c), pts[i]), 1e-9);
  delete[] k;
  api_del_entity(e);
}

TEST_F(CurveValues, EdgeEndsSetInTheShapeAndRolledBackWithAFailedFrame) {
  EDGE* e = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(2, 0, 0), 1, 0, 2 * kPi, e).ok());
  // A full circle has one vertex that serves as both start and end.
  ASSERT_EQ(e->start(), e->end());
  BODY* body = e->owning_body();
  outcome failed = kernel_frame(bb_normal, [&] {
    // The point (-2, 0, 0) lies opposite the start on the circle of radius 2, so the edge must end
    // at parameter pi.
    auto* v = new VERTEX(new APOINT(position(-2, 0, 0)));
    e->set_end(v, true, true);
    EXPECT_EQ(e->end(), v);
    // The body's own count has to rise too, which shows that the shape changed and not just the
    // edge's pointers.
    EXPECT_EQ(standin::kernel::test::count_entities(body).vertices, 2);
    EXPECT_NEAR(e->end_param(), kPi, 1e-9);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(e->start(), e->end());
  EXPECT_EQ(standin::kernel::test::count_entities(body).vertices, 1);
  EXPECT_NEAR(e->end_param() - e->start_param(), 2 * kPi, 1e-9);

  // Kept this time; then the end vertex is lost and the start closes the edge.
  auto* v = new VERTEX(new APOINT(position(-2, 0, 0)));
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { e->set_end(v, true, true); }).ok());
  EXPECT_EQ(e->end(), v);
  ASSERT_TRUE(kernel_frame(bb_normal, [&] {
                // Losing the vertex leaves the edge without an end, so the same frame must close
                // it again. Setting the start as the end gives back the full turn and the single
                // vertex.
                v->lose();
                EXPECT_EQ(e->end(), nullptr);
                e->set_end(e->start(), true, true);
              }).ok());
  EXPECT_EQ(e->start(), e->end());
  EXPECT_EQ(standin::kernel::test::count_entities(body).vertices, 1);
  EXPECT_NEAR(e->end_param() - e->start_param(), 2 * kPi, 1e-9);
  api_del_entity(e);
}

TEST_F(CurveValues, EllipseEdgesKeepTheirRatioAsGivenAndEditsRollBack) {
  EDGE* e = nullptr;
  // Ratio 2: the minor axis is the longer one, kept as given.
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(5, 0, 0), 2, 0, 2 * kPi, e).ok());
  auto* k = static_cast<ELLIPSE*>(e->geometry());
  ASSERT_TRUE(is_ELLIPSE(k));
  EXPECT_EQ(k->radius_ratio(), 2);
  // At pi / 2 the point is the end of the minor axis, 5 * 2 = 10 along y.
  EXPECT_LT(gap(k->equation().eval_position(kPi / 2), position(0, 10, 0)), 1e-9);
  // The edge's length and the length taken from its equation must agree, although the minor axis
  // is the longer one.
  EXPECT_NEAR(e->length(), k->equation().length(0, 2 * kPi), 1e-6);

  ASSERT_TRUE(kernel_frame(bb_normal, [&] { k->set_radius_ratio(-0.5); }).ok());
  // Fetched from the edge again after the frame, so the checks see the curve the edge holds now.
  k = static_cast<ELLIPSE*>(e->geometry());
  EXPECT_EQ(k->radius_ratio(), -0.5);
  // 5 * -0.5 = -2.5: the sign of the ratio must survive, not just its size.
  EXPECT_LT(gap(k->equation().eval_position(kPi / 2), position(0, -2.5, 0)), 1e-9);

  // A failed frame gives the edge its old curve back.
  outcome failed = kernel_frame(bb_normal, [&] {
    static_cast<ELLIPSE*>(e->geometry())->set_centre(position(1, 1, 1));
    // Two edits in one frame, so the rollback has to undo both: the checks below expect the
    // centre's x back at 0 and the major axis back at x = 5.
    static_cast<ELLIPSE*>(e->geometry())->set_major_axis(vector(0, 3, 0));
    EXPECT_EQ(static_cast<ELLIPSE*>(e->geometry())->major_axis().y(), 3);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  k = static_cast<ELLIPSE*>(e->geometry());
  EXPECT_EQ(k->radius_ratio(), -0.5);
  EXPECT_EQ(k->major_axis().x(), 5);
  EXPECT_EQ(k->centre().x(), 0);
  // An axis off the ellipse's plane is refused.
  EXPECT_FALSE(kernel_frame(bb_normal, [&] { k->set_major_axis(vector(0, 0, 1)); }).ok());

  // Saved and restored, in both forms, the negative-ratio ellipse has its points at its angles.
  for (bool text : {true, false}) {
    FILE* f = tmpfile();
    ENTITY_LIST saved, restored;
    saved.add(e->owning_body());
    ASSERT_TRUE(api_save_entity_list(f, text, saved).ok());
    // The same stream is written and then read, so it must go back to its beginning first.
    rewind(f);
    ASSERT_TRUE(api_restore_entity_list(f, text, restored).ok());
    fclose(f);
    ASSERT_EQ(restored.count(), 1);
    auto* body = static_cast<BODY*>(restored[0]);
    EDGE* back = body->wire()->coedge()->edge();
    // If the sign of the ratio were lost in the file, y at 0.3 would be about 0.74 instead of
    // -0.74, so comparing at equal angles catches it.
    for (double t : {0.3, 2.0})
      EXPECT_LT(gap(back->geometry()->equation().eval_position(t), k->equation().eval_position(t)), 1e-9);
    // The restored body is separate from the original and is deleted in each pass; e is still
    // needed as the reference for the next format.
    api_del_entity(body);
  }
  api_del_entity(e);
}

}  // namespace
