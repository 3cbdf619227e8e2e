// Area properties of regions in the frame handed back, and the change of
// area properties between frames of one plane.
#include <cmath>
#include <numbers>

#include "solidbridge/iswhat.h"
#include "solidbridge/modlareaprops.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct Props {
  double area = -1, perimeter = -1, centroid[2] = {-1, -1}, min[2] = {-1, -1}, max[2] = {-1, -1},
         moments[2] = {-1, -1}, product = -1, origin[3] = {-1, -1, -1}, x[3] = {-1, -1, -1}, y[3] = {-1, -1, -1},
         accuracy = -1;
};

Vorn::ErrorStatus measure(BODY* b, Props& p) {
  return modelerAreaProps(b, p.area, p.perimeter, p.centroid, p.min, p.max, p.moments, p.product, p.origin, p.x, p.y,
                          p.accuracy);
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class AreaProperties : public KernelBodiesTest {
 protected:
  // The rectangle [x0, x0 + b] x [y0, y0 + h] in z = 0 as a region.
  BODY* rectangle(double x0, double y0, double b, double h) {
    double p[5][3] = {{x0, y0, 0}, {x0 + b, y0, 0}, {x0 + b, y0 + h, 0}, {x0, y0 + h, 0}, {x0, y0, 0}};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, nullptr, region), Vorn::eOK);
    return keep(region);
  }
  // The closed forms of a rectangle with sides along model x and y in the
  // frame (origin, X, Y): centroid, Ix, Iy and the product.
  static void expectRectangle(const Props& p, double x0, double y0, double b, double h) {
    const double a = b * h;
    const double c[3] = {x0 + b / 2 - p.origin[0], y0 + h / 2 - p.origin[1], -p.origin[2]};
    const double cx = dot3(c, p.x), cy = dot3(c, p.y);
    // The second-moment tensor about the centroid, read along the axes.
    auto central = [&](const double* u, const double* v) { return a / 12 * (b * b * u[0] * v[0] + h * h * u[1] * v[1]); };
    EXPECT_NEAR(p.area, a, 1e-9);
    EXPECT_NEAR(p.centroid[0], cx, 1e-9);
    EXPECT_NEAR(p.centroid[1], cy, 1e-9);
    EXPECT_NEAR(p.moments[0], central(p.y, p.y) + a * cy * cy, 1e-8);
    EXPECT_NEAR(p.moments[1], central(p.x, p.x) + a * cx * cx, 1e-8);
    EXPECT_NEAR(p.product, central(p.x, p.y) + a * cx * cy, 1e-8);
    EXPECT_NEAR(p.perimeter, 2 * (b + h), 1e-9);
  }
};

TEST_F(AreaProperties, ARectangleMatchesTheClosedFormsInTheFrameHandedBack) {
  Props p;
  ASSERT_EQ(measure(rectangle(1, 2, 3, 2), p), Vorn::eOK);
  EXPECT_NEAR(std::fabs(p.x[2]) + std::fabs(p.y[2]), 0, 1e-12) << "a frame of the plane";
  EXPECT_NEAR(dot3(p.x, p.y), 0, 1e-12);
  expectRectangle(p, 1, 2, 3, 2);
  EXPECT_GE(p.accuracy, 0);
  EXPECT_LT(p.accuracy, 1e-6);
  // The extents hold the rectangle's corners in frame coordinates.
  for (double cx : {1.0, 4.0})
    for (double cy : {2.0, 4.0}) {
      const double d[3] = {cx - p.origin[0], cy - p.origin[1], -p.origin[2]};
      EXPECT_GE(dot3(d, p.x), p.min[0] - 1e-9);
      EXPECT_LE(dot3(d, p.x), p.max[0] + 1e-9);
      EXPECT_GE(dot3(d, p.y), p.min[1] - 1e-9);
      EXPECT_LE(dot3(d, p.y), p.max[1] + 1e-9);
    }
}

TEST_F(AreaProperties, TwoFacesSumToTheirUnion) {
  BODY* region = rectangle(0, 0, 1, 1);
  // The second face is made upright and turned a quarter about z, so that
  // its frame is turned from the first's: then it covers [1, 3] x [0, 1].
  BODY* other = rectangle(-0.5, -1, 1, 2);
  ASSERT_TRUE(api_apply_transf(other, Yvk::rotate_transf(kPi / 2, vector(0, 0, 1))).ok());
  ASSERT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(2, 0.5, 0))).ok());
  ASSERT_TRUE(api_change_body_trans(other, nullptr).ok());
  ASSERT_TRUE(api_combine_body(other, region).ok());
  FACE* first = firstFace(region);
  FACE* second = region->lump()->next()->shell()->first_face();
  position o1, o2;
  unit_vector x1, y1, x2, y2;
  double achieved = 0;
  face_area_prop(first, 1e-8, achieved, o1, x1, y1);
  face_area_prop(second, 1e-8, achieved, o2, x2, y2);
  EXPECT_NEAR(x1 % x2, 0, 1e-9) << "frames a quarter turn apart";
  Props two;
  ASSERT_EQ(measure(region, two), Vorn::eOK);
  // perimeter of both faces' edges: 4 + 6
  EXPECT_NEAR(two.perimeter, 10, 1e-9);
  two.perimeter = 2 * (3 + 1);
  expectRectangle(two, 0, 0, 3, 1);
}

