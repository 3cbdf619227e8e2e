// Turning surfaces round: the normal flips over the same points, and the
// handedness of an axis-bound parameterisation follows.
#include <memory>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

class SurfaceSense : public KernelTest {};

// z = x y over [0, 1]^2 as a bilinear patch.
std::unique_ptr<surface> saddle() {
  const double poles[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1};
  const double knots[4] = {0, 0, 1, 1};
  return std::unique_ptr<surface>(standin::kernel::test::make_bspline_surface(1, 1, 2, 2, poles, knots, knots));
}

// The top face's plane of a unit cube, as a surface of its own.
std::unique_ptr<surface> top_plane() {
  BODY* b = nullptr;
  EXPECT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
  ENTITY_LIST faces;
  EXPECT_TRUE(api_get_faces(b, faces).ok());
  std::unique_ptr<surface> copy;
  for (int i = 0; i < faces.count() && !copy; ++i) {
    const surface& s = static_cast<FACE*>(faces[i])->geometry()->equation();
    if (s.type() == plane_type && s.eval_position(par_pos(0, 0)).z() > 0.4) copy.reset(s.make_copy());
  }
  api_del_entity(b);
  return copy;
}

TEST_F(SurfaceSense, NegatingTurnsTheNormalRoundOverTheSamePoints) {
  auto patch = saddle();
  const par_pos uv(0.3, 0.8);
  const position p = patch->eval_position(uv);
  const unit_vector n = patch->eval_normal(uv);
  EXPECT_FALSE(patch->left_handed_uv());
  patch->negate();
  // u now runs from 1 to 0 over the same range.
  const par_pos mirrored(1 - uv.u, uv.v);
  EXPECT_LT((patch->eval_position(mirrored) - p).len(), 1e-12);
  EXPECT_NEAR(patch->eval_normal(mirrored) % n, -1, 1e-12);
  EXPECT_FALSE(patch->left_handed_uv()) << "a free-form surface has no axis of its own";
}

TEST_F(SurfaceSense, ANegatedPlaneIsLeftHandedAboutItsNormalUntilNegatedAgain) {
  auto plane = top_plane();
  ASSERT_TRUE(plane);
  EXPECT_FALSE(plane->left_handed_uv());
  const unit_vector n = plane->eval_normal(par_pos(0.2, 0.4));
  const position p = plane->eval_position(par_pos(0.2, 0.4));
  plane->negate();
  EXPECT_TRUE(plane->left_handed_uv());
  EXPECT_NEAR(plane->eval_normal(par_pos(-0.2, 0.4)) % n, -1, 1e-12);
  EXPECT_LT((plane->eval_position(par_pos(-0.2, 0.4)) - p).len(), 1e-12);
  plane->negate();
  EXPECT_FALSE(plane->left_handed_uv());
}

TEST_F(SurfaceSense, AMirroredFaceSurfaceIsLeftHanded) {
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
  ASSERT_TRUE(api_apply_transf(b, reflect_transf(vector(1, 0, 0))).ok());
  ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(b, faces).ok());
  int left = 0;
  for (int i = 0; i < faces.count(); ++i) left += static_cast<FACE*>(faces[i])->geometry()->equation().left_handed_uv();
  EXPECT_EQ(left, faces.count());
  api_del_entity(b);
}

}  // namespace
