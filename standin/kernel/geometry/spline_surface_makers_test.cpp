// B-spline surfaces made from stored data (a periodic direction recognised),
// their data in arrays and back, faces on surfaces, and new data on a
// face's spline written through to the face and undone by a failed frame.
#include "kernel/spline_surface_makers.h"

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/construct.h"
#include "kernel/surface_conversion.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

// A ring of n poles round z at heights 0 and 1, stored with its first
// degree rows repeated and the knots -degree to n + degree: the stored
// form of a periodic direction of degree d.
struct StoredRing {
  int d, n;
  std::vector<position> points;
  std::vector<double> ku, kv{0, 0, 1, 1};
  StoredRing(int degree, int poles) : d(degree), n(poles) {
    for (int i = 0; i < n + d; ++i)
      for (int j = 0; j < 2; ++j) {
        const double a = 6.283185307179586 * (i % n) / n;
        points.emplace_back(2 * std::cos(a), 2 * std::sin(a), j);
      }
    for (int k = -d; k <= n + d; ++k) ku.push_back(k);
  }
  outcome make(bs3_surface& made) const {
    return bs3_surface_xs::make(d, n + d, 1, 2, points.data(), nullptr, int(ku.size()), ku.data(), 4, kv.data(), made);
  }
};

class SplineSurfaceMakers : public KernelTest {};

TEST_F(SplineSurfaceMakers, TheStoredFormOfAPeriodicDirectionIsMadePeriodic) {
  StoredRing ring(3, 5);
  bs3_surface made = nullptr;
  ASSERT_TRUE(ring.make(made).ok());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(bs3_surface_periodic_u(made), 1);
  EXPECT_EQ(bs3_surface_periodic_v(made), 0);
  EXPECT_DOUBLE_EQ(bs3_surface_period_u(made), 5.0);
  EXPECT_EQ(bs3_surface_ncu(made), 8);
  const bs3_surface_const_xs xs(made);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR((xs.control_point(i, 1) - ring.points[size_t(i * 2 + 1)]).len(), 0, 1e-12);
  bs3_surface_delete(made);
  // One row off its repeat: the same data stay open (unclamped) as given.
  ring.points[14] = position(9, 9, 0);
  ASSERT_TRUE(ring.make(made).ok());
  EXPECT_EQ(bs3_surface_periodic_u(made), 0);
  EXPECT_EQ(bs3_surface_ncu(made), 8);
  EXPECT_NEAR((bs3_surface_const_xs(made).control_point(7, 0) - position(9, 9, 0)).len(), 0, 1e-12);
  bs3_surface_delete(made);
}

TEST_F(SplineSurfaceMakers, BadDataAreTheInvalidArgumentError) {
  const position p[4] = {position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(1, 1, 1)};
  const position nan[4] = {p[0], p[1], p[2], position(std::nan(""), 1, 1)};
  const double k[4] = {0, 0, 1, 1}, five[5] = {0, 0, 0, 1, 1}, w[4] = {1, 1, 0, 1};
  struct Case {
    const char* name;
    int du, nu, nku;
    const position* points;
    const double* weights;
    const double* ku;
  } cases[] = {
      {"degree 0", 0, 2, 3, p, nullptr, k + 1},
      {"knot count", 1, 2, 5, p, nullptr, five},
      {"no points", 1, 2, 4, nullptr, nullptr, k},
      {"NaN point", 1, 2, 4, nan, nullptr, k},
      {"zero weight", 1, 2, 4, p, w, k},
  };
  for (const Case& c : cases) {
    bs3_surface made = reinterpret_cast<bs3_surface>(1);
    const outcome r = bs3_surface_xs::make(c.du, c.nu, 1, 2, c.points, c.weights, c.nku, c.ku, 4, k, made);
    EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(2)) << c.name;  // invalid argument
    EXPECT_EQ(made, nullptr) << c.name;
  }
}

