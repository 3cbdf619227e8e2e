// NURBS faces and sheets made from host descriptions (periodic directions
// wrapped and their knots extended), and the control points of B-spline
// faces read and written back.
#include <cmath>
#include <memory>
#include <vector>

#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlnurbssheets.h"
#include "standin/kernel/queries/testing_measure.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Copied to a standard vector so that whole arrays can be compared in one expectation.
std::vector<double> valuesOf(const OvArray<double>& a) {
  return std::vector<double>(a.asArrayPtr(), a.asArrayPtr() + a.length());
}

OvGeKnotVector knots(std::initializer_list<double> values) {
  OvGeKnotVector k;
  for (double v : values) k.append(v);
  return k;
}

// Returns the knots as the kernel holds them, including those added beyond the ends of a periodic
// direction.
std::vector<double> storedKnots(FACE* face, bool inU) {
  int n = 0;
  double* k = nullptr;
  (inU ? bs3_surface_knots_u : bs3_surface_knots_v)(faceSplineSurface(face), n, k);
  // The kernel hands over an array that the caller must free. The owner lives until the values
  // have been copied into the result.
  std::unique_ptr<double[]> own(k);
  return std::vector<double>(k, k + n);
}

double faceArea(ENTITY* e) { return standin::kernel::test::area_of(e, 1e-7); }

// A failed evaluation is recorded without ending the test, and the point is then returned as it
// was constructed.
OvGePoint3d evalAt(FACE* face, double u, double v) {
  OvGePoint3d p;
  EXPECT_EQ(modelerSurfaceEvaluatePoint(face, u, v, p), Vorn::eOK);
  return p;
}

class NurbsSheets : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Reports go to the test's record, so tests can count them and also show that a refusal made
    // none.
    modelerSetErrFunc(sbtest::reportError);
  }
  // Makes a face and checks the status against the expected one. The face's owning body goes to
  // the fixture, and a refused description returns null. Points run row by row with v fastest, so
  // the point of row i and column j is at i * nv + j. One knot more than rows marks a direction as
  // periodic; a clamped one has rows + degree + 1 knots.
  FACE* create(int du, int dv, bool rational, int nu, int nv, const OvArray<OvGePoint3d>& points,
               const OvArray<double>& weights, const OvGeKnotVector& ku, const OvGeKnotVector& kv,
               Vorn::ErrorStatus expected = Vorn::eOK) {
    FACE* face = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceCreate(face, du, dv, rational, nu, nv, points, weights, ku, kv, 0, 0), expected);
    if (face) keep(face->owning_body());
    return face;
  }
  // A ring of 4 poles round z (radius 2 at z = 0, 1 and 2 in v), u periodic
  // of degree 2 over the knots 0 to 4, v a clamped quadratic.
  FACE* periodicRing() {
    // Emptied first, so that a second call does not append to the old net. The net stays in the
    // fixture for comparison with what is read back.
    ring_.setLogicalLength(0);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        ring_.append(OvGePoint3d(2 * std::cos(kPi * i / 2), 2 * std::sin(kPi * i / 2), double(j)));
    return create(2, 2, false, 4, 3, ring_, OvArray<double>(), knots({0, 1, 2, 3, 4}), knots({0, 0, 0, 1, 1, 1}));
  }
  // The flat bilinear square [0, a] x [0, b] in z = 0.
  FACE* flatPatch(double a, double b, Vorn::ErrorStatus expected = Vorn::eOK) {
    // The order is (0, 0), (0, b), (a, 0), (a, b), so index 3 is the corner opposite the origin.
    OvArray<OvGePoint3d> corners;
    for (double x : {0.0, a})
      for (double y : {0.0, b}) corners.append(OvGePoint3d(x, y, 0));
    return create(1, 1, false, 2, 2, corners, OvArray<double>(), knots({0, 0, 1, 1}), knots({0, 0, 1, 1}), expected);
  }
  OvArray<OvGePoint3d> ring_;
};

