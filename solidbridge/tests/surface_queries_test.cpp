// Surface queries and evaluation on the faces of primitives against their
// closed forms, and the face queries built on them.
#include <cmath>
#include <numbers>

#include "solidbridge/modlSurface.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The helpers pick a face by its surface kind or by its normal instead of by index, so the tests
// do not depend on the order in which the kernel lists faces.
class SurfaceQueries : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Sends error reports to sbtest::record(), where the tests of failing kernel calls count them
    // and read their text.
    modelerSetErrFunc(sbtest::reportError);
  }
  // The first face of the body whose surface has the identity (level 2).
  static FACE* faceOf(BODY* b, int type) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
      auto* f = static_cast<FACE*>(faces[i]);
      // The geometry is checked first, since identity() is called through it. A cylinder's side
      // has to be asked for as CONE_TYPE. When nothing matches the result is null, which a test
      // should check before using the face.
      if (f->geometry() && f->geometry()->identity(2) == type) return f;
    }
    return nullptr;
  }
  // The box face whose plane normal is n.
  static FACE* boxFace(BODY* b, const vector& n) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
      auto* f = static_cast<FACE*>(faces[i]);
      // The cast is unchecked, so the body may have planar faces only, as a box does.
      auto* p = static_cast<PLANE*>(f->geometry());
      vector fn = p->normal();
      // The plane's normal belongs to the surface. A reversed face points the other way, so the
      // normal is turned before comparing; without this a reversed face would be found under the
      // opposite direction.
      if (f->sense() == REVERSED) fn = -fn;
      if ((fn - n).len() < 1e-9) return f;
    }
    return nullptr;
  }
};

TEST_F(SurfaceQueries, ASphereMatchesItsClosedForms) {
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  ASSERT_NE(f, nullptr);
  OvGePoint3d p;
  OvGeVector3d du, dv;
  ASSERT_EQ(modelerSurfaceEvaluate(f, 0.3, 0.2, p, du, dv), Vorn::eOK);
  EXPECT_NEAR(OvGeVector3d(p.x, p.y, p.z).length(), 1, 1e-12);
  // The sphere is centred on the origin, so the point read as a vector is the radius, and a
  // tangent must be perpendicular to it.
  EXPECT_NEAR(du.dotProduct(OvGeVector3d(p.x, p.y, p.z)), 0, 1e-12);
  OvGeVector3d n;
  ASSERT_EQ(modelerSurfaceGetNormal(f, p, n), Vorn::eOK);
  EXPECT_NEAR(n.dotProduct(OvGeVector3d(p.x, p.y, p.z)), 1, 1e-9) << "outward";
  OvGeVector3d d1, d2;
  double k1 = 0, k2 = 0;
  ASSERT_EQ(modelerSurfaceGetPricipleCurvature(f, p, d1, k1, d2, k2), Vorn::eOK);
  EXPECT_NEAR(k1, -1, 1e-9) << "signed by the outward normal";
  EXPECT_NEAR(k2, -1, 1e-9);
  // Cleared so that the overload taking parameters cannot pass on values left by the overload
  // taking a point.
  k1 = k2 = 0;
  ASSERT_EQ(modelerSurfaceGetPricipleCurvature(f, 0.3, 0.2, d1, k1, d2, k2), Vorn::eOK);
  EXPECT_NEAR(k1, -1, 1e-9);
  // Here v = 5.0 lies well past the sphere's upper end of pi / 2, about 1.57, so the query reports
  // the range error although the face is valid.
  EXPECT_EQ(modelerSurfaceGetPricipleCurvature(f, 0.3, 5.0, d1, k1, d2, k2), Vorn::eOutOfRange);
  OvGePoint3d foot;
  ASSERT_EQ(modelerSurfaceGetClosestPoint(f, OvGePoint3d(3, 0, 0), foot), Vorn::eOK);
  EXPECT_NEAR(foot.x, 1, 1e-9);
  bool on = false;
  ASSERT_EQ(modelerSurfaceTestPoint(f, foot, on), Vorn::eOK);
  EXPECT_TRUE(on);
  ASSERT_EQ(modelerSurfaceTestPoint(f, OvGePoint3d(3, 0, 0), on), Vorn::eOK);
  EXPECT_FALSE(on);
  double period = 0;
  ASSERT_EQ(modelerSurfaceGetPeriodInU(f, period), Vorn::eOK);
  EXPECT_NEAR(period, 2 * kPi, 1e-12);
}

