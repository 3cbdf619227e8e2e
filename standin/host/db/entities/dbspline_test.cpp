// The spline and 3D polyline entities: shape, extents, snaps and the curve
// intersections that go through sampling and refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/db3dpolyline.h"
#include "host/dbellipse.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"

namespace {

// The parabola y = x(2 - x) from (0, 0) to (2, 0): the clamped quadratic
// B-spline with control points (0, 0), (1, 2), (2, 0).
std::unique_ptr<OvDbSpline> parabola() {
  OvGePoint3dArray points;
  points.append(OvGePoint3d(0, 0, 0));
  points.append(OvGePoint3d(1, 2, 0));
  points.append(OvGePoint3d(2, 0, 0));
  OvArray<double> knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.append(k);
  return std::make_unique<OvDbSpline>(2, false, false, false, points, knots, OvArray<double>());
}

TEST(HostSpline, ShapeExtentsAndSnaps) {
  auto spline = parabola();
  ASSERT_FALSE(spline->isNull());
  OvGePoint3d mid;
  ASSERT_EQ(spline->getPointAtParam(0.5, mid), Vorn::eOK);
  EXPECT_NEAR(mid.y, 1.0, 1e-12);  // the curve's top is half way to the middle control point
  OvDbExtents box;
  ASSERT_EQ(spline->getGeomExtents(box), Vorn::eOK);
  EXPECT_NEAR(box.maxPoint().y, 1.0, 1e-9);
  EXPECT_NEAR(box.maxPoint().x, 2.0, 1e-12);
  OvGePoint3dArray snaps;
  OvDbIntArray ids;
  spline->getOsnapPoints(OvDb::kOsModeEnd, 0, OvGePoint3d(), OvGePoint3d(), OvGeMatrix3d(), snaps, ids);
  ASSERT_EQ(snaps.length(), 2);
  EXPECT_TRUE(snaps[1].isEqualTo(OvGePoint3d(2, 0, 0)));

  OvGePoint3dArray few;
  few.append(OvGePoint3d());
  EXPECT_TRUE(OvDbSpline(3, false, false, false, few, OvArray<double>(), OvArray<double>()).isNull());
}

TEST(HostSpline, IntersectsLinesAndEllipsesPlainAndProjected) {
  auto spline = parabola();
  OvDbLine line(OvGePoint3d(-1, 0.5, 0), OvGePoint3d(3, 0.5, 0));
  OvGePoint3dArray points;
  ASSERT_EQ(spline->intersectWith(&line, OvDb::kOnBothOperands, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  for (const OvGePoint3d& p : points) EXPECT_NEAR(p.y, 0.5, 1e-9);
  EXPECT_NEAR(points[0].x + points[1].x, 2.0, 1e-9);

  // The same line raised to z = 4 meets the spline only seen along z; the
  // points are the spline's.
  OvDbLine raised(OvGePoint3d(-1, 0.5, 4), OvGePoint3d(3, 0.5, 4));
  points.removeAll();
  ASSERT_EQ(spline->intersectWith(&raised, OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_TRUE(points.isEmpty());
  ASSERT_EQ(spline->intersectWith(&raised, OvDb::kOnBothOperands, OvGePlane(), points), Vorn::eOK);
  ASSERT_EQ(points.length(), 2);
  EXPECT_NEAR(points[0].z, 0, 1e-12);

  OvDbEllipse ellipse(OvGePoint3d(1, 0, 0), OvGeVector3d::kZAxis, OvGeVector3d(2, 0, 0), 0.25, 0, 2 * M_PI);
  points.removeAll();
  ASSERT_EQ(ellipse.intersectWith(spline.get(), OvDb::kOnBothOperands, points), Vorn::eOK);
  EXPECT_EQ(points.length(), 2);
}

TEST(HostThreeDPolyline, SegmentsSplinesExtentsAndSnaps) {
  OvGePoint3dArray vertices;
  vertices.append(OvGePoint3d(0, 0, 0));
  vertices.append(OvGePoint3d(2, 0, 1));
  vertices.append(OvGePoint3d(2, 2, 2));
  OvDb3dPolyline simple(OvDb::k3dSimplePoly, vertices, true);
  OvDbExtents box;
  ASSERT_EQ(simple.getGeomExtents(box), Vorn::eOK);
  EXPECT_EQ(box.maxPoint().z, 2);
  OvDbSpline* none = nullptr;
  EXPECT_EQ(simple.getSpline(none), Vorn::eNotApplicable);
  OvGePoint3dArray snaps;
  OvDbIntArray ids;
  simple.getOsnapPoints(OvDb::kOsModeMid, 0, OvGePoint3d(2, 1, 1.5), OvGePoint3d(), OvGeMatrix3d(), snaps, ids);
  ASSERT_EQ(snaps.length(), 1);
  EXPECT_TRUE(snaps[0].isEqualTo(OvGePoint3d(2, 1, 1.5)));

  // The closing segment from (2, 2, 2) back to the origin is intersected too.
  OvDbLine diagonal(OvGePoint3d(0, 2, 1), OvGePoint3d(2, 0, 1));
  OvGePoint3dArray points;
  ASSERT_EQ(simple.intersectWith(&diagonal, OvDb::kOnBothOperands, points), Vorn::eOK);
  // (2, 0, 1) from both segments that meet there, (1, 1, 1) from the closing one.
  ASSERT_EQ(points.length(), 3);
  EXPECT_TRUE(points[2].isEqualTo(OvGePoint3d(1, 1, 1)));

  OvDb3dPolyline quadratic(OvDb::k3dQuadSplinePoly, vertices, false);
  OvDbSpline* fit = nullptr;
  ASSERT_EQ(quadratic.getSpline(fit), Vorn::eOK);
  std::unique_ptr<OvDbSpline> own(fit);
  EXPECT_EQ(own->degree(), 2);
  EXPECT_EQ(own->numControlPoints(), 3);
  OvGePoint3d end;
  own->getEndPoint(end);
  EXPECT_TRUE(end.isEqualTo(OvGePoint3d(2, 2, 2)));
}

}  // namespace
