// Reads and changes of B-spline surface data: spans, ends, the control net
// and weights, knot insertion, rebuild, point edits, limits, and a face
// moved onto a new surface. Shapes are checked against independent truth:
// Bernstein polynomials, surfaces with linear precision, sampled grids.
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "kernel/construct.h"
#include "kernel/spline_surface_makers.h"
#include "kernel/spline_surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {
using standin::kernel::test::make_bspline_sheet;
using standin::kernel::test::make_bspline_surface;
using standin::kernel::test::make_u_periodic_bspline_sheet;

// Evaluates C(3, i) t^i (1 - t)^(3 - i), where i must be 0 to 3 because it indexes the coefficient
// table. At the ends std::pow(0, 0) gives 1, so i = 0 at t = 0 and i = 3 at t = 1 come out as
// exactly 1.
double bernstein3(int i, double t) {
  static const double c[4] = {1, 3, 3, 1};
  return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

// Greville abscissae of a full knot vector, so that poles there give the
// surface S(u, v) = (u, v, z) with linear precision.
std::vector<double> greville(int d, const std::vector<double>& k) {
  std::vector<double> g;
  // There is one abscissa per pole, k.size() - d - 1 in all. Adding on the left instead of
  // subtracting on the right keeps the unsigned size from wrapping on a short vector.
  for (size_t i = 0; i + d + 1 < k.size(); ++i) {
    double s = 0;
    // Averages the d knots after k[i]. For degree 3 over {0, 0, 0, 0, 0.5, 1, 1, 1, 1} this gives
    // 0, 1/6, 1/2, 5/6, 1.
    for (int m = 1; m <= d; ++m) s += k[i + m];
    g.push_back(s / d);
  }
  return g;
}

// Bicubic over [0, 1]^2, u knots with an inner 0.5, poles at the Greville
// points (x = u, y = v) lifted by lift(i, j) in z.
std::unique_ptr<surface> bicubic(const std::function<double(int, int)>& lift) {
  const std::vector<double> ku = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, kv = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> gu = greville(3, ku), gv = greville(3, kv);
  std::vector<double> poles;
  // The v index runs fastest, the order in which the maker reads the net. The counts 5 and 4
  // passed below must match the knots: 9 - 3 - 1 and 8 - 3 - 1.
  for (size_t i = 0; i < gu.size(); ++i)
    for (size_t j = 0; j < gv.size(); ++j) poles.insert(poles.end(), {gu[i], gv[j], lift(int(i), int(j))});
  return std::unique_ptr<surface>(make_bspline_surface(3, 3, 5, 4, poles.data(), ku.data(), kv.data()));
}

// The cast is unchecked, so s must be a spline. The result is the surface's own data and not a
// copy: a change made through it shows in s, which is why tests that need the old shape take
// bs3_surface_copy first.
bs3_surface data_of(const surface& s) { return static_cast<const spline&>(s).sur(); }

// The largest distance between the surfaces' points on a 10 x 10 grid over
// [0, 1]^2.
double grid_distance(const surface& a, const surface& b) {
  double worst = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      // Dividing by 9 puts the first and last samples exactly on 0 and 1, so the boundary curves
      // are compared too.
      const par_pos uv(i / 9.0, j / 9.0);
      worst = std::max(worst, (a.eval_position(uv) - b.eval_position(uv)).len());
    }
  return worst;
}

// The tests don't delete data once it is wrapped here, but they can go on editing it through the
// same pointer and see the change in the spline.
std::unique_ptr<spline> spline_of(bs3_surface data) { return std::unique_ptr<spline>(make_spline(data)); }

using SplineSurfaceEdits = KernelTest;

