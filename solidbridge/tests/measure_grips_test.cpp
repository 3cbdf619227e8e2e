// Measurement (area, edge length, extents, framed boxes) and grip points.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/dbextents.h"
#include "solidbridge/grips.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/modlwires.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::requested_accuracies;

// Measures bodies of known size and compares the adapter's answers with values worked out by hand.
// A test builds a body, often shifts or scales it by a transform, then asks for its area, length,
// extents, framed box or grip points. Kernel errors are injected before a call, and their effect
// is read back from the accuracies the kernel was asked for and from the errors recorded in
// sbtest::record(). Null bodies are tried throughout, because the functions answer them
// differently.
constexpr double kPi = std::numbers::pi;

class Measurement : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Sends reported errors to sbtest::record().reported, which the area test reads to show that
    // nothing was reported.
    modelerSetErrFunc(sbtest::reportError);
  }
  // The fifth point repeats the first and closes the wire. Covering works in place, so the same
  // body comes back with a face.
  BODY* unitSquare() {
    double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    BODY* wire = nullptr;
    EXPECT_EQ(modelerMakeWire(5, p, nullptr, wire), Vorn::eOK);
    EXPECT_EQ(modelerCoverWire(wire, 0), Vorn::eOK);
    return keep(wire);
  }
  // The shift stays on the body as its transform, so a measurement that skips the transform gives
  // the unshifted numbers. The same pointer is returned, not a copy.
  static BODY* moved(BODY* b, double dx, double dy, double dz) {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(dx, dy, dz))).ok());
    return b;
  }
  static std::vector<OvGePoint3d> grips(BODY* b) {
    OvArray<OvGePoint3d> points;
    OvArray<int> flags;
    // The stray 7 lets the length check below show that the call empties the flags.
    flags.append(7);
    EXPECT_EQ(modelerGetGripPoints(b, points, flags), Vorn::eOK);
    EXPECT_EQ(flags.length(), 0);
    std::vector<OvGePoint3d> out;
    for (int i = 0; i < points.length(); ++i) out.push_back(points[i]);
    return out;
  }
  static void expectPoint(const OvGePoint3d& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
  }
};

TEST_F(Measurement, EntityAreaRetriesAtALowerAccuracyOnlyForTheAccuracyError) {
  double area = -1;
  EXPECT_EQ(modelerEntArea(nullptr, area), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(area, -1) << "untouched";
  BODY* b = box(1, 2, 3);
  ASSERT_EQ(modelerEntArea(b, area), Vorn::eOK);
  // 2 * (1*2 + 1*3 + 2*3) = 22.
  EXPECT_NEAR(area, 22, 1e-6);
  EXPECT_EQ(requested_accuracies("QVR_MASSPROP::compute_area"), std::vector<double>{0.0001});
  // A face stands for its body.
  ASSERT_EQ(modelerEntArea(firstFace(b), area), Vorn::eOK);
  EXPECT_NEAR(area, 22, 1e-6);

  // Clears the accuracies recorded so far, so the next list holds this call's alone.
  standin::kernel::test::reset();
  fail_next_call("QVR_MASSPROP::compute_area", 49018);
  ASSERT_EQ(modelerEntArea(b, area), Vorn::eOK);
  EXPECT_NEAR(area, 22, 1e-6);
  // The injected failure leaves no accuracy behind, so only the retry at 0.01 is listed.
  EXPECT_EQ(requested_accuracies("QVR_MASSPROP::compute_area"), std::vector<double>{0.01});
  EXPECT_TRUE(sbtest::record().reported.empty());

  fail_next_call("QVR_MASSPROP::compute_area", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerEntArea(b, area), Vorn::eGeneralModelingFailure);
  // A kernel failure sets the area to 0, whereas a null body leaves it untouched.
  EXPECT_EQ(area, 0);
  EXPECT_TRUE(sbtest::record().reported.empty()) << "a first failure other than 49018 is not reported";
}

TEST_F(Measurement, BodyLengthSumsFaceEdgesAndFollowsTheScale) {
  double length = -1;
  EXPECT_EQ(modelerBodyLength(nullptr, length), Vorn::eGeneralModelingFailure);
  // Unlike the area, the length is cleared for a null body.
  EXPECT_EQ(length, 0);
  BODY* region = unitSquare();
  ASSERT_EQ(modelerBodyLength(region, length), Vorn::eOK);
  EXPECT_NEAR(length, 4, 1e-9);
  ASSERT_TRUE(api_apply_transf(region, Yvk::scale_transf(2)).ok());
  ASSERT_EQ(modelerBodyLength(region, length), Vorn::eOK);
  EXPECT_NEAR(length, 8, 1e-9);
  ASSERT_EQ(modelerBodyLength(box(1, 2, 3), length), Vorn::eOK);
  // Four edges in each direction, 4 * (1 + 2 + 3) = 24; an edge shared by two faces counts once.
  EXPECT_NEAR(length, 24, 1e-9);
  // A wire body has no faces; its kernel wire is measured as a wire.
  BODY* wire = polyline({position(0, 0, 0), position(3, 0, 0), position(3, 4, 0)});
  ASSERT_EQ(modelerBodyLength(wire, length), Vorn::eOK);
  EXPECT_EQ(length, 0);
  // The wire travels behind a BODY pointer, so the answer depends on what the entity really is: 3
  // + 4 = 7 here, 0 for its body.
  ASSERT_EQ(modelerBodyLength(reinterpret_cast<BODY*>(wire->wire()), length), Vorn::eOK);
  EXPECT_NEAR(length, 7, 1e-9);
}

TEST_F(Measurement, AReversedEdgeIsMeasuredOverItsCurvesOwnRange) {
  EDGE* e = circle();
  // Turns the edge against its curve; the length must still be the positive full circumference, 2
  // * pi for radius 1.
  e->set_sense(REVERSED);
  BODY* disk = e->owning_body();
  ASSERT_EQ(modelerCoverWire(disk, 0), Vorn::eOK);
  double length = 0;
  ASSERT_EQ(modelerBodyLength(disk, length), Vorn::eOK);
  EXPECT_NEAR(length, 2 * kPi, 1e-9);
}

TEST_F(Measurement, ExtentsAreInModelCoordinates) {
  OvDbExtents extents;
  // A null body is no failure here; the extents collapse to the origin.
  EXPECT_EQ(modelerGetBodyExtents(nullptr, extents), Vorn::eOK);
  expectPoint(extents.minPoint(), 0, 0, 0);
  expectPoint(extents.maxPoint(), 0, 0, 0);
  BODY* b = moved(box(1, 2, 3), 10, 0, 0);
  ASSERT_EQ(modelerGetBodyExtents(b, extents), Vorn::eOK);
  // Centred on the origin, the box spans -0.5 to 0.5 in x; the shift by 10 gives 9.5 to 10.5.
  expectPoint(extents.minPoint(), 9.5, -1, -1.5);
  expectPoint(extents.maxPoint(), 10.5, 1, 1.5);
  BODY* wire = moved(polyline({position(0, 0, 0), position(1, 1, 1)}), 0, 0, 5);
  ASSERT_EQ(modelerGetBodyExtents(wire, extents), Vorn::eOK);
  // The extents are reused, so a maximum x of 1 rather than 10.5 shows that the call replaces them
  // instead of growing them.
  expectPoint(extents.maxPoint(), 1, 1, 6);
}

TEST_F(Measurement, BoundingBoxInModelCoordinatesOrInAFrame) {
  double out[6] = {1, 1, 1, 1, 1, 1};
  modelerGetBoundingBox(nullptr, nullptr, nullptr, nullptr, out);
  for (double v : out) EXPECT_EQ(v, 0);
  BODY* b = moved(box(2, 2, 2), 0, 0, 1);
  modelerGetBoundingBox(b, nullptr, nullptr, nullptr, out);
  const double model[6] = {-1, -1, 0, 1, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], model[i], 1e-9) << i;
  // A frame at (1, 0, 0) turned a quarter about z: x along model y, y along -x.
  double origin[3] = {1, 0, 0}, xAxis[3] = {0, 3, 0}, yAxis[3] = {-2, 0, 0};
  modelerGetBoundingBox(b, origin, xAxis, yAxis, out);
  // Frame x is model y, -1 to 1. Frame y is 1 - x, which runs from 0 to 2 as x runs from 1 to -1.
  // The axis lengths 3 and 2 do not scale the result.
  const double framed[6] = {-1, 0, 0, 1, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], framed[i], 1e-9) << i;
  EXPECT_EQ(modelerResabs(), get_resabs());
  // Axes that make no frame leave the box as it was.
  double zero[3] = {0, 0, 0}, kept[6] = {7, 7, 7, 7, 7, 7};
  // A zero axis has no direction and two equal axes span no plane. The array keeps its sevens,
  // whereas a null body zeroes it.
  modelerGetBoundingBox(b, origin, zero, yAxis, kept);
  modelerGetBoundingBox(b, origin, xAxis, xAxis, kept);
  for (double v : kept) EXPECT_EQ(v, 7);
}

