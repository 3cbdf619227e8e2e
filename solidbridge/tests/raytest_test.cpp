// Ray tests and picking against analytic intersections: spheres, box faces,
// grazed edges and vertices, the nearest face and the picked point.
#include <cmath>

#include "solidbridge/modlraytest.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Shoots rays at kernel bodies through the modeler's ray functions and compares entities and
// parameters with values worked out by hand. The body and face tests append to a pair of parallel
// arrays, while the nearest-face and pick-point functions give a single answer. Parameters come
// out as distances, whatever the length of the direction. Reports are collected through the error
// function set up here, and the tests also use kernel hooks to plant hits, count cache builds and
// inject failures.
class RayTests : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  BODY* sphereOf(double r) {
    BODY* b = nullptr;
    // A non-fatal check, because GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(api_make_sphere(r, b).ok());
    return keep(b);
  }
};

TEST_F(RayTests, ASphereIsHitWhereTheLineMeetsIt) {
  // The line passes 1.2 from the centre, so it crosses the sphere at x = -1.6 and 1.6, since
  // sqrt(4 - 1.44) = 1.6. From x = -10 that is 8.4 and 11.6.
  const double R = 2, b = 1.2, d = 10;
  BODY* s = sphereOf(R);
  OvGePoint3d start(-d, b, 0);
  OvGeVector3d dir(3, 0, 0);  // any length
  OvArray<ENTITY*> hits;
  OvArray<double> params;
  // Seed entries, to show that the ray test appends to the arrays and does not clear them.
  hits.append(nullptr);
  params.append(-1);
  ASSERT_EQ(modelerRayTestBody(start, dir, 0, s, hits, params), Vorn::eOK);
  ASSERT_EQ(hits.length(), 2) << "the entries there before are kept, the face once";
  EXPECT_EQ(hits[0], nullptr);
  EXPECT_TRUE(is_FACE(hits[1]));
  EXPECT_NEAR(params[1], d - std::sqrt(R * R - b * b), 1e-7);
  // The face test gives both crossings, in order.
  OvArray<ENTITY*> faceHits;
  OvArray<double> faceParams;
  ASSERT_EQ(modelerRayTestFace(start, dir, 0, static_cast<FACE*>(hits[1]), faceHits, faceParams), Vorn::eOK);
  ASSERT_EQ(faceHits.length(), 2);
  EXPECT_NEAR(faceParams[0], d - std::sqrt(R * R - b * b), 1e-7);
  EXPECT_NEAR(faceParams[1], d + std::sqrt(R * R - b * b), 1e-7);
  // A miss appends nothing.
  OvGePoint3d away(-d, R + 0.5, 0);
  ASSERT_EQ(modelerRayTestBody(away, dir, 0, s, hits, params), Vorn::eOK);
  EXPECT_EQ(hits.length(), 2);
  // A miss has its own status in the face test, whereas the body test above returns eOK and adds
  // nothing.
  EXPECT_EQ(modelerRayTestFace(away, dir, 0, static_cast<FACE*>(hits[1]), faceHits, faceParams), Vorn::eNotApplicable);
}

TEST_F(RayTests, TheNearestFaceIsTheEntryFaceAndThePickPointLiesOnIt) {
  BODY* b = box(2, 2, 2);
  // The box is centred on the origin with faces at z = 1 and z = -1, so a ray down from z = 10
  // meets them at 9 and 11.
  OvGePoint3d start(0.2, 0.3, 10);
  double t = -1;
  FACE* face = nullptr;
  ASSERT_EQ(modelerGetNearestFace(start, OvGeVector3d(0, 0, -1), b, t, face), Vorn::eOK);
  EXPECT_NEAR(t, 9, 1e-9) << "of the faces at 9 and 11, the nearer";
  ASSERT_NE(face, nullptr);
  EXPECT_NEAR(static_cast<PLANE*>(face->geometry())->root_point().z(), 1, 1e-12);
  OvGePoint3d p;
  ASSERT_EQ(modelerGetPointOnBodyNearestToPickPoint(b, OvGePoint3d(0.2, 0.3, 11), OvGeVector3d(0, 0, -1), p),
            Vorn::eOK);
  EXPECT_NEAR(p.distanceTo(OvGePoint3d(0.2, 0.3, 1)), 0, 1e-9);
  // The direction as passed: a longer one steps farther.
  ASSERT_EQ(modelerGetPointOnBodyNearestToPickPoint(b, OvGePoint3d(0.2, 0.3, 11), OvGeVector3d(0, 0, -2), p),
            Vorn::eOK);
  // The distance to the top face is 10, but it multiplies the direction as given: 11 + 10 * (-2) =
  // -9, which lies beyond the box. Callers who want a point on the body must pass a unit vector.
  EXPECT_NEAR(p.z, 11 - 20, 1e-9);
}

