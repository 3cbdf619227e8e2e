// Mass properties against closed forms, the second volume pass, the region
// fallback, principal moments from the host's moments, and a host solid's
// properties under a matrix that its body does not keep.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/db3dsolid.h"
#include "host/dbextents.h"
#include "host/gematrix3d.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlmassprops.h"
#include "solidbridge/tests/kernel_bodies.h"
#include "standin/host/db/solids/testing_solid.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::report_next_accuracy;
using standin::kernel::test::requested_accuracies;

constexpr double kPi = std::numbers::pi;

// Outputs start at -1 where the tests need to tell a value that was written from one left alone.
struct Mass {
  double length = -1, area = -1, volume = -1, centroid[3] = {-1, -1, -1}, inertia[3][3] = {}, principal[3] = {},
         axes[3][3] = {}, min[3] = {}, max[3] = {}, accuracy = -1;
};

Vorn::ErrorStatus measure(BODY* b, Mass& m) {
  return modelerMassProp(b, m.length, m.area, m.volume, m.centroid, m.inertia, m.principal, m.axes, m.min, m.max,
                         m.accuracy);
}

// Sorts a copy, so the caller's array keeps its order. The tests compare principal moments by size
// because they do not rely on which axis comes first.
std::vector<double> sorted(const double* v) {
  std::vector<double> s(v, v + 3);
  std::sort(s.begin(), s.end());
  return s;
}

class MassProperties : public KernelBodiesTest {
 protected:
  // The base set-up runs first, then errors are routed to the recorder that the report counts
  // read.
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  void TearDown() override {
    standin::host::test::setSolidMassPropHook(nullptr);
    KernelBodiesTest::TearDown();
  }
  // Relative agreement within the accuracy the kernel reports (and rounding).
  static void expectWithin(double actual, double expected, double accuracy) {
    // The tolerance scales with the expected value: an accuracy of 0.0004 on 24 allows 0.0096. The
    // floor of 1e-9 covers a reported accuracy of zero, and the added 1e-12 covers an expected
    // value of zero.
    EXPECT_NEAR(actual, expected, std::max(accuracy, 1e-9) * std::fabs(expected) + 1e-12);
  }
};

TEST_F(MassProperties, ANullBodyGives150AndTouchesNothingButTheAccuracy) {
  Mass m;
  EXPECT_EQ(measure(nullptr, m), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(m.accuracy, 0);
  EXPECT_EQ(m.volume, -1);
  EXPECT_EQ(m.length, -1);
}

TEST_F(MassProperties, ABoxMatchesItsClosedForms) {
  const double a = 2, b = 3, c = 4;
  BODY* body = box(a, b, c);
  // The box is built about the origin, so this puts its centre at (1, 2, 3). Hence x starts at 1 -
  // 1 = 0 and z ends at 3 + 2 = 5.
  ASSERT_TRUE(api_apply_transf(body, Yvk::translate_transf(vector(1, 2, 3))).ok());
  Mass m;
  ASSERT_EQ(measure(body, m), Vorn::eOK);
  const double v = a * b * c;
  expectWithin(m.volume, v, m.accuracy);
  EXPECT_NEAR(m.centroid[0], 1, 1e-9);
  EXPECT_NEAR(m.centroid[2], 3, 1e-9);
  const std::vector<double> principal = sorted(m.principal);
  // In rising order the moments are 24 * 13 / 12 = 26, 24 * 20 / 12 = 40 and 24 * 25 / 12 = 50.
  expectWithin(principal[0], v * (a * a + b * b) / 12, m.accuracy);
  expectWithin(principal[1], v * (a * a + c * c) / 12, m.accuracy);
  expectWithin(principal[2], v * (b * b + c * c) / 12, m.accuracy);
  // The tensor is about the centroid, so the move does not change it. About the origin this entry
  // would be 50 + 24 * (4 + 9) = 362.
  expectWithin(m.inertia[0][0], v * (b * b + c * c) / 12, m.accuracy);
  EXPECT_NEAR(m.inertia[0][1], 0, 1e-9);
  EXPECT_NEAR(m.length, 4 * (a + b + c), 1e-9);
  EXPECT_NEAR(m.area, 2 * (a * b + b * c + a * c), 1e-6);
  EXPECT_NEAR(m.min[0], 0, 1e-9);
  EXPECT_NEAR(m.max[2], 5, 1e-9);
  EXPECT_GE(m.accuracy, 0);
  EXPECT_LE(m.accuracy, 0.001);
  for (int i = 0; i < 3; ++i) {
    // A principal axis is a row of the array, not a column.
    const double n = std::hypot(m.axes[i][0], m.axes[i][1], m.axes[i][2]);
    EXPECT_NEAR(n, 1, 1e-9);
  }
}

TEST_F(MassProperties, ASphereAndATorusMatchTheirClosedForms) {
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(2, ball).ok());
  keep(ball);
  Mass m;
  ASSERT_EQ(measure(ball, m), Vorn::eOK);
  const double v = 4.0 / 3 * kPi * 8;
  expectWithin(m.volume, v, m.accuracy);
  // A ball has 2/5 m r^2 about any axis through its centre, with r^2 = 4 here. The three moments
  // are equal, so no sorting is needed.
  for (double p : m.principal) expectWithin(p, 0.4 * v * 4, m.accuracy);

  BODY* ring = nullptr;
  ASSERT_TRUE(api_make_torus(3, 1, ring).ok());
  keep(ring);
  ASSERT_EQ(measure(ring, m), Vorn::eOK);
  // Pappus: the tube's area, pi * 1^2, times the path of its centre, 2 pi * 3.
  expectWithin(m.volume, 2 * kPi * kPi * 3 * 1, m.accuracy);
}

