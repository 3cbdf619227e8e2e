// Bodies and host profiles for the loft, skin, blend, network and patch
// tests: square wires, square sheets and their edges, profiles kept until
// the end of the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dbloftoptions.h"
#include "host/dbloftprofile.h"
#include "host/dbpoint.h"
#include "kernel/lofts.h"
#include "solidbridge/modlloft.h"
#include "solidbridge/tests/kernel_bodies.h"
#include "standin/kernel/model/testing_heap.h"
#include "standin/kernel/sweeps/testing_lofts.h"

class LoftTest : public StartedModelerTest {
 protected:
  void TearDown() override {
    profiles_.clear();
    points_.clear();
    standin::kernel::test::stop_skin_annotation(false);
    StartedModelerTest::TearDown();
  }
  // The closed square wire of side a centred on the z axis at height z.
  BODY* square(double a, double z) {
    const double h = a / 2;
    return polyline({position(-h, -h, z), position(h, -h, z), position(h, h, z), position(-h, h, z),
                     position(-h, -h, z)});
  }
  // The unit square sheet [x0, x0 + 1] x [0, 1] in z = 0.
  BODY* sheet(double x0) {
    BODY* b = polyline({position(x0, 0, 0), position(x0 + 1, 0, 0), position(x0 + 1, 1, 0), position(x0, 1, 0),
                        position(x0, 0, 0)});
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(b, plane(position(), unit_vector(0, 0, 1)), faces).ok());
    return b;
  }
  // The sheet edge along x = x (from y = 0 to 1).
  static EDGE* edgeAtX(BODY* b, double x) { return edgeWithMid(b, position(x, 0.5, 0)); }
  OvDbLoftProfileData* profile(ENTITY* entity, short continuity = 0) {
    profiles_.push_back(std::make_unique<OvDbLoftProfileData>(nullptr, entity));
    profiles_.back()->setContinuity(continuity);
    return profiles_.back().get();
  }
  OvDbLoftProfileData* pointProfile(const position& p, short continuity = 0) {
    points_.push_back(std::make_unique<OvDbPoint>(OvGePoint3d(p.x(), p.y(), p.z())));
    profiles_.push_back(std::make_unique<OvDbLoftProfileData>(points_.back().get()));
    profiles_.back()->setContinuity(continuity);
    return profiles_.back().get();
  }
  static OvArray<OvDbLoftProfileData*> list(std::initializer_list<OvDbLoftProfileData*> p) {
    OvArray<OvDbLoftProfileData*> a;
    for (auto* x : p) a.append(x);
    return a;
  }
  static OvArray<void*> wires(std::initializer_list<BODY*> w) {
    OvArray<void*> a;
    for (BODY* b : w) a.append(b);
    return a;
  }
  static double area(BODY* b) {
    double a = 0, achieved = 0;
    outcome r = api_ent_area(b, 1e-6, a, achieved);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    return a;
  }
  static bool flatAtZ(BODY* b, double z) {
    const ::box bx = b->bound();
    return std::fabs(bx.low().z() - z) < 1e-6 && std::fabs(bx.high().z() - z) < 1e-6;
  }
  static int callsOf(const std::string& name) {
    int n = 0;
    for (const std::string& c : standin::kernel::test::recorded_calls()) n += c == name;
    return n;
  }
  static bool called(const std::string& name) { return callsOf(name) > 0; }
  static standin::kernel::test::loft_build_settings lastBuild() { return standin::kernel::test::last_loft_build(); }

 private:
  std::vector<std::unique_ptr<OvDbPoint>> points_;
  std::vector<std::unique_ptr<OvDbLoftProfileData>> profiles_;
};
