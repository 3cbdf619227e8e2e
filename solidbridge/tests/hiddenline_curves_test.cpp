// Hidden-line curve conversion: pieces of line, circle, ellipse and spline
// edges become host curves, flattened onto a plane when asked. Each result is
// checked against points sampled on the piece itself (flattened when
// projecting): they lie on the entity, whose ends are the piece's.
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbellipse.h"
#include "host/dbline.h"
#include "host/dbspline.h"
#include "host/geplane.h"
#include "kernel/construct.h"
#include "kernel/curves.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/hiddenline_curves.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
constexpr double kPi = std::numbers::pi;

enum class Kind { Line, Circle, Arc, Ellipse, Spline };

// Relies on cast giving null for an entity of another class. The return after the switch is
// reached only by a value outside the enumeration.
bool isKind(const OvDbEntity* e, Kind k) {
  switch (k) {
    case Kind::Line: return OvDbLine::cast(e) != nullptr;
    case Kind::Circle: return OvDbCircle::cast(e) != nullptr;
    case Kind::Arc: return OvDbArc::cast(e) != nullptr;
    case Kind::Ellipse: return OvDbEllipse::cast(e) != nullptr;
    case Kind::Spline: return OvDbSpline::cast(e) != nullptr;
  }
  return false;
}

double gap(const OvGePoint3d& a, const OvGePoint3d& b) { return a.distanceTo(b); }