TEST_F(SurfaceQueries, ACylinderHasCurvaturesOneOverRAndZeroAndAPeriod) {
  FACE* f = faceOf(cylinder(), CONE_TYPE);
  ASSERT_NE(f, nullptr);
  OvGeVector3d d1, d2;
  double k1 = -1, k2 = -1;
  ASSERT_EQ(modelerSurfaceGetPricipleCurvature(f, OvGePoint3d(1, 0, 0.5), d1, k1, d2, k2), Vorn::eOK);
  // The first curvature belongs to the direction around the cylinder, 1 / radius = 1 with its sign
  // left open; the second belongs to the straight direction. The test relies on this order when it
  // takes d2 as the axis.
  EXPECT_NEAR(std::fabs(k1), 1, 1e-9);
  EXPECT_NEAR(k2, 0, 1e-9);
  const OvGeVector3d straight = d2;
  EXPECT_NEAR(std::fabs(straight.z), 1, 1e-9) << "the straight direction is the axis";
  // Each flag starts opposite to the expected answer, so a query that returned eOK without writing
  // would be noticed.
  bool closed = false, c1 = false, parametric = false, planar = true;
  EXPECT_EQ(modelerSurfaceIsClosedInU(f, closed), Vorn::eOK);
  EXPECT_TRUE(closed);
  EXPECT_EQ(modelerSurfaceC1ContinuousInU(f, c1), Vorn::eOK);
  EXPECT_TRUE(c1);
  EXPECT_EQ(modelerSurfaceIsParametric(f, parametric), Vorn::eOK);
  EXPECT_TRUE(parametric);
  OvGePoint3d root(7, 7, 7);
  OvGeVector3d normal(7, 7, 7);
  EXPECT_EQ(modelerSurfaceIsPlanar(f, planar, root, normal), Vorn::eOK);
  EXPECT_FALSE(planar);
  EXPECT_EQ(root, OvGePoint3d(0, 0, 0)) << "written though not planar";
  bool nurbs = true;
  EXPECT_EQ(modelerSurfaceIsNurbsSurface(f, nurbs), Vorn::eOK);
  EXPECT_FALSE(nurbs);
  double u = 0, v = 0;
  // The parameters themselves are not checked, since they depend on how the surface is laid out.
  // What must hold is the round trip: evaluating them gives the same point back.
  ASSERT_EQ(modelerSurfaceGetParameter(f, OvGePoint3d(0, 1, 0.25), u, v), Vorn::eOK);
  OvGePoint3d back;
  ASSERT_EQ(modelerSurfaceEvaluatePoint(f, u, v, back), Vorn::eOK);
  EXPECT_NEAR(back.distanceTo(OvGePoint3d(0, 1, 0.25)), 0, 1e-9);
}

