// Curves through points of a face's parameter plane handed to the host,
// and wires projected onto bodies along face normals or a direction.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "host/dbcurve.h"
#include "host/dbspline.h"
#include "host/genurbcurve3d.h"
#include "kernel_bodies.h"
#include "solidbridge/modlcurveonsurface.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

OvArray<OvGePoint2d> uv(std::initializer_list<OvGePoint2d> points) {
  OvArray<OvGePoint2d> a;
  for (const OvGePoint2d& p : points) a.append(p);
  return a;
}

// The host curves made here are splines: their geometry's length and points.
const OvGeNurbCurve3d& geometryOf(const OvDbCurve& c) {
  const OvDbSpline* spline = OvDbSpline::cast(&c);
  EXPECT_NE(spline, nullptr);
  return *spline->curve();
}

double lengthOf(const OvDbCurve& c) {
  const OvGeNurbCurve3d& g = geometryOf(c);
  return g.length(g.startParam(), g.endParam(), 1e-9);
}

OvGePoint3d pointAt(const OvDbCurve& c, double fraction) {
  const OvGeNurbCurve3d& g = geometryOf(c);
  return g.evalPoint(g.startParam() + fraction * (g.endParam() - g.startParam()));
}

double distanceTo(const OvDbCurve& c, const OvGePoint3d& p) {
  return geometryOf(c).distanceTo(p);
}

// Points along every edge of a wire body, 16 to an edge.
std::vector<position> pointsAlong(ENTITY* wire) {
  std::vector<position> out;
  ENTITY_LIST edges;
  EXPECT_TRUE(api_get_edges(wire, edges).ok());
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    const interval r = e->param_range();
    const curve& c = e->geometry()->equation();
    for (int k = 0; k <= 16; ++k) out.push_back(c.eval_position(r.start_pt() + k * r.length() / 16));
  }
  return out;
}

class CurvesOnSurfaces : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  std::unique_ptr<OvDbCurve> curveOn(FACE* face, const OvArray<OvGePoint2d>& points) {
    OvDbCurve* made = nullptr;
    EXPECT_EQ(modelerCreateCurveOnSurface(face, points, made), Vorn::eOK);
    return std::unique_ptr<OvDbCurve>(made);
  }
  // The flat unit square in z = 0 whose parameters are its x and y.
  FACE* flatSquare() {
    const double poles[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    const double k[4] = {0, 0, 1, 1};
    return firstFace(keep(standin::kernel::test::make_bspline_sheet(1, 1, 2, 2, poles, k, k)));
  }
  BODY* sphereOf(double radius) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_sphere(radius, b).ok());
    return keep(b);
  }
  // The wire of a circle of the radius about z at the height.
  BODY* circleAt(double radius, double height) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(0, 0, height), unit_vector(0, 0, 1), vector(radius, 0, 0), 1, 0, kTwoPi, e)
                    .ok());
    return e ? keep(e->owning_body()) : nullptr;
  }
};

TEST_F(CurvesOnSurfaces, TwoPointsGiveASegmentAndThreeACurveThroughThem) {
  FACE* square = flatSquare();
  auto segment = curveOn(square, uv({{0.1, 0.2}, {0.7, 0.6}}));
  ASSERT_TRUE(segment);
  EXPECT_NEAR(lengthOf(*segment), std::hypot(0.6, 0.4), 1e-6);
  EXPECT_TRUE(pointAt(*segment, 0.5).isEqualTo(OvGePoint3d(0.4, 0.4, 0), OvGeTol(1e-6, 1e-6)));
  auto bend = curveOn(square, uv({{0.1, 0.1}, {0.5, 0.9}, {0.9, 0.1}}));
  ASSERT_TRUE(bend);
  OvGePoint3d start, end;
  ASSERT_EQ(bend->getStartPoint(start), Vorn::eOK);
  ASSERT_EQ(bend->getEndPoint(end), Vorn::eOK);
  EXPECT_TRUE(start.isEqualTo(OvGePoint3d(0.1, 0.1, 0), OvGeTol(1e-6, 1e-6)));
  EXPECT_TRUE(end.isEqualTo(OvGePoint3d(0.9, 0.1, 0), OvGeTol(1e-6, 1e-6)));
  EXPECT_LT(distanceTo(*bend, OvGePoint3d(0.5, 0.9, 0)), 1e-6) << "through the middle point";
  EXPECT_GT(lengthOf(*bend), 2 * std::hypot(0.4, 0.8) - 1e-6);
}