class HiddenLineCurves : public KernelBodiesTest {
 protected:
  // Makes a whole turn, from which the tests cut pieces by parameter. The major vector gives both
  // the larger radius and the direction of parameter 0, and a ratio of 1 gives a circle. The edge
  // lives in a body of its own, so it is that body which is kept, not the edge.
  EDGE* ellipseEdge(position c, unit_vector n, vector major, double ratio) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(c, n, major, ratio, 0, 2 * kPi, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  EDGE* lineEdge(position a, position b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  // A cubic over [0, 1] through four control points out of one plane.
  EDGE* splineEdge() {
    // Four points and degree 3 need 4 + 3 + 1 = 8 knots. Repeating 0 and 1 four times each makes
    // the curve start at the first point and end at the last.
    const position pts[] = {{0, 0, 0}, {1, 2, 1}, {3, -1, 2}, {4, 1, 0}};
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    EDGE* e = nullptr;
    bs3_curve cubic = bs3_curve_from_ctrlpts(3, 4, pts, nullptr, 8, knots);
    EXPECT_TRUE(api_mk_ed_bs3_curve(cubic, e).ok());
    // The edge is used after this, so it must not depend on the curve it was made from.
    bs3_curve_delete(cubic);
    if (e) keep(e->owning_body());
    return e;
  }

  // The piece's points over [s, t] (placed, flattened when a plane is given)
  // lie on the entity; an open entity's ends are the piece's ends.
  static void expectTraces(const OvDbEntity* entity, const EDGE* edge, double s, double t, const transf& placement,
                           const OvGePlane* flat, const char* what) {
    const OvDbCurve* c = OvDbCurve::cast(entity);
    ASSERT_NE(c, nullptr) << what;
    // The reference is a placed copy of the kernel's curve, evaluated without going through the
    // conversion under test. A mistake in the conversion therefore cannot hide in the expected
    // points.
    std::unique_ptr<curve> piece(edge->geometry()->equation().make_copy(&placement));
    auto truth = [&](double u) {
      OvGePoint3d p = crvutil::pointOf(piece->eval_position(u));
      // Flattening is a drop at right angles to the plane, which is what the closest point on the
      // plane gives.
      return flat ? flat->closestPointTo(p) : p;
    };
    // Seventeen samples, so both ends of the piece are included.
    for (int i = 0; i <= 16; ++i) {
      const double u = s + (t - s) * i / 16;
      const OvGePoint3d p = truth(u);
      OvGePoint3d q;
      if (OvDbSpline::cast(entity)) {
        // The piece keeps the spline's parameters.
        ASSERT_EQ(c->getPointAtParam(u, q), Vorn::eOK) << what;
      } else {
        // For other kinds the host may count parameters from another place than the kernel, so the
        // parameter is looked up from the point. The point at that parameter is then compared, so
        // that the closeness is judged here and not by the tolerance of the lookup.
        double at = 0;
        ASSERT_EQ(c->getParamAtPoint(p, at), Vorn::eOK) << what << " sample " << i;
        ASSERT_EQ(c->getPointAtParam(at, q), Vorn::eOK) << what;
      }
      EXPECT_LT(gap(p, q), 1e-9) << what << " sample " << i;
    }
    // A closed entity may start anywhere, so there are no ends to compare.
    if (c->isClosed()) return;
    // A flattened arc runs about the plane's normal, so a piece facing away
    // from it comes back reversed.
    OvGePoint3d a, b;
    c->getStartPoint(a);
    c->getEndPoint(b);
    // Swaps the ends when the entity's start lies nearer the end of the piece. Either direction
    // passes, but both ends must still match.
    if (gap(a, truth(s)) > gap(a, truth(t))) std::swap(a, b);
    EXPECT_LT(gap(a, truth(s)), 1e-9) << what;
    EXPECT_LT(gap(b, truth(t)), 1e-9) << what;
  }
};

TEST_F(HiddenLineCurves, PiecesBecomeTheRightEntityOnTheRightPoints) {
  const OvGePlane ground(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  // The normal is not of unit length and the plane misses the origin, so a projection that takes
  // either for granted would miss the points.
  const OvGePlane tilted(OvGePoint3d(0, 0, 1), OvGeVector3d(0.2, -0.1, 1));
  struct Case {
    const char* what;
    EDGE* edge;
    double s, t;
    // Null means that the piece is not flattened.
    const OvGePlane* flat;
    // The kind follows from the piece as flattened. The circle in x = 0 runs through (0, cos u,
    // sin u), so on z = 0 only y is left, from 0.878 at 0.5 to -0.416 at 2, which is a line. A
    // tilted circle becomes an ellipse, and one in a parallel plane stays an arc. The arc from 5
    // to 7 passes the seam at 6.283, and ends only 1e-11 apart count as a whole turn.
    Kind kind;
  } cases[] = {
      {"a circle over a full turn", circle(), 0, 2 * kPi, nullptr, Kind::Circle},
      {"a circle whose ends coincide", circle(), 1, 1 + 1e-11, nullptr, Kind::Circle},
      {"an arc with normal (1, 0, 0)", ellipseEdge({1, 2, 3}, {1, 0, 0}, {0, 0, 2}, 1), 0.5, 2, nullptr, Kind::Arc},
      {"an arc with normal (0, 0, -1)", ellipseEdge({0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1), 0.2, 1.4, nullptr,
       Kind::Arc},
      {"an arc across its seam", ellipseEdge({0, 0, 0}, {0, 0, 1}, {1, 1, 0}, 1), 5, 7, nullptr, Kind::Arc},
      {"an ellipse of ratio 0.5", ellipseEdge({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5), 0.3, 2, nullptr, Kind::Ellipse},
      {"a line", lineEdge({0, 0, 0}, {1, 2, 3}), 0.5, 3, nullptr, Kind::Line},
      {"a line flattened", lineEdge({0, 0, 0}, {1, 2, 3}), 0.5, 3, &ground, Kind::Line},
      {"a circle in x = 0 flattened onto z = 0", ellipseEdge({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1), 0.5, 2, &ground,
       Kind::Line},
      {"a tilted circle flattened whole", ellipseEdge({1, 0, 2}, {0.3, 0.4, 1}, {1, 0, -0.3}, 1), 0, 2 * kPi, &ground,
       Kind::Ellipse},
      {"a tilted arc flattened", ellipseEdge({1, 0, 2}, {0.3, 0.4, 1}, {1, 0, -0.3}, 1), 0.4, 2.5, &tilted,
       Kind::Ellipse},
      {"an arc facing away from the plane flattened", ellipseEdge({0, 0, 0}, {0.3, 0, -1}, {1, 0, 0.3}, 0.7), 0.5,
       2, &ground, Kind::Ellipse},
      {"a flat circle flattened onto its own plane", ellipseEdge({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1), 1, 2, &ground,
       Kind::Arc},
      {"a spline", splineEdge(), 0.2, 0.7, nullptr, Kind::Spline},
      {"a spline flattened", splineEdge(), 0.2, 0.7, &tilted, Kind::Spline},
  };
  for (const Case& k : cases) {
    ASSERT_NE(k.edge, nullptr) << k.what;
    OvDbEntity* entity = nullptr;
    // A plane is passed even when nothing is to be flattened, so the result also shows that the
    // flag decides and not the presence of a plane. The copy is needed because the call takes a
    // pointer that is not const.
    OvGePlane plane = k.flat ? *k.flat : ground;
    ASSERT_EQ(convertCurveSegment(k.edge->geometry(), k.s, k.t, k.flat != nullptr, &plane, entity, transf()),
              Vorn::eOK)
        << k.what;
    // The entity belongs to the caller once the conversion succeeds, and taking it over at once
    // frees it even if a later check ends the test.
    std::unique_ptr<OvDbEntity> own(entity);
    ASSERT_TRUE(isKind(entity, k.kind)) << k.what;
    EXPECT_EQ(entity->colorIndex(), 256) << k.what;
    if (k.kind == Kind::Circle) continue;  // a whole turn: any start
    expectTraces(entity, k.edge, k.s, k.t, transf(), k.flat, k.what);
  }
}

TEST_F(HiddenLineCurves, ArcAnglesAndEllipseParametersAsMeasured) {
  OvDbEntity* entity = nullptr;
  ASSERT_EQ(convertCurveSegment(ellipseEdge({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1)->geometry(), 0, kPi / 2, false,
                                nullptr, entity, transf()),
            Vorn::eOK);
  std::unique_ptr<OvDbEntity> arc(entity);
  ASSERT_NE(OvDbArc::cast(entity), nullptr);
  // The kernel counts from the major direction, here the y axis, while the arc's angles count from
  // the x axis. The quarter turn from 0 to pi/2 therefore comes out as pi/2 to pi.
  EXPECT_NEAR(OvDbArc::cast(entity)->startAngle(), kPi / 2, 1e-12);
  EXPECT_NEAR(OvDbArc::cast(entity)->endAngle(), kPi, 1e-12);

  // The pointer can be used again because the arc already has its owner.
  ASSERT_EQ(convertCurveSegment(ellipseEdge({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5)->geometry(), 0.3, 2, false,
                                nullptr, entity, transf()),
            Vorn::eOK);
  std::unique_ptr<OvDbEntity> ellipse(entity);
  ASSERT_NE(OvDbEllipse::cast(entity), nullptr);
  // The ellipse counts from its major axis as the kernel does, so its parameters come through
  // unchanged.
  EXPECT_DOUBLE_EQ(OvDbEllipse::cast(entity)->startAngle(), 0.3);
  EXPECT_DOUBLE_EQ(OvDbEllipse::cast(entity)->endAngle(), 2);
}

TEST_F(HiddenLineCurves, PlacementMovesThePiece) {
  // The turn about z and the shift across it do not commute, so a placement applied in the wrong
  // order would put the points elsewhere.
  const transf placement = Yvk::rotate_transf(0.7, vector(0, 0, 1)) * Yvk::translate_transf(vector(5, -2, 1));
  struct Case {
    const char* what;
    EDGE* edge;
    double s, t;
  } cases[] = {
      {"a line", lineEdge({0, 0, 0}, {1, 2, 3}), 0.5, 3},
      {"an arc", ellipseEdge({1, 0, 0}, {0, 1, 1}, {1, 0, 0}, 1), 0.5, 2},
      {"a spline", splineEdge(), 0.1, 0.9},
  };
  for (const Case& k : cases) {
    OvDbEntity* entity = nullptr;
    ASSERT_EQ(convertCurveSegment(k.edge->geometry(), k.s, k.t, false, nullptr, entity, placement), Vorn::eOK)
        << k.what;
    std::unique_ptr<OvDbEntity> own(entity);
    expectTraces(entity, k.edge, k.s, k.t, placement, nullptr, k.what);
  }
}

TEST_F(HiddenLineCurves, MirroredSplineIntervalIsCutMirrored) {
  EDGE* edge = splineEdge();
  OvDbEntity* entity = nullptr;
  // The curve covers only 0 to 1, so the interval lies wholly outside it. With its sign turned and
  // its ends exchanged it is 0.2 to 0.8, and that is the piece to be cut.
  ASSERT_EQ(convertCurveSegment(edge->geometry(), -0.8, -0.2, false, nullptr, entity, transf()), Vorn::eOK);
  std::unique_ptr<OvDbEntity> own(entity);
  const OvDbSpline* spline = OvDbSpline::cast(entity);
  ASSERT_NE(spline, nullptr);
  EXPECT_FALSE(spline->isClosed());
  EXPECT_FALSE(spline->isPeriodic());
  EXPECT_FALSE(spline->isRational());
  expectTraces(entity, edge, 0.2, 0.8, transf(), nullptr, "mirrored");
}

TEST_F(HiddenLineCurves, RefusalsMakeNothing) {
  OvGePlane ground(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  struct Case {
    const char* what;
    const CURVE* curve;
    double s, t;
    // The plane is passed in every case, and this alone says whether it is used. The upright line
    // at (1, 1) has length 4 in space but shrinks to a single point on z = 0, so it is refused
    // only because it is flattened.
    bool project;
    Vorn::ErrorStatus want;
  } cases[] = {
      {"a line whose flattened ends coincide", lineEdge({1, 1, 0}, {1, 1, 4})->geometry(), 0, 4, true,
       Vorn::eDegenerateGeometry},
      {"a line piece of no length", lineEdge({0, 0, 0}, {1, 0, 0})->geometry(), 0.5, 0.5, false,
       Vorn::eDegenerateGeometry},
      {"no curve", nullptr, 0, 1, false, Vorn::eInvalidInput},
      {"a spline interval beside its range", splineEdge()->geometry(), 3, 4, false, Vorn::eInvalidInput},
  };
  for (const Case& k : cases) {
    // Starts as a pointer that is neither null nor usable, so the null check below shows that a
    // refusal clears it. It must not be followed or deleted.
    OvDbEntity* entity = reinterpret_cast<OvDbEntity*>(0x1);
    EXPECT_EQ(convertCurveSegment(k.curve, k.s, k.t, k.project, &ground, entity, transf()), k.want) << k.what;
    EXPECT_EQ(entity, nullptr) << k.what;
  }
}

TEST_F(HiddenLineCurves, UnfoundParametersFallBackOnTheHostProjection) {
  OvGePlane ground(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  EDGE* edge = ellipseEdge({1, 0, 2}, {0.3, 0.4, 1}, {1, 0, -0.3}, 0.8);
  // Makes the kernel's search for a parameter on the flattened ellipse fail once, so the ends have
  // to be found by the host's own means.
  fail_next_call("ellipse::param", get_kernel_geometry_errmod().message_code(0));
  OvDbEntity* entity = nullptr;
  ASSERT_EQ(convertCurveSegment(edge->geometry(), 0.4, 2.5, true, &ground, entity, transf()), Vorn::eOK);
  std::unique_ptr<OvDbEntity> own(entity);
  ASSERT_NE(OvDbEllipse::cast(entity), nullptr);
  EXPECT_EQ(entity->colorIndex(), 256);
  // Held to the same 1e-9 as the usual way, so the fallback may not be any coarser.
  expectTraces(entity, edge, 0.4, 2.5, transf(), &ground, "fallback");
}

}  // namespace