TEST_F(NurbsSheets, PeriodicKnotsRepeatTheSpacingOfTheEndIntervals) {
  // Degree many knots are added at each end, and the spacing is taken from the opposite end. For
  // 0, 1, 3, 6 in degree 2 the intervals are 1, 2, 3: going down from 0 by 3 and 2 gives -3 and
  // -5, and going up from 6 by 1 and 2 gives 7 and 9. Degree 0 adds nothing.
  struct Case {
    int degree;
    std::vector<double> given, extended;
  } cases[] = {
      {2, {0, 1, 3, 6}, {-5, -3, 0, 1, 3, 6, 7, 9}},
      {2, {0, 1, 2, 3, 4}, {-2, -1, 0, 1, 2, 3, 4, 5, 6}},
      {3, {0, 1, 2, 4}, {-4, -3, -2, 0, 1, 2, 4, 5, 6, 8}},
      {0, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    OvGeKnotVector k;
    for (double v : c.given) k.append(v);
    OvArray<double> out;
    out.append(42);  // resized, not appended to
    extendPeriodicKnots(c.degree, k, out);
    EXPECT_EQ(valuesOf(out), c.extended) << "degree " << c.degree;
  }
  // A degree beyond the knots' intervals would read before the vector.
  OvArray<double> untouched;
  // Four knots have three intervals, so degree 3 is the highest they can serve. For degree 4 the
  // output keeps the value it came with.
  untouched.append(7);
  extendPeriodicKnots(4, knots({0, 1, 2, 3}), untouched);
  EXPECT_EQ(valuesOf(untouched), std::vector<double>{7});
}

TEST_F(NurbsSheets, APeriodicNetIsWrappedAndReadsBackInItsStoredRows) {
  FACE* face = periodicRing();
  ASSERT_NE(face, nullptr);
  int nu = 0, nv = 0;
  OvArray<OvGePoint3d> points;
  ASSERT_EQ(modelerGetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
  // Fatal, because the loops below index both nets with these counts.
  ASSERT_EQ(nu, 6);
  ASSERT_EQ(nv, 3);
  // Degree 2 repeats the first two of the four rows at the end, which makes six stored rows. Their
  // nine knots are the five given plus two at each end, matching 6 + 2 + 1.
  const int rows[6] = {0, 1, 2, 3, 0, 1};
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      EXPECT_TRUE(points[i * nv + j].isEqualTo(ring_[rows[i] * nv + j])) << "row " << i << " column " << j;
  EXPECT_EQ(storedKnots(face, true), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(storedKnots(face, false), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  // The surface closes on itself smoothly across u = 0 = 4.
  bool periodic = false;
  ASSERT_EQ(modelerSurfaceIsPeriodicInU(face, periodic), Vorn::eOK);
  EXPECT_TRUE(periodic);
  // The knots given run from 0 to 4, so these two parameters are the same place on the seam.
  EXPECT_TRUE(evalAt(face, 0, 0.5).isEqualTo(evalAt(face, 4, 0.5)));
}

TEST_F(NurbsSheets, APeriodicVDirectionRepeatsItsFirstColumns) {
  // The ring with u and v exchanged: 3 clamped rows of 4 columns round z.
  OvArray<OvGePoint3d> net;
  // Here the columns go round z and the rows go up it, so the wrapping happens inside each row.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) net.append(OvGePoint3d(2 * std::cos(kPi * j / 2), 2 * std::sin(kPi * j / 2), i));
  FACE* face =
      create(2, 2, false, 3, 4, net, OvArray<double>(), knots({0, 0, 0, 1, 1, 1}), knots({0, 1, 2, 3, 4}));
  ASSERT_NE(face, nullptr);
  int nu = 0, nv = 0;
  OvArray<OvGePoint3d> points;
  ASSERT_EQ(modelerGetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
  ASSERT_EQ(nu, 3);
  ASSERT_EQ(nv, 6);
  // The stored rows are six points long and the given ones four, hence the two strides. Columns 4
  // and 5 are columns 0 and 1 again.
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) EXPECT_TRUE(points[i * nv + j].isEqualTo(net[i * 4 + j % 4])) << i << ", " << j;
  EXPECT_EQ(storedKnots(face, false), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
  bool periodic = false;
  ASSERT_EQ(modelerSurfaceIsPeriodicInV(face, periodic), Vorn::eOK);
  EXPECT_TRUE(periodic);
}

TEST_F(NurbsSheets, AClampedDirectionKeepsExactlyItsRows) {
  // Bicubic in u over 4 rows (8 clamped knots), linear in v: the corners
  // of a clamped surface are its corner control points.
  OvArray<OvGePoint3d> net;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) net.append(OvGePoint3d(i, 3 * j, 0.5 * (i % 2)));
  // Eight u knots are 4 + 3 + 1, the clamped count, so no row is repeated. The v knots end at 2,
  // not 1, which is why the far corner below is evaluated at (1, 2). It is net[7], row 3 and
  // column 1.
  FACE* face = create(3, 1, false, 4, 2, net, OvArray<double>(), knots({0, 0, 0, 0, 1, 1, 1, 1}), knots({0, 0, 2, 2}));
  ASSERT_NE(face, nullptr);
  int nu = 0, nv = 0;
  OvArray<OvGePoint3d> points;
  ASSERT_EQ(modelerGetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
  EXPECT_EQ(nu, 4);
  EXPECT_EQ(nv, 2);
  EXPECT_TRUE(evalAt(face, 0, 0).isEqualTo(net[0]));
  EXPECT_TRUE(evalAt(face, 1, 2).isEqualTo(net[7]));
}

TEST_F(NurbsSheets, WeightsOfARationalNetShapeTheSurface) {
  // A quarter circle of radius 1 in u (weights 1, 1/sqrt 2, 1) swept
  // linearly up z in v: a quarter of a cylinder, every point at radius 1.
  const double w = std::sqrt(0.5);
  OvArray<OvGePoint3d> net;
  OvArray<double> weights;
  const OvGePoint3d arc[3] = {OvGePoint3d(1, 0, 0), OvGePoint3d(1, 1, 0), OvGePoint3d(0, 1, 0)};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      net.append(OvGePoint3d(arc[i].x, arc[i].y, double(j)));
      // One weight per point, in the same order. The points stay plain coordinates and are not
      // multiplied by their weights.
      weights.append(i == 1 ? w : 1.0);
    }
  FACE* face = create(2, 1, true, 3, 2, net, weights, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 1, 1}));
  ASSERT_NE(face, nullptr);
  for (double u : {0.1, 0.5, 0.8}) {
    const OvGePoint3d p = evalAt(face, u, 0.3);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9) << "u " << u;
  }
  // A quarter of the circumference, pi / 2, times the height 1.
  EXPECT_NEAR(faceArea(face), kPi / 2, 1e-6);
}

TEST_F(NurbsSheets, BadDescriptionsAreRefusedWithoutAFace) {
  OvArray<OvGePoint3d> four;
  for (int i = 0; i < 4; ++i) four.append(OvGePoint3d(i % 2, i / 2, 0));
  OvArray<OvGePoint3d> withNaN = four;
  withNaN[3].z = std::nan("");
  OvArray<double> noWeights, weights;
  for (int i = 0; i < 4; ++i) weights.append(1);
  const OvGeKnotVector linear = knots({0, 0, 1, 1});
  // Only the u direction varies; v is always linear over two columns. Counts that cannot work give
  // eInvalidInput: three rows by two columns need 6 points and there are 4, and cubic wrapping
  // needs more than 2 rows. Knots that do not fit or decrease, and NaN among knots or points, give
  // eGeneralModelingFailure. Two linear rows take 4 knots clamped or 3 periodic, so 5 fit neither.
  struct Case {
    const char* name;
    int du, nu;
    bool rational;
    const OvArray<OvGePoint3d>* points;
    const OvArray<double>* weights;
    OvGeKnotVector ku;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"fine", 1, 2, false, &four, &noWeights, linear, Vorn::eOK},
      {"rational", 1, 2, true, &four, &weights, linear, Vorn::eOK},
      {"rational without weights", 1, 2, true, &four, &noWeights, linear, Vorn::eInvalidInput},
      {"too few points", 1, 3, false, &four, &noWeights, knots({0, 0, 0.5, 1, 1}), Vorn::eInvalidInput},
      {"no rows", 1, 0, false, &four, &noWeights, linear, Vorn::eInvalidInput},
      // Periodic (one knot more than rows) of degree 3 over 2 rows.
      {"periodic degree above its rows", 3, 2, false, &four, &noWeights, knots({0, 1, 2}), Vorn::eInvalidInput},
      {"knots that do not fit", 1, 2, false, &four, &noWeights, knots({0, 0, 0, 1, 1}), Vorn::eGeneralModelingFailure},
      {"decreasing knots", 1, 2, false, &four, &noWeights, knots({0, 1, 0, 1}), Vorn::eGeneralModelingFailure},
      {"NaN knot", 1, 2, false, &four, &noWeights, knots({0, 0, std::nan(""), 1}), Vorn::eGeneralModelingFailure},
      {"NaN point", 1, 2, false, &withNaN, &noWeights, linear, Vorn::eGeneralModelingFailure},
  };
  for (const Case& c : cases) {
    // The status is checked inside create, so the trace is what tells which case failed.
    SCOPED_TRACE(c.name);
    FACE* face = create(c.du, 1, c.rational, c.nu, 2, *c.points, *c.weights, c.ku, linear, c.status);
    EXPECT_EQ(face != nullptr, c.status == Vorn::eOK);
  }
  // None of these reached the face maker: nothing was reported.
  EXPECT_TRUE(sbtest::record().reported.empty());
  // The data maker itself reads nothing past the arrays either.
  EXPECT_EQ(makeNurbsSurfaceData(3, 1, false, 2, 2, four, noWeights, knots({0, 1, 2}), linear), nullptr);
  // Called directly, without the checks of the face functions before it: six points are needed and
  // four are there, then weights are asked for and the array is empty.
  EXPECT_EQ(makeNurbsSurfaceData(1, 1, false, 3, 2, four, noWeights, knots({0, 0, 0.5, 1, 1}), linear), nullptr);
  EXPECT_EQ(makeNurbsSurfaceData(1, 1, true, 2, 2, four, noWeights, linear, linear), nullptr);
}

