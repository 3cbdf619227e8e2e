// Sweeps of entities along vectors and paths and revolutions about axes:
// which kernel sweep each choice of options and flags makes and with what
// settings, the solids they give, and what they refuse.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/sweep_options.h"
#include "solidbridge/modlsweepentity.h"
#include "solidbridge/tests/kernel_bodies.h"
#include "standin/kernel/sweeps/testing_sweeps.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::live_laws;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;
using standin::kernel::test::sweep_record;
using standin::kernel::test::sweep_records;
constexpr double kPi = std::numbers::pi;

// Fixture that builds profiles and paths, runs the sweep and keeps track of which bodies it has to
// delete. An edge or wire profile yields a separate result body, which goes into results_; a BODY
// profile comes back as the result itself and is not entered there.
class SweepEntity : public StartedModelerTest {
 protected:
  // The results go before the base class tears down its own part, so the deletes still run with
  // the fixture's set-up in place.
  void TearDown() override {
    for (BODY* b : results_) modelerDeleteEntity(b);
    StartedModelerTest::TearDown();
  }
  // A full circle of radius r about the z axis, in z = 0.
  EDGE* circleOf(double r) {
    EDGE* e = nullptr;
    // The ratio 1 makes the ellipse a circle, and the range 0 to 2 pi closes it on itself. The
    // check does not stop the test, so the edge can still be null below.
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 2 * kPi, e).ok());
    // What is kept is the body that owns the edge, since the edge itself is only a part of it.
    if (e) keep(e->owning_body());
    return e;
  }
  // The square of side a about the origin in z = 0, a one-face sheet.
  BODY* squareSheet(double a) {
    const double h = a / 2;
    // The first corner is given again at the end, because only a closed wire bounds a face that
    // can be covered.
    BODY* b = polyline({position(-h, -h, 0), position(h, -h, 0), position(h, h, 0), position(-h, h, 0),
                        position(-h, -h, 0)});
    ENTITY_LIST faces;
    // Covering works on the wire body in place, so the body returned is the same one, now with a
    // face.
    EXPECT_TRUE(api_cover_wires(b, plane(position(), unit_vector(0, 0, 1)), faces).ok());
    return b;
  }
  BODY* line(double length) { return polyline({position(0, 0, 0), position(0, 0, length)}); }
  // Data with the reference vector across the path and the rail points
  // one unit apart (a rail distance of 0.5).
  static OvDbSweepData data(bool f1 = false, bool f2 = false, bool f3 = false, bool f5 = false) {
    // point1 and point2 keep their defaults, so only point3 sets the spread. The reference (1, 0,
    // 0) is perpendicular to the z line the tests use as path, and flag4 is never touched.
    OvDbSweepData d;
    d.referenceVector = OvGeVector3d(1, 0, 0);
    d.point3 = OvGePoint3d(1, 0, 0);
    d.flag1 = f1, d.flag2 = f2, d.flag3 = f3, d.flag5 = f5;
    return d;
  }
  Vorn::ErrorStatus sweep(ENTITY* profile, ENTITY* path, OvDbSweepData d, OvDbSweepOptions& o, BODY*& result,
                          const OvGeVector3d& direction = OvGeVector3d(0, 0, 2), bool solid = true) {
    const Vorn::ErrorStatus status = modelerSweepEntity(profile, path, direction, d, solid, o, result);
    // The result is tested first, so is_BODY is not asked about a null profile whose sweep gave
    // nothing. A BODY profile is its own result, and entering it here would treat it as a second
    // body.
    if (result && !is_BODY(profile)) results_.push_back(result);
    return status;
  }
  static int reports() { return static_cast<int>(sbtest::record().reported.size()); }
  std::vector<BODY*> results_;
};