TEST_F(SplineSurfaceEdits, SpansOfAClampedBicubicFollowItsKnots) {
  auto s = bicubic([](int, int) { return 0.0; });
  bs3_surface d = data_of(*s);
  // Spans lie between distinct knots: 0, 0.5, 1 in u make two, and 0, 1 in v make one, whatever
  // the multiplicities at the ends.
  EXPECT_EQ(bs3_surface_nspans_u(d), 2);
  EXPECT_EQ(bs3_surface_nspans_v(d), 1);
  const interval first = bs3_surface_span_range_u(0, d), second = bs3_surface_span_range_u(1, d);
  EXPECT_DOUBLE_EQ(first.start_pt(), 0.0);
  EXPECT_DOUBLE_EQ(first.end_pt(), 0.5);
  EXPECT_DOUBLE_EQ(second.start_pt(), 0.5);
  EXPECT_DOUBLE_EQ(second.end_pt(), 1.0);
  EXPECT_DOUBLE_EQ(bs3_surface_span_range_v(0, d).end_pt(), 1.0);
  // An index off either end is answered with an empty interval and not with an error, so callers
  // have to test for it.
  for (int bad : {-1, 2}) EXPECT_TRUE(bs3_surface_span_range_u(bad, d).empty()) << bad;
  EXPECT_TRUE(bs3_surface_span_range_v(1, d).empty());
}

TEST_F(SplineSurfaceEdits, PoleStatusClosedAndRationalFlags) {
  // Row 0 shrinks to one point: a pole at the low u end.
  auto s = bicubic([](int, int) { return 0.0; });
  bs3_surface d = data_of(*s);
  EXPECT_EQ(bs3_surface_poles_u(d), bs3_pole_none);
  EXPECT_EQ(bs3_surface_closed_u(d), 0);
  EXPECT_EQ(bs3_surface_rational(d), 0);
  // All four poles of the row must coincide for the u end to count as a pole. The v ends stay
  // regular because their columns still spread over the other rows.
  for (int j = 0; j < 4; ++j) ASSERT_TRUE(bs3_surface_set_ctrlpt(d, 0, j, position(0, 0, 0), 1.0));
  EXPECT_EQ(bs3_surface_poles_u(d), bs3_pole_start);
  EXPECT_EQ(bs3_surface_poles_v(d), bs3_pole_none);
  // Last row onto the first row: closed in u.
  for (int j = 0; j < 4; ++j) ASSERT_TRUE(bs3_surface_set_ctrlpt(d, 4, j, position(0, 0, 0), 1.0));
  // With the last row on the same point as the first, the high end is a pole as well, and the
  // matching end rows make the surface closed.
  EXPECT_EQ(bs3_surface_poles_u(d), bs3_pole_both);
  EXPECT_EQ(bs3_surface_closed_u(d), 1);
  // One weight that differs from the others is enough to make the data rational.
  ASSERT_TRUE(bs3_surface_set_ctrlpt(d, 2, 2, position(0.5, 0.5, 1), 2.0));
  EXPECT_EQ(bs3_surface_rational(d), 1);
  // Indices count from 0, so row 5 is one past the last of five. A zero weight is refused even at
  // a valid index.
  EXPECT_FALSE(bs3_surface_set_ctrlpt(d, 5, 0, position(), 1.0));
  EXPECT_FALSE(bs3_surface_set_ctrlpt(d, 1, 1, position(), 0.0));
}

TEST_F(SplineSurfaceEdits, MovingAControlPointMovesTheSurfaceByItsBasis) {
  // A bicubic Bezier patch: the basis is Bernstein's.
  const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  double poles[16 * 3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double* p = poles + 3 * (i * 4 + j);
      p[0] = i, p[1] = j, p[2] = (i + j) % 2;
    }
  std::unique_ptr<surface> before(make_bspline_surface(3, 3, 4, 4, poles, k, k));
  auto after = spline_of(bs3_surface_copy(data_of(*before)));
  const vector D(0.3, -0.2, 1.5);
  struct Case {
    int i, j;
  };
  // An inner pole, a corner and one on an edge, so that the end rows of the net are tried as well
  // as the middle.
  for (Case c : {Case{1, 2}, Case{0, 0}, Case{3, 1}}) {
    // Each case starts from a fresh copy; otherwise the earlier moves would add up and the
    // difference from before would no longer belong to one pole.
    bs3_surface d = bs3_surface_copy(data_of(*before));
    QVR_BS3_SURFACE_EDIT edit(d);
    ASSERT_TRUE(edit.change_control_point(c.i, c.j, edit.get_control_point(c.i, c.j) + D));
    auto moved = spline_of(d);
    for (double u : {0.0, 0.3, 0.8})
      for (double v : {0.1, 0.5, 1.0}) {
        const vector got = moved->eval_position({u, v}) - before->eval_position({u, v});
        // With equal weights the surface is the sum of poles times basis values, so moving pole
        // (i, j) by D shifts the point by B_i(u) B_j(v) D. For pole (1, 2) at (0.3, 0.5) that is
        // 0.441 * 0.375 = 0.165 of D.
        const vector want = bernstein3(c.i, u) * bernstein3(c.j, v) * D;
        EXPECT_LT((got - want).len(), 1e-12) << c.i << "," << c.j << " at " << u << "," << v;
      }
  }
}

