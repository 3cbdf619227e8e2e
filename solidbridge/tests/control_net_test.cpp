// The control net of spline faces through the modeler: points and weights
// read in the stored and the truly periodic view, moved all at once or one
// at a time (with the seam's tied points), and rows and columns inserted
// and removed with their knots. Changes come back as new one-face bodies;
// the face passed in keeps its data.
#include <cmath>
#include <vector>

#include "kernel_bodies.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlSurface_points.h"
#include "solidbridge/modlsurface_knots.h"

namespace {

using Grid = std::vector<std::vector<double>>;  // poles as {x, y, z}

// Copies the knots of one direction in the stored view (last argument false), so that tests can
// compare whole knot vectors with ==. That comparison is exact, so expected knots must be the very
// doubles passed in.
std::vector<double> knotsOf(FACE* face, bool inU) {
  OvGeKnotVector k;
  (inU ? getNurbsSurfaceKnotsU : getNurbsSurfaceKnotsV)(faceSplineSurface(face), k, false);
  return std::vector<double>(k.getPtr(), k.getPtr() + k.length());
}

// Indices are those of the stored net, repeated rows included: on a cubic ring of 7 poles, row 9
// can be read and equals row 2.
position pole(FACE* face, int i, int j) { return bs3_surface_const_xs(faceSplineSurface(face)).control_point(i, j); }

// The B-spline basis function i of the degree over the knots at t (Cox-de
// Boor), the last span closed at its end.
double basis(const std::vector<double>& k, int degree, int i, double t) {
  if (degree == 0) {
    // The spans below are half-open, so at the very last knot they would all give 0. The one
    // non-empty span that ends there is closed instead: with knots 0 0 0 0 .5 1 1 1 1 and t = 1, i
    // = 4 (.5 to 1) gives 1 and the empty spans after it stay 0.
    const bool last = t == k.back() && k[i + 1] == k.back() && k[i] < k[i + 1];
    return (k[i] <= t && t < k[i + 1]) || last ? 1.0 : 0.0;
  }
  double b = 0;
  // A term whose knot interval is empty counts as 0. Without the two guards the repeated end knots
  // would give 0/0, and the NaN would spread through the recursion.
  if (k[i + degree] > k[i]) b += (t - k[i]) / (k[i + degree] - k[i]) * basis(k, degree - 1, i, t);
  if (k[i + degree + 1] > k[i + 1])
    b += (k[i + degree + 1] - t) / (k[i + degree + 1] - k[i + 1]) * basis(k, degree - 1, i + 1, t);
  return b;
}

// Builds the faces that the shared helpers do not offer, and turns the body an edit gives into the
// face to examine. The helpers that return a value check with EXPECT, because a gtest ASSERT needs
// a function returning void; callers therefore test the returned face for null themselves.
class ControlNet : public StartedModelerTest {
 protected:
  // A null body gives a null face, so the same call serves the cases where the edit is expected to
  // fail.
  FACE* resultFace(BODY* body) { return body ? firstFace(keep(body)) : nullptr; }
  // The face of the body that moving point (i, j) to p (weight 1) gives;
  // null when the move fails.
  FACE* movePoint(FACE* face, int i, int j, const position& p, bool trulyPeriodic) {
    BODY* body = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceSetControlPointAndWeight(face, i, j, OvGePoint3d(p.x(), p.y(), p.z()), 1.0, body,
                                                          trulyPeriodic),
              Vorn::eOK);
    return resultFace(body);
  }

  // A ring periodic in u (degree du, the given poles round z) and linear in
  // v from z = 0 to z = 1; poles of row i at height 0 and 1.
  BODY* ring(int du, const std::vector<std::pair<double, double>>& xy) {
    // Poles go in row by row with v running fastest: xy[i] gives the two poles (i, 0) and (i, 1),
    // which differ only in z.
    std::vector<double> poles, ku;
    for (const auto& [x, y] : xy)
      for (int j = 0; j < 2; ++j) poles.insert(poles.end(), {x, y, double(j)});
    // One period of n poles takes n + 1 uniform knots: 7 poles give 0 to 7. The rows repeated past
    // the seam are not passed here, yet the stored net has them: 7 poles of degree 3 are read back
    // as 10 rows.
    for (size_t k = 0; k <= xy.size(); ++k) ku.push_back(double(k));
    const double kv[4] = {0, 0, 1, 1};
    return keep(standin::kernel::test::make_u_periodic_bspline_sheet(du, 1, int(xy.size()), 2, poles.data(),
                                                                       ku.data(), kv));
  }
  // A quarter of the unit cylinder round z, rational quadratic in u (weights
  // 1, sqrt(2)/2, 1) and linear in v from z = 0 to z = 1.
  FACE* cylinderPatch() {
    // The middle weight of a quarter circle is cos 45 degrees = sqrt(1/2). With any other value
    // the curve through these three poles would leave the circle.
    const double w = std::sqrt(0.5);
    OvArray<OvGePoint3d> points;
    OvArray<double> weights;
    // The points are passed as plain coordinates, not multiplied by their weights: the middle pole
    // is (1, 1, z) with weight w beside it, not (w, w, z).
    for (const auto& [x, y, wt] : {std::tuple{1.0, 0.0, 1.0}, {1.0, 1.0, w}, {0.0, 1.0, 1.0}})
      for (int j = 0; j < 2; ++j) points.append(OvGePoint3d(x, y, j)), weights.append(wt);
    // Knot counts follow poles + degree + 1: 3 + 2 + 1 = 6 in u and 2 + 1 + 1 = 4 in v.
    const double ku[6] = {0, 0, 0, 1, 1, 1}, kv[4] = {0, 0, 1, 1};
    FACE* face = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceCreate(face, 2, 1, true, 3, 2, points, weights, OvGeKnotVector(6, ku),
                                        OvGeKnotVector(4, kv), 0, 0),
              Vorn::eOK);
    // The creating call hands back a face only, so its body is looked up before it can be kept
    // with the others.
    if (face && face->owning_body()) keep(face->owning_body());
    return face;
  }
};