// Runs one edge profile through a table of flags and options and reads back what the kernel was
// asked for. With a path, a usable reference and no bank, flag2 decides: clear always gives two
// rails, while set gives them only when there is a twist or a scale.
TEST_F(SweepEntity, EachChoiceOfOptionsMakesItsKernelSweepAndFreesItsRails) {
  struct Case {
    const char* what;
    // A zeroReference row replaces the reference vector by zero, which rules out rails: such a
    // sweep goes along the path alone, and with a scale of 2 it fails before any kernel sweep is
    // made.
    bool path, zeroReference, bank, f1, f2, f3, f5;
    double scale, twist;
    const char* kind;  // the kernel sweep made, or "" for none
    int railLaws, portion;
    bool xScaling;
    double kernelTwist;
    // The first version number the kernel gets. In the table flag5 lowers it to 212 for the path
    // sweep but leaves it at 219 for the vector sweep.
    int version;
    Vorn::ErrorStatus status;
  };
  const Vorn::ErrorStatus ok = Vorn::eOK, fail = Vorn::eGeneralModelingFailure;
  const Case cases[] = {
      {"no path", false, false, false, false, false, false, false, 1, 0, "vector", 0, 0, false, 0, 219, ok},
      {"no path, scale and bank", false, false, true, false, false, false, true, 2, 0, "vector", 0, 0, false, 0, 219,
       ok},
      {"no reference", true, true, false, false, false, false, false, 1, 0, "path", 0, 5, false, 0, 219, ok},
      {"no reference, f1", true, true, false, true, false, false, false, 1, 0, "path", 0, 0, false, 0, 219, ok},
      {"bank, f3", true, false, true, false, false, true, false, 1, 0, "path", 0, 5, false, 0, 219, ok},
      {"f2 clear", true, false, false, false, false, false, false, 1, 0, "two_rails", 0, 0, false, 0, 219, ok},
      {"f2 clear, twisted", true, false, false, false, false, false, false, 1, 0.5, "two_rails", 0, 0, false, 0, 219,
       ok},
      {"f2 clear, scaled", true, false, false, false, false, false, false, 2, 0, "two_rails", 0, 0, true, 0, 219, ok},
      {"f2, twisted", true, false, false, false, true, false, false, 1, 0.5, "two_rails", 0, 0, false, 0, 219, ok},
      {"f2, scaled", true, false, false, false, true, false, false, 2, 0, "two_rails", 0, 0, true, 0, 219, ok},
      {"f2, plain", true, false, false, false, true, false, false, 1, 0, "path", 0, 5, false, 0, 219, ok},
      {"f2, plain, f5", true, false, false, false, true, false, true, 1, 0, "path", 0, 5, false, 0, 212, ok},
      {"no reference, twisted", true, true, false, false, false, false, false, 1, 0.5, "path", 0, 5, false, 0.5, 219,
       ok},
      {"no reference, scaled", true, true, false, false, false, false, false, 2, 0, "", 0, 0, false, 0, 219, fail},
  };
  // Profile and path are built once and shared by all rows, which works because an edge profile is
  // not turned into the result.
  EDGE* profile = circleOf(0.25);
  BODY* path = line(3);
  for (const Case& c : cases) {
    standin::kernel::test::reset();
    // Needed only for the list of call names read further down; the sweep records are kept without
    // it, as the other tests show.
    record_calls(true);
    // The count is compared with the one after the sweep, so a law left behind shows in the row
    // that made it, whether the sweep succeeded or failed.
    const int lawsBefore = live_laws();
    OvDbSweepOptions o;
    o.setScaleFactor(c.scale);
    o.setTwistAngle(c.twist);
    o.setBank(c.bank);
    OvDbSweepData d = data(c.f1, c.f2, c.f3, c.f5);
    if (c.zeroReference) d.referenceVector = OvGeVector3d(0, 0, 0);
    BODY* result = nullptr;
    EXPECT_EQ(sweep(profile, c.path ? path : nullptr, d, o, result), c.status) << c.what;
    EXPECT_EQ(result != nullptr, c.status == ok) << c.what;
    EXPECT_EQ(live_laws(), lawsBefore) << c.what;
    const std::vector<sweep_record> made = sweep_records();
    // An assertion that stops the test, since made[0] is read next. An empty kind means that no
    // kernel sweep may have been tried.
    ASSERT_EQ(made.size(), std::string(c.kind).empty() ? 0u : 1u) << c.what;
    if (made.empty()) continue;
    const sweep_record& r = made[0];
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.rail_laws, c.railLaws) << c.what;
    EXPECT_EQ(r.portion, c.portion) << c.what;
    EXPECT_FALSE(r.portion_start_given || r.portion_end_given) << c.what;
    EXPECT_EQ(r.x_scaling, c.xScaling) << c.what;
    // One column serves both directions: where the two-rail sweep scales at all, it scales in x
    // and y alike.
    EXPECT_EQ(r.y_scaling, c.xScaling) << c.what;
    EXPECT_EQ(r.version[0], c.version) << c.what;
    EXPECT_TRUE(r.solid && r.cap_attributes) << c.what;
    if (r.kind == "two_rails") {
      EXPECT_TRUE(r.use_linear_map && !r.break_always) << c.what;
      // The twist option of 0.5 does not reach a two-rail sweep as a kernel twist; the angle stays
      // 0 there.
      EXPECT_EQ(r.twist_angle, 0) << c.what;
      EXPECT_NEAR(r.rail_distance, 0.5, 1e-9) << c.what;
      // The second rail goes again once the sweep is made.
      const std::vector<std::string> calls = recorded_calls();
      // If the sweep call is not in the list, this gives the end, the search below then finds
      // nothing and the check fails. A deletion before the sweep does not count.
      auto swept = std::find(calls.begin(), calls.end(), "api_sweep_two_rails");
      EXPECT_NE(std::find(swept, calls.end(), "api_del_entity"), calls.end()) << c.what;
    } else {
      EXPECT_NEAR(r.twist_angle, c.kind == std::string("vector") ? c.twist : c.kernelTwist, 1e-12) << c.what;
    }
  }
  // No row reports anything, not even the scaled one without a reference, which fails only by its
  // status.
  EXPECT_EQ(reports(), 0);
}