TEST_F(SplineSurfaceEdits, KnotInsertionKeepsTheShapeAndRefusesOutsideTheRange) {
  auto s = bicubic([](int i, int j) { return 0.1 * i * j - 0.2 * j; });
  auto changed = spline_of(bs3_surface_copy(data_of(*s)));
  bs3_surface d = changed->sur();
  // The second argument is how many times the knot goes in and the fourth picks the direction, 0
  // for u and 1 for v. Each insertion adds a row or column of poles: 5 + 2 = 7 in u and 4 + 1 = 5
  // in v.
  ASSERT_TRUE(bs3_surface_add_knot(0.25, 2, d, 0, get_resabs()));
  ASSERT_TRUE(bs3_surface_add_knot(0.7, 1, d, 1, get_resabs()));
  EXPECT_EQ(bs3_surface_ncu(d), 7);
  EXPECT_EQ(bs3_surface_ncv(d), 5);
  EXPECT_LT(grid_distance(*s, *changed), 1e-9);
  for (double t : {-0.1, 1.2}) EXPECT_FALSE(bs3_surface_add_knot(t, 1, d, 0, get_resabs())) << t;
  // Direction 2 and a count of 0 are refused, and the pole count checked afterwards shows that the
  // refused calls added nothing.
  EXPECT_FALSE(bs3_surface_add_knot(0.5, 1, d, 2, get_resabs()));
  EXPECT_FALSE(bs3_surface_add_knot(0.5, 0, d, 0, get_resabs()));
  EXPECT_EQ(bs3_surface_ncu(d), 7);
}

TEST_F(SplineSurfaceEdits, RefiningRebuildIsExactAndBadVectorsAreRefused) {
  auto s = bicubic([](int i, int j) { return std::sin(double(i + 2 * j)); });
  auto changed = spline_of(bs3_surface_copy(data_of(*s)));
  QVR_BS3_SURFACE_EDIT edit(changed->sur());
  // Degree 4 in u: every inner knot one more; an extra v knot.
  const double ku[] = {0, 0, 0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1, 1, 1};
  const double kv[] = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  // This takes the exact path. Raising the degree by one needs the old inner knot 0.5 at
  // multiplicity 2, which ku has, while 0.25 and the v knot 0.4 are plain insertions. The new u
  // pole count is 13 - 4 - 1 = 8.
  ASSERT_TRUE(edit.rebuild(4, 13, ku, 3, 9, kv));
  EXPECT_EQ(bs3_surface_degree_u(changed->sur()), 4);
  EXPECT_EQ(bs3_surface_ncu(changed->sur()), 8);
  EXPECT_LT(grid_distance(*s, *changed), 1e-9);

  struct Bad {
    const char* why;
    int d;
    std::vector<double> k;
  };
  // Each entry breaks one rule of valid_vector: order, length (6 knots where degree 3 needs at
  // least 8), inner multiplicity, clamped ends, and a degree of at least 1.
  const Bad bad[] = {{"decreasing", 3, {0, 0, 0, 0, 0.6, 0.5, 1, 1, 1, 1}},
                     {"too short", 3, {0, 0, 0, 1, 1, 1}},
                     {"inner multiplicity above the degree", 2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}},
                     {"open end", 3, {0, 0, 0, 0.1, 0.5, 1, 1, 1, 1}},
                     {"degree 0", 0, {0, 1}}};
  for (const Bad& b : bad) {
    // The v arguments stay valid, so the refusal can only come from u. Both vectors are checked
    // before the surface is touched, hence the degree is still 4 after each failure.
    EXPECT_FALSE(edit.rebuild(b.d, int(b.k.size()), b.k.data(), 3, 9, kv)) << b.why;
    EXPECT_EQ(bs3_surface_degree_u(changed->sur()), 4) << b.why;
  }
}

