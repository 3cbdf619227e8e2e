// The shared body and geometry functions: a body's wire, plane coincidence,
// the cross product and the exact identity test.
#include "solidbridge/modlintf_shared.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using ModelerShared = KernelBodiesTest;

TEST_F(ModelerShared, GetBodyWireGivesAWireBodysOwnWireOnly) {
  EXPECT_EQ(getBodyWire(nullptr), nullptr);
  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)});
  ASSERT_NE(wire->wire(), nullptr);
  EXPECT_EQ(getBodyWire(wire), wire->wire());
  BODY* solid = box(1, 1, 1);
  EXPECT_EQ(getBodyWire(solid), nullptr);  // its shell has no wire

  // A covered triangle beside an open line: lumps and a wire of its own.
  BODY* both = polyline({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 0)});
  BODY* line = sbtest::polyline({position(5, 0, 0), position(6, 0, 0)});  // taken into both
  ASSERT_TRUE(api_unite_wires(line, both).ok());
  ENTITY_LIST faces;
  ASSERT_TRUE(api_cover_wires(both, faces).ok());
  ASSERT_NE(both->lump(), nullptr);
  ASSERT_NE(both->wire(), nullptr);
  EXPECT_EQ(getBodyWire(both), nullptr);
}

// Free wires gathered into a lump of wires hang on that lump's shell; only
// the first lump's first shell is looked at, and here that is the box's.
TEST_F(ModelerShared, GetBodyWireLooksOnlyAtTheFirstLumpsShell) {
  BODY* solid = ModelerTest::box(1, 1, 1);  // taken into line
  BODY* line = polyline({position(5, 0, 0), position(6, 0, 0)});
  ASSERT_TRUE(api_combine_body(solid, line).ok());
  ASSERT_EQ(line->wire(), nullptr);
  LUMP* first = line->lump();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->shell()->wire(), nullptr);
  ASSERT_NE(first->next(), nullptr);
  ASSERT_NE(first->next()->shell()->wire(), nullptr);
  EXPECT_EQ(getBodyWire(line), nullptr);
}

TEST(ModelerPlanes, ComparePlanesTellsCoincidenceAndDirection) {
  const plane base(position(0, 0, 1), unit_vector(0, 0, 1));
  struct Case {
    const char* name;
    plane other;
    int expected;
  };
  const Case cases[] = {
      {"itself", base, 1},
      {"reversed", plane(position(0, 0, 1), unit_vector(0, 0, -1)), -1},
      {"another root point on it", plane(position(5, -3, 1), unit_vector(0, 0, 1)), 1},
      {"within 1e-7", plane(position(0, 0, 1 + 5e-8), unit_vector(0, 0, -1)), -1},
      {"parallel 1e-6 apart", plane(position(0, 0, 1 + 1e-6), unit_vector(0, 0, 1)), 0},
      {"tilted", plane(position(0, 0, 1), unit_vector(0, 0.01, 1)), 0},
      {"perpendicular", plane(position(0, 0, 1), unit_vector(1, 0, 0)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(comparePlanes(base, c.other), c.expected) << c.name;
}

TEST(ModelerPlanes, ComparePlanesChecksEachRootAgainstTheOtherPlane) {
  // Nearly parallel: the first root lies on the second plane, but the second
  // root, far along, is off the first.
  const plane first(position(0, 0, 0), unit_vector(0, 0, 1));
  const plane second(position(1000, 0, 1000 * 1e-6), unit_vector(-1e-6, 0, 1));
  EXPECT_EQ(comparePlanes(first, second), 0);
  EXPECT_EQ(comparePlanes(second, first), 0);
}

TEST(ModelerVectors, CrossProductAlsoIntoAnOperand) {
  const double a[3] = {1, 2, 3};
  const double b[3] = {-4, 5, 0.5};
  const double expected[3] = {2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4};
  double out[3];
  crossProduct(out, a, b);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]);
  double intoA[3] = {1, 2, 3};
  crossProduct(intoA, intoA, b);
  double intoB[3] = {-4, 5, 0.5};
  crossProduct(intoB, a, intoB);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(intoA[i], expected[i]);
    EXPECT_DOUBLE_EQ(intoB[i], expected[i]);
  }
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  crossProduct(out, x, y);
  EXPECT_EQ(out[2], 1);
}

TEST(ModelerVectors, IdentityMatrixTestIsExact) {
  const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_TRUE(isIdentityMatrix3x3(identity));
  for (int i = 0; i < 9; ++i) {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m[i / 3][i % 3] += 1e-15;
    EXPECT_FALSE(isIdentityMatrix3x3(m)) << i;
  }
  const double negativeZeros[3][3] = {{1, -0.0, 0}, {0, 1, -0.0}, {-0.0, 0, 1}};
  EXPECT_TRUE(isIdentityMatrix3x3(negativeZeros));
}

}  // namespace