TEST_F(ControlNet, PointsAndWeightsAreReadInTheStoredOrTheTrulyPeriodicView) {
  // Cubic patches have 4 poles a direction plus one for each inner knot, hence 5 x 4 for the
  // single u knot 0.5. The ring has 7 poles round the period, and its stored view adds 3 repeated
  // rows, as many as its degree, giving 10.
  struct Case {
    const char* name;
    bool ringFace, flag;
    int nu, nv;
  } cases[] = {
      {"clamped patch", false, false, 5, 4},
      {"clamped patch, flag changes nothing", false, true, 5, 4},
      {"ring stored", true, false, 10, 2},
      {"ring truly periodic", true, true, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* face = firstFace(c.ringFace ? splineRing() : splinePatch({0.5}));
    // Impossible starting counts show that the call writes both.
    int nu = -1, nv = -1;
    OvArray<OvGePoint3d> points;
    points.append(OvGePoint3d(9, 9, 9));  // replaced
    ASSERT_EQ(modelerNurbsSurfaceGetControlPoints(face, nu, nv, points, c.flag), Vorn::eOK);
    EXPECT_EQ(nu, c.nu);
    EXPECT_EQ(nv, c.nv);
    ASSERT_EQ(points.length(), c.nu * c.nv);
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        // The stored index fits both views, since the truly periodic rows 0 to 6 are the first
        // seven stored rows and only the repeats 7 to 9 are left out.
        const position p = pole(face, i, j);
        // The flat array has v running fastest: with nv = 4, pole (2, 1) is at 2 * 4 + 1 = 9.
        EXPECT_TRUE(points[i * nv + j].isEqualTo(OvGePoint3d(p.x(), p.y(), p.z()))) << i << "," << j;
        OvGePoint3d one;
        double w = 0;
        // The single-point read must agree with the array read under the same flag, and gives
        // weight 1 where the array of weights is empty.
        ASSERT_EQ(modelerNurbsSurfaceGetControlPointAndWeight(face, i, j, one, w, c.flag), Vorn::eOK);
        EXPECT_TRUE(one.isEqualTo(points[i * nv + j]));
        EXPECT_EQ(w, 1.0);
      }
    // A non-rational surface has no weights.
    OvArray<double> weights;
    // The leftover entry makes the length check below prove that the array is emptied, not just
    // left alone.
    weights.append(5);
    ASSERT_EQ(modelerNurbsSurfaceGetWeights(face, nu, nv, weights, c.flag), Vorn::eOK);
    EXPECT_EQ(nu, 0);
    EXPECT_EQ(nv, 0);
    EXPECT_EQ(weights.length(), 0);
  }
}

TEST_F(ControlNet, SinglePointReadsOutsideTheViewAreOutOfRange) {
  FACE* ringFace = firstFace(splineRing());
  // The limits are the counts of the view asked for, 10 x 2 stored and 7 x 2 truly periodic. Row 9
  // is thus valid without the flag and refused with it, row 6 is the last valid one with it, and
  // an index equal to the count is already outside.
  struct Case {
    int i, j;
    bool flag;
    Vorn::ErrorStatus status;
  } cases[] = {
      {9, 1, false, Vorn::eOK},          {9, 1, true, Vorn::eOutOfRange}, {6, 1, true, Vorn::eOK},
      {10, 0, false, Vorn::eOutOfRange}, {0, 2, false, Vorn::eOutOfRange}, {-1, 0, false, Vorn::eOutOfRange},
      {0, -1, true, Vorn::eOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << "," << c.j << " flag " << c.flag);
    // The 7s are marker values: after a refused read the point must still hold them.
    OvGePoint3d p(7, 7, 7);
    double w = 7;
    EXPECT_EQ(modelerNurbsSurfaceGetControlPointAndWeight(ringFace, c.i, c.j, p, w, c.flag), c.status);
    if (c.status != Vorn::eOK) {
      EXPECT_TRUE(p.isEqualTo(OvGePoint3d(7, 7, 7)));
    }
  }
  // Stored row 9 of a cubic ring of 7 poles repeats row 2.
  OvGePoint3d last, third;
  double w = 0;
  ASSERT_EQ(modelerNurbsSurfaceGetControlPointAndWeight(ringFace, 9, 0, last, w, false), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetControlPointAndWeight(ringFace, 2, 0, third, w, false), Vorn::eOK);
  EXPECT_TRUE(last.isEqualTo(third));
}