TEST_F(SplineSurfaceEdits, NonRefiningRebuildFitsBestOverTheNewKnots) {
  // A surface of linear precision, z = 0: any knots over the same range
  // give it back exactly.
  auto s = bicubic([](int, int) { return 0.0; });
  auto changed = spline_of(bs3_surface_copy(data_of(*s)));
  QVR_BS3_SURFACE_EDIT edit(changed->sur());
  // Lowering the degree rules out refinement, so rebuild falls back to the least-squares fit. The
  // pole counts follow from the knots: 8 - 2 - 1 = 5 and 5 - 1 - 1 = 3.
  const double ku[] = {0, 0, 0, 0.3, 0.7, 1, 1, 1}, kv[] = {0, 0, 0.5, 1, 1};
  ASSERT_TRUE(edit.rebuild(2, 8, ku, 1, 5, kv));
  EXPECT_EQ(bs3_surface_ncu(changed->sur()), 5);
  EXPECT_EQ(bs3_surface_ncv(changed->sur()), 3);
  // The inner parameters fall between the fit's evenly spaced samples, 28 in u and 20 in v, so the
  // check covers the surface where it was not sampled.
  for (double u : {0.0, 0.2, 0.65, 1.0})
    for (double v : {0.0, 0.45, 1.0}) {
      const position p = changed->eval_position({u, v});
      EXPECT_LT((p - position(u, v, 0)).len(), 1e-9) << u << "," << v;
    }
}

TEST_F(SplineSurfaceEdits, PointEditsReachThePointAndTheDerivatives) {
  auto s = bicubic([](int i, int j) { return 0.05 * i * j; });
  const par_pos at(0.4, 0.6);
  const position target(0.5, 0.5, 2.0);
  {
    auto changed = spline_of(bs3_surface_copy(data_of(*s)));
    QVR_BS3_SURFACE_EDIT edit(changed->sur());
    EXPECT_FALSE(edit.edit(at, target)) << "nothing prepared";
    const bool position_only = true;
    ASSERT_TRUE(edit.prepare_editor(1, &at, &position_only));
    // A refused edit leaves the prepared state alone, so the next call at the right parameters
    // works without preparing again.
    EXPECT_FALSE(edit.edit(par_pos(0.1, 0.1), target)) << "other parameters";
    ASSERT_TRUE(edit.edit(at, target));
    EXPECT_LT((changed->eval_position(at) - target).len(), 1e-9);
  }
  {
    auto changed = spline_of(bs3_surface_copy(data_of(*s)));
    QVR_BS3_SURFACE_EDIT edit(changed->sur());
    const bool position_only = false;
    ASSERT_TRUE(edit.prepare_editor(1, &at, &position_only));
    const vector du(2, 0.5, 1), dv(-0.3, 1.5, 0.2);
    // Three vector conditions act on the 16 poles whose basis is nonzero here. The edit picks the
    // smallest pole change that meets them all, so point and derivatives are reached up to
    // rounding.
    ASSERT_TRUE(edit.edit(at, target, du, dv));
    position p;
    vector first[2];
    changed->eval(at, p, first);
    EXPECT_LT((p - target).len(), 1e-9);
    EXPECT_LT((first[0] - du).len(), 1e-9);
    EXPECT_LT((first[1] - dv).len(), 1e-9);
  }
  const bool flag = true;
  QVR_BS3_SURFACE_EDIT edit(data_of(*s));
  // The temporary vector lives until the end of the full expression, so the pointer is valid
  // throughout the call.
  EXPECT_FALSE(edit.prepare_editor(1, std::vector<par_pos>{{1.5, 0.5}}.data(), &flag)) << "outside the range";
  // The count is checked before any parameter is read, so passing the address of a single par_pos
  // is harmless.
  EXPECT_FALSE(edit.prepare_editor(2, &at, &flag)) << "two points";
}