TEST_F(CurvesOnSurfaces, PointsAcrossTheSeamTakeTheShortWay) {
  for (double radius : {1.0, 2.5}) {
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_make_frustum(2, radius, radius, radius, cylinder).ok());
    keep(cylinder);
    auto crossing = curveOn(curvedFace(cylinder), uv({{6.2, 0.5}, {0.1, 0.5}}));
    ASSERT_TRUE(crossing);
    EXPECT_NEAR(lengthOf(*crossing), radius * (kTwoPi - 6.1), 1e-6 * radius) << "radius " << radius;
    // It stays at one height on the cylinder.
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
      const OvGePoint3d p = pointAt(*crossing, f);
      EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-6);
    }
  }
}

TEST_F(CurvesOnSurfaces, AClosedListOfFourOrMorePointsIsFittedPeriodic) {
  FACE* square = flatSquare();
  struct Case {
    const char* name;
    OvArray<OvGePoint2d> points;
    bool periodic;
  } cases[] = {
      {"five points round", uv({{0.5, 0.2}, {0.8, 0.5}, {0.5, 0.8}, {0.2, 0.5}, {0.5, 0.2}}), true},
      {"three points back", uv({{0.2, 0.2}, {0.8, 0.7}, {0.2, 0.2}}), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto closed = curveOn(square, c.points);
    ASSERT_TRUE(closed);
    const OvGePoint3d first = pointAt(*closed, 0);
    EXPECT_TRUE(first.isEqualTo(pointAt(*closed, 1), OvGeTol(1e-6, 1e-6)));
    // Leaving and coming back: a periodic curve passes smoothly (the two
    // directions opposite), the other turns back along its way.
    OvGeVector3d out = pointAt(*closed, 1e-3) - first, in = pointAt(*closed, 1 - 1e-3) - first;
    const double cosine = out.normal().dotProduct(in.normal());
    EXPECT_NEAR(cosine, c.periodic ? -1.0 : 1.0, 0.05);
  }
}

TEST_F(CurvesOnSurfaces, BadInputGivesNoCurve) {
  FACE* square = flatSquare();
  const double nan = std::nan("");
  struct Case {
    const char* name;
    FACE* face;
    OvArray<OvGePoint2d> points;
  } cases[] = {
      {"no face", nullptr, uv({{0.1, 0.1}, {0.5, 0.5}})},
      {"one point", square, uv({{0.1, 0.1}})},
      {"no points", square, uv({})},
      {"NaN", square, uv({{0.1, 0.1}, {nan, 0.5}, {0.9, 0.2}})},
      {"off the face's surface", square, uv({{0.1, 0.1}, {3.0, 0.5}})},
  };
  for (Case& c : cases) {
    OvDbCurve* made = reinterpret_cast<OvDbCurve*>(&c);  // overwritten with null
    EXPECT_EQ(modelerCreateCurveOnSurface(c.face, c.points, made), Vorn::eInvalidInput) << c.name;
    EXPECT_EQ(made, nullptr) << c.name;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(CurvesOnSurfaces, AStepThatYieldsNothingGivesNoCurve) {
  FACE* square = flatSquare();
  const OvArray<OvGePoint2d> points = uv({{0.1, 0.1}, {0.5, 0.9}, {0.9, 0.1}});
  struct Case {
    const char* name;
    std::function<void()> fault;
    Vorn::ErrorStatus status;
  } cases[] = {
      {"no fit", [] { standin::kernel::test::fail_next_call("QVR_BS3_CURVE_FIT::fit", 1); }, Vorn::eInvalidInput},
      {"no curve on the surface",
       [] { standin::kernel::test::fail_next_call("QVR_MAKE_CURVE::param_curve", 1); }, Vorn::eInvalidInput},
      {"no edge", [] { standin::kernel::test::fail_next_call("QVR_CONSTRUCT::edge_from_curve", 1); },
       Vorn::eInvalidInput},
      // The host's conversion gives nothing: no curve class.
      {"no host entity", [] { standin::host::test::failNextObjectAllocation(); }, Vorn::eNotThatKindOfClass},
  };
  for (Case& c : cases) {
    c.fault();
    OvDbCurve* made = nullptr;
    EXPECT_EQ(modelerCreateCurveOnSurface(square, points, made), c.status) << c.name;
    EXPECT_EQ(made, nullptr) << c.name;
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(CurvesOnSurfaces, ACircleProjectsAlongNormalsOntoASphere) {
  // A circle of radius r at height h: its feet on the sphere of radius R
  // are the circle at height R h / d of radius R r / d, d = sqrt(r^2 + h^2).
  const double R = 2, r = 1, h = 3, d = std::hypot(r, h);
  BODY* sphere = sphereOf(R);
  BODY* circle = circleAt(r, h);
  // The wire as a body and as its edge.
  for (ENTITY* wire : {static_cast<ENTITY*>(circle), static_cast<ENTITY*>(circle->wire()->coedge()->edge())}) {
    ENTITY* projection = nullptr;
    ASSERT_EQ(modelerNormalProjectCurveOnBody(wire, sphere, projection), Vorn::eOK);
    ASSERT_NE(projection, nullptr);
    keep(static_cast<BODY*>(projection));
    const std::vector<position> points = pointsAlong(projection);
    ASSERT_FALSE(points.empty());
    for (const position& p : points) {
      EXPECT_NEAR(p.z(), R * h / d, 1e-4);
      EXPECT_NEAR(std::hypot(p.x(), p.y()), R * r / d, 1e-4);
    }
  }
}

TEST_F(CurvesOnSurfaces, ANormalProjectionWithoutFeetGivesNoProjection) {
  BODY* far = polyline({position(5, 5, 1), position(6, 5, 1)});
  ENTITY* projection = reinterpret_cast<ENTITY*>(far);
  EXPECT_EQ(modelerNormalProjectCurveOnBody(far, flatSquare()->owning_body(), projection), Vorn::eOK);
  EXPECT_EQ(projection, nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
  // A missing body is the kernel's failure, reported once.
  EXPECT_EQ(modelerNormalProjectCurveOnBody(far, nullptr, projection), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(projection, nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_FALSE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlintf.cpp");
}

TEST_F(CurvesOnSurfaces, ACircleProjectedDownOntoASphereLiesOnItAboveAndBelow) {
  const double R = 2, r = 1.2, height = std::sqrt(R * R - r * r);
  double down[3] = {0, 0, -1};
  ENTITY* projection = nullptr;
  ASSERT_EQ(modelerProjectCurveOnBody(circleAt(r, 2 * R), sphereOf(R), down, projection), Vorn::eOK);
  ASSERT_NE(projection, nullptr);
  keep(static_cast<BODY*>(projection));
  bool above = false, below = false;
  for (const position& p : pointsAlong(projection)) {
    EXPECT_NEAR(std::hypot(p.x(), p.y()), r, 1e-5);
    EXPECT_NEAR(std::fabs(p.z()), height, 1e-5);
    (p.z() > 0 ? above : below) = true;
  }
  EXPECT_TRUE(above);
  EXPECT_TRUE(below);
}

TEST_F(CurvesOnSurfaces, ADirectionalProjectionNeedsAHitAndADirection) {
  BODY* sphere = sphereOf(1);
  double down[3] = {0, 0, -1}, zero[3] = {0, 0, 0}, bad[3] = {std::nan(""), 0, 1};
  ENTITY* projection = nullptr;
  // Beside the sphere: the sweep meets nothing (not reported).
  EXPECT_EQ(modelerProjectCurveOnBody(polyline({position(5, 0, 3), position(6, 0, 3)}), sphere, down, projection),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(projection, nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
  // No direction: along the normals instead.
  ASSERT_EQ(modelerProjectCurveOnBody(circleAt(0.5, 2), sphere, zero, projection), Vorn::eOK);
  ASSERT_NE(projection, nullptr);
  keep(static_cast<BODY*>(projection));
  for (const position& p : pointsAlong(projection)) EXPECT_NEAR(p.z(), 2 / std::hypot(0.5, 2), 1e-4);
  // A NaN direction is the kernel's failure, reported once.
  EXPECT_EQ(modelerProjectCurveOnBody(circleAt(0.5, 2), sphere, bad, projection), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(projection, nullptr);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(modelerProjectCurveOnBody(circleAt(0.5, 2), sphere, nullptr, projection), Vorn::eGeneralModelingFailure);
}

}  // namespace
