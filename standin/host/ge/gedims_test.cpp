// The geometry both dimensions share (the ge*.inc definitions), one table of
// cases run on the 2D and on the 3D classes. Coordinates are written as
// (x, y, z); the plane drops z, and its turns are those about the z axis.
// What only one dimension has is tested beside its classes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "host/geboundblock2d.h"
#include "host/geboundblock3d.h"
#include "host/gecircarc2d.h"
#include "host/gecircarc3d.h"
#include "host/geline2d.h"
#include "host/geline3d.h"
#include "host/gelineseg2d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve2d.h"
#include "host/genurbcurve3d.h"
#include "host/geplane.h"
#include "standin/host/ge/gedim.h"
#include "standin/host/ge/testing_ge.h"

namespace {

using standin::host::test::knotsOf;
using standin::host::test::weightsOf;

// Runs one set of test bodies on the 2D and the 3D classes. Plane and Space offer the same static
// helper names on top of the type names of Dim2 and Dim3, so a typed test takes either as D and
// builds its geometry without knowing the dimension. The cases go from bounding blocks and
// matrices through segments and arcs to NURBS curves. Expected values are worked out by hand or
// checked against the untouched original object. The tests share constants and helpers but no
// mutable state, so they can run in any order.
constexpr double kPi = 3.14159265358979323846;
// Allows 1e-9 where curve points come out of rational evaluation. That is wider than the margin of
// the box cases below, which lies between 0.5e-10 and 2e-10.
const OvGeTol kTight(1e-9, 1e-9);

// The 2D side of the typed tests. The helpers accept a z and drop it, so a test body can pass
// three coordinates in both dimensions. A helper added here needs a twin of the same name and
// arguments in Space, or the shared bodies stop compiling for one of them.
struct Plane : ge_internal::Dim2 {
  static Point point(double x, double y, double = 0.0) { return {x, y}; }
  static Vector vector(double x, double y, double = 0.0) { return {x, y}; }
  static Matrix rotation(double angle, const Point& center) { return Matrix::rotation(angle, center); }
  // Counter-clockwise from the x axis.
  static CircArc arc(const Point& center, double radius, double start, double end) {
    return CircArc(center, radius, start, end);
  }
  static CircArc circle(const Point& center, double radius) { return CircArc(center, radius); }
  // The block of the two edge directions, with a unit third edge in space.
  static BoundBlock slanted(const Point& base, const Vector& dir1, const Vector& dir2) {
    return BoundBlock(base, dir1, dir2);
  }
  // Columns that depend on one another.
  static Matrix dependent() {
    Matrix m;  // columns (1, 2) and (2, 4)
    // The matrix starts as the identity, so entry[0][0] stays 1 and the determinant is 1 * 4 - 2 *
    // 2 = 0.
    m.entry[0][1] = 2.0;
    m.entry[1][0] = 2.0;
    m.entry[1][1] = 4.0;
    return m;
  }
  // Regular and singular matrices that only this dimension has.
  static std::vector<Matrix> ownRegular() { return {}; }
  // Empty lists let the shared loops run over both dimensions without a special case for the
  // plane.
  static std::vector<Matrix> ownSingular() { return {}; }
};

// The 3D side. Rotations, arcs and circles take the z axis as their normal, and arcs measure
// angles from the x axis, so the first two coordinates agree with what Plane gives for the same
// arguments.
struct Space : ge_internal::Dim3 {
  static Point point(double x, double y, double z = 0.0) { return {x, y, z}; }
  static Vector vector(double x, double y, double z = 0.0) { return {x, y, z}; }
  static Matrix rotation(double angle, const Point& center) {
    return Matrix::rotation(angle, OvGeVector3d::kZAxis, center);
  }
  static CircArc arc(const Point& center, double radius, double start, double end) {
    return CircArc(center, OvGeVector3d::kZAxis, OvGeVector3d::kXAxis, radius, start, end);
  }
  static CircArc circle(const Point& center, double radius) { return CircArc(center, OvGeVector3d::kZAxis, radius); }
  static BoundBlock slanted(const Point& base, const Vector& dir1, const Vector& dir2) {
    return BoundBlock(base, dir1, dir2, OvGeVector3d::kZAxis);
  }
  static Matrix dependent() {
    Matrix m;
    // The second column is not an exact multiple of the first: it differs from twice the first by
    // about 1e-13 along z. That remainder is a multiple of the third column, so the three are
    // still dependent and the matrix must count as singular.
    m.setCoordSystem(OvGePoint3d(1, 2, 3), {1, 2, 3}, {2, 4, 6.0000000000001}, {0, 0, 1});
    return m;
  }
  // A turn about a tilted axis through a point off the origin, and a scaled reflection in a plane,
  // which reverses orientation. Neither can be written with the helpers Plane shares.
  static std::vector<Matrix> ownRegular() {
    return {Matrix::rotation(0.7, OvGeVector3d(1, 2, 3), OvGePoint3d(4, 5, 6)),
            Matrix::scaling(250.0) * Matrix::mirroring(OvGePlane(OvGePoint3d(0, 0, 1), OvGeVector3d(1, 1, 0)))};
  }
  // A projection along (1, 1, 1) flattens space onto the plane, so points along that direction
  // share one image and no inverse exists.
  static std::vector<Matrix> ownSingular() { return {Matrix::projection(OvGePlane::kXYPlane, OvGeVector3d(1, 1, 1))}; }
};

template <class D>
class HostGeBothDims : public testing::Test {};

// GoogleTest calls GetName for each type to label the suite; without it the two runs would be told
// apart by index alone.
struct DimName {
  template <class D>
  static std::string GetName(int) {
    return D::kAxes == 2 ? "Plane" : "Space";
  }
};

using Dims = testing::Types<Plane, Space>;
TYPED_TEST_SUITE(HostGeBothDims, Dims, DimName);

// Builds the point array from nested braces. An inner list needs at least two values, because c[0]
// and c[1] are read without a check; a missing third value becomes z = 0.
template <class D>
OvArray<typename D::Point> pointsOf(std::initializer_list<std::initializer_list<double>> values) {
  OvArray<typename D::Point> points;
  for (const auto& v : values) {
    const double* c = v.begin();
    points.append(D::point(c[0], c[1], v.size() > 2 ? c[2] : 0.0));
  }
  return points;
}

// The first two coordinates, which every case puts in the plane.
template <class P>
bool sameInPlane(const P& a, double x, double y) {
  // The z coordinate is left out on purpose: a slanted block in space has a unit edge along z,
  // which the plane has no counterpart for.
  return std::fabs(a[0] - x) <= 1e-10 && std::fabs(a[1] - y) <= 1e-10;
}

TYPED_TEST(HostGeBothDims, ExtendGrowsTheBoxToHoldEveryPoint) {
  using D = TypeParam;
  // The corners are given largest first, so the constructor has to sort them per axis before
  // extend can compare against them.
  typename D::BoundBlock block(D::point(1, 1, 1), D::point(0, 0, 0));
  // The calls chain because extend returns the block. In x, -1 lowers the minimum and 0.5 changes
  // nothing; in y the maximum rises from 1 to 2, and in z from 1 to 3.
  block.extend(D::point(-1, 0.5, 3)).extend(D::point(0.5, 2, 0.5));
  typename D::Point minP, maxP;
  block.getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(minP.isEqualTo(D::point(-1, 0, 0)));
  EXPECT_TRUE(maxP.isEqualTo(D::point(1, 2, 3)));
  EXPECT_TRUE(block.isBox());
}

TYPED_TEST(HostGeBothDims, BoxesContainWithinEqualPoint) {
  using D = TypeParam;
  const typename D::BoundBlock block(D::point(0, 0, 0), D::point(2, 2, 2));
  struct Case {
    typename D::Point point;
    bool inside;
  };
  // The upper face is at 2. A point 0.5e-10 beyond it still counts as inside and one 2e-10 beyond
  // does not, which pins the tolerance between the two. The last case checks the lower face.
  const Case cases[] = {{D::point(1, 1, 1), true},
                        {D::point(2, 2, 2), true},
                        {D::point(2 + 0.5e-10, 1, 1), true},
                        {D::point(2 + 2e-10, 1, 1), false},
                        {D::point(-1e-9, 1, 1), false}};
  for (const Case& c : cases) EXPECT_EQ(block.contains(c.point), c.inside) << c.point[0];
}

TYPED_TEST(HostGeBothDims, DisjointBlocksShareNoPoint) {
  using D = TypeParam;
  using B = typename D::BoundBlock;
  // Blocks that meet in a face share points, so touching at x = 1 is not disjoint; neither is a
  // block lying wholly inside the other.
  const B a(D::point(0, 0, 0), D::point(1, 1, 1));
  EXPECT_TRUE(a.isDisjoint(B(D::point(2, 0, 0), D::point(3, 1, 1))));
  EXPECT_FALSE(a.isDisjoint(B(D::point(1, 0, 0), D::point(3, 1, 1))));  // touching
  EXPECT_FALSE(a.isDisjoint(B(D::point(0.5, 0.5, 0.5), D::point(0.6, 0.6, 0.6))));
}

TYPED_TEST(HostGeBothDims, AnEmptyBlockGrowsIntoABox) {
  using D = TypeParam;
  using B = typename D::BoundBlock;
  B block;
  EXPECT_TRUE(block.minPoint().isEqualTo(D::Point::kOrigin));
  // The default block already holds the origin, and extending keeps it. The box therefore spans x
  // from 0 to 2 and y from -1 to 0, which is why (1, -0.5) is inside and (1, 0.5) is not.
  block.extend(D::point(2, -1));
  EXPECT_TRUE(block.contains(D::point(1, -0.5)));
  EXPECT_FALSE(block.contains(D::point(1, 0.5)));
  EXPECT_TRUE(block.isDisjoint(B(D::point(3, 3), D::point(4, 4))));
  typename D::Point minP, maxP;
  // The corners in the plane are (0, 0), (1, 1), (1, -1) and (2, 0), so the extremes are (0, -1)
  // and (2, 1), although neither of those is a corner of the block itself.
  D::slanted(D::point(0, 0), D::vector(1, 1), D::vector(1, -1)).getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(sameInPlane(minP, 0, -1));
  EXPECT_TRUE(sameInPlane(maxP, 2, 1));
}

TYPED_TEST(HostGeBothDims, TransformKeepsABoxOnlyWhileItsEdgesStayOnTheAxes) {
  using D = TypeParam;
  using M = typename D::Matrix;
  typename D::BoundBlock block(D::point(0, 0, 0), D::point(1, 2, 3));
  // The right factor acts first: the far corner (1, 2, 3) is scaled to (2, 4, 6) and then moved to
  // (3, 5, 7). In the other order it would be (4, 6, 8).
  block.transformBy(M::translation(D::vector(1, 1, 1)) * M::scaling(2));
  EXPECT_TRUE(block.isBox());
  EXPECT_TRUE(block.maxPoint().isEqualTo(D::point(3, 5, 7)));
  block.transformBy(D::rotation(0.3, D::Point::kOrigin));
  EXPECT_FALSE(block.isBox());
}

TYPED_TEST(HostGeBothDims, InverseUndoesRegularMatrices) {
  using D = TypeParam;
  using M = typename D::Matrix;
  M shear;
  shear.entry[0][1] = 3.0;
  // The scaling by 1e-4 has determinant 1e-12 in space, below the 1e-10 handed to inverse.
  // Comparing the bare determinant with the tolerance would refuse it, so the singularity test has
  // to allow for the size of the entries.
  std::vector<M> cases = {
      M::kIdentity,
      M::translation(D::vector(5, -3, 2)),
      M::scaling(1e-4, D::point(1, 1, 1)),  // small but regular
      M::scaling(250.0) * M::mirroring(D::point(0, 0, 1)),
      shear * M::translation(D::vector(1, 2, 3)),
      D::rotation(0.3, D::point(2, 1)) * M::scaling(4.0),
  };
  for (const M& m : D::ownRegular()) cases.push_back(m);
  for (const M& m : cases) {
    M inv;
    // ASSERT rather than EXPECT, because the products below mean nothing when inv was not filled
    // in.
    ASSERT_TRUE(m.inverse(inv, 1e-10));
    EXPECT_TRUE((m * inv).isEqualTo(M::kIdentity, OvGeTol(1e-10, 1e-9)));
    EXPECT_TRUE((inv * m).isEqualTo(M::kIdentity, OvGeTol(1e-10, 1e-9)));
    EXPECT_FALSE(m.isSingular());
  }
}

TYPED_TEST(HostGeBothDims, SingularMatricesAreRefusedAndLeftUnchanged) {
  using D = TypeParam;
  using M = typename D::Matrix;
  // Clearing the last diagonal entry removes y in the plane and z in space, so one line gives a
  // singular matrix in both dimensions.
  M flat = M::kIdentity;
  flat.entry[D::kAxes - 1][D::kAxes - 1] = 0.0;  // projects onto the other axes
  std::vector<M> cases = {flat, D::dependent()};
  for (const M& m : D::ownSingular()) cases.push_back(m);
  for (const M& m : cases) {
    EXPECT_TRUE(m.isSingular());
    // The output starts as a recognisable translation, so a failed inverse that wrote even part of
    // its result would show up in the comparison below.
    M out = M::translation(D::vector(7, 7, 7));
    EXPECT_FALSE(m.inverse(out, OvGeContext::gTol.equalVector()));
    EXPECT_TRUE(out.isEqualTo(M::translation(D::vector(7, 7, 7))));  // untouched
    // The forms that cannot report failure, invert in place and inverse by value, must give back
    // the matrix as it was.
    M copy = m;
    EXPECT_TRUE(copy.invert().isEqualTo(m));
    EXPECT_TRUE(m.inverse().isEqualTo(m));
  }
}

TYPED_TEST(HostGeBothDims, StandardTransformsMovePointsAsNamed) {
  using D = TypeParam;
  using M = typename D::Matrix;
  EXPECT_TRUE((M::translation(D::vector(1, -2, 3)) * D::point(1, 1, 1)).isEqualTo(D::point(2, -1, 4)));
  // Scaling about a centre works on offsets from it: (2, 0, 1) lies at (1, -1, 0) from (1, 1, 1),
  // three times that is (3, -3, 0), and adding the centre gives (4, -2, 1).
  EXPECT_TRUE((M::scaling(3.0, D::point(1, 1, 1)) * D::point(2, 0, 1)).isEqualTo(D::point(4, -2, 1)));
  // Mirroring in a point takes p to 2 * centre - p, here (2 - 3, 2 - 0) = (-1, 2).
  EXPECT_TRUE((M::mirroring(D::point(1, 1)) * D::point(3, 0)).isEqualTo(D::point(-1, 2)));
  EXPECT_TRUE(M::translation(D::vector(4, 5, 6)).translation().isEqualTo(D::vector(4, 5, 6)));
  M m = M::translation(D::vector(1, 2, 3));
  m.transposeIt();
  EXPECT_TRUE(m.transpose().isEqualTo(M::translation(D::vector(1, 2, 3))));
}

TYPED_TEST(HostGeBothDims, SegmentIntersectionsHonourTheEndsWithinEqualPoint) {
  using D = TypeParam;
  using S = typename D::LineSeg;
  const S a(D::point(0, 0), D::point(2, 0));
  typename D::Point p;
  EXPECT_TRUE(a.intersectWith(S(D::point(1, -1), D::point(1, 1)), p));
  EXPECT_TRUE(p.isEqualTo(D::point(1, 0)));
  // The crossing lies just past the end of a. An overshoot of 0.5e-10 is accepted and the 1e-9 of
  // the next case is refused.
  EXPECT_TRUE(a.intersectWith(S(D::point(2 + 0.5e-10, -1), D::point(2 + 0.5e-10, 1)), p));
  EXPECT_FALSE(a.intersectWith(S(D::point(2 + 1e-9, -1), D::point(2 + 1e-9, 1)), p));
  EXPECT_FALSE(a.intersectWith(S(D::point(0, 1), D::point(2, 1)), p));  // parallel
  // A line has no ends, so its base point (5, 5) being far from the segment does not matter; the
  // line passes through the origin, which is the start of a.
  EXPECT_TRUE(a.intersectWith(typename D::Line(D::point(5, 5), D::vector(1, 1)), p));
  EXPECT_TRUE(p.isEqualTo(D::point(0, 0)));
}

TYPED_TEST(HostGeBothDims, SegmentColinearityLengthsAndReversal) {
  using D = TypeParam;
  using S = typename D::LineSeg;
  const S a(D::point(0, 0), D::point(4, 4));
  EXPECT_TRUE(a.isColinearTo(S(D::point(5, 5), D::point(9, 9))));
  // A shift of 0.1 in y puts the second segment about 0.07 away from the line of a, still parallel
  // but not colinear.
  EXPECT_FALSE(a.isColinearTo(S(D::point(5, 5.1), D::point(9, 9.1))));
  // The foot of the perpendicular is (1, 1), within the segment. In the next case it would fall
  // before the start, so the distance is measured to (0, 0), giving 5.
  EXPECT_NEAR(a.distanceTo(D::point(0, 2)), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(a.distanceTo(D::point(-3, -4)), 5.0, 1e-12);  // past the start
  EXPECT_NEAR(a.length(), 4 * std::sqrt(2.0), 1e-12);
  // The parameter runs from 0 to 1 over a length of 4 * sqrt(2), so a length of sqrt(2) is a
  // quarter of the range.
  EXPECT_NEAR(a.paramAtLength(0.0, std::sqrt(2.0)), 0.25, 1e-12);
  OvGeInterval range;
  typename D::Point start, end;
  a.getInterval(range, start, end);
  EXPECT_TRUE(end.isEqualTo(D::point(4, 4)));
  EXPECT_EQ(range.upperBound(), 1.0);
  S reversed = a;
  reversed.reverseParam();
  EXPECT_TRUE(reversed.startPoint().isEqualTo(D::point(4, 4)));
  EXPECT_TRUE(reversed.endPoint().isEqualTo(D::point(0, 0)));
}

TYPED_TEST(HostGeBothDims, ArcClosestPointsLengthsAndParameters) {
  using D = TypeParam;
  // The upper half of the unit circle, counter-clockwise from (1, 0).
  const typename D::CircArc arc = D::arc(D::point(0, 0), 1.0, 0.0, kPi);
  EXPECT_TRUE(arc.closestPointTo(D::point(0, 3)).isEqualTo(D::point(0, 1)));
  EXPECT_TRUE(arc.closestPointTo(D::point(0.5, -3)).isEqualTo(D::point(1, 0)));  // below: the nearer end
  // The nearest point is the end (-1, 0), one unit away. With radius 1, arc length and angle
  // agree, so the length checks below can use angles directly.
  EXPECT_NEAR(arc.distanceTo(D::point(-2, 0)), 1.0, 1e-12);
  EXPECT_NEAR(arc.length(arc.startAng(), arc.endAng()), kPi, 1e-12);
  EXPECT_NEAR(arc.paramOf(D::point(0, 1)), kPi / 2, 1e-12);
  EXPECT_NEAR(arc.paramAtLength(0.0, kPi / 4), kPi / 4, 1e-12);
  // The false argument measures backwards: from pi, a length of pi / 4 leads to 3 * pi / 4.
  EXPECT_NEAR(arc.paramAtLength(kPi, kPi / 4, false), 3 * kPi / 4, 1e-12);
  EXPECT_FALSE(arc.isClosed());
  EXPECT_TRUE(D::circle(D::point(1, 1), 3.0).isClosed());
}

TYPED_TEST(HostGeBothDims, NurbsWeightsPullTheCurveTowardsTheirPoint) {
  using D = TypeParam;
  // The quadratic Bezier from (0, 0) over (1, 1) to (2, 0): at t = 1/2 the
  // point is (1, w / (1 + w)).
  for (double w : {0.25, 1.0, 4.0}) {
    // At t = 1/2 the basis values are 1/4, 1/2 and 1/4, so y = (w / 2) / (1/2 + w / 2). The
    // weights 0.25, 1 and 4 give heights 0.2, 0.5 and 0.8.
    const typename D::NurbCurve curve(2, knotsOf({0, 0, 0, 1, 1, 1}), pointsOf<D>({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}),
                                      weightsOf({1, w, 1}));
    EXPECT_TRUE(curve.evalPoint(0.5).isEqualTo(D::point(1, w / (1 + w), 0), kTight)) << w;
  }
}

TYPED_TEST(HostGeBothDims, InconsistentNurbsDefinitionsAreRefused) {
  using D = TypeParam;
  using Points = OvArray<typename D::Point>;
  const Points three = pointsOf<D>({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  struct Case {
    const char* what;
    int degree;
    OvGeKnotVector knots;
    Points points;
    OvArray<double> weights;
  };
  // A valid curve has points + degree + 1 knots, six for three points of degree 2. The rows for
  // degree zero, degree above the points and no points keep that count right, so they fail on the
  // degree or the points and not on the knots. A NaN compares false with everything, so a check
  // that looks just for decreasing knots would let it through.
  const Case cases[] = {
      {"too few knots", 2, knotsOf({0, 0, 0, 1, 1}), three, weightsOf({})},
      {"too many knots", 2, knotsOf({0, 0, 0, 0.5, 1, 1, 1}), three, weightsOf({})},
      {"degree zero", 0, knotsOf({0, 1, 2, 3}), three, weightsOf({})},
      {"degree above the points", 3, knotsOf({0, 0, 0, 0, 1, 1, 1}), three, weightsOf({})},
      {"decreasing knots", 2, knotsOf({0, 0, 1, 0.5, 1, 1}), three, weightsOf({})},
      {"empty interval", 2, knotsOf({0, 0, 0, 0, 0, 0}), three, weightsOf({})},
      {"weights for two of three", 2, knotsOf({0, 0, 0, 1, 1, 1}), three, weightsOf({1, 1})},
      {"a zero weight", 2, knotsOf({0, 0, 0, 1, 1, 1}), three, weightsOf({1, 0, 1})},
      {"a NaN knot", 2, knotsOf({0, 0, 0, std::nan(""), 1, 1}), three, weightsOf({})},
      {"no points", 1, knotsOf({0, 1}), Points(), weightsOf({})},
  };
  for (const Case& c : cases) {
    const typename D::NurbCurve curve(c.degree, c.knots, c.points, c.weights);
    EXPECT_FALSE(curve.isValid()) << c.what;
    // A refused definition leaves an empty curve whose queries still answer: an unbounded
    // interval, and the origin for points, even for an index past the end.
    EXPECT_EQ(curve.numControlPoints(), 0) << c.what;
    OvGeInterval range;
    curve.getInterval(range);
    EXPECT_TRUE(range.isUnBounded()) << c.what;
    EXPECT_TRUE(curve.evalPoint(0.5).isEqualTo(D::Point::kOrigin)) << c.what;
    EXPECT_TRUE(curve.controlPointAt(1).isEqualTo(D::Point::kOrigin)) << c.what;
  }
}

TYPED_TEST(HostGeBothDims, ReversingANurbsCurveRunsTheSamePointsBackwards) {
  using D = TypeParam;
  typename D::NurbCurve curve(D::arc(D::point(0, 0), 1.0, 0.2, 2.9));
  const typename D::NurbCurve original = curve;
  curve.reverseParam();
  EXPECT_DOUBLE_EQ(curve.startParam(), original.startParam());
  EXPECT_DOUBLE_EQ(curve.endParam(), original.endParam());
  // Reversal keeps the parameter range, so the point at t must be the original's at start + end -
  // t, which exchanges the two ends.
  const double sum = original.startParam() + original.endParam();
  for (double t : {0.2, 1.0, 1.7, 2.9}) EXPECT_TRUE(curve.evalPoint(t).isEqualTo(original.evalPoint(sum - t), kTight));
}

TYPED_TEST(HostGeBothDims, HardTrimKeepsTheNurbsShapeOverTheKeptRange) {
  using D = TypeParam;
  const typename D::NurbCurve original(3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 2}),
                                       pointsOf<D>({{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}, {6, 1, 0}}),
                                       weightsOf({1, 2, 0.5, 1, 1}));
  // The interior knot is at 1. The ranges run across it, end on it, begin on it, and keep one
  // original end, since each places the cut differently relative to existing knots.
  for (const auto& range : {std::pair{0.3, 1.6}, std::pair{0.0, 1.0}, std::pair{1.0, 2.0}, std::pair{0.5, 2.0}}) {
    typename D::NurbCurve trimmed = original;
    ASSERT_TRUE(trimmed.hardTrimByParams(range.first, range.second));
    EXPECT_DOUBLE_EQ(trimmed.startParam(), range.first);
    EXPECT_DOUBLE_EQ(trimmed.endParam(), range.second);
    // Degree 3 needs points + 3 + 1 knots, whatever number of knots the trim inserted or dropped.
    EXPECT_EQ(trimmed.numKnots(), trimmed.numControlPoints() + 4);
    for (int i = 0; i <= 10; ++i) {
      const double t = range.first + (range.second - range.first) * i / 10;
      EXPECT_TRUE(trimmed.evalPoint(t).isEqualTo(original.evalPoint(t), kTight)) << t;
    }
  }
  typename D::NurbCurve unchanged = original;
  // A range reaching outside the curve and one of zero length are both refused, and the five
  // control points must survive.
  EXPECT_FALSE(unchanged.hardTrimByParams(-1.0, 1.0));
  EXPECT_FALSE(unchanged.hardTrimByParams(1.5, 1.5));
  EXPECT_EQ(unchanged.numControlPoints(), 5);
}

}  // namespace
