// Scale factors against matrices: the same cases on the 2D and 3D classes.
#include <gtest/gtest.h>

#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/gescale2d.h"
#include "host/gescale3d.h"

namespace {

// Runs the same scale tests in two and three dimensions. Plane2 and Space3 supply the types, the
// axis count, unequal factors and a rotation, and the typed suite runs each test with both. The
// first test builds a matrix from a rotation and known factors, takes the factors out again and
// rebuilds the matrix.
struct Plane2 {
  using Scale = OvGeScale2d;
  using Matrix = OvGeMatrix2d;
  static constexpr unsigned int kAxes = 2;
  static Scale factors() { return {2.0, 3.0}; }
  static Matrix turn(double angle) { return OvGeMatrix2d::rotation(angle); }
};

struct Space3 {
  using Scale = OvGeScale3d;
  using Matrix = OvGeMatrix3d;
  static constexpr unsigned int kAxes = 3;
  static Scale factors() { return {2.0, 3.0, 4.0}; }
  // Turning about (1, 1, 1) mixes all three axes, so no column stays on an axis.
  static Matrix turn(double angle) { return OvGeMatrix3d::rotation(angle, OvGeVector3d(1, 1, 1)); }
};

template <class D>
class ScaleTest : public testing::Test {};
using Dims = testing::Types<Plane2, Space3>;
TYPED_TEST_SUITE(ScaleTest, Dims);

TYPED_TEST(ScaleTest, RemoveScaleOfAScaledTurnLeavesTheTurnAndGivesItsFactors) {
  using D = TypeParam;
  typename D::Matrix scaling;
  D::factors().getMatrix(scaling);
  typename D::Matrix turn = D::turn(0.7);
  // The scaling stands on the right and so multiplies the columns of the turn: their lengths
  // become 2 and 3, and 4 in space.
  typename D::Matrix scaled = turn * scaling;
  scaled.setTranslation({});  // translation takes no part
  typename D::Matrix m = scaled;
  typename D::Scale s;
  s.removeScale(m);
  EXPECT_TRUE(s.isEqualTo(D::factors(), OvGeTol(1e-12, 1e-12)));
  // With the factors removed, the determinant drops from 6 or 24 to that of a pure turn.
  EXPECT_NEAR(m.det(), 1.0, 1e-12);
  EXPECT_TRUE(m.isEqualTo(turn, OvGeTol(1e-12, 1e-12)));
  typename D::Matrix back;
  s.getMatrix(back);
  EXPECT_TRUE((m * back).isEqualTo(scaled, OvGeTol(1e-12, 1e-12)));
  EXPECT_TRUE(typename D::Scale().extractScale(scaled).isEqualTo(D::factors(), OvGeTol(1e-12, 1e-12)));
}

TYPED_TEST(ScaleTest, AZeroColumnStaysAndHasFactorZero) {
  using D = TypeParam;
  typename D::Matrix m;
  // Makes the first column zero, which leaves it no direction to normalise.
  m.entry[0][0] = 0.0;
  typename D::Matrix before = m;
  typename D::Scale s;
  s.removeScale(m);
  EXPECT_EQ(s[0], 0.0);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_TRUE(m.isEqualTo(before));
}

TYPED_TEST(ScaleTest, ProductsInverseAndProportionality) {
  using D = TypeParam;
  typename D::Scale a = D::factors();
  typename D::Scale b(0.5);
  typename D::Scale pre = a;
  pre.preMultBy(b);
  typename D::Scale post = a;
  post.postMultBy(b);
  for (unsigned int i = 0; i < D::kAxes; ++i) {
    EXPECT_DOUBLE_EQ(pre[i], a[i] * 0.5);
    EXPECT_DOUBLE_EQ(post[i], a[i] * 0.5);
    EXPECT_DOUBLE_EQ(a.inverse()[i], 1.0 / a[i]);
  }
  EXPECT_FALSE(a.isProportional());
  EXPECT_TRUE(b.isProportional());
  typename D::Scale nearly(1.0);
  // Off by 1e-6: too much for the default tolerance, but within the vector tolerance of 1e-5
  // passed below.
  nearly[D::kAxes - 1] = 1.0 + 1e-6;
  EXPECT_FALSE(nearly.isProportional());
  EXPECT_TRUE(nearly.isProportional(OvGeTol(1e-10, 1e-5)));
}

}  // namespace