TEST_F(SweepEntity, WithoutASecondRailTheSweepFallsBackToTheRailLaws) {
  EDGE* profile = circleOf(0.25);
  BODY* path = line(3);
  for (double scale : {1.0, 2.0}) {
    standin::kernel::test::reset();
    const int lawsBefore = live_laws();
    // Armed after the profile and path exist and again on each pass, so that the failure falls
    // within the sweep under test.
    fail_next_call("api_make_ewire", 5);  // the rail wire cannot be joined
    OvDbSweepOptions o;
    o.setScaleFactor(scale);
    o.setTwistAngle(0.5);
    BODY* result = nullptr;
    const Vorn::ErrorStatus status = sweep(profile, path, data(), o, result);
    EXPECT_EQ(live_laws(), lawsBefore);
    const std::vector<sweep_record> made = sweep_records();
    if (scale == 1.0) {
      EXPECT_EQ(status, Vorn::eOK);
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].kind, "path");
      // The fallback is a path sweep carrying one rail law. As with two rails, the twist of 0.5 is
      // not handed on as a kernel twist, and the portion is 0 rather than the 5 of a plain path
      // sweep.
      EXPECT_EQ(made[0].rail_laws, 1);
      EXPECT_EQ(made[0].twist_angle, 0);
      EXPECT_EQ(made[0].portion, 0);
      // The length is the path's 3, not the 2 of the default direction: pi times 0.25 squared
      // times 3, about 0.589.
      EXPECT_NEAR(sbtest::volume(result), kPi * 0.0625 * 3, 1e-6);
    } else {  // a scale needs the second rail
      EXPECT_EQ(status, Vorn::eGeneralModelingFailure);
      EXPECT_EQ(result, nullptr);
      EXPECT_TRUE(made.empty());
    }
  }
  EXPECT_EQ(reports(), 2);  // the failed joins, reported by the rail builder
}

// flag2 is clear, so rails are wanted at either scale. A solid as path gives none, and both sweeps
// must stop before the kernel is asked.
TEST_F(SweepEntity, APathWithoutWireEdgesGivesNoRailsAndFailsWhereTheyAreNeeded) {
  EDGE* profile = circleOf(0.25);
  BODY* solid = box();
  for (double scale : {2.0, 1.0}) {
    standin::kernel::test::reset();
    OvDbSweepOptions o;
    o.setScaleFactor(scale);
    BODY* result = nullptr;
    EXPECT_EQ(sweep(profile, solid, data(), o, result), Vorn::eGeneralModelingFailure) << scale;
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(sweep_records().empty());
  }
}