TEST_F(ControlNet, ARationalCylinderPatchRoundTripsAndStaysOnItsCylinder) {
  FACE* face = cylinderPatch();
  ASSERT_NE(face, nullptr);
  int nu = 0, nv = 0;
  OvArray<OvGePoint3d> points;
  OvArray<double> weights;
  // The patch is open, so the flag makes no difference to the counts: 3 x 2 comes back although
  // the truly periodic view is asked for.
  ASSERT_EQ(modelerNurbsSurfaceGetControlPoints(face, nu, nv, points, true), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetWeights(face, nu, nv, weights, false), Vorn::eOK);
  ASSERT_EQ(nu, 3);
  ASSERT_EQ(nv, 2);
  const double expectedWeights[6] = {1, 1, std::sqrt(0.5), std::sqrt(0.5), 1, 1};
  // Two equal weights follow each other because each u row has two poles in v, and the weight
  // depends on u alone.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(weights[k], expectedWeights[k], 1e-12) << k;
  EXPECT_TRUE(points[2].isEqualTo(OvGePoint3d(1, 1, 0)));

  // All points set again, then the middle one set to itself with its weight.
  BODY* body = nullptr;
  // This call takes no weights. The face must carry its own over, which the weights read at the
  // end confirm.
  ASSERT_EQ(modelerNurbsSurfaceSetControlPoints(face, nu, nv, points, body, false), Vorn::eOK);
  FACE* again = resultFace(body);
  ASSERT_NE(again, nullptr);
  body = nullptr;
  // Here the weight is an argument, so it has to be given again: passing 1 would flatten the arc's
  // weighting at this pole. Pole (1, 1) is entry 1 * 2 + 1 = 3 of the arrays.
  ASSERT_EQ(modelerNurbsSurfaceSetControlPointAndWeight(again, 1, 1, OvGePoint3d(1, 1, 1), std::sqrt(0.5), body,
                                                        false),
            Vorn::eOK);
  FACE* last = resultFace(body);
  ASSERT_NE(last, nullptr);
  OvArray<OvGePoint3d> points2;
  OvArray<double> weights2;
  ASSERT_EQ(modelerNurbsSurfaceGetControlPoints(last, nu, nv, points2, false), Vorn::eOK);
  ASSERT_EQ(modelerNurbsSurfaceGetWeights(last, nu, nv, weights2, false), Vorn::eOK);
  ASSERT_EQ(points2.length(), 6);
  ASSERT_EQ(weights2.length(), 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(points2[k].isEqualTo(points[k])) << k;
    EXPECT_NEAR(weights2[k], expectedWeights[k], 1e-12) << k;
  }
  // Evaluating catches lost weights that a net comparison might miss: with equal weights the point
  // at u = 0.5 would be (0.75, 0.75), at radius 1.061 instead of 1. Being linear in v, the patch
  // has z equal to v.
  for (int a = 0; a <= 10; ++a)
    for (int b = 0; b <= 2; ++b) {
      OvGePoint3d p;
      ASSERT_EQ(modelerSurfaceEvaluatePoint(last, a / 10.0, b / 2.0, p), Vorn::eOK);
      EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-9) << a << "," << b;
      EXPECT_NEAR(p.z, b / 2.0, 1e-9);
    }
}