TEST_F(AreaProperties, ABodyThatIsNoRegionIsRefused) {
  Props p;
  EXPECT_EQ(measure(box(), p), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(p.accuracy, 0);
  EXPECT_EQ(p.area, -1);
  EXPECT_EQ(p.centroid[0], -1);
  EXPECT_EQ(measure(nullptr, p), Vorn::eGeneralModelingFailure);
}

TEST_F(AreaProperties, ARegionWithoutAreaGivesZeros) {
  // A sliver covered in a given plane has no area.
  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), position(0, 0, 0)});
  ENTITY_LIST faces;
  if (!api_cover_wires(wire, plane(position(), unit_vector(0, 0, 1)), faces).ok()) GTEST_SKIP() << "no sliver face";
  ASSERT_EQ(isRegion(wire), 1);
  Props p;
  ASSERT_EQ(measure(wire, p), Vorn::eOK);
  for (double v : {p.area, p.perimeter, p.centroid[0], p.min[1], p.max[0], p.moments[0], p.product, p.origin[0],
                   p.x[0], p.y[1], p.accuracy})
    EXPECT_EQ(v, 0);
}

TEST_F(AreaProperties, FrameChangesKeepEqualFramesAndMirrorAFlippedNormal) {
  double o[3] = {1, 2, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, down[3] = {0, -1, 0};
  double c[2] = {0.5, 0.25}, mn[2] = {-1, -2}, mx[2] = {3, 4}, m[2] = {5, 6}, prod = 0.75;
  modelerTransformAreaProps(2, c, mn, mx, m, prod, o, x, y, o, x, y);
  EXPECT_NEAR(c[0], 0.5, 1e-12);
  EXPECT_NEAR(c[1], 0.25, 1e-12);
  EXPECT_NEAR(m[0], 5, 1e-12);
  EXPECT_NEAR(m[1], 6, 1e-12);
  EXPECT_NEAR(prod, 0.75, 1e-12);
  EXPECT_NEAR(mn[1], -2, 1e-12);
  EXPECT_NEAR(mx[0], 3, 1e-12);
  // The same x axis, y and the normal turned: y values change sign.
  modelerTransformAreaProps(2, c, mn, mx, m, prod, o, x, y, o, x, down);
  EXPECT_NEAR(c[1], -0.25, 1e-12);
  EXPECT_NEAR(prod, -0.75, 1e-12);
  EXPECT_NEAR(mn[1], -4, 1e-12);
  EXPECT_NEAR(mx[1], 2, 1e-12);
  EXPECT_NEAR(m[0], 5, 1e-12);
  EXPECT_NEAR(m[1], 6, 1e-12);
}

TEST_F(AreaProperties, AQuarterTurnSwapsTheMomentsAndTurnsTheExtents) {
  // A 2 x 1 rectangle centred on the origin, sides along the from frame.
  const double a = 2, ix = 2 * 1 / 12.0, iy = 1 * 8 / 12.0;
  double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, tx[3] = {0, 1, 0}, ty[3] = {-1, 0, 0};
  double c[2] = {0, 0}, mn[2] = {-1, -0.5}, mx[2] = {1, 0.5}, m[2] = {ix, iy}, prod = 0;
  modelerTransformAreaProps(a, c, mn, mx, m, prod, o, x, y, o, tx, ty);
  EXPECT_NEAR(m[0], iy, 1e-12);
  EXPECT_NEAR(m[1], ix, 1e-12);
  EXPECT_NEAR(prod, 0, 1e-12);
  EXPECT_NEAR(mn[0], -0.5, 1e-12);
  EXPECT_NEAR(mx[1], 1, 1e-12);
  // Moved: the new origin at (-1, 0) puts the centroid at x' = 0, y' = -1.
  double to[3] = {-1, 0, 0};
  double c2[2] = {0, 0}, m2[2] = {ix, iy}, p2 = 0, mn2[2] = {0, 0}, mx2[2] = {0, 0};
  modelerTransformAreaProps(a, c2, mn2, mx2, m2, p2, o, x, y, to, tx, ty);
  EXPECT_NEAR(c2[0], 0, 1e-12);
  EXPECT_NEAR(c2[1], -1, 1e-12);
  EXPECT_NEAR(m2[0], iy + a * 1, 1e-12);
}

}  // namespace