TEST_F(SweepEntity, TheHostsSettingsReachTheKernelAsTheyShould) {
  EDGE* profile = circleOf(0.25);
  BODY* path = line(3);
  struct Case {
    double scale, draft;
    int miter;
    bool check;
    const char* kind;
    double kernelDraft;
    int kernelMiter;
  } cases[] = {
      {1.0000001, 0, 3, true, "path", 0, 3},  // within resabs of 1: no scale, no second rail
      {1, 0.1, 4, false, "vector", -0.1, 4},  // the draft with its sign changed
      {1, 0, 7, true, "path", 0, 0},          // a miter option the kernel has not
  };
  for (const Case& c : cases) {
    standin::kernel::test::reset();
    OvDbSweepOptions o;
    o.setScaleFactor(c.scale);
    o.setDraftAngle(c.draft);
    // The cast lets a number through that the enumeration may not name, such as the 7 that must
    // reach the kernel as 0.
    o.setMiterOption(static_cast<OvDbSweepOptions::MiterOption>(c.miter));
    o.setCheckIntersections(c.check);
    o.setStartDraftDist(0.25);
    BODY* result = nullptr;
    const bool alongPath = std::string(c.kind) == "path";
    OvDbSweepData d = data(false, true);  // f2: no rails unless twisted or scaled
    if (alongPath) {
      EXPECT_EQ(sweep(profile, path, d, o, result), Vorn::eOK);
    } else {
      // The sheet is made inside the loop because the sweep turns it into the result.
      BODY* sheet = squareSheet(1);
      EXPECT_EQ(sweep(sheet, nullptr, d, o, result), Vorn::eOK);
      EXPECT_EQ(result, sheet);
    }
    const std::vector<sweep_record> made = sweep_records();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, c.kind);
    // A zero draft with its sign changed is -0.0, which still compares equal to 0.
    EXPECT_DOUBLE_EQ(made[0].draft_angle, c.kernelDraft);
    EXPECT_EQ(made[0].miter, c.kernelMiter);
    EXPECT_EQ(made[0].check_intersections, c.check);
    EXPECT_EQ(made[0].start_draft_dist, 0.25);
  }
}

TEST_F(SweepEntity, ADraftAlongAPathGivesTheDraftedSolid) {
  // The host's draft reaches the kernel with its sign changed: 0.1 leans the
  // sides of a circle of radius 0.5 swept along 3 inwards, a frustum of cone
  // ending at radius 0.5 - 3 tan(0.1).
  EDGE* profile = circleOf(0.5);
  BODY* path = line(3);
  OvDbSweepOptions o;
  o.setDraftAngle(0.1);
  BODY* result = nullptr;
  ASSERT_EQ(sweep(profile, path, data(false, true), o, result), Vorn::eOK);
  ASSERT_NE(result, nullptr);
  // r2 is about 0.199. The frustum formula then gives about 1.222, against 2.356 for the undrafted
  // cylinder, so a draft of the wrong sign cannot pass.
  const double r1 = 0.5, r2 = 0.5 - 3 * std::tan(0.1);
  EXPECT_NEAR(sbtest::volume(result), kPi * 3 / 3 * (r1 * r1 + r1 * r2 + r2 * r2), 1e-6);
  ASSERT_EQ(sweep_records().size(), 1u);
  EXPECT_DOUBLE_EQ(sweep_records()[0].draft_angle, -0.1);
}

// The half spread is held between 0.01 and 1: coinciding points give 0.01, and a gap of 2.5, whose
// half is 1.25, gives 1. In the last row the widest gap is 1.2, between the first two points, yet
// the distance is 0.4, half of the 0.8 between the second and third.
TEST_F(SweepEntity, TheRailDistanceIsHalfThePointsSpreadWithinItsBounds) {
  EDGE* profile = circleOf(0.1);
  BODY* path = line(3);
  struct Case {
    OvGePoint3d p1, p2, p3;
    double distance;
  } cases[] = {
      {OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1), 0.01},
      {OvGePoint3d(0, 0, 0), OvGePoint3d(0, 0, 0), OvGePoint3d(0, 2.5, 0), 1.0},
      {OvGePoint3d(0, 0, 0), OvGePoint3d(0, 0, 1.2), OvGePoint3d(0, 0, 0.4), 0.4},
  };
  for (const Case& c : cases) {
    standin::kernel::test::reset();
    OvDbSweepData d = data();
    d.point1 = c.p1, d.point2 = c.p2, d.point3 = c.p3;
    OvDbSweepOptions o;
    o.setScaleFactor(1.5);
    BODY* result = nullptr;
    ASSERT_EQ(sweep(profile, path, d, o, result), Vorn::eOK);
    ASSERT_EQ(sweep_records().size(), 1u);
    EXPECT_NEAR(sweep_records()[0].rail_distance, c.distance, 1e-9);
  }
}