TEST_F(ControlNet, SettingAllPointsNeedsTheCountsOfTheViewAskedFor) {
  FACE* ringFace = firstFace(splineRing());
  const position before = pole(ringFace, 3, 1);
  // The length must equal nu * nv and the counts must be those of the view: 7 x 2 = 14 with the
  // flag, 10 x 2 = 20 without. In the last case (-10) * (-2) is also 20, so the product alone
  // would let it through and the signs have to be checked.
  struct Case {
    const char* name;
    int nu, nv, length;
    bool flag;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"truly periodic counts with the flag", 7, 2, 14, true, Vorn::eOK},
      {"the same counts without it", 7, 2, 14, false, Vorn::eInvalidInput},
      {"stored counts without the flag", 10, 2, 20, false, Vorn::eOK},
      {"an array one short", 10, 2, 19, false, Vorn::eInvalidInput},
      {"negative counts", -10, -2, 20, false, Vorn::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OvArray<OvGePoint3d> points;
    for (int k = 0; k < c.length; ++k) {
      // Point k belongs to row k / 2 and column k % 2. Taking the row modulo 7 gives stored rows 7
      // to 9 the poles of rows 0 to 2, so the 20-point array agrees with itself across the seam: k
      // = 15 is row 7, column 1, and takes pole (0, 1).
      position p = pole(ringFace, k / 2 % 7, k % 2);
      points.append(OvGePoint3d(1.5 * p.x(), 1.5 * p.y(), p.z()));
    }
    BODY* body = nullptr;
    ASSERT_EQ(modelerNurbsSurfaceSetControlPoints(ringFace, c.nu, c.nv, points, body, c.flag), c.status);
    FACE* made = resultFace(body);
    // A body comes back exactly when the status is eOK.
    EXPECT_EQ(made != nullptr, c.status == Vorn::eOK);
    if (made) {  // every pole scaled by 1.5 in x and y
      const position p = pole(made, 3, 1), q = pole(ringFace, 3, 1);
      EXPECT_NEAR((p - position(1.5 * q.x(), 1.5 * q.y(), q.z())).len(), 0, 1e-12);
      // Setting points through the stored view must not turn the ring into an open surface.
      EXPECT_EQ(bs3_surface_periodic_u(faceSplineSurface(made)), 1);
    }
  }
  EXPECT_EQ((pole(ringFace, 3, 1) - before).len(), 0.0) << "the face keeps its net";
}

// A non-rational surface is the sum of its poles times their basis functions, so moving pole (i,
// j) by D shifts the point at (u, v) by N_i(u) * N_j(v) * D. The test compares that product,
// computed independently by basis(), with the modeler's evaluation before and after.
TEST_F(ControlNet, MovingAPointOfAnOpenFaceMovesTheSurfaceByItsBasisFunctions) {
  FACE* face = firstFace(splinePatch({0.5}, {0.25}));
  const std::vector<double> ku = knotsOf(face, true), kv = knotsOf(face, false);
  const int i = 2, j = 1;
  const vector D(0.2, -0.1, 0.3);
  FACE* moved = movePoint(face, i, j, pole(face, i, j) + D, false);
  ASSERT_NE(moved, nullptr);
  for (int a = 0; a <= 8; ++a)
    for (int b = 0; b <= 8; ++b) {
      // The grid hits the inner knots (u = 0.5 at a = 4, v = 0.25 at b = 2) and both ends, where a
      // wrong span choice would show. At u = 1 or v = 1 the closed last span of basis() is what is
      // used.
      const double u = a / 8.0, v = b / 8.0;
      OvGePoint3d before, after;
      ASSERT_EQ(modelerSurfaceEvaluatePoint(face, u, v, before), Vorn::eOK);
      ASSERT_EQ(modelerSurfaceEvaluatePoint(moved, u, v, after), Vorn::eOK);
      const double n = basis(ku, 3, i, u) * basis(kv, 3, j, v);
      EXPECT_NEAR(after.x - before.x, n * D.x(), 1e-9) << u << "," << v;
      EXPECT_NEAR(after.y - before.y, n * D.y(), 1e-9);
      EXPECT_NEAR(after.z - before.z, n * D.z(), 1e-9);
    }
  // Indices outside the stored net: no body.
  for (const auto& [bi, bj] : {std::pair{5, 0}, {0, 5}, {-1, 0}}) {
    // The net is 5 x 5, so index 5 is the first one outside in either direction.
    BODY* body = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceSetControlPointAndWeight(face, bi, bj, OvGePoint3d(), 1.0, body, false),
              Vorn::eOutOfRange);
    EXPECT_EQ(body, nullptr);
  }
}