TEST_F(RayTests, AGrazedEdgeGivesItsLoopsFaceAndAGrazedVertexNothing) {
  BODY* b = box(2, 2, 2);
  // Through the edge x = 1, z = 1 only, from outside.
  OvGePoint3d start(2, 0.1, 0);
  OvGeVector3d dir(-1, 0, 1);
  OvArray<ENTITY*> hits;
  OvArray<double> params;
  ASSERT_EQ(modelerRayTestBody(start, dir, 0.001, b, hits, params), Vorn::eOK);
  ASSERT_EQ(hits.length(), 1);
  ASSERT_TRUE(is_EDGE(hits[0]));
  EXPECT_NEAR(params[0], std::sqrt(2.0), 1e-6);
  double t = 0;
  FACE* face = nullptr;
  ASSERT_EQ(modelerGetNearestFace(start, dir, b, t, face), Vorn::eOK);
  // An edge has no single face, so the answer is the one reached through the edge's own coedge and
  // loop.
  EXPECT_EQ(face, static_cast<EDGE*>(hits[0])->coedge()->loop()->face());
  EXPECT_NEAR(t, std::sqrt(2.0), 1e-6);
  // Through the corner (1, 1, 1) only.
  OvGePoint3d corner(2, 2, 0);
  OvGeVector3d toCorner(-1, -1, 1);
  // Emptied by hand because the ray test appends; otherwise the edge hit would still be at index
  // 0.
  hits.setLogicalLength(0);
  params.setLogicalLength(0);
  ASSERT_EQ(modelerRayTestBody(corner, toCorner, 0.001, b, hits, params), Vorn::eOK);
  ASSERT_EQ(hits.length(), 1);
  EXPECT_TRUE(is_VERTEX(hits[0]));
  face = nullptr;
  // Marker values: on failure t, face and, further down, p must come back as they went in.
  t = 7;
  EXPECT_EQ(modelerGetNearestFace(corner, toCorner, b, t, face), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(t, 7);
  OvGePoint3d p(5, 5, 5);
  EXPECT_EQ(modelerGetPointOnBodyNearestToPickPoint(b, corner, toCorner, p), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(p, OvGePoint3d(5, 5, 5));
}

TEST_F(RayTests, OnlyFacesEdgesAndVerticesAreKeptEachWithItsOwnParameter) {
  BODY* b = box(2, 2, 2);
  LOOP* loop = b->lump()->shell()->first_face()->loop();
  // Plants two extra hits in the next ray test: a loop, which must be dropped, and a second face,
  // which must be kept.
  standin::kernel::test::add_to_next_ray_test(loop, 0.5);
  standin::kernel::test::add_to_next_ray_test(b->lump()->shell()->first_face()->next_face(), 42);
  OvArray<ENTITY*> hits;
  OvArray<double> params;
  OvGePoint3d start(0, 0, 10);
  OvGeVector3d down(0, 0, -1);
  ASSERT_EQ(modelerRayTestBody(start, down, 0, b, hits, params), Vorn::eOK);
  ASSERT_EQ(hits.length(), 3);
  ASSERT_EQ(params.length(), 3);
  // Had the loop been dropped without its 0.5, the parameters would have shifted against their
  // entities and 0.5 would stand here.
  EXPECT_NEAR(params[0], 9, 1e-9);
  EXPECT_NEAR(params[1], 11, 1e-9);
  EXPECT_EQ(params[2], 42);
  for (int i = 0; i < hits.length(); ++i) EXPECT_TRUE(is_FACE(hits[i]));
}

TEST_F(RayTests, ABodysTestShapeIsKeptUntilTheBodyChanges) {
  BODY* b = box(2, 2, 2);
  OvArray<ENTITY*> hits;
  OvArray<double> params;
  OvGePoint3d start(0, 0, 10);
  OvGeVector3d down(0, 0, -1);
  // The counter runs on across tests, so only differences from this value mean anything.
  const int before = standin::kernel::test::ray_test_cache_builds();
  ASSERT_EQ(modelerRayTestBody(start, down, 0, b, hits, params), Vorn::eOK);
  ASSERT_EQ(modelerRayTestBody(start, down, 0, b, hits, params), Vorn::eOK);
  // Two tests of an unchanged body share one build.
  EXPECT_EQ(standin::kernel::test::ray_test_cache_builds(), before + 1);
  // Cut the top off: the ray now enters at z = 0.
  BODY* cut = ModelerTest::box(4, 4, 2);
  ASSERT_TRUE(api_apply_transf(cut, Yvk::translate_transf(vector(0, 0, 1))).ok());
  ASSERT_TRUE(api_subtract(cut, b).ok());
  double t = 0;
  FACE* face = nullptr;
  ASSERT_EQ(modelerGetNearestFace(start, down, b, t, face), Vorn::eOK);
  EXPECT_NEAR(t, 10, 1e-9);
  EXPECT_EQ(standin::kernel::test::ray_test_cache_builds(), before + 2);
  // A moved body is tested where it is.
  ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(0, 0, 3))).ok());
  ASSERT_EQ(modelerGetNearestFace(start, down, b, t, face), Vorn::eOK);
  // The remaining half, z = -1 to 0, now spans 2 to 3, so the top is 7 away.
  EXPECT_NEAR(t, 7, 1e-9);
}