TEST_F(SweepEntity, SweptSolidsHaveTheirAnalyticVolumes) {
  const double r = 0.4, L = 3, a = 1.2;
  BODY* path = line(L);
  // A circle along a line, and scaled to twice its size by the end.
  OvDbSweepOptions plain, scaled, twisted;
  scaled.setScaleFactor(2);
  twisted.setTwistAngle(kPi / 2);
  // Scaling to 2 makes the area grow as (1 + z/L) squared, whose mean over the length is 7/3. A
  // twist only turns the section, so the square keeps a * a * L, or 4.32.
  struct Case {
    const char* what;
    ENTITY* profile;
    ENTITY* path;
    OvDbSweepOptions* options;
    double volume, tolerance;
  } cases[] = {
      {"circle along a line", circleOf(r), path, &plain, kPi * r * r * L, 1e-6},
      {"circle scaled by 2", circleOf(r), path, &scaled, 7.0 / 3 * kPi * r * r * L, 1e-3},
      {"twisted square along a path", squareSheet(a), path, &twisted, a * a * L, 1e-3},
      {"twisted square along a vector", squareSheet(a), nullptr, &twisted, a * a * L, 1e-3},
  };
  for (const Case& c : cases) {
    BODY* result = nullptr;
    ASSERT_EQ(sweep(c.profile, c.path, data(), *c.options, result, OvGeVector3d(0, 0, L)), Vorn::eOK) << c.what;
    // The tolerance is relative, hence the product with the volume.
    EXPECT_NEAR(sbtest::volume(result), c.volume, c.tolerance * c.volume) << c.what;
  }
}

TEST_F(SweepEntity, ARevolvedRectangleGivesItsSectorOfAnnulus) {
  const double r1 = 1, r2 = 2.5, h = 2;
  BODY* rect = polyline({position(r1, 0, 0), position(r2, 0, 0), position(r2, 0, h), position(r1, 0, h),
                         position(r1, 0, 0)});
  for (double theta : {kPi / 3, 2.0, 2 * kPi, -1.5}) {
    standin::kernel::test::reset();
    OvDbRevolveOptions o;
    BODY* result = nullptr;
    // The wire is passed instead of its body, so each angle gives a body of its own and the
    // rectangle can be used again.
    ASSERT_EQ(modelerRevolveEntity(rect->wire(), OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), theta, 99, true, o,
                                   result),
              Vorn::eOK)
        << theta;
    // This call does not go through sweep(), so the result has to be entered for deletion by hand.
    results_.push_back(result);
    // The volume takes the size of the angle only: for -1.5 it is 0.75 * 5.25 * 2 = 7.875. The
    // kernel still gets the angle with its sign.
    EXPECT_NEAR(sbtest::volume(result), std::fabs(theta) / 2 * (r2 * r2 - r1 * r1) * h, 1e-6) << theta;
    ASSERT_EQ(sweep_records().size(), 1u);
    EXPECT_EQ(sweep_records()[0].kind, "axis");
    EXPECT_EQ(sweep_records()[0].sweep_angle, theta);
  }
}

TEST_F(SweepEntity, ARevolveKeepsTheHostsDraftSignAndDraftsOrTwists) {
  // The unit square from 1 to 2 out, turned by 1 about z: its centroid runs
  // L = 1.5. Drafted by 0.1 each side grows by 2 s tan(0.1) at length s;
  // twisted, Pappus's volume stays 1.5; both at once the kernel refuses.
  const double L = 1.5, t = std::tan(0.1);
  // The drafted side at length s is 1 + 2st; its square integrated from 0 to 1.5 gives the three
  // terms below, about 1.997 in all.
  struct Case {
    double draft, twist;
    Vorn::ErrorStatus status;
    double volume;
  } cases[] = {{0.1, 0, Vorn::eOK, L + 2 * t * L * L + 4 * t * t * L * L * L / 3},
               {0, 0.2, Vorn::eOK, L},
               {0.1, 0.2, Vorn::eGeneralModelingFailure, 0}};
  for (const Case& c : cases) {
    // A new rectangle for each row, since a body profile becomes the solid when the revolve
    // succeeds.
    BODY* rect = polyline({position(1, 0, 0), position(2, 0, 0), position(2, 0, 1), position(1, 0, 1),
                           position(1, 0, 0)});
    standin::kernel::test::reset();
    sbtest::record().reported.clear();
    OvDbRevolveOptions o;
    o.setDraftAngle(c.draft);
    o.setTwistAngle(c.twist);
    BODY* result = nullptr;
    EXPECT_EQ(modelerRevolveEntity(rect, OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), 1, 0, true, o, result),
              c.status);
    // The refused row has a record too: the kernel was asked and said no, so the settings can be
    // checked before the status is looked at.
    ASSERT_EQ(sweep_records().size(), 1u);
    EXPECT_DOUBLE_EQ(sweep_records()[0].draft_angle, c.draft);
    EXPECT_DOUBLE_EQ(sweep_records()[0].twist_angle, c.twist);
    if (c.status != Vorn::eOK) {
      EXPECT_EQ(result, nullptr);
      ASSERT_EQ(reports(), 1);
      EXPECT_EQ(sbtest::record().reported[0].code, get_kernel_topology_errmod().message_code(7));
      EXPECT_TRUE(rect->wire());  // the profile is as it was
      continue;
    }
    EXPECT_EQ(result, rect);
    EXPECT_NEAR(sbtest::volume(result), c.volume, 1e-3 * c.volume) << c.draft << " " << c.twist;
  }
}