TEST_F(SurfaceQueries, DerivativesToAnOrderAreAppendedInTheKernelsOrder) {
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  for (int n : {1, 2, 3}) {
    OvArray<OvGeVector3d> d;
    OvGePoint3d p;
    ASSERT_EQ(modelerSurfaceEvaluate(f, 0.4, 0.3, n, p, d), Vorn::eOK);
    // Order k has k + 1 partial derivatives, so orders 1 to n give 2 + 3 + ... + (n + 1) = n(n +
    // 3) / 2 vectors: 2, 5 and 9 for n = 1, 2 and 3.
    EXPECT_EQ(d.length(), n * (n + 3) / 2);
    ASSERT_EQ(modelerSurfaceEvaluate(f, 0.4, 0.3, n, p, d), Vorn::eOK);
    // The second call adds to the same array instead of clearing it, which doubles the count: 18
    // for n = 3. A caller reusing an array must empty it or work out its own offset.
    EXPECT_EQ(d.length(), n * (n + 3));
  }
  // The second derivatives match the five-vector overload.
  OvArray<OvGeVector3d> d;
  OvGePoint3d p, q;
  OvGeVector3d du, dv, duu, duv, dvv;
  ASSERT_EQ(modelerSurfaceEvaluate(f, 0.4, 0.3, 2, p, d), Vorn::eOK);
  ASSERT_EQ(modelerSurfaceEvaluate(f, 0.4, 0.3, q, du, dv, duu, duv, dvv), Vorn::eOK);
  // Fixes the layout callers index by: first the two first derivatives, then duu, duv and dvv.
  EXPECT_TRUE(d[0].isEqualTo(du) && d[1].isEqualTo(dv) && d[2].isEqualTo(duu) && d[3].isEqualTo(duv) &&
              d[4].isEqualTo(dvv));
  // Sphere of radius 1 at (u, v): duu = -cos v (cos u, sin u, 0).
  EXPECT_NEAR(duu.x, -std::cos(0.3) * std::cos(0.4), 1e-12);
}

TEST_F(SurfaceQueries, AnOrderOutsideOneToTheKernelsHighestIsRefusedBeforeAnyBuffer) {
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  OvArray<OvGeVector3d> d;
  OvGePoint3d p(5, 5, 5);
  // The order must be checked before a size is worked out from it. For 100000 the product n(n + 3)
  // is already about 1e10, beyond a 32-bit int, and for the largest int the addition alone
  // overflows.
  for (int n : {0, -1, surface_max_eval_order + 1, 100000, 2147483647}) {
    EXPECT_EQ(modelerSurfaceEvaluate(f, 0, 0, n, p, d), Vorn::eInvalidInput) << n;
    EXPECT_EQ(d.length(), 0);
    EXPECT_EQ(p, OvGePoint3d(5, 5, 5));
  }
  // The highest order itself is still allowed, so the limit is inclusive; the loop above starts
  // one past it.
  EXPECT_EQ(modelerSurfaceEvaluate(f, 0, 0, surface_max_eval_order, p, d), Vorn::eOK);
}

TEST_F(SurfaceQueries, ParametersAreClampedIntoTheOwnRanges) {
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  OvGePoint3d inside, atEnd, clamped;
  // v runs from -pi/2 to pi/2 on a sphere; within 1e-6 counts as inside.
  EXPECT_EQ(modelerSurfaceEvaluatePoint(f, 0, kPi / 2 + 5e-7, inside), Vorn::eOK);
  // The point is written even though the status is eOutOfRange: it is the one at the nearest end
  // of the range, here the pole at z = 1. A caller may therefore use it despite the error.
  EXPECT_EQ(modelerSurfaceEvaluatePoint(f, 0, kPi / 2 + 0.5, clamped), Vorn::eOutOfRange);
  EXPECT_EQ(modelerSurfaceEvaluatePoint(f, 0, kPi / 2, atEnd), Vorn::eOK);
  EXPECT_NEAR(clamped.distanceTo(atEnd), 0, 1e-12);
  EXPECT_NEAR(atEnd.z, 1, 1e-12);
  OvGeVector3d n;
  // The u range starts at 0, and -1.0 is reported as outside it. The parameter is not wrapped
  // round by the period of 2 pi.
  EXPECT_EQ(modelerSurfaceGetNormal(f, -1.0, 0, n), Vorn::eOutOfRange);
  // A cylinder's axial direction is unbounded: nothing clamps there.
  FACE* side = faceOf(cylinder(), CONE_TYPE);
  OvGePoint3d near, far;
  EXPECT_EQ(modelerSurfaceEvaluatePoint(side, 0, 0, near), Vorn::eOK);
  EXPECT_EQ(modelerSurfaceEvaluatePoint(side, 0, 1000, far), Vorn::eOK);
  // On this cylinder of radius 1 a step of 1000 in v moves 1000 along the axis. The absolute value
  // leaves open which way v runs.
  EXPECT_NEAR(std::fabs(far.z - near.z), 1000, 1e-9);
}

