// Host matrices to kernel transforms: rigid motions, uniform scales and
// mirrors are taken; non-uniform scales and degenerate matrices refused.
// Kernel transforms back to host matrices.
#include "solidbridge/matrixtransf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "host/gematrix3d.h"
#include "host/geplane.h"

namespace {

// A new matrix is the identity, so the entries off the diagonal stay zero and there is no
// translation.
OvGeMatrix3d diagonal(double x, double y, double z) {
  OvGeMatrix3d m;
  m(0, 0) = x;
  m(1, 1) = y;
  m(2, 2) = z;
  return m;
}

// The matrix and the transform move points alike.
void expectSameMotion(const OvGeMatrix3d& m, const transf& t) {
  // The origin fixes the translation and the three unit points fix the axes, which settles an
  // affine map. The last point checks them in combination.
  const OvGePoint3d samples[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5, -2, 3}};
  for (const OvGePoint3d& p : samples) {
    OvGePoint3d q = m * p;
    // The kernel puts the point on the left of the transform and the host puts it on the right of
    // the matrix, so a conversion that forgot to transpose would fail here for a rotation.
    position r = position(p.x, p.y, p.z) * t;
    EXPECT_NEAR(r.x(), q.x, 1e-8);
    EXPECT_NEAR(r.y(), q.y, 1e-8);
    EXPECT_NEAR(r.z(), q.z, 1e-8);
  }
}

// The scale is a positive size and the mirror is kept apart from it: diagonal(3, -3, 3) gives 3
// and true.
struct Taken {
  const char* name;
  OvGeMatrix3d matrix;
  double scale;
  bool reflect;
};

class MatrixTaken : public ::testing::TestWithParam<Taken> {};

TEST_P(MatrixTaken, GivesTheSameMotion) {
  transf t;
  ASSERT_EQ(matrixToTransf(GetParam().matrix, t), Vorn::eOK);
  EXPECT_NEAR(t.scaling(), GetParam().scale, 1e-12);
  EXPECT_EQ(t.reflect(), GetParam().reflect);
  expectSameMotion(GetParam().matrix, t);
  // And back: the transform's matrix moves points as the transform does.
  expectSameMotion(transfToMatrix(t), t);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, MatrixTaken,
    ::testing::Values(Taken{"identity", OvGeMatrix3d(), 1, false},
                      Taken{"translation", OvGeMatrix3d::translation(OvGeVector3d(1, -2, 3)), 1, false},
                      Taken{"rotation", OvGeMatrix3d::rotation(0.7, OvGeVector3d(1, 1, 0), OvGePoint3d(1, 2, 3)), 1,
                            false},
                      Taken{"uniform scale 2", OvGeMatrix3d::scaling(2), 2, false},
                      Taken{"scale within the tolerance", diagonal(1, 1, 1 + 1e-9), 1, false},
                      Taken{"mirror in the xy plane", OvGeMatrix3d::mirroring(OvGePlane::kXYPlane), 1, true},
                      Taken{"mirror in the yz plane", OvGeMatrix3d::mirroring(OvGePlane::kYZPlane), 1, true},
                      Taken{"scaled mirror", diagonal(3, -3, 3), 3, true}),
    [](const ::testing::TestParamInfo<Taken>& info) {
      // Test names may hold only letters, digits and underscores, so "uniform scale 2" becomes
      // "uniform_scale_2". Names must still differ after this.
      std::string name;
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

TEST(TransfMatrix, MovesPointsAsTheTransformAndKeepsTheLastRow) {
  const transf motions[] = {
      transf(),
      Yvk::translate_transf(vector(1, -2, 3)),
      Yvk::rotate_transf(0.7, vector(1, 1, 0)) * Yvk::translate_transf(vector(0, 0, 4)),
      Yvk::scale_transf(2.5) * Yvk::reflect_transf(vector(0, 1, 0)),
  };
  for (const transf& t : motions) {
    const OvGeMatrix3d m = transfToMatrix(t);
    expectSameMotion(m, t);
    // The last row is compared exactly, as 0, 0, 0, 1.
    for (int column = 0; column < 4; ++column) EXPECT_EQ(m(3, column), column == 3 ? 1 : 0) << column;
  }
}

TEST(MatrixRefused, NonUniformScalesAndZeroMatricesGive136) {
  // A difference of 0.001 between axes is refused, while the 1e-9 in the cases above is accepted.
  // The last two matrices scale evenly but are refused for being zero or nearly so.
  const OvGeMatrix3d refused[] = {diagonal(1, 1, 1.001), diagonal(2, 1, 1), diagonal(0, 0, 0),
                                  diagonal(1e-11, 1e-11, 1e-11)};
  for (const OvGeMatrix3d& m : refused) {
    transf t;
    EXPECT_EQ(matrixToTransf(m, t), Vorn::eCannotScaleNonUniformly);
    // The transform is filled in even when the matrix is refused, so callers must go by the
    // status.
    EXPECT_EQ(t.scaling(), 1);  // the unscaled frame transform
  }
}

TEST(MatrixRefused, TheRefusedTransformHoldsTheFrame) {
  OvGeMatrix3d m = diagonal(1, 2, 1);
  // The fourth column holds the translation, and it must survive the refusal of the stretch in y.
  m(0, 3) = 4;
  transf t;
  ASSERT_EQ(matrixToTransf(m, t), Vorn::eCannotScaleNonUniformly);
  EXPECT_EQ(t.translation().x(), 4);
  EXPECT_FALSE(t.reflect());
}

}  // namespace