TEST_F(MassProperties, ASecondVolumePassRunsOnlyWhenTheFirstMissedTheAccuracy) {
  BODY* body = box(1, 1, 1);
  Mass m;
  // The first pass is made to claim 0.004, worse than the 0.001 asked for, which brings on the
  // second pass.
  report_next_accuracy("api_body_mass_pr", 0.004);
  ASSERT_EQ(measure(body, m), Vorn::eOK);
  std::vector<double> asked = requested_accuracies("api_body_mass_pr");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_DOUBLE_EQ(asked[0], 0.001);
  // The first request divided by the factor of the miss: 0.004 / 0.001 = 4, and 0.001 / 4 =
  // 0.00025.
  EXPECT_DOUBLE_EQ(asked[1], 0.00025);

  // Without the reset the two requests above would still be listed and the single-request check
  // below would fail.
  standin::kernel::test::reset();
  report_next_accuracy("api_body_mass_pr", 0.0004);
  ASSERT_EQ(measure(body, m), Vorn::eOK);
  EXPECT_EQ(requested_accuracies("api_body_mass_pr"), std::vector<double>{0.001});
  // The accuracy handed back is the one the kernel reached, not the one requested.
  EXPECT_DOUBLE_EQ(m.accuracy, 0.0004);
}

TEST_F(MassProperties, AUserBreakGives180WithoutAReportAndOtherFailuresAreReported) {
  BODY* body = box(1, 1, 1);
  Mass m;
  // A break by the user has its own status and stays out of the reports, unlike the ordinary
  // failure that follows.
  fail_next_call("api_body_mass_pr", sbtest::userBreakCode());
  EXPECT_EQ(measure(body, m), Vorn::eUserBreak);
  EXPECT_TRUE(sbtest::record().reported.empty());
  fail_next_call("api_body_mass_pr", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(measure(body, m), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  // A failed cross-check keeps the volume properties.
  fail_next_call("QVR_MASSPROP::compute_moments_inertia", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(measure(body, m), Vorn::eOK);
  EXPECT_NEAR(m.volume, 1, 1e-9);
  // Reports are not cleared between the calls: one is from the failed volume pass, the second from
  // the cross-check, which reports even though the status is eOK.
  EXPECT_EQ(sbtest::record().reported.size(), 2u);
}

TEST_F(MassProperties, APlanarRegionIsMeasuredAsARegion) {
  double p[5][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  BODY* region = nullptr;
  ASSERT_EQ(makeRegion(5, p, nullptr, region), Vorn::eOK);
  keep(region);
  Mass m;
  ASSERT_EQ(measure(region, m), Vorn::eOK);
  EXPECT_NEAR(m.volume, 2, 1e-9) << "the region's mass, its area";
  // The area counts one side of the region, 2 * 1, and the length is its perimeter, 2 * (2 + 1) =
  // 6.
  EXPECT_NEAR(m.area, 2, 1e-9);
  EXPECT_NEAR(m.length, 6, 1e-9);
  EXPECT_NEAR(m.centroid[0], 1, 1e-9);
  EXPECT_NEAR(m.centroid[1], 0.5, 1e-9);
  // A 2 x 1 lamina about its centroid: Ixx = m h^2 / 12, Iyy = m b^2 / 12.
  EXPECT_NEAR(m.inertia[0][0], 2 * 1.0 / 12, 1e-9);
  EXPECT_NEAR(m.inertia[1][1], 2 * 4.0 / 12, 1e-9);
  // For a flat region the moment about the normal is the sum of the two in its plane: 2/12 + 8/12
  // = 10/12. It is therefore also the largest principal moment.
  EXPECT_NEAR(m.inertia[2][2], 2 * 5.0 / 12, 1e-9);
  EXPECT_NEAR(m.inertia[0][1], 0, 1e-9);
  EXPECT_NEAR(sorted(m.principal)[2], 2 * 5.0 / 12, 1e-9);
  EXPECT_NEAR(m.max[0], 2, 1e-9);
}

TEST_F(MassProperties, PrincipalMomentsFromMomentsAboutTheOrigin) {
  // A 2 x 3 x 4 box of mass 24 centred at (1, 2, 3).
  const double mass = 24, a = 2, b = 3, c = 4, cx = 1, cy = 2, cz = 3;
  double centroid[3] = {cx, cy, cz};
  // Each moment is the central one plus the parallel-axis term. The first is 50 + 24 * (4 + 9) =
  // 362, the others 280 and 146.
  double moments[3] = {mass * (b * b + c * c) / 12 + mass * (cy * cy + cz * cz),
                       mass * (a * a + c * c) / 12 + mass * (cx * cx + cz * cz),
                       mass * (a * a + b * b) / 12 + mass * (cx * cx + cy * cy)};
  // A box has no products about its own centre, so only the shift remains: 48, 144 and 72. The
  // sign is positive and the order is xy, yz, zx; the function must remove exactly these to find
  // the box's own axes.
  double products[3] = {mass * cx * cy, mass * cy * cz, mass * cz * cx};  // xy, yz, zx
  double principal[3], axes[3][3];
  ASSERT_EQ(modelerGetPrincipalMoments(mass, centroid, moments, products, principal, axes), Vorn::eOK);
  const std::vector<double> got = sorted(principal);
  // With the shift to the centroid taken out, the moments are 26, 40 and 50 again.
  EXPECT_NEAR(got[0], mass * (a * a + b * b) / 12, 1e-9);
  EXPECT_NEAR(got[1], mass * (a * a + c * c) / 12, 1e-9);
  EXPECT_NEAR(got[2], mass * (b * b + c * c) / 12, 1e-9);
  for (auto& axis : axes) EXPECT_NEAR(std::hypot(axis[0], axis[1], axis[2]), 1, 1e-12);

  double negMoments[3], negProducts[3], negPrincipal[3], negAxes[3][3];
  // Mass, moments and products change sign together while the centroid stays. The results must
  // then be the negatives of the first ones, in the same order, which is why they are compared
  // unsorted.
  for (int i = 0; i < 3; ++i) negMoments[i] = -moments[i], negProducts[i] = -products[i];
  ASSERT_EQ(modelerGetPrincipalMoments(-mass, centroid, negMoments, negProducts, negPrincipal, negAxes), Vorn::eOK);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(negPrincipal[i], -principal[i], 1e-9);
}

// Measures the body the host passes in and fills the volume, centroid, principal moments and
// extents. The moments, products, axes and radii are left unwritten, so the test must not read
// them.
Vorn::ErrorStatus hostMassProp(const OvDb3dSolid*, BODY* body, double& volume, OvGePoint3d& centroid, double*,
                               double*, double* prinMoments, OvGeVector3d*, double*, OvDbExtents& extents) {
  Mass m;
  Vorn::ErrorStatus s = measure(body, m);
  volume = m.volume;
  centroid.set(m.centroid[0], m.centroid[1], m.centroid[2]);
  for (int i = 0; i < 3; ++i) prinMoments[i] = m.principal[i];
  extents.set(OvGePoint3d(m.min[0], m.min[1], m.min[2]), OvGePoint3d(m.max[0], m.max[1], m.max[2]));
  return s;
}

TEST_F(MassProperties, AHostSolidIsMeasuredTransformedAndItsBodyStaysAsItWas) {
  // Must be set before the solid is measured, since the host's answer comes through this hook.
  standin::host::test::setSolidMassPropHook(hostMassProp);
  BODY* body = box(2, 2, 2);
  FACE* face = firstFace(body);
  auto* mesh = new POLYGON_POINT_MESH;
  // The attribute attaches itself to the face on construction, which is why the pointer is not
  // kept and the test later looks it up on the face.
  new ATTRIB_EYE_ATTACHED_MESH(face, mesh);
  OvDb3dSolid solid;
  solid.setBody(body);
  OvGeMatrix3d matrix;
  matrix.setToTranslation(OvGeVector3d(10, 0, 0));
  double volume = 0, mom[3], prod[3], prin[3], radii[3];
  OvGePoint3d centroid;
  OvGeVector3d axes[3];
  OvDbExtents extents;
  ASSERT_EQ(modelerGetMassProp(&solid, matrix, volume, centroid, mom, prod, prin, axes, radii, extents), Vorn::eOK);
  EXPECT_NEAR(volume, 8, 1e-9);
  // The box is centred at the origin with half side 1, so moved by 10 its centre is at 10 and its
  // lowest x at 9.
  EXPECT_NEAR(centroid.x, 10, 1e-9);
  EXPECT_NEAR(extents.minPoint().x, 9, 1e-9);
  // The body as it was: no transform, the same box, faces and mesh.
  EXPECT_EQ(solid.imp().body(), body);
  // The matrix was in force for the measuring only; a transform left behind would move the solid
  // for its next user.
  EXPECT_EQ(body->transform(), nullptr);
  EXPECT_NEAR(body->bound().low().x(), -1, 1e-9);
  EXPECT_EQ(firstFace(body), face);
  auto* attached = static_cast<ATTRIB_EYE_ATTACHED_MESH*>(
      find_attrib(face, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE));
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(attached->mesh(), mesh);
  // Zero shows that whatever was opened on the solid has been closed, here and after the refusal
  // below.
  EXPECT_EQ(solid.imp().openCount(), 0);

  // A non-uniform scale is refused and the solid answers nothing.
  OvGeMatrix3d stretch;
  // Only y is stretched, the other two axes keep a scale of 1.
  stretch(1, 1) = 2;
  // Reset so that a volume written despite the refusal would show.
  volume = -1;
  EXPECT_EQ(modelerGetMassProp(&solid, stretch, volume, centroid, mom, prod, prin, axes, radii, extents),
            Vorn::eCannotScaleNonUniformly);
  EXPECT_EQ(volume, -1);
  EXPECT_EQ(solid.imp().openCount(), 0);
  EXPECT_EQ(modelerGetMassProp(nullptr, matrix, volume, centroid, mom, prod, prin, axes, radii, extents),
            Vorn::eInvalidInput);
}

}  // namespace