TEST_F(RayTests, BadInputAndKernelFailuresGiveThePartsStatuses) {
  BODY* b = box(2, 2, 2);
  OvArray<ENTITY*> hits;
  OvArray<double> params;
  OvGePoint3d start(0, 0, 10);
  OvGeVector3d down(0, 0, -1);
  EXPECT_EQ(modelerRayTestBody(start, down, 0, nullptr, hits, params), Vorn::eInvalidInput);
  // A null face gets the same status as a miss, whereas a null body is invalid input.
  EXPECT_EQ(modelerRayTestFace(start, down, 0, nullptr, hits, params), Vorn::eNotApplicable);
  double t = 0;
  FACE* face = nullptr;
  EXPECT_EQ(modelerGetNearestFace(start, down, nullptr, t, face), Vorn::eInvalidInput);
  OvGePoint3d p;
  EXPECT_EQ(modelerGetPointOnBodyNearestToPickPoint(nullptr, start, down, p), Vorn::eInvalidInput);
  // Null arguments are turned down without a report; the kernel failures below do leave one.
  EXPECT_TRUE(sbtest::record().reported.empty());
  // A zero direction and a NaN start are refused by the kernel, reported once.
  OvGeVector3d zero(0, 0, 0);
  EXPECT_EQ(modelerRayTestBody(start, zero, 0, b, hits, params), Vorn::eGeneralModelingFailure);
  OvGePoint3d nan(std::nan(""), 0, 0);
  EXPECT_EQ(modelerGetNearestFace(nan, down, b, t, face), Vorn::eGeneralModelingFailure);
  // The list is not cleared in between, so the counts add up: two refusals here, then the injected
  // failure as the third.
  EXPECT_EQ(sbtest::record().reported.size(), 2u);
  standin::kernel::test::fail_next_call("api_ray_test_body", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerGetNearestFace(start, down, b, t, face), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(sbtest::record().reported.size(), 3u);
  // None of the failed calls appended a hit or set the face.
  EXPECT_EQ(hits.length(), 0);
  EXPECT_EQ(face, nullptr);
}

}  // namespace