TEST_F(SplineSurfaceMakers, ArraysOfAPeriodicSurfaceAreItsStoredFormAndRebuildIt) {
  StoredRing ring(2, 4);
  bs3_surface made = nullptr;
  ASSERT_TRUE(ring.make(made).ok());
  int dim, ru, rv, fu, fv, pu, pv, nu, nv, du, nku, dv, nkv;
  position* points = nullptr;
  double *weights = nullptr, *ku = nullptr, *kv = nullptr;
  bs3_surface_to_array(made, dim, ru, rv, fu, fv, pu, pv, nu, nv, points, weights, du, nku, ku, dv, nkv, kv);
  EXPECT_EQ(fu, 2);
  EXPECT_EQ(fv, 0);
  ASSERT_EQ(nu, 6);
  ASSERT_EQ(nku, 9);
  EXPECT_EQ(std::vector<double>(ku, ku + nku), ring.ku);
  for (int k = 0; k < nu * nv; ++k) EXPECT_NEAR((points[k] - ring.points[size_t(k)]).len(), 0, 1e-12);
  bs3_surface again = bs3_surface_from_ctrlpts(du, ru, fu, pu, nu, dv, rv, fv, pv, nv, points, weights, 1e-6, nku, ku,
                                               nkv, kv, 1e-10, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(bs3_surface_periodic_u(again), 1);
  // Read as open (form 0) the same data make an open surface.
  bs3_surface open = bs3_surface_from_ctrlpts(du, ru, 0, pu, nu, dv, rv, fv, pv, nv, points, weights, 1e-6, nku, ku,
                                              nkv, kv, 1e-10, 0);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(bs3_surface_periodic_u(open), 0);
  EXPECT_EQ(bs3_surface_from_ctrlpts(du, ru, fu, pu, nu, dv, rv, fv, pv, nv, points, weights, 1e-6, nku - 1, ku, nkv,
                                     kv, 1e-10, 0),
            nullptr);
  delete[] points;
  delete[] weights;
  delete[] ku;
  delete[] kv;
  bs3_surface_delete(again);
  bs3_surface_delete(open);
  bs3_surface_delete(made);
}

TEST_F(SplineSurfaceMakers, AFaceOnASurfaceNeedsBoundsAndTheCheckingMode) {
  StoredRing ring(2, 4);
  bs3_surface made = nullptr;
  ASSERT_TRUE(ring.make(made).ok());
  std::unique_ptr<spline> s(make_spline(made));
  FACE* face = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::face_from_surface(*s, face).ok());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(face->owning_body()).faces, 1);
  ASSERT_TRUE(api_del_entity(face).ok());  // ends its sheet
  EXPECT_FALSE(QVR_CONSTRUCT::face_from_surface(*s, face, nullptr, 1).ok());
  EXPECT_EQ(face, nullptr);
  // A plane has no bounds of its own; a box of the plane gives a face.
  BODY* box = cuboid(1, 1, 1);
  const surface& plane = box->lump()->shell()->first_face()->geometry()->equation();
  EXPECT_FALSE(QVR_CONSTRUCT::face_from_surface(plane, face).ok());
  const par_box square(interval(0, 2), interval(0, 3));
  ASSERT_TRUE(QVR_CONSTRUCT::face_from_surface(plane, face, &square).ok());
  api_del_entity(face);
  api_del_entity(box);
}

TEST_F(SplineSurfaceMakers, NewDataOnAFacesSplineAreUndoneByAFailedFrame) {
  const double poles[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  const double k[4] = {0, 0, 1, 1};
  BODY* sheet = standin::kernel::test::make_bspline_sheet(1, 1, 2, 2, poles, k, k);
  FACE* face = sheet->lump()->shell()->first_face();
  const position lifted[4] = {position(0, 0, 1), position(0, 1, 1), position(1, 0, 1), position(1, 1, 1)};
  auto liftedData = [&] {
    bs3_surface d = nullptr;
    EXPECT_TRUE(bs3_surface_xs::make(1, 2, 1, 2, lifted, nullptr, 4, k, 4, k, d).ok());
    return d;
  };
  auto vertexHeight = [&] {
    ENTITY_LIST vertices;
    EXPECT_TRUE(api_get_vertices(face, vertices).ok());
    return static_cast<VERTEX*>(vertices[0])->geometry()->coords().z();
  };
  // Rolled back: the face, its edges and vertices are where they were.
  outcome failed = kernel_frame(bb_normal, [&] {
    static_cast<spline&>(face->geometry()->equation_for_update()).set_sur(liftedData());
    EXPECT_NEAR(face->geometry()->equation().eval_position(par_pos(0.5, 0.5)).z(), 1, 1e-12);
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(failed.ok());
  EXPECT_NEAR(face->geometry()->equation().eval_position(par_pos(0.5, 0.5)).z(), 0, 1e-12);
  EXPECT_NEAR(vertexHeight(), 0, 1e-12);
  // Kept: the sheet has moved up, edges with it.
  ASSERT_TRUE(kernel_frame(bb_normal, [&] {
                static_cast<spline&>(face->geometry()->equation_for_update()).set_sur(liftedData());
              }).ok());
  EXPECT_NEAR(vertexHeight(), 1, 1e-12);
  ENTITY_LIST edges;
  ASSERT_TRUE(api_get_edges(face, edges).ok());
  for (int i = 0; i < edges.count(); ++i) EXPECT_NEAR(static_cast<EDGE*>(edges[i])->mid_pos().z(), 1, 1e-9);
  api_del_entity(sheet);
}

}  // namespace
