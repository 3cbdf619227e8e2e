// External curves and bounded surfaces over kernel curves, parameter-space
// curves and faces: own copies, evaluation, reversal and transforms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "host/geexternalboundedsurface.h"
#include "host/geexternalcurve2d.h"
#include "host/geexternalcurve3d.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve2d.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "kernel/pcurves.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"

namespace {

OvGePoint3d host(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }

// Resetting before each test and deleting the default stream's delta states after it keeps the
// bodies made or deleted in one test out of the next.
class ExternalGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::kernel::test::reset(); }
  void TearDown() override { delete_all_delta_states(get_default_stream(true), 0); }
};

}  // namespace

// Each kernel curve is deleted before its wrapper is examined, so the checks pass only if the
// wrapper works on a copy. Reversal and transforms are then judged by where the ends of the curve
// land.
TEST_F(ExternalGeometryTest, CurveHoldsItsOwnCopyOfTheKernelCurve) {
  struct Case {
    curve* kernel;
    interval limits;
  };
  const Case cases[] = {
      {new straight(position(1, 2, 3), unit_vector(1, 0, 0)), interval(0, 5)},
      {new ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 0.5), interval(0, M_PI)},
  };
  for (const Case& c : cases) {
    c.kernel->limit(c.limits);
    // The expected point has to be taken while the kernel curve is alive. For the line limited to
    // 0..5 it is the point at 2.5, which is (3.5, 2, 3).
    const position mid = c.kernel->eval_position(c.limits.mid_pt());
    OvGeExternalCurve3d external(c.kernel, OvGe::kSolidKernelEntity, true);
    delete c.kernel;
    ASSERT_TRUE(external.isDefined());
    EXPECT_TRUE(external.isOwnerOfCurve());
    OvGeInterval range;
    external.getInterval(range);
    // The limits are compared exactly because copying involves no arithmetic on them; only points
    // get a tolerance.
    EXPECT_EQ(range.lowerBound(), c.limits.start_pt());
    EXPECT_EQ(range.upperBound(), c.limits.end_pt());
    EXPECT_LT(external.evalPoint(c.limits.mid_pt()).distanceTo(host(mid)), 1e-12);

    OvGePoint3d start, end;
    external.getInterval(range, start, end);
    // Reversing a copy leaves the external curve as it was, so start and end still hold for the
    // transform checks below.
    OvGeExternalCurve3d reversed(external);
    reversed.reverseParam();
    OvGePoint3d rstart, rend;
    reversed.getInterval(range, rstart, rend);
    EXPECT_LT(rstart.distanceTo(end), 1e-9);
    EXPECT_LT(rend.distanceTo(start), 1e-9);

    // The scaling acts first and the translation second, so the line's start (1, 2, 3) goes to (2,
    // 4, 6) and then to (2, 4, 13).
    OvGeMatrix3d move = OvGeMatrix3d::translation(OvGeVector3d(0, 0, 7)) * OvGeMatrix3d::scaling(2);
    // The kernel's parameters (a line's are lengths) follow the mapped curve:
    // its ends are the old ends mapped.
    OvGeExternalCurve3d moved(external);
    moved.transformBy(move);
    OvGePoint3d mstart, mend;
    moved.getInterval(range, mstart, mend);
    EXPECT_LT(mstart.distanceTo(OvGePoint3d(start).transformBy(move)), 1e-9);
    EXPECT_LT(mend.distanceTo(OvGePoint3d(end).transformBy(move)), 1e-9);

    OvGeMatrix3d squash;
    // Halving y alone is not a uniform scaling. The wrapper must become undefined even for the
    // line, which runs along x and would keep its shape and length, so the outcome depends on the
    // matrix and not on the curve.
    squash.entry[1][1] = 0.5;
    moved.transformBy(squash);
    EXPECT_FALSE(moved.isDefined());
  }
  // Limited on one side: reversed and scaled, it stays so.
  straight ray(position(0, 0, 0), unit_vector(0, 1, 0));
  // For an interval that is finite below, only the limit 1 counts and the 0 after it is ignored.
  // The ray starts at (0, 1, 0), which scaling by 2 takes to (0, 2, 0).
  ray.limit(interval(interval_finite_below, 1, 0));
  OvGeExternalCurve3d half(&ray, OvGe::kSolidKernelEntity, true);
  half.transformBy(OvGeMatrix3d::scaling(2));
  OvGeInterval halfRange;
  half.getInterval(halfRange);
  EXPECT_TRUE(halfRange.isBoundedBelow() && !halfRange.isBoundedAbove());
  EXPECT_LT(half.evalPoint(halfRange.lowerBound()).distanceTo(OvGePoint3d(0, 2, 0)), 1e-12);
  // Reversal turns the lower bound into an upper one, so the same end point (0, 2, 0) is now
  // looked up at the other side.
  half.reverseParam();
  half.getInterval(halfRange);
  EXPECT_TRUE(halfRange.isBoundedAbove() && !halfRange.isBoundedBelow());
  EXPECT_LT(half.evalPoint(halfRange.upperBound()).distanceTo(OvGePoint3d(0, 2, 0)), 1e-12);

  straight line(position(0, 0, 0), unit_vector(0, 1, 0));
  // With false as the last argument the wrapper does not own the line. The line is declared first
  // and therefore outlives it.
  OvGeExternalCurve3d unlimited(&line, OvGe::kSolidKernelEntity, false);
  OvGeInterval range;
  unlimited.getInterval(range);
  EXPECT_TRUE(range.isUnBounded());
  EXPECT_FALSE(unlimited.isOwnerOfCurve());
  // An undefined entity kind gives an undefined wrapper even though the curve itself is valid.
  EXPECT_FALSE(OvGeExternalCurve3d(&line, OvGe::kExternalEntityUndefined, true).isDefined());
}