TEST_F(ControlNet, MovingASeamPointOfAPeriodicFaceMovesItsTiedPoints) {
  // Cubic ring: stored rows 7, 8, 9 repeat rows 0, 1, 2, so seam neighbour
  // C = (ncu - 2) is row 1 and the far seam point E = (ncu - 1) is row 2.
  // |A - B| = 1 and |C - E| = |B - row 2| = 3.
  const std::vector<std::pair<double, double>> xy = {{4, 0}, {4, 1}, {1, 1}, {-2, 1}, {-2, -2}, {1, -3}, {3, -2}};
  // The three components differ, so a swapped or dropped coordinate cannot pass. Three quarters of
  // it, the slide in the second case, is (0.3, -0.6, 0.15).
  const vector D(0.4, -0.8, 0.2);
  const position A(4, 0, 0), B(4, 1, 0), E(1, 1, 0);
  // Repeated rows are listed beside the moved ones, because a stored row and its repeat must stay
  // equal or the ring would open at the seam. In the first case row 2 is listed as unmoved: the
  // rigid move stops at the direct neighbours.
  struct Case {
    const char* name;
    int i;
    std::vector<std::pair<int, position>> expected;  // stored rows of column 0 after the move
  } cases[] = {
      // Its neighbours 1 and ncu - 2 (both row 1 here) move rigidly with it.
      {"seam point 0", 0, {{0, A + D}, {1, B + D}, {8, B + D}, {2, E}}},
      // The seam pair slides by |b| / (|a| + |b|) = 0.75 of the move.
      {"neighbour 1", 1, {{1, B + D}, {0, A + 0.75 * D}, {9, E + 0.75 * D}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh ring is built for each case, with the move measured from the pole's current place.
    FACE* face = firstFace(ring(3, xy));
    FACE* moved = movePoint(face, c.i, 0, pole(face, c.i, 0) + D, false);
    ASSERT_NE(moved, nullptr);
    for (const auto& [row, p] : c.expected) EXPECT_NEAR((pole(moved, row, 0) - p).len(), 0, 1e-12) << row;
    // Column 1 and rows away from the seam stay.
    EXPECT_NEAR((pole(moved, 4, 0) - pole(face, 4, 0)).len(), 0, 1e-15);
    EXPECT_NEAR((pole(moved, 1, 1) - pole(face, 1, 1)).len(), 0, 1e-15);
  }
  // A neighbour on the seam point: 150, silent, no body.
  std::vector<std::pair<double, double>> onSeam = xy;
  // Rows 0 and 1 now coincide, so |A - B| = 0 and the seam has no direction towards this neighbour
  // to preserve.
  onSeam[1] = onSeam[0];
  FACE* face = firstFace(ring(3, onSeam));
  BODY* body = nullptr;
  // The counts are taken just before the call, since the records may already hold entries from the
  // setup; only growth during the call matters.
  const size_t reports = sbtest::record().reported.size(), prints = sbtest::record().printed.size();
  EXPECT_EQ(modelerNurbsSurfaceSetControlPointAndWeight(face, 1, 0, OvGePoint3d(5, 5, 0), 1.0, body, false),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(sbtest::record().reported.size(), reports);
  EXPECT_EQ(sbtest::record().printed.size(), prints);
  EXPECT_NEAR((pole(face, 1, 0) - position(4, 0, 0)).len(), 0, 1e-15);
}

// Degree 1 repeats a single row, so 4 poles are stored as 5 and row 4 is the twin of row 0. The
// neighbours, rows 1 and 3, must stay, unlike on the cubic ring, where moving the seam point takes
// its neighbours along.
TEST_F(ControlNet, OnAPeriodicFaceOfDegreeOneOnlyTheSeamTwinMoves) {
  FACE* face = firstFace(ring(1, {{2, 0}, {0, 2}, {-2, 0}, {0, -2}}));
  ASSERT_EQ(bs3_surface_ncu(faceSplineSurface(face)), 5);
  FACE* moved = movePoint(face, 0, 0, position(3, 0, 0), false);
  ASSERT_NE(moved, nullptr);
  EXPECT_NEAR((pole(moved, 0, 0) - position(3, 0, 0)).len(), 0, 1e-12);
  EXPECT_NEAR((pole(moved, 4, 0) - position(3, 0, 0)).len(), 0, 1e-12);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR((pole(moved, i, 0) - pole(face, i, 0)).len(), 0, 1e-15) << i;
}

TEST_F(ControlNet, TrulyPeriodicFirstRowsAreMovedWithTheirRepeats) {
  FACE* face = firstFace(splineRing());
  // Row 1 has its repeat at stored row 1 + 7 = 8. Both must receive the new position although the
  // caller names only the first.
  FACE* moved = movePoint(face, 1, 0, position(0, 5, 0), true);
  ASSERT_NE(moved, nullptr);
  EXPECT_NEAR((pole(moved, 1, 0) - position(0, 5, 0)).len(), 0, 1e-12);
  EXPECT_NEAR((pole(moved, 8, 0) - position(0, 5, 0)).len(), 0, 1e-12);
  // No seam rule in the truly periodic view: the neighbours stay.
  EXPECT_NEAR((pole(moved, 0, 0) - pole(face, 0, 0)).len(), 0, 1e-15);
  EXPECT_NEAR((pole(moved, 2, 0) - pole(face, 2, 0)).len(), 0, 1e-15);
}

TEST_F(ControlNet, RemovingARowRemovesItsKnot) {
  // du = 3, ncu = 10, 14 u knots 0 0 0 0 .1 .2 .3 .4 .5 .6 1 1 1 1.
  const std::vector<double> inner = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  // Rows 0 to 2 take out the first inner knot (index 4, value .1), rows 3 to 6 the knot at row + 3
  // (.3 to .6), and rows 7 to 9 the last inner knot (index 9). The end knots are left in place, so
  // the result still has four equal knots at either end and stays clamped.
  struct Case {
    int row, knot;
  } cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 6}, {4, 7}, {5, 8}, {6, 9}, {7, 9}, {8, 9}, {9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    FACE* face = firstFace(splinePatch(inner));
    std::vector<double> expected = knotsOf(face, true);
    // Stops before the erase if the vector is not as assumed, since the indices in the table fit
    // 14 knots only.
    ASSERT_EQ(expected.size(), 14u);
    expected.erase(expected.begin() + c.knot);
    BODY* body = nullptr;
    ASSERT_EQ(modelerNurbsSurfaceRemoveControlPointsAtU(face, c.row, body, false), Vorn::eOK);
    FACE* made = resultFace(body);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(knotsOf(made, true), expected);
    EXPECT_EQ(knotsOf(made, false), knotsOf(face, false));
    ASSERT_EQ(bs3_surface_ncu(faceSplineSurface(made)), 9);
    // Rows before the removed one keep their index and later ones move down by one. Poles are not
    // refitted, so they must match almost to the last digit. With row 3 removed, new row 2 is old
    // row 2 and new row 3 is old row 4.
    for (int i = 0; i < 9; ++i)
      EXPECT_NEAR((pole(made, i, 2) - pole(face, i < c.row ? i : i + 1, 2)).len(), 0, 1e-15) << i;
  }
}

// Four poles on knots 0 0 0 0 1 1 1 1 have no inner knot to give up, so the degree goes from 3 to
// 2 instead: 3 poles with 3 + 2 + 1 = 6 knots. The other direction must stay cubic.
TEST_F(ControlNet, RemovingARowOfASingleSpanDropsOneDegree) {
  struct Case {
    const char* name;
    bool inU;
  } cases[] = {{"u", true}, {"v", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FACE* face = firstFace(splinePatch());
    BODY* body = nullptr;
    ASSERT_EQ((c.inU ? modelerNurbsSurfaceRemoveControlPointsAtU : modelerNurbsSurfaceRemoveControlPointsAtV)(
                  face, 1, body, false),
              Vorn::eOK);
    FACE* made = resultFace(body);
    ASSERT_NE(made, nullptr);
    bs3_surface data = faceSplineSurface(made);
    EXPECT_EQ(c.inU ? bs3_surface_degree_u(data) : bs3_surface_degree_v(data), 2);
    EXPECT_EQ(c.inU ? bs3_surface_degree_v(data) : bs3_surface_degree_u(data), 3);
    EXPECT_EQ(knotsOf(made, c.inU), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(c.inU ? bs3_surface_ncu(data) : bs3_surface_ncv(data), 3);
  }
}

TEST_F(ControlNet, RemovalNeedsMoreThanTwoPointsAndAnIndexInTheNet) {
  const double poles[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  const double k2[4] = {0, 0, 1, 1};
  BODY* linear = keep(standin::kernel::test::make_bspline_sheet(1, 1, 2, 2, poles, k2, k2));
  // Two points in a direction are the fewest a spline of degree 1 can have, which gets its own
  // status, eNotApplicable. An index outside the net gives eInvalidInput here, not the eOutOfRange
  // of the single-point calls. The patch is 4 x 4, so the same index is outside in both
  // directions.
  struct Case {
    const char* name;
    FACE* face;
    int index;
    bool flag;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"two points", firstFace(linear), 0, false, Vorn::eNotApplicable},
      {"index past the net", firstFace(splinePatch()), 4, false, Vorn::eInvalidInput},
      {"negative index", firstFace(splinePatch()), -1, false, Vorn::eInvalidInput},
      {"plane", firstFace(box()), 0, false, Vorn::eInvalidInput},
      {"null face", nullptr, 0, false, Vorn::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BODY* body = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceRemoveControlPointsAtU(c.face, c.index, body, c.flag), c.status);
    EXPECT_EQ(modelerNurbsSurfaceRemoveControlPointsAtV(c.face, c.index, body, c.flag), c.status);
    EXPECT_EQ(body, nullptr);
  }
}

TEST_F(ControlNet, RemovingATrulyPeriodicRowKeepsTheFacePeriodic) {
  FACE* face = firstFace(splineRing());
  BODY* body = nullptr;
  // With the flag, row 0 stands for itself and its repeat, stored row 7. Taking out just one of
  // them would break the match across the seam.
  ASSERT_EQ(modelerNurbsSurfaceRemoveControlPointsAtU(face, 0, body, true), Vorn::eOK);
  FACE* made = resultFace(body);
  ASSERT_NE(made, nullptr);
  bs3_surface data = faceSplineSurface(made);
  EXPECT_EQ(bs3_surface_periodic_u(data), 1);
  // The 3 repeated rows are built anew on top of the 6 left: 6 + 3 = 9.
  EXPECT_EQ(bs3_surface_ncu(data), 9);  // 6 poles round the period
  // The old rows 1 to 6 in order.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR((pole(made, i, 0) - pole(face, i + 1, 0)).len(), 0, 1e-12) << i;
}

TEST_F(ControlNet, InsertingARowPutsItAtItsIndexWithItsKnot) {
  FACE* face = firstFace(splinePatch({0.5}));  // 5 x 4
  OvArray<OvGePoint3d> row;
  for (int j = 0; j < 4; ++j) row.append(OvGePoint3d(0.3, j / 3.0, 0.5));
  BODY* body = nullptr;
  // The row index and the knot are independent arguments: the row goes in before old row 2, while
  // 0.25 is sorted into the knots. A row needs one point per column, here 4, and empty weights are
  // accepted because the face is not rational.
  ASSERT_EQ(modelerNurbsSurfaceInsertControlPointsAtU(face, 2, 0.25, row, OvArray<double>(), body, false), Vorn::eOK);
  FACE* made = resultFace(body);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(knotsOf(made, true), (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 1, 1, 1, 1}));
  ASSERT_EQ(bs3_surface_ncu(faceSplineSurface(made)), 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) {
      // The other poles are kept as they are and rows from 2 on move up by one, so the surface
      // changes shape; this is not a knot insertion that preserves it.
      const position expected = i == 2 ? position(0.3, j / 3.0, 0.5) : pole(face, i < 2 ? i : i - 1, j);
      EXPECT_NEAR((pole(made, i, j) - expected).len(), 0, 1e-15) << i << "," << j;
    }
  // A column at index 0 of the v direction.
  OvArray<OvGePoint3d> column;
  for (int i = 0; i < 5; ++i) column.append(OvGePoint3d(i / 4.0, -0.2, 0));
  body = nullptr;
  // Inserts into the original 5 x 4 face, not the one just made, so the column needs 5 points.
  // Index 0 with knot 0.75 shows that the knot finds its sorted place wherever the column goes.
  ASSERT_EQ(modelerNurbsSurfaceInsertControlPointsAtV(face, 0, 0.75, column, OvArray<double>(), body, false),
            Vorn::eOK);
  made = resultFace(body);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(knotsOf(made, false), (std::vector<double>{0, 0, 0, 0, 0.75, 1, 1, 1, 1}));
  EXPECT_NEAR((pole(made, 3, 0) - position(0.75, -0.2, 0)).len(), 0, 1e-15);
  EXPECT_NEAR((pole(made, 3, 1) - pole(face, 3, 0)).len(), 0, 1e-15);
}

TEST_F(ControlNet, InsertingAtTheStartOfATrulyPeriodicDirectionChangesItsRepeatedRows) {
  FACE* face = firstFace(splineRing());
  OvArray<OvGePoint3d> row;
  // One point for each of the two columns, at heights 0 and 1 like the ring's own poles.
  row.append(OvGePoint3d(3, -1, 0));
  row.append(OvGePoint3d(3, -1, 1));
  BODY* body = nullptr;
  ASSERT_EQ(modelerNurbsSurfaceInsertControlPointsAtU(face, 0, 0.5, row, OvArray<double>(), body, true), Vorn::eOK);
  FACE* made = resultFace(body);
  ASSERT_NE(made, nullptr);
  bs3_surface data = faceSplineSurface(made);
  EXPECT_EQ(bs3_surface_periodic_u(data), 1);
  // The repeats are counted again: 8 + 3 = 11. Old rows 0, 1 and 2 were the repeated ones; now the
  // new row takes the first of those places.
  ASSERT_EQ(bs3_surface_ncu(data), 11);  // 8 poles round the period
  // Stored row 8, the first repeat, is the new row 0.
  EXPECT_NEAR((pole(made, 8, 1) - position(3, -1, 1)).len(), 0, 1e-12);
  EXPECT_NEAR((pole(made, 1, 1) - pole(face, 0, 1)).len(), 0, 1e-12);
  OvGeKnotVector k;
  // The truly periodic knots cover one period without the stored extension. The new knot 0.5
  // splits the first span, giving 9 knots for 8 poles, while the period stays 7.
  getNurbsSurfaceKnotsU(data, k, true);
  EXPECT_EQ(std::vector<double>(k.getPtr(), k.getPtr() + k.length()),
            (std::vector<double>{0, 0.5, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ControlNet, InsertedRowsNeedMatchingCountsAndWeightsForARationalFace) {
  FACE* patch = firstFace(splinePatch());  // 4 x 4
  FACE* rational = cylinderPatch();        // 3 x 2
  auto points = [](int n) {
    OvArray<OvGePoint3d> p;
    for (int k = 0; k < n; ++k) p.append(OvGePoint3d(0.5, k, 0.5));
    return p;
  };
  auto weights = [](int n) {
    OvArray<double> w;
    for (int k = 0; k < n; ++k) w.append(1.0);
    return w;
  };
  // Weights may be left out or given in full for a non-rational face, but must be given for a
  // rational one. A u row needs as many points as there are columns, a v column as many as there
  // are rows. Index 4 on four rows is refused, so a row can go before an existing one but not
  // after the last.
  struct Case {
    const char* name;
    FACE* face;
    bool inU;
    int index, points, weights;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"weights of another length", patch, true, 1, 4, 3, Vorn::eInvalidInput},
      {"no weights, non-rational", patch, true, 1, 4, 0, Vorn::eOK},
      {"weights given, non-rational", patch, false, 1, 4, 4, Vorn::eOK},
      {"too few points", patch, true, 1, 3, 0, Vorn::eInvalidInput},
      {"index past the net", patch, true, 4, 4, 0, Vorn::eInvalidInput},
      {"no weights, rational", rational, false, 1, 3, 0, Vorn::eInvalidInput},
      {"weights, rational", rational, false, 1, 3, 3, Vorn::eOK},
      {"plane", firstFace(box()), true, 0, 4, 0, Vorn::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BODY* body = nullptr;
    const auto insert = c.inU ? modelerNurbsSurfaceInsertControlPointsAtU : modelerNurbsSurfaceInsertControlPointsAtV;
    EXPECT_EQ(insert(c.face, c.index, 0.5, points(c.points), weights(c.weights), body, false), c.status);
    EXPECT_EQ(resultFace(body) != nullptr, c.status == Vorn::eOK);
  }
  // A column across a truly periodic u: the caller's array keeps its length.
  OvArray<OvGePoint3d> column = points(7);
  BODY* body = nullptr;
  ASSERT_EQ(modelerNurbsSurfaceInsertControlPointsAtV(firstFace(splineRing()), 1, 0.5, column, OvArray<double>(),
                                                      body, true),
            Vorn::eOK);
  EXPECT_EQ(column.length(), 7);
  FACE* made = resultFace(body);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(bs3_surface_ncv(faceSplineSurface(made)), 3);
  EXPECT_EQ(bs3_surface_periodic_u(faceSplineSurface(made)), 1);
}

TEST_F(ControlNet, DataTheKernelRefusesGiveAFailureAndLeaveTheFace) {
  // Row and column lengths fit the 5 x 4 net, so the counts give no reason to refuse and the NaN
  // knot is what makes the insertion fail.
  FACE* face = firstFace(splinePatch({0.5}));  // 5 x 4
  const std::vector<double> ku = knotsOf(face, true), kv = knotsOf(face, false);
  const position corner = pole(face, 4, 3);
  OvArray<OvGePoint3d> row, column;
  for (int k = 0; k < 4; ++k) row.append(OvGePoint3d(0.5, k, 1));
  for (int k = 0; k < 5; ++k) column.append(OvGePoint3d(k, 0.5, 1));
  const double nan = std::nan("");
  struct Case {
    const char* name;
    bool inU;
    const OvArray<OvGePoint3d>& points;
  } cases[] = {{"row", true, row}, {"column", false, column}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BODY* body = nullptr;
    const auto insert = c.inU ? modelerNurbsSurfaceInsertControlPointsAtU : modelerNurbsSurfaceInsertControlPointsAtV;
    // The status differs from the eInvalidInput given for wrong counts or indices.
    EXPECT_EQ(insert(face, 1, nan, c.points, OvArray<double>(), body, false), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(body, nullptr);
  }
  EXPECT_EQ(knotsOf(face, true), ku);
  EXPECT_EQ(knotsOf(face, false), kv);
  EXPECT_EQ(bs3_surface_ncu(faceSplineSurface(face)), 5);
  // Exact comparison is right here: the face must be untouched, not merely close to what it was.
  EXPECT_EQ((pole(face, 4, 3) - corner).len(), 0.0);
}

TEST_F(ControlNet, FacesWithoutBSplineDataGiveInvalidInput) {
  // Covers a missing face, a plane and a cone: the last two are real faces whose geometry is
  // analytic, so there is no net to read.
  for (FACE* face : {static_cast<FACE*>(nullptr), firstFace(box()), curvedFace(cone())}) {
    int nu = 7, nv = 7;
    OvArray<double> weights;
    OvArray<OvGePoint3d> points;
    OvGePoint3d p;
    double w = 0;
    BODY* body = nullptr;
    EXPECT_EQ(modelerNurbsSurfaceGetWeights(face, nu, nv, weights, false), Vorn::eInvalidInput);
    EXPECT_EQ(modelerNurbsSurfaceGetControlPoints(face, nu, nv, points, true), Vorn::eInvalidInput);
    EXPECT_EQ(nu, 7);
    // Zero counts agree with the empty array, so the mismatch rule for counts is not what refuses
    // this call.
    EXPECT_EQ(modelerNurbsSurfaceSetControlPoints(face, 0, 0, points, body, false), Vorn::eInvalidInput);
    EXPECT_EQ(modelerNurbsSurfaceGetControlPointAndWeight(face, 0, 0, p, w, false), Vorn::eInvalidInput);
    EXPECT_EQ(modelerNurbsSurfaceSetControlPointAndWeight(face, 0, 0, p, 1.0, body, false), Vorn::eInvalidInput);
    EXPECT_EQ(body, nullptr);
  }
}

}  // namespace