TEST_F(Measurement, GripsOfCirclesSplinesSpheresAndBoxes) {
  // A full circle: its centre, and its vertex is solitary.
  EDGE* rim = circle();
  ASSERT_TRUE(api_apply_transf(rim->owning_body(), Yvk::translate_transf(vector(0, 0, 4))).ok());
  std::vector<OvGePoint3d> g = grips(rim->owning_body());
  ASSERT_EQ(g.size(), 1u);
  expectPoint(g[0], 0, 0, 4);
  EXPECT_TRUE(isSolitaryVertex(rim->start()));

  // A closed spline on one vertex: no centre; the vertex is the grip.
  const position ctrl[] = {position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0),
                           position(0, 0, 0)};
  // Five control points of degree 3 need 5 + 3 + 1 = 9 knots. Four equal knots at either end make
  // the curve start and finish on the outer control points, which coincide.
  const double knots[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  intcurve loop(new int_cur(bs3_curve_from_ctrlpts(3, 5, ctrl, nullptr, 9, knots), 0));
  EDGE* e = nullptr;
  ASSERT_TRUE(QVR_CONSTRUCT::edge_from_curve(loop, e).ok());
  keep(e->owning_body());
  ASSERT_EQ(e->start(), e->end());
  g = grips(e->owning_body());
  ASSERT_EQ(g.size(), 1u);
  expectPoint(g[0], 0, 0, 0);

  BODY* ball = moved(sphere(), 5, 0, 0);
  g = grips(ball);
  ASSERT_EQ(g.size(), 1u);
  expectPoint(g[0], 5, 0, 0);

  BODY* b = moved(box(2, 2, 2), 1, 1, 1);
  g = grips(b);
  ASSERT_EQ(g.size(), 8u);
  for (const OvGePoint3d& p : g) {
    // The box spans 0 to 2, so a corner coordinate lies exactly 1 from the centre.
    EXPECT_NEAR(std::fabs(p.x - 1), 1, 1e-9);
    EXPECT_NEAR(std::fabs(p.z - 1), 1, 1e-9);
  }
  EXPECT_TRUE(grips(nullptr).empty());
}

}  // namespace
