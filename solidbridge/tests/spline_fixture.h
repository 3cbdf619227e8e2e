// The fixture of the spline edit tests: curves held and deleted at the end
// of each test, a cubic to edit, and point helpers.
#pragma once

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
constexpr double kPi = std::numbers::pi;

inline double gap(const OvGePoint3d& a, const OvGePoint3d& b) { return a.distanceTo(b); }

inline OvGePoint3d at(const ENTITY* c, double t, OvGeVector3d* d = nullptr) {
  OvGePoint3d p;
  modelerEvalCurve(c, t, p, d, nullptr);
  return p;
}

// The point of the edge's copy (made from the body's shape) at t.
inline OvGePoint3d shapeAt(const ENTITY* c, double t) {
  EDGE* copy = nullptr;
  EXPECT_TRUE(api_edge(entityToEdge(c), copy).ok());
  const OvGePoint3d p = at(copy, t);
  api_del_entity(copy);
  return p;
}

class SplineFixture : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  void TearDown() override {
    for (ENTITY* e : held_)
      if (e) modelerDeleteEntity(e);
    held_.clear();
    KernelBodiesTest::TearDown();
  }
  ENTITY*& held(ENTITY* e) {
    held_.push_back(e);
    return held_.back();
  }
  // A cubic of six control points over [0, 1].
  ENTITY*& cubic() {
    OvArray<OvGePoint3d> pts;
    for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 2, 0), OvGePoint3d(2, 2, 0), OvGePoint3d(3, 0, 0),
                   OvGePoint3d(4, 0, 1), OvGePoint3d(5, 1, 1)})
      pts.append(p);
    const double k[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    return held(modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, OvGeKnotVector(10, k), OvArray<double>(), 1e-12));
  }
  // A cubic from (0, 0, 0) along x to (3, 0, 0), then along y to (3, 3, 0),
  // with a corner at its middle knot.
  ENTITY*& cornerCubic() {
    OvArray<OvGePoint3d> pts;
    for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0), OvGePoint3d(2, 0, 0), OvGePoint3d(3, 0, 0),
                   OvGePoint3d(3, 1, 0), OvGePoint3d(3, 2, 0), OvGePoint3d(3, 3, 0)})
      pts.append(p);
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    return held(
        modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, OvGeKnotVector(11, k), OvArray<double>(), 1e-12));
  }
  std::deque<ENTITY*> held_;  // references stay valid as it grows
};

}  // namespace