TEST_F(SurfaceQueries, AnInfinitePlaneEvaluatesAnywhereAndHasNoBound) {
  BODY* b = box(2, 2, 2);
  FACE* top = boxFace(b, vector(0, 0, 1));
  ASSERT_NE(top, nullptr);
  OvGePoint3d p;
  // The face is only 2 wide, but evaluation works on its surface, and a plane has no ends to clamp
  // to.
  EXPECT_EQ(modelerSurfaceEvaluatePoint(top, 1e6, -1e6, p), Vorn::eOK);
  OvGeBoundBlock3d block;
  // The bound too is asked of the surface, not the face, so an endless plane has none, even though
  // the face on it is finite.
  EXPECT_EQ(modelerSurfaceGetBound(top, block), Vorn::eOutOfRange);
  // Its ranges fall back to the face's parameter box: 2 wide.
  OvGeInterval u, v;
  ASSERT_EQ(modelerSurfaceGetURange(top, u), Vorn::eOK);
  ASSERT_EQ(modelerSurfaceGetVRange(top, v), Vorn::eOK);
  EXPECT_NEAR(u.length(), 2, 1e-9);
  EXPECT_NEAR(v.length(), 2, 1e-9);
  bool planar = false;
  OvGePoint3d root;
  OvGeVector3d normal;
  ASSERT_EQ(modelerSurfaceIsPlanar(top, planar, root, normal), Vorn::eOK);
  EXPECT_TRUE(planar);
  EXPECT_NEAR(normal.z, 1, 1e-12) << "the face's normal";
  EXPECT_NEAR(root.z, 1, 1e-12);
}

TEST_F(SurfaceQueries, ASphereHasABoundAndItsOwnRanges) {
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  OvGeBoundBlock3d block;
  ASSERT_EQ(modelerSurfaceGetBound(f, block), Vorn::eOK);
  EXPECT_NEAR(block.minPoint().x, -1, 1e-7);
  EXPECT_NEAR(block.maxPoint().z, 1, 1e-7);
  OvGeInterval u;
  ASSERT_EQ(modelerSurfaceGetURange(f, u), Vorn::eOK);
  EXPECT_NEAR(u.upperBound() - u.lowerBound(), 2 * kPi, 1e-12);
}