TEST_F(ExternalGeometryTest, ParamCurveGivesItsNurbFormAsItRuns) {
  par_pos pts[] = {par_pos(0, 0), par_pos(1, 2), par_pos(3, 2), par_pos(4, 0)};
  // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. Four equal knots at each end make the
  // spline start at (0, 0) and end at (4, 0), over the range 0..2.
  double knots[] = {0, 0, 0, 0, 2, 2, 2, 2};
  bs2_curve spline = bs2_curve_from_ctrlpts(3, 4, pts, nullptr, 8, knots);
  // The patch is the unit square in z = 0. The temporary arrays last until the end of this full
  // statement, so their pointers stay valid during the call.
  surface* plane = standin::kernel::test::make_bspline_surface(
      1, 1, 2, 2, std::array<double, 12>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}.data(),
      std::array<double, 4>{0, 0, 1, 1}.data(), std::array<double, 4>{0, 0, 1, 1}.data());
  for (bool negated : {false, true}) {
    pcurve p(spline, 0, *plane);
    // The offset belongs to the parameter curve and not to the spline, so a NURB form copied from
    // the spline alone would be off by (5, -1).
    p.set_offset(par_vec(5, -1));
    // Negating mirrors the range 0..2 to -2..0, so the curve now starts where it ended before.
    if (negated) p.negate();
    OvGeExternalCurve2d external(&p, OvGe::kSolidKernelEntity, true);
    OvGeNurbCurve2d nurb;
    ASSERT_TRUE(external.isNurbCurve(nurb));
    OvGeInterval range, nurbRange;
    external.getInterval(range);
    nurb.getInterval(nurbRange);
    EXPECT_EQ(range.lowerBound(), negated ? -2 : 0);
    EXPECT_EQ(nurbRange.lowerBound(), range.lowerBound());
    EXPECT_EQ(nurbRange.upperBound(), range.upperBound());
    for (double f : {0.0, 0.25, 0.5, 1.0}) {
      // The range is 2 long in both passes, so f runs from end to end: 0, 0.5, 1, 2 forward and
      // -2, -1.5, -1, 0 negated. Comparing at equal t checks the parametrisation as well as the
      // shape.
      const double t = range.lowerBound() + 2 * f;
      const par_pos want = p.eval_position(t);
      EXPECT_NEAR(external.evalPoint(t).x, want.u, 1e-12);
      EXPECT_NEAR(external.evalPoint(t).y, want.v, 1e-12);
      EXPECT_LT(nurb.evalPoint(t).distanceTo(external.evalPoint(t)), 1e-12) << t;
    }
    OvGeMatrix2d shift;
    // The third column of the 2D matrix holds the translation, so x moves by 3 and y stays.
    shift.entry[0][2] = 3;
    OvGePoint2d before = external.evalPoint(range.lowerBound());
    external.transformBy(shift);
    EXPECT_LT(external.evalPoint(range.lowerBound()).distanceTo(OvGePoint2d(before.x + 3, before.y)), 1e-12);
  }
  OvGeNurbCurve2d untouched;
  EXPECT_FALSE(OvGeExternalCurve2d().isNurbCurve(untouched));
  // Both passes build their curves on this spline and plane, so these are released only after the
  // loop.
  bs2_curve_delete(spline);
  delete plane;
}