TEST_F(NurbsSheets, AFaceTheKernelCannotMakeIsReportedOnce) {
  // The description below is a valid square, so the only thing that can go wrong is this forced
  // refusal. Unlike a bad description, it is reported.
  standin::kernel::test::fail_next_call("QVR_CONSTRUCT::face_from_surface", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(flatPatch(1, 1, Vorn::eGeneralModelingFailure), nullptr);
  // Fatal, since the lines after it read the first report.
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Unable to create Nurbs face.\n");
  EXPECT_TRUE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlSurface.cpp");
}

TEST_F(NurbsSheets, ASheetIsMadeFromTheHostDescription) {
  OvArray<OvGePoint3d> corners;
  for (double x : {0.0, 3.0})
    for (double y : {0.0, 2.0}) corners.append(OvGePoint3d(x, y, 1));
  OvArray<double> weights;
  // Unequal weights move the points within the flat rectangle but not its outline, so the area
  // stays 3 * 2 = 6 in both cases.
  for (double w : {1.0, 2.0, 2.0, 1.0}) weights.append(w);
  const OvGeKnotVector linear = knots({0, 0, 1, 1});
  // Bit 8 makes the surface rational, and the weights are passed only with it. It is given here in
  // the first of the two flag arguments; the call after the loop gives it in the second, where it
  // asks for weights just the same.
  for (int properties : {0, 8}) {
    SCOPED_TRACE(properties);
    BODY* sheet = nullptr;
    ASSERT_EQ(modelerMakeNurbsSurface(corners, properties ? weights : OvArray<double>(), &linear, &linear, 0, 0, 2, 2,
                                      1, 1, properties, 0, sheet),
              Vorn::eOK);
    keep(sheet);
    EXPECT_NEAR(faceArea(sheet), 6.0, 1e-4);
    const auto counts = standin::kernel::test::count_entities(sheet);
    EXPECT_EQ(counts.faces, 1);
    EXPECT_EQ(bs3_surface_const_xs(faceSplineSurface(firstFace(sheet))).rational(), properties != 0);
  }
  // Bit 8 asks for weights: none given.
  BODY* none = nullptr;
  EXPECT_EQ(modelerMakeNurbsSurface(corners, OvArray<double>(), &linear, &linear, 0, 0, 2, 2, 1, 1, 0, 8, none),
            Vorn::eInvalidInput);
  // A null knot vector is refused in either direction, u here and v in the next call.
  EXPECT_EQ(modelerMakeNurbsSurface(corners, weights, nullptr, &linear, 0, 0, 2, 2, 1, 1, 0, 0, none),
            Vorn::eInvalidInput);
  EXPECT_EQ(modelerMakeNurbsSurface(corners, weights, &linear, nullptr, 0, 0, 2, 2, 1, 1, 0, 0, none),
            Vorn::eInvalidInput);
  EXPECT_EQ(none, nullptr);
}

TEST_F(NurbsSheets, AFaceWithoutBSplineDataHasNoControlPoints) {
  FACE* plane = firstFace(box());
  // The counts start at 5 to show who writes them: a face without spline data sets both to 0,
  // while a null face is refused before they are touched. The array keeps its one point in the
  // first case.
  int nu = 5, nv = 5;
  OvArray<OvGePoint3d> points;
  points.append(OvGePoint3d(1, 2, 3));
  EXPECT_EQ(modelerGetSurfaceControlPoints(plane, nu, nv, points), Vorn::eInvalidInput);
  EXPECT_EQ(nu, 0);
  EXPECT_EQ(nv, 0);
  EXPECT_EQ(points.length(), 1);
  EXPECT_EQ(modelerSetSurfaceControlPoints(plane, 0, 0, points), Vorn::eInvalidInput);
  nu = nv = 5;
  EXPECT_EQ(modelerGetSurfaceControlPoints(nullptr, nu, nv, points), Vorn::eInvalidInput);
  EXPECT_EQ(nu, 5);
  EXPECT_EQ(modelerSetSurfaceControlPoints(nullptr, 1, 1, points), Vorn::eInvalidInput);
}

TEST_F(NurbsSheets, ReadingShrinksTheArrayAndWritingBackKeepsTheShape) {
  for (bool ring : {false, true}) {
    SCOPED_TRACE(ring ? "periodic ring" : "clamped patch");
    FACE* face = ring ? periodicRing() : firstFace(splinePatch({0.5}));
    ASSERT_NE(face, nullptr);
    OvArray<OvGePoint3d> points;
    // More points than either grid has, 5 x 4 = 20 for the patch and 6 x 3 = 18 for the ring, so
    // reading must shorten the array.
    for (int k = 0; k < 40; ++k) points.append(OvGePoint3d());
    int nu = 0, nv = 0;
    ASSERT_EQ(modelerGetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
    EXPECT_EQ(points.length(), nu * nv);
    std::vector<OvGePoint3d> before;
    for (double u : {0.1, 0.45, 0.9})
      for (double v : {0.2, 0.7}) before.push_back(evalAt(face, u, v));
    // The ring's points are written back with its two repeated rows, as they were read. The counts
    // must be the stored ones, not those the face was made from.
    ASSERT_EQ(modelerSetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
    // Both loops visit the parameters in the same order, so k pairs each point with its earlier
    // value.
    size_t k = 0;
    for (double u : {0.1, 0.45, 0.9})
      for (double v : {0.2, 0.7}) EXPECT_TRUE(evalAt(face, u, v).isEqualTo(before[k++]));
    // Starts as the wrong answer, so the expectation holds only if the call sets it.
    bool periodic = !ring;
    ASSERT_EQ(modelerSurfaceIsPeriodicInU(face, periodic), Vorn::eOK);
    EXPECT_EQ(periodic, ring);
  }
}

TEST_F(NurbsSheets, WrittenControlPointsMoveTheFaceAndItsBoundary) {
  FACE* face = flatPatch(1, 1);
  ASSERT_NE(face, nullptr);
  int nu = 0, nv = 0;
  OvArray<OvGePoint3d> points;
  ASSERT_EQ(modelerGetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
  ASSERT_EQ(nu * nv, 4);
  // Index 3 is row 1, column 1 of the 2 x 2 grid.
  points[3] = OvGePoint3d(2, 2, 0);  // the corner (1, 1) pulled out in the plane
  ASSERT_EQ(modelerSetSurfaceControlPoints(face, nu, nv, points), Vorn::eOK);
  EXPECT_TRUE(evalAt(face, 1, 1).isEqualTo(OvGePoint3d(2, 2, 0)));
  // The quadrilateral (0,0) (1,0) (2,2) (0,1) has area 2.
  EXPECT_NEAR(faceArea(face), 2.0, 1e-6);
  bool moved = false;
  ENTITY_LIST vertices;
  ASSERT_TRUE(api_get_vertices(face, vertices).ok());
  // The order of the vertices is not relied on; one of them at the new corner is enough.
  for (int i = 0; i < vertices.count(); ++i) {
    const position& p = static_cast<VERTEX*>(vertices[i])->geometry()->coords();
    if ((p - position(2, 2, 0)).len() < 1e-9) moved = true;
  }
  EXPECT_TRUE(moved) << "the corner vertex follows the surface";
}

TEST_F(NurbsSheets, GridsOfOtherCountsOrTooFewPointsChangeNothing) {
  // A 3 x 5 grid: bicubic over 3 rows is not possible, so quadratic by 4.
  OvArray<OvGePoint3d> net;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) net.append(OvGePoint3d(i, j, 0.2 * ((i + j) % 2)));
  // Five columns of degree 4 need 5 + 4 + 1 = 10 knots in v, and three rows of degree 2 need 6 in
  // u.
  FACE* face = create(2, 4, false, 3, 5, net, OvArray<double>(), knots({0, 0, 0, 1, 1, 1}),
                      knots({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
  ASSERT_NE(face, nullptr);
  const OvGePoint3d middle = evalAt(face, 0.5, 0.5);
  // The whole net raised by 1, so a write that should have been refused would show at the middle
  // of the face.
  OvArray<OvGePoint3d> moved = net;
  for (int k = 0; k < moved.length(); ++k) moved[k].z += 1;
  // One point short of the 3 x 5 = 15 that the grid needs.
  OvArray<OvGePoint3d> fourteen;
  for (int k = 0; k < 14; ++k) fourteen.append(moved[k]);
  // Swapped counts still multiply to 15, so the number of points alone does not decide: each count
  // must match the face's own. Too few points and a negative count are refused as bad input
  // instead.
  struct Case {
    const char* name;
    int nu, nv;
    OvArray<OvGePoint3d>* points;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"swapped counts", 5, 3, &moved, Vorn::eGeneralModelingFailure},
      {"other nv", 3, 4, &moved, Vorn::eGeneralModelingFailure},
      {"too few points", 3, 5, &fourteen, Vorn::eInvalidInput},
      {"negative count", -3, 5, &moved, Vorn::eInvalidInput},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modelerSetSurfaceControlPoints(face, c.nu, c.nv, *c.points), c.status) << c.name;
    EXPECT_TRUE(evalAt(face, 0.5, 0.5).isEqualTo(middle)) << c.name;
  }
  // A rebuild the kernel refuses leaves the surface as it was.
  standin::kernel::test::fail_next_call("bs3_surface_from_ctrlpts", 2);
  EXPECT_EQ(modelerSetSurfaceControlPoints(face, 3, 5, moved), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(evalAt(face, 0.5, 0.5).isEqualTo(middle));
  OvArray<OvGePoint3d> withNaN = moved;
  withNaN[7].x = std::nan("");
  EXPECT_EQ(modelerSetSurfaceControlPoints(face, 3, 5, withNaN), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(evalAt(face, 0.5, 0.5).isEqualTo(middle));
  // The points used in the refused writes are accepted now, which shows that the face is still
  // usable. Raising each control point by 1 raises the surface by exactly 1, because the basis
  // functions add up to 1 everywhere.
  EXPECT_EQ(modelerSetSurfaceControlPoints(face, 3, 5, moved), Vorn::eOK);
  EXPECT_NEAR(evalAt(face, 0.5, 0.5).z, middle.z + 1, 1e-9);
  // None of the refused writes was reported, not even the one the kernel turned down.
  EXPECT_TRUE(sbtest::record().reported.empty());
}

}  // namespace