TEST_F(SurfaceQueries, TheRangeFallbackReportsAFailedParameterBox) {
  // The surface of the side has no end in v, so the range query must fall back to the face's
  // parameter box, the call that is made to fail next.
  FACE* side = faceOf(cylinder(), CONE_TYPE);
  standin::kernel::test::fail_next_call("QVR_QUERY::param_range", sbtest::code(get_kernel_api_errmod(), 2));
  // Values unlike any real answer: the lower bound still being 5 shows that a failed query leaves
  // the interval alone.
  OvGeInterval v(5.0, 6.0);
  EXPECT_EQ(modelerSurfaceGetVRange(side, v), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(v.lowerBound(), 5);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Cannot get the v range.\n");
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlSurface.cpp");
  // Its u range is the surface's own.
  OvGeInterval u;
  EXPECT_EQ(modelerSurfaceGetURange(side, u), Vorn::eOK);
  EXPECT_NEAR(u.length(), 2 * kPi, 1e-12);
}

TEST_F(SurfaceQueries, KernelIntervalsOfEachKindBecomeHostIntervals) {
  // The 0 given for an open end is only a filler. The checks below read a bound only where the
  // flag says that it exists.
  struct Case {
    interval range;
    bool below, above;
  } cases[] = {{interval(1, 2), true, true},
               {interval(interval_finite_below, 1, 0), true, false},
               {interval(interval_finite_above, 0, 2), false, true},
               {interval(interval_infinite, 0, 0), false, false}};
  for (const Case& c : cases) {
    const OvGeInterval r = toOvGeInterval(c.range);
    EXPECT_EQ(r.isBoundedBelow(), c.below);
    EXPECT_EQ(r.isBoundedAbove(), c.above);
    if (c.below) { EXPECT_EQ(r.lowerBound(), 1); }
    if (c.above) { EXPECT_EQ(r.upperBound(), 2); }
    EXPECT_EQ(r.tolerance(), 1e-6);
  }
}

TEST_F(SurfaceQueries, AReversedFaceNegatesNormalsNotCurvatures) {
  BODY* b = sphere();
  FACE* f = faceOf(b, SPHERE_TYPE);
  OvGePoint3d p(0, 0, 1);
  OvGeVector3d before, after, byParams, d1, d2;
  double k1 = 0, k2 = 0;
  ASSERT_EQ(modelerSurfaceGetNormal(f, p, before), Vorn::eOK);
  // Reversing changes the sense of the face, not the surface under it. That is why the normals
  // turn round below while the curvature keeps its sign.
  ASSERT_TRUE(api_reverse_face(f).ok());
  ASSERT_EQ(modelerSurfaceGetNormal(f, p, after), Vorn::eOK);
  EXPECT_TRUE(after.isEqualTo(-before));
  ASSERT_EQ(modelerSurfaceGetNormal(f, 0.5, 0.5, byParams), Vorn::eOK);
  OvGePoint3d q;
  modelerSurfaceEvaluatePoint(f, 0.5, 0.5, q);
  // The normal found by parameters must follow the sense of the face as well: on the unit sphere
  // its product with the point is now -1.
  EXPECT_NEAR(byParams.dotProduct(OvGeVector3d(q.x, q.y, q.z)), -1, 1e-9);
  ASSERT_EQ(modelerSurfaceGetPricipleCurvature(f, OvGePoint3d(1, 0, 0), d1, k1, d2, k2), Vorn::eOK);
  EXPECT_NEAR(k1, -1, 1e-9) << "the surface's own";
}

TEST_F(SurfaceQueries, NullFacesAreInvalidInputWithOutputsUntouched) {
  // The outputs hold recognisable values so that the checks after the calls can show that a null
  // face changes none of them.
  OvGePoint3d p(9, 9, 9);
  OvGeVector3d v(9, 9, 9);
  bool flag = true;
  double d = 9;
  OvGeInterval range(1.0, 2.0);
  OvGeBoundBlock3d block;
  EXPECT_EQ(modelerSurfaceEvaluatePoint(nullptr, 0, 0, p), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSurfaceGetNormal(nullptr, p, v), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSurfaceIsClosedInV(nullptr, flag), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSurfaceGetPeriodInV(nullptr, d), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSurfaceGetURange(nullptr, range), Vorn::eInvalidInput);
  EXPECT_EQ(modelerSurfaceGetBound(nullptr, block), Vorn::eInvalidInput);
  EXPECT_EQ(p, OvGePoint3d(9, 9, 9));
  EXPECT_TRUE(flag);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(range.upperBound(), 2);
  // A NaN point answers without a crash.
  FACE* f = faceOf(sphere(), SPHERE_TYPE);
  const double nan = std::nan("");
  // The flag is still true here, so the false below was really written. Comparisons with NaN are
  // false, so the answer has to come out as not on the surface.
  EXPECT_EQ(modelerSurfaceTestPoint(f, OvGePoint3d(nan, 0, 0), flag), Vorn::eOK);
  EXPECT_FALSE(flag);
}

// --- face queries -----------------------------------------------------------------

TEST_F(SurfaceQueries, FaceCentresOfSpheresAndToriOnly) {
  BODY* t = nullptr;
  ASSERT_TRUE(api_make_torus(3, 1, t).ok());
  keep(t);
  OvGePoint3d c(9, 9, 9);
  ASSERT_EQ(modelerGetFaceCenter(faceOf(sphere(), SPHERE_TYPE), c), Vorn::eOK);
  EXPECT_EQ(c, OvGePoint3d(0, 0, 0));
  c = OvGePoint3d(9, 9, 9);
  // The side of a cylinder has no single centre point, so it is refused and the output keeps its
  // 9s.
  EXPECT_EQ(modelerGetFaceCenter(faceOf(cylinder(), CONE_TYPE), c), Vorn::eInvalidInput);
  EXPECT_EQ(c, OvGePoint3d(9, 9, 9));
  EXPECT_EQ(modelerGetFaceCenter(nullptr, c), Vorn::eInvalidInput);
  ASSERT_EQ(modelerGetFaceCenter(faceOf(t, TORUS_TYPE), c), Vorn::eOK);
  EXPECT_NEAR(c.distanceTo(OvGePoint3d(0, 0, 0)), 0, 1e-9);
}

TEST_F(SurfaceQueries, CentresOfGravityOfADiscACylinderSideAndAHemisphereLeaveTheBodyAsItWas) {
  BODY* cyl = cylinder();  // radius 1, z from -1 to 1
  // Counted before and after, because finding a centre of gravity works on a copy: the body asked
  // about must keep its faces and edges.
  const auto before = standin::kernel::test::count_entities(cyl);
  ENTITY_LIST faces;
  api_get_faces(cyl, faces);
  int seen = 0;
  for (int i = 0; i < faces.count(); ++i) {
    auto* f = static_cast<FACE*>(faces[i]);
    OvGePoint3d g(9, 9, 9);
    ASSERT_EQ(modelerGetFaceCenterofGravity(f, g), Vorn::eOK);
    if (is_PLANE(f->geometry())) {
      EXPECT_NEAR(std::hypot(g.x, g.y), 0, 1e-9) << "a disc's middle";
      EXPECT_NEAR(std::fabs(g.z), 1, 1e-9);
      OvGePoint3d planar;
      EXPECT_EQ(modelerGetPlanarFaceCenter(f, planar), Vorn::eOK);
      EXPECT_NEAR(planar.distanceTo(g), 0, 1e-9);
    } else {
      // For the curved side the centre of gravity is not on the face at all, but on the axis
      // inside it. Callers must not take the result for a point of the surface.
      EXPECT_NEAR(g.distanceTo(OvGePoint3d(0, 0, 0)), 0, 1e-9) << "the axis midpoint";
      OvGePoint3d planar(9, 9, 9);
      EXPECT_EQ(modelerGetPlanarFaceCenter(f, planar), Vorn::eInvalidInput);
    }
    ++seen;
  }
  EXPECT_EQ(seen, 3);
  const auto after = standin::kernel::test::count_entities(cyl);
  EXPECT_EQ(after.faces, before.faces);
  EXPECT_EQ(after.edges, before.edges);
  // A hemisphere: the sphere cut by a box at z >= 0; its curved face's
  // centre is R/2 up the axis.
  BODY* s = sphere();
  BODY* cut = ModelerTest::box(4, 4, 2);
  // The box is 2 high around the origin, so moving it up by 1 makes it span z from 0 to 2. The
  // intersection is then read from s, the second argument.
  ASSERT_TRUE(api_apply_transf(cut, Yvk::translate_transf(vector(0, 0, 1))).ok());
  ASSERT_TRUE(api_intersect(cut, s).ok());
  OvGePoint3d g;
  ASSERT_EQ(modelerGetFaceCenterofGravity(faceOf(s, SPHERE_TYPE), g), Vorn::eOK);
  // A band of a sphere has an area proportional to its height, so the mean height of the curved
  // face is the middle of 0 and 1.
  EXPECT_NEAR(g.z, 0.5, 1e-6);
  EXPECT_NEAR(std::hypot(g.x, g.y), 0, 1e-6);
}

TEST_F(SurfaceQueries, AFailedSheetOfTheCopyIsReportedAndNothingIsLeft) {
  BODY* b = box();
  FACE* f = boxFace(b, vector(0, 0, 1));
  // A sheet that did not come is not reported; the other failures once.
  const struct {
    // The kernel function made to fail, matched by this name, with the number of error reports
    // expected from it.
    const char* failing;
    size_t reports;
  } cases[] = {{"api_sheet_from_ff", 0}, {"QVR_MASSPROP::compute_surface_cog", 1}, {"api_copy_entity", 1}};
  const int faces = standin::kernel::test::count_entities(b).faces;
  for (const auto& [failing, reports] : cases) {
    // Emptied for each case, so that the count below belongs to this failure alone.
    sbtest::record().reported.clear();
    standin::kernel::test::fail_next_call(failing, sbtest::code(get_kernel_api_errmod(), 2));
    OvGePoint3d g(9, 9, 9);
    const Vorn::ErrorStatus s = modelerGetFaceCenterofGravity(f, g);
    EXPECT_NE(s, Vorn::eOK) << failing;
    EXPECT_EQ(g, OvGePoint3d(9, 9, 9));
    EXPECT_EQ(sbtest::record().reported.size(), reports) << failing;
  }
  // After three failed attempts the original body still has all its faces, and the call that
  // follows shows that the same face pointer still works.
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, faces);
  OvGePoint3d g;
  ASSERT_EQ(modelerGetFaceCenterofGravity(f, g), Vorn::eOK);
  EXPECT_NEAR(g.distanceTo(OvGePoint3d(0, 0, 0.5)), 0, 1e-9);
}