TEST_F(SplineSurfaceEdits, WeightsComeOnTheKernelHeapAndFollowTheNet) {
  // A rational patch: a quarter cylinder of radius 1 in u (weights 1,
  // sqrt(2)/2, 1), straight in v.
  const double w = std::numbers::sqrt2 / 2;
  const position pts[6] = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {0, 1, 0}, {0, 1, 1}};
  const double weights[6] = {1, 1, w, w, 1, 1};
  const double ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
  bs3_surface d = nullptr;
  ASSERT_TRUE(bs3_surface_xs::make(2, 3, 1, 2, pts, weights, 6, ku, 4, kv, d).ok());
  auto s = spline_of(d);
  int nu = 0, nv = 0;
  double* got = nullptr;
  bs3_surface_weights(s->sur(), nu, nv, got);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(nu, 3);
  EXPECT_EQ(nv, 2);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(got[k], weights[k]) << k;
  // The weights array belongs to the caller and goes back through acis_discard with the block type
  // eBs3Block, not through delete[].
  acis_discard(got, eBs3Block, 0);
  QVR_BS3_SURFACE_EDIT edit(s->sur());
  position net[6];
  edit.control_points(net);
  // The control points come back as plain positions, not multiplied by their weights: the middle
  // row is still at x = y = 1 although its weight is about 0.707.
  for (int k = 0; k < 6; ++k) EXPECT_LT((net[k] - pts[k]).len(), 1e-15) << k;
  ASSERT_TRUE(edit.change_weight(1, 0, 0.5));
  EXPECT_DOUBLE_EQ(edit.get_weight(1, 0), 0.5);
  EXPECT_FALSE(edit.change_weight(1, 0, -1.0));
  EXPECT_FALSE(edit.change_control_point(3, 0, position()));
  // Non-rational data give no weights.
  auto plain = bicubic([](int, int) { return 0.0; });
  // Until this call got still holds the released pointer. The call must set it to null itself, and
  // it fills in the net's size even when there are no weights.
  bs3_surface_weights(data_of(*plain), nu, nv, got);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(nu, 5);
  EXPECT_EQ(nv, 4);
}

TEST_F(SplineSurfaceEdits, PeriodicRowsFollowTheirPoleAndTheCopyIsIndependent) {
  constexpr int n = 6;
  std::vector<double> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 2; ++j) {
      // Six poles 60 degrees apart on a circle of radius 2. The closing row is not repeated, and
      // ku lists n + 1 distinct knots for one period.
      const double a = 2 * std::numbers::pi * i / n;
      poles.insert(poles.end(), {2 * std::cos(a), 2 * std::sin(a), double(j)});
    }
  const double ku[n + 1] = {0, 1, 2, 3, 4, 5, 6}, kv[4] = {0, 0, 1, 1};
  BODY* sheet = make_u_periodic_bspline_sheet(3, 1, n, 2, poles.data(), ku, kv);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(sheet, faces).ok());
  const spline& own = static_cast<const spline&>(static_cast<FACE*>(faces[0])->geometry()->equation());
  bs3_surface d = bs3_surface_copy(own.sur());
  // The stored form repeats the first three rows, as many as the degree, after the six real ones,
  // giving 9.
  ASSERT_EQ(bs3_surface_ncu(d), n + 3);
  EXPECT_EQ(bs3_surface_closed_u(d), 0);
  EXPECT_EQ(bs3_surface_nspans_u(d), n);
  QVR_BS3_SURFACE_EDIT edit(d);
  ASSERT_TRUE(edit.change_control_point(1, 0, position(0, 0, 5)));
  // Stored rows 1 and 7 are both pole 1 mod 6, so writing one has to show in the other.
  EXPECT_LT((edit.get_control_point(n + 1, 0) - position(0, 0, 5)).len(), 1e-15);
  // The sheet's own pole is still at (1, 1.73, 0), about 5.4 from the new position. Had the copy
  // shared its data, the distance would be 0.
  EXPECT_GT((bs3_surface_const_xs(own.sur()).control_point(1, 0) - position(0, 0, 5)).len(), 1.0);
  // This copy was not wrapped in a spline, so it has to be deleted by hand. The reference own ends
  // with the sheet and must not be used after the next line.
  bs3_surface_delete(d);
  api_del_entity(sheet);
}