TEST_F(ExternalGeometryTest, BoundedSurfaceFollowsItsFaceAndTransforms) {
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_cuboid(10, 10, 10, b).ok());
  FACE* face = b->lump()->shell()->first_face();
  ENTITY_LIST edges, vertices;
  face_edge_vert(face, edges, vertices);
  // Vertices 0 and 2 must lie diagonally across the square face, as their midpoint serves as its
  // centre. The positions are read here because the body is deleted before the checks.
  const position corner = static_cast<VERTEX*>(vertices[0])->geometry()->coords();
  const position opposite = static_cast<VERTEX*>(vertices[2])->geometry()->coords();
  const position centre((corner.x() + opposite.x()) / 2, (corner.y() + opposite.y()) / 2,
                        (corner.z() + opposite.z()) / 2);
  OvGeExternalBoundedSurface external(face, OvGe::kSolidKernelEntity, true);
  api_del_entity(b);
  ASSERT_TRUE(external.isDefined());
  EXPECT_TRUE(external.isOn(host(centre)));
  EXPECT_TRUE(external.isOn(host(corner)));
  // Beyond the corner on the face's plane.
  EXPECT_FALSE(external.isOn(host(corner + (corner - centre))));
  OvGeInterval u, v;
  external.getEnvelope(u, v);
  // The plane's parameters are lengths, so a face of the cube with side 10 spans 10 in both
  // directions.
  EXPECT_NEAR(u.length(), 10, 1e-9);
  EXPECT_NEAR(v.length(), 10, 1e-9);

  // The transform is applied to a second copy, and the first must still find the old centre on
  // itself afterwards; shared geometry would fail that check.
  OvGeExternalBoundedSurface copied(external);
  const OvGeMatrix3d up = OvGeMatrix3d::translation(OvGeVector3d(0, 0, 100));
  copied.transformBy(up);
  EXPECT_TRUE(copied.isOn(host(centre).transformBy(up)));
  EXPECT_FALSE(copied.isOn(host(centre)));
  EXPECT_TRUE(external.isOn(host(centre)));
  // Going from point to parameters and back must return the same point, which shows that both
  // directions follow the transform.
  EXPECT_LT(copied.evalPoint(copied.paramOf(host(centre).transformBy(up))).distanceTo(host(centre).transformBy(up)),
            1e-9);

  OvGeMatrix3d squash;
  // Stretching z alone is not a uniform scaling, so the surface becomes undefined. Asking it about
  // a point must still work and give false.
  squash.entry[2][2] = 3;
  copied.transformBy(squash);
  EXPECT_FALSE(copied.isDefined());
  EXPECT_FALSE(copied.isOn(host(centre)));
}