TEST_F(SurfaceQueries, FaceNormalsOfPlanesIgnoreThePointAndAReversedFaceNegatesThem) {
  BODY* b = box();
  FACE* top = boxFace(b, vector(0, 0, 1));
  OvGeVector3d n;
  ASSERT_EQ(modelerGetFaceNormal(top, OvGePoint3d(100, 100, 100), n), Vorn::eOK);
  EXPECT_TRUE(n.isEqualTo(OvGeVector3d(0, 0, 1)));
  ASSERT_TRUE(api_reverse_face(top).ok());
  ASSERT_EQ(modelerGetFaceNormal(top, OvGePoint3d(-5, 3, 0), n), Vorn::eOK);
  EXPECT_TRUE(n.isEqualTo(OvGeVector3d(0, 0, -1)));
  FACE* s = faceOf(sphere(), SPHERE_TYPE);
  // The point lies off the sphere, at twice its radius. The normal is that of the surface point
  // nearest to it, (0, 1, 0).
  ASSERT_EQ(modelerGetFaceNormal(s, OvGePoint3d(0, 2, 0), n), Vorn::eOK);
  EXPECT_TRUE(n.isEqualTo(OvGeVector3d(0, 1, 0)));
  EXPECT_EQ(modelerGetFaceNormal(nullptr, OvGePoint3d(), n), Vorn::eInvalidInput);
}

TEST_F(SurfaceQueries, AHelpPointLiesInTheMiddleOfTheFirstFacesRanges) {
  BODY* s = sphere();
  OvGePoint3d p;
  FACE* f = nullptr;
  ASSERT_EQ(modelerGetFaceHelpPoint(s, p, f), Vorn::eOK);
  // The face returned is the body's own, not a copy, so comparing pointers is enough.
  EXPECT_EQ(f, faceOf(s, SPHERE_TYPE));
  // u from 0 to 2 pi, v from -pi/2 to pi/2: the point at (pi, 0).
  EXPECT_NEAR(p.distanceTo(OvGePoint3d(-1, 0, 0)), 0, 1e-9);
  EXPECT_EQ(modelerGetFaceHelpPoint(nullptr, p, f), Vorn::eInvalidInput);
  // A wire body has no faces to take a point from, and is refused in the same way as null.
  BODY* wire = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerGetFaceHelpPoint(wire, p, f), Vorn::eInvalidInput);
}

}  // namespace