TEST_F(SplineSurfaceEdits, LimitCutsBoundedDirectionsOnly) {
  auto s = bicubic([](int i, int) { return 0.1 * i; });
  // A default interval leaves its direction uncut, as the v range still ending at 1 shows.
  s->limit(par_box(interval(0.25, 0.75), interval()));
  EXPECT_DOUBLE_EQ(s->param_range_u().start_pt(), 0.25);
  EXPECT_DOUBLE_EQ(s->param_range_u().end_pt(), 0.75);
  EXPECT_DOUBLE_EQ(s->param_range_v().end_pt(), 1.0);
  // The cut reaches the data itself: the first u knot moves to 0.25, not just the reported range.
  EXPECT_DOUBLE_EQ(bs3_surface_const_xs(data_of(*s)).knot_u(0), 0.25);
  s->limit(par_box(interval(interval_infinite, 0, 0), interval(interval_infinite, 0, 0)));
  EXPECT_DOUBLE_EQ(s->param_range_u().start_pt(), 0.25);
  // A range that misses the surface entirely throws instead of leaving empty data.
  EXPECT_THROW(s->limit(par_box(interval(2, 3), interval())), acis_exception);
}

// Fixture with a flat bicubic sheet whose poles sit at thirds, so that its surface is S(u, v) =
// (u, v, 0) and a point's z shows directly how far it was lifted. The sheet owns face_, so only
// the sheet is deleted, and that happens before the base class tears down.
class FaceToSurface : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double poles[16 * 3];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double* p = poles + 3 * (i * 4 + j);
        p[0] = i / 3.0, p[1] = j / 3.0, p[2] = 0;
      }
    sheet_ = make_bspline_sheet(3, 3, 4, 4, poles, k, k);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(sheet_, faces).ok());
    face_ = static_cast<FACE*>(faces[0]);
  }
  void TearDown() override {
    api_del_entity(sheet_);
    KernelTest::TearDown();
  }
  const spline& own() const { return static_cast<const spline&>(face_->geometry()->equation()); }
  BODY* sheet_ = nullptr;
  FACE* face_ = nullptr;
};

TEST_F(FaceToSurface, NewBodyCarriesTheFaceOnTheNewSurface) {
  bs3_surface d = bs3_surface_copy(own().sur());
  // The edit object is a temporary, but it works on d's data directly, so the moved pole outlasts
  // it.
  QVR_BS3_SURFACE_EDIT(d).change_control_point(1, 2, position(1 / 3.0, 2 / 3.0, 0.9));
  auto lifted = spline_of(d);
  BODY* made = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::modify_face_to_surface(face_, made, *lifted, 1).ok());
  ASSERT_NE(made, nullptr);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(made, faces).ok());
  ASSERT_EQ(faces.count(), 1);
  const surface& got = static_cast<FACE*>(faces[0])->geometry()->equation();
  const par_pos uv(1 / 3.0, 2 / 3.0);
  EXPECT_LT((got.eval_position(uv) - lifted->eval_position(uv)).len(), 1e-9);
  // At (1/3, 2/3) both Bernstein values are 4/9, so the lifted height is 16/81 * 0.9, about 0.178.
  EXPECT_NEAR(got.eval_position(uv).z(), bernstein3(1, uv.u) * bernstein3(2, uv.v) * 0.9, 1e-9);
  // The given face stays as it was.
  EXPECT_NEAR(own().eval_position(uv).z(), 0.0, 1e-12);
  api_del_entity(made);
}

TEST_F(FaceToSurface, BoundaryOffABoundedSurfaceAndBadArgumentsFail) {
  auto half = spline_of(bs3_surface_copy(own().sur()));
  // The surface now ends at u = 0.5 while the face reaches to u = 1, so part of its boundary has
  // nothing to lie on.
  half->limit(par_box(interval(0, 0.5), interval()));
  BODY* made = nullptr;
  EXPECT_FALSE(QVR_CONSTRUCT::modify_face_to_surface(face_, made, *half, 1).ok());
  EXPECT_EQ(made, nullptr);
  EXPECT_FALSE(QVR_CONSTRUCT::modify_face_to_surface(nullptr, made, own(), 1).ok());
  EXPECT_FALSE(QVR_CONSTRUCT::modify_face_to_surface(face_, made, own(), 7).ok());
  // The injected fault is used up by one call: the next attempt fails and leaves made null, and
  // the same arguments then succeed.
  standin::kernel::test::fail_next_call("QVR_CONSTRUCT::modify_face_to_surface", 5);
  EXPECT_FALSE(QVR_CONSTRUCT::modify_face_to_surface(face_, made, own(), 1).ok());
  EXPECT_EQ(made, nullptr);
  ASSERT_TRUE(QVR_CONSTRUCT::modify_face_to_surface(face_, made, own(), 1).ok());
  api_del_entity(made);
}
}  // namespace
