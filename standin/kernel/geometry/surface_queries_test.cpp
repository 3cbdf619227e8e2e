// Surface definitions queried against closed forms: a bicubic B-spline
// patch, a cone and an unbounded plane; interval kinds and boxes of
// intervals; face copies as one-face sheets.
#include <cmath>
#include <memory>
#include <numbers>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

// z = x^2 + y^2 - x y over [0, 1]^2 as a clamped bicubic patch (exact: the
// control net of a polynomial of degree 2 in each direction).
std::unique_ptr<surface> paraboloid_patch() {
  // Bernstein coefficients of x^2 (degree 3): 0, 0, 1/3, 1; of x: 0, 1/3, 2/3, 1.
  const double sq[4] = {0, 0, 1.0 / 3, 1}, lin[4] = {0, 1.0 / 3, 2.0 / 3, 1};
  double poles[48];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double* p = poles + 3 * (i * 4 + j);
      p[0] = lin[i], p[1] = lin[j], p[2] = sq[i] + sq[j] - lin[i] * lin[j];
    }
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  return std::unique_ptr<surface>(standin::kernel::test::make_bspline_surface(3, 3, 4, 4, poles, knots, knots));
}

// The surface of the first face of the body that passes the test.
template <class Test>
const surface* surface_where(BODY* b, Test&& test) {
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  for (int i = 0; i < faces.count(); ++i)
    if (SURFACE* g = static_cast<FACE*>(faces[i])->geometry(); g && test(g)) return &g->equation();
  return nullptr;
}

class SurfaceDefinitions : public KernelTest {};

TEST_F(SurfaceDefinitions, ABicubicPatchGivesItsPolynomialsPointsAndDerivatives) {
  auto s = paraboloid_patch();
  EXPECT_EQ(s->type(), spline_type);
  const double x = 0.3, y = 0.6;
  vector d[9];
  position p;
  ASSERT_EQ(s->evaluate(par_pos(x, y), p, d, 3), 3);
  EXPECT_NEAR(p.z(), x * x + y * y - x * y, 1e-12);
  // Order 1: (1, 0, 2x - y), (0, 1, 2y - x); order 2: z_xx 2, z_xy -1, z_yy 2;
  // order 3: all zero.
  EXPECT_NEAR(d[0].z(), 2 * x - y, 1e-12);
  EXPECT_NEAR(d[1].z(), 2 * y - x, 1e-12);
  EXPECT_NEAR(d[2].z(), 2, 1e-9);
  EXPECT_NEAR(d[3].z(), -1, 1e-9);
  EXPECT_NEAR(d[4].z(), 2, 1e-9);
  for (int k = 5; k < 9; ++k) EXPECT_NEAR(d[k].len(), 0, 1e-8) << k;
  EXPECT_EQ(s->evaluate(par_pos(x, y), p, d, surface_max_eval_order + 1), -1);
  const par_pos back = s->param(position(x, y, x * x + y * y - x * y + 1e-3));
  EXPECT_NEAR(back.u, x, 1e-3);
  EXPECT_NEAR(back.v, y, 1e-3);
  EXPECT_FALSE(s->closed_u());
  EXPECT_EQ(s->param_period_u(), 0);
  position root;
  unit_vector n;
  EXPECT_EQ(s->planar(root, n), 0);
  const box b = s->bound();
  EXPECT_EQ(b.x_range().type(), interval_finite);
  EXPECT_LE(b.x_range().start_pt(), 1e-9);
  EXPECT_GE(b.x_range().end_pt(), 1 - 1e-9);
}

TEST_F(SurfaceDefinitions, AConeIsSingularAtItsApexAndAPlaneIsUnbounded) {
  // A cone of height 2 and base radius 1: its half angle's tangent is 1/2.
  BODY* cone = nullptr;
  ASSERT_TRUE(api_make_frustum(2, 1, 1, 0, cone).ok());
  const surface* c = surface_where(cone, [](SURFACE* g) { return is_CONE(g); });
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->singular_u(0)) << "a generatrix";
  EXPECT_EQ(c->param_period_u(), 2 * std::numbers::pi);
  unit_vector d1, d2;
  double k1 = 0, k2 = 0;
  // At height 0 the radius is 1/2; the circle's normal curvature there is
  // cos(half angle) / r.
  c->point_prin_curv(position(0.5, 0, 0), d1, k1, d2, k2);
  EXPECT_NEAR(std::fabs(k1), (2 / std::sqrt(5.0)) / 0.5, 1e-9);
  EXPECT_NEAR(k2, 0, 1e-9);
  BODY* cube = cuboid(2, 2, 2);
  const surface* p = surface_where(cube, [](SURFACE* g) {
    auto* pl = static_cast<PLANE*>(g);
    return pl->root_point().z() > 0.5;
  });
  ASSERT_NE(p, nullptr);
  const box b = p->bound();
  EXPECT_EQ(b.x_range().type(), interval_infinite);
  EXPECT_EQ(b.y_range().type(), interval_infinite);
  position root;
  unit_vector n;
  EXPECT_EQ(p->planar(root, n), 1);
  EXPECT_NEAR(n.z(), 1, 1e-12);
  EXPECT_TRUE(p->test_point(position(5, 5, 1)));
  EXPECT_FALSE(p->test_point(position(5, 5, 1.1)));
  EXPECT_FALSE(p->test_point(position(std::nan(""), 5, 1)));
  api_del_entity(cone);
  api_del_entity(cube);
}

TEST_F(SurfaceDefinitions, IntervalsKeepTheirKindAndBoxesGiveThem) {
  const interval below(interval_finite_below, 1, 0), above(interval_finite_above, 0, 2), all(interval_infinite, 0, 0);
  EXPECT_TRUE(below >> 100);
  EXPECT_FALSE(below >> 0);
  EXPECT_TRUE(above >> -100);
  EXPECT_TRUE(all >> 1e300);
  EXPECT_FALSE(below.empty());
  EXPECT_TRUE(interval(2, 1).empty());
  EXPECT_EQ(interval(1, 2).type(), interval_finite);
  const box b(interval(0, 1), below, all);
  EXPECT_EQ(b.x_range().type(), interval_finite);
  EXPECT_EQ(b.y_range().type(), interval_finite_below);
  EXPECT_EQ(b.y_range().start_pt(), 1);
  EXPECT_EQ(b.z_range().type(), interval_infinite);
  EXPECT_TRUE(box(interval(), below, all).empty());
  EXPECT_TRUE(box().x_range().empty());
}

TEST_F(SurfaceDefinitions, AFaceCopyIsTheFaceOfAOneFaceSheetThatDeletingItEnds) {
  BODY* b = moved(cuboid(1, 1, 1), 5, 0, 0);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(b, faces).ok());
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity(faces[0], copy).ok());
  ASSERT_TRUE(is_FACE(copy));
  BODY* sheet = static_cast<FACE*>(copy)->owning_body();
  ASSERT_NE(sheet, b);
  EXPECT_EQ(standin::kernel::test::count_entities(sheet).faces, 1);
  // In model coordinates.
  EXPECT_NEAR(get_face_box(static_cast<FACE*>(copy)).low().x(), get_face_box(static_cast<FACE*>(faces[0])).low().x(),
              1e-9);
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
  EXPECT_TRUE(api_del_entity(copy).ok());
  EXPECT_FALSE(api_del_entity(faces[0]).ok()) << "a face of a larger body stays";
  api_del_entity(b);
}

}  // namespace