// Sweeping the unit square by 2 gives 2 with the sheet itself as result. The open line at radius 1
// bounds no area alone; closed to the axis it gives a cylinder of radius 1 and height 2, hence 2
// pi.
TEST_F(SweepEntity, ABodyProfileIsTheResultOfItsSweepAndRevolve) {
  BODY* sheet = squareSheet(1);
  OvDbSweepOptions o;
  BODY* result = nullptr;
  ASSERT_EQ(sweep(sheet, nullptr, data(), o, result, OvGeVector3d(0, 0, 2)), Vorn::eOK);
  EXPECT_EQ(result, sheet);
  EXPECT_NEAR(sbtest::volume(sheet), 2, 1e-9);
  BODY* edgeLine = polyline({position(1, 0, 0), position(1, 0, 2)});
  OvDbRevolveOptions closing;
  closing.setCloseToAxis(true);
  ASSERT_EQ(modelerRevolveEntity(edgeLine, OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), 2 * kPi, 0, true, closing,
                                 result),
            Vorn::eOK);
  // The variable still held the sheet from the sweep above, so this also shows that it was written
  // anew.
  EXPECT_EQ(result, edgeLine);
  EXPECT_NEAR(sbtest::volume(edgeLine), 2 * kPi, 1e-6);
}

TEST_F(SweepEntity, BadInputFailsWithOneReportWhereTheHostChecks) {
  EDGE* profile = circleOf(0.25);
  BODY* path = line(3);
  struct Case {
    const char* what;
    ENTITY* profile;
    ENTITY* path;
    OvGeVector3d direction;
    // Governs the report but not the outcome: the NaN direction fails either way, with one report
    // when checking is on and none when it is off.
    bool check;
    int reports;
  } cases[] = {
      {"null profile", nullptr, path, OvGeVector3d(0, 0, 1), true, 0},
      {"NaN direction", profile, nullptr, OvGeVector3d(NAN, 0, 1), true, 1},
      {"NaN direction, unchecked", profile, nullptr, OvGeVector3d(NAN, 0, 1), false, 0},
      {"zero direction", profile, nullptr, OvGeVector3d(0, 0, 0), true, 1},
      {"a solid as the path", profile, box(), OvGeVector3d(0, 0, 1), true, 1},
  };
  for (const Case& c : cases) {
    sbtest::record().reported.clear();
    const int lawsBefore = live_laws();
    OvDbSweepOptions o;
    o.setCheckIntersections(c.check);
    BODY* result = nullptr;
    // flag2 is set and nothing is scaled or twisted, so no rails are needed and each failure comes
    // from the bad input itself.
    OvDbSweepData d = data(false, true);
    EXPECT_EQ(sweep(c.profile, c.path, d, o, result, c.direction), Vorn::eGeneralModelingFailure) << c.what;
    EXPECT_EQ(result, nullptr) << c.what;
    EXPECT_EQ(reports(), c.reports) << c.what;
    EXPECT_EQ(live_laws(), lawsBefore) << c.what;
  }
  OvDbRevolveOptions r;
  BODY* result = nullptr;
  sbtest::record().reported.clear();
  EXPECT_EQ(modelerRevolveEntity(nullptr, OvGePoint3d(), OvGeVector3d(0, 0, 1), 1, 0, true, r, result),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(reports(), 0);
  // The axis runs along y at x = 5, well clear of the circle of radius 0.25, so the NaN angle is
  // the only thing wrong. The list was empty just before, so the one report is this call's.
  EXPECT_EQ(modelerRevolveEntity(profile, OvGePoint3d(5, 0, 0), OvGeVector3d(0, 1, 0), NAN, 0, true, r, result),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(reports(), 1);
}

}  // namespace
