// Sweeps of profiles with options: what each form builds, the settings it
// is read with, the caps it names and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/sweep_options.h"
#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/sweeps/testing_sweeps.h"

namespace {

constexpr double kPi = 3.141592653589793;
using standin::kernel::test::sweep_records;
int topology_error(int code) { return get_kernel_topology_errmod().message_code(code); }
int api_error(int code) { return get_kernel_api_errmod().message_code(code); }

class ProfileSweeps : public KernelTest {
 protected:
  void TearDown() override {
    for (BODY* b : owned_) api_del_entity(b);
    KernelTest::TearDown();
  }
  BODY* keep(BODY* b) {
    if (b) owned_.push_back(b);
    return b;
  }
  BODY* polyline(std::vector<position> points) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(points.size()), points.data(), b).ok());
    return keep(b);
  }
  // The square of side a about the origin in z = 0 as a one-face sheet.
  BODY* square(double a) {
    const double h = a / 2;
    BODY* b = polyline({position(-h, -h, 0), position(h, -h, 0), position(h, h, 0), position(-h, h, 0),
                        position(-h, -h, 0)});
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(b, plane(position(), unit_vector(0, 0, 1)), faces).ok());
    return b;
  }
  EDGE* circle(double r) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 2 * kPi, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  static int named_faces(BODY* b, const char* name) {
    int n = 0;
    for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face()) n += find_named_attrib(f, name) != nullptr;
    return n;
  }
  std::vector<BODY*> owned_;
  BODY* spare_ = nullptr;  // the new body of a sweep in place (none)
};

TEST_F(ProfileSweeps, ACircleAlongALineMakesACylinderCappedAndNamed) {
  EDGE* c = circle(0.5);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  sweep_options o;
  o.set_cap_attributes(1);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(c, path, &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(made);
  EXPECT_NEAR(volume(made), kPi * 0.25 * 3, 1e-6);
  EXPECT_EQ(named_faces(made, "sweep_start_face"), 1);
  EXPECT_EQ(named_faces(made, "sweep_end_face"), 1);
  EXPECT_TRUE(c->owning_body()->lump() == nullptr);  // the profile's body is unchanged
}

TEST_F(ProfileSweeps, WithoutSolidAClosedProfileSweepsItsSidesAsASheet) {
  EDGE* c = circle(0.5);
  sweep_options o;
  o.set_solid(0);
  BODY* made = nullptr;
  ASSERT_TRUE(api_sweep_with_options(c, vector(0, 0, 2), &o, made).ok());
  keep(made);
  double area = 0, achieved = 0;
  ASSERT_TRUE(api_ent_area(made, 1e-6, area, achieved).ok());
  EXPECT_NEAR(area, 2 * kPi * 0.5 * 2, 1e-6);  // the side alone, no caps
  EXPECT_EQ(standin::kernel::test::count_entities(made).faces, 1);
}

TEST_F(ProfileSweeps, ABodyProfileIsSweptInPlace) {
  BODY* sheet = square(2);
  BODY* made = nullptr;
  ASSERT_TRUE(api_sweep_with_options(sheet, vector(0, 0, 1.5), nullptr, made).ok());
  EXPECT_EQ(made, nullptr);
  EXPECT_NEAR(volume(sheet), 6, 1e-9);
  // A double-sided sheet sweeps its square once.
  BODY* both = square(1);
  ENTITY_LIST back;
  ASSERT_TRUE(api_cover_sheet(both, plane(position(), unit_vector(0, 0, 1)), back).ok());
  ASSERT_EQ(standin::kernel::test::count_entities(both).faces, 2);
  ASSERT_TRUE(api_sweep_with_options(both, vector(0, 0, -2), nullptr, made).ok());
  EXPECT_NEAR(volume(both), 2, 1e-9);
}

TEST_F(ProfileSweeps, ADraftAlongTheNormalMakesTheFrustumWithItsCapsNamed) {
  // Sides leaning in by 0.1 over a height of 2: the top square's side is
  // 1 - 2 * 2 tan 0.1.
  BODY* sheet = square(1);
  sweep_options o;
  o.set_draft_angle(-0.1);
  o.set_cap_attributes(1);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(sheet, vector(0, 0, 2), &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  const double s = 1 - 4 * std::tan(0.1);
  EXPECT_NEAR(volume(sheet), 2.0 / 3 * (1 + s * s + s), 1e-6);
  EXPECT_EQ(named_faces(sheet, "sweep_start_face"), 1);
  EXPECT_EQ(named_faces(sheet, "sweep_end_face"), 1);
  // Off the normal there is no drafted sweep.
  BODY* other = square(1);
  EXPECT_EQ(api_sweep_with_options(other, vector(1, 0, 2), &o, made).error_number(), topology_error(7));
}

TEST_F(ProfileSweeps, ADraftAlongAStraightPathMakesTheFrustum) {
  // A square of side a drafted by theta along a path of length h: the
  // frustum between sides a and a + 2 h tan(theta), both ways of leaning.
  const double a = 2, h = 3;
  for (const double theta : {0.1, -0.2}) {
    BODY* sq = square(a);
    BODY* path = polyline({position(0, 0, 0), position(0, 0, h)});
    sweep_options o;
    o.set_draft_angle(theta);
    o.set_cap_attributes(1);
    outcome r = api_sweep_with_options(sq, path, &o, spare_);
    ASSERT_TRUE(r.ok()) << theta << " " << find_err_mess(r.error_number());
    const double b = a + 2 * h * std::tan(theta);
    const double a1 = a * a, a2 = b * b;
    EXPECT_NEAR(volume(sq), h / 3 * (a1 + a2 + std::sqrt(a1 * a2)), 1e-6) << theta;
    EXPECT_NEAR(sq->bound().high().x(), std::max(a, b) / 2, 1e-6) << theta;
    EXPECT_EQ(named_faces(sq, "sweep_start_face"), 1);
    EXPECT_EQ(named_faces(sq, "sweep_end_face"), 1);
  }
}

TEST_F(ProfileSweeps, ADraftedCircleAlongAQuarterCircleHasPappusVolume) {
  // A circle of radius r drafted by theta along a quarter circle of radius R
  // (its plane normal to the path at the start): the offset radius at arc
  // length s is r + s tan(theta), so by Pappus the volume is the integral of
  // pi (r + s tan(theta))^2 over the path's length L = R pi / 2.
  const double r = 0.5, R = 4, theta = 0.05;
  EDGE* c = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(R, 0, 0), unit_vector(0, 1, 0), vector(r, 0, 0), 1, 0, 2 * kPi, c).ok());
  keep(c->owning_body());
  EDGE* arc = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(R, 0, 0), 1, 0, kPi / 2, arc).ok());
  keep(arc->owning_body());
  sweep_options o;
  o.set_draft_angle(theta);
  BODY* made = nullptr;
  outcome res = api_sweep_with_options(c, arc->owning_body(), &o, made);
  ASSERT_TRUE(res.ok()) << find_err_mess(res.error_number());
  keep(made);
  const double L = R * kPi / 2, t = std::tan(theta);
  const double pappus = kPi * (r * r * L + r * t * L * L + t * t * L * L * L / 3);
  EXPECT_NEAR(volume(made), pappus, 1e-4 * pappus);
  // The end section is the offset circle, in the plane x = 0.
  EXPECT_NEAR(made->bound().high().y(), R + r + L * t, 1e-3);
}

TEST_F(ProfileSweeps, ADraftOrATwistAboutAnAxisFollowsTheCentroidsCircle) {
  // A circle of radius 0.5 at 4 from the z axis, in a plane through it,
  // drafted by 0.05 over a quarter turn: as along a quarter circle of
  // radius 4, the integral of pi (r + s tan(theta))^2 over L = 4 pi / 2.
  const double r = 0.5, R = 4, theta = 0.05;
  EDGE* c = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(R, 0, 0), unit_vector(0, 1, 0), vector(r, 0, 0), 1, 0, 2 * kPi, c).ok());
  keep(c->owning_body());
  sweep_options o;
  o.set_sweep_angle(kPi / 2);
  o.set_draft_angle(theta);
  BODY* made = nullptr;
  outcome res = api_sweep_with_options(c, position(0, 0, 0), vector(0, 0, 1), &o, made);
  ASSERT_TRUE(res.ok()) << find_err_mess(res.error_number());
  keep(made);
  const double L = R * kPi / 2, t = std::tan(theta);
  EXPECT_NEAR(volume(made), kPi * (r * r * L + r * t * L * L + t * t * L * L * L / 3), 1e-4 * volume(made));
  // A unit square at 3 from the axis twisted by a quarter of a right angle
  // over a quarter turn: Pappus's volume, its end section turned so that a
  // corner rises to sqrt(2)/2.
  BODY* sq = polyline({position(2.5, 0, -0.5), position(3.5, 0, -0.5), position(3.5, 0, 0.5), position(2.5, 0, 0.5),
                       position(2.5, 0, -0.5)});
  sweep_options twisted;
  twisted.set_sweep_angle(kPi / 2);
  twisted.set_twist_angle(kPi / 4);
  res = api_sweep_with_options(sq->wire(), position(0, 0, 0), vector(0, 0, 1), &twisted, made);
  ASSERT_TRUE(res.ok()) << find_err_mess(res.error_number());
  keep(made);
  EXPECT_NEAR(volume(made), 3 * kPi / 2, 1e-3);
  EXPECT_NEAR(made->bound().high().z(), std::sqrt(0.5), 1e-3);
  // A drafted full turn would overlap itself.
  o.set_sweep_angle(2 * kPi);
  EXPECT_FALSE(api_sweep_with_options(c, position(0, 0, 0), vector(0, 0, 1), &o, made).ok());
}

TEST_F(ProfileSweeps, APortionSweepsThePartOfThePathBetweenItsPoints) {
  // A circle of radius 0.5 along the part of an L-shaped path (up 2, then
  // along x 2) from (0, 0, 1) to (1, 0, 2): 2 of its length, round the mitred
  // corner, so Pappus's volume pi r^2 2; with no end position, to the end.
  EDGE* c = circle(0.5);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2), position(2, 0, 2)});
  struct Case {
    bool end_given;
    double length;
  } cases[] = {{true, 2}, {false, 3}};
  for (const Case& k : cases) {
    sweep_options o;
    const position from(0.2, 0, 1), to(1, 0, 2.3);  // off the path: its nearest points
    o.set_sweep_portion(1, &from, k.end_given ? &to : NULL_REF);
    BODY* made = nullptr;
    outcome r = api_sweep_with_options(c, path, &o, made);
    ASSERT_TRUE(r.ok()) << k.length << " " << r.error_number() << " " << find_err_mess(r.error_number());
    keep(made);
    EXPECT_NEAR(volume(made), kPi * 0.25 * k.length, 1e-6) << k.length;
    EXPECT_NEAR(made->bound().low().z(), 1, 1e-6);  // the profile carried to the portion's start
  }
  // A portion running back along the path, or along a vector, is refused.
  sweep_options back;
  const position late(0, 0, 1.5), early(0, 0, 0.5);
  back.set_sweep_portion(1, &late, &early);
  BODY* made = nullptr;
  EXPECT_EQ(api_sweep_with_options(c, path, &back, made).error_number(), api_error(2));
  EXPECT_EQ(api_sweep_with_options(c, vector(0, 0, 1), &back, made).error_number(), topology_error(7));
  EXPECT_EQ(made, nullptr);
}

TEST_F(ProfileSweeps, DraftDistancesBoundWhereTheSidesLean) {
  // Drafted from 1 along the path to 1 before its end of 4: a prism of side
  // a for 1, the frustum over 2 and a prism of the wider side for 1.
  const double a = 2, theta = 0.1;
  BODY* sq = square(a);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 4)});
  sweep_options o;
  o.set_draft_angle(theta);
  o.set_start_draft_dist(1);
  o.set_end_draft_dist(1);
  outcome r = api_sweep_with_options(sq, path, &o, spare_);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  const double b = a + 2 * 2 * std::tan(theta);
  EXPECT_NEAR(volume(sq), a * a + 2.0 / 3 * (a * a + b * b + a * b) + b * b, 1e-6);
}

TEST_F(ProfileSweeps, ADraftedSheetOfAnOpenWireLeansItsSides) {
  // An open wire (two sides of a square) drafted without solid: a sheet
  // whose far end lies offset by h tan(theta).
  const double h = 2, theta = 0.2;
  BODY* l = polyline({position(1, -1, 0), position(1, 1, 0), position(-1, 1, 0)});
  BODY* path = polyline({position(0, 0, 0), position(0, 0, h)});
  sweep_options o;
  o.set_draft_angle(theta);
  o.set_solid(0);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(l, path, &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  EXPECT_EQ(made, nullptr);  // a body profile is swept in place
  EXPECT_EQ(l->lump()->shell()->first_face() != nullptr, true);
  const box bound = l->bound();
  EXPECT_NEAR(std::max(bound.high().x(), -bound.low().x()), 1 + h * std::tan(theta), 1e-6);
}

TEST_F(ProfileSweeps, ADraftThatMakesTheProfileVanishFailsAndLeavesIt) {
  // Leaning in by 0.5 rad over 3 shrinks a square of side 2 to nothing.
  BODY* sq = square(2);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  const std::string before = describe(sq);
  sweep_options o;
  o.set_draft_angle(-0.5);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(sq, path, &o, made);
  EXPECT_FALSE(r.ok());
  EXPECT_STRNE(find_err_mess(r.error_number()), "unknown error");
  EXPECT_EQ(describe(sq), before);
  o.set_draft_angle(kPi / 2);
  EXPECT_EQ(api_sweep_with_options(sq, path, &o, made).error_number(), api_error(2));
  o.set_draft_angle(0.1);
  o.set_start_draft_dist(-1);
  EXPECT_EQ(api_sweep_with_options(sq, path, &o, made).error_number(), api_error(2));
  EXPECT_EQ(describe(sq), before);
}

TEST_F(ProfileSweeps, ATwistedSquareKeepsItsVolumeAndTurns) {
  BODY* sheet = square(1);
  sweep_options o;
  o.set_twist_angle(kPi / 2);
  BODY* made = nullptr;
  ASSERT_TRUE(api_sweep_with_options(sheet, vector(0, 0, 2), &o, made).ok());
  EXPECT_NEAR(volume(sheet), 2, 1e-3);
  // The top square is turned by a quarter: a corner at (0.5, 0.5) goes to
  // (-0.5, 0.5) or (0.5, -0.5), both corners of the square again, while at
  // half height the corners lie on the axes turned by an eighth.
  box b = get_body_box(sheet, nullptr);
  EXPECT_GT(b.high().x(), 0.5 * std::sqrt(2.0) - 1e-3);
}

TEST_F(ProfileSweeps, ARevolvedRectangleGivesItsSectorOfAnnulus) {
  // x from 1 to 3, z from 0 to 2, about the z axis by 3 radians.
  BODY* rect = polyline({position(1, 0, 0), position(3, 0, 0), position(3, 0, 2), position(1, 0, 2),
                         position(1, 0, 0)});
  sweep_options o;
  o.set_sweep_angle(3);
  o.set_cap_attributes(1);
  BODY* made = nullptr;
  ASSERT_TRUE(api_sweep_with_options(rect->wire(), position(), vector(0, 0, 1), &o, made).ok());
  keep(made);
  EXPECT_NEAR(volume(made), 1.5 * (9 - 1) * 2, 1e-6);
  EXPECT_EQ(named_faces(made, "sweep_start_face"), 1);
  EXPECT_EQ(named_faces(made, "sweep_end_face"), 1);
}

TEST_F(ProfileSweeps, AnOpenProfileClosedToTheAxisRevolvesToASolid) {
  // The line from (1, 0, 0) to (1, 0, 2) closed to the z axis: a cylinder.
  BODY* side = polyline({position(1, 0, 0), position(1, 0, 2)});
  sweep_options o;
  o.set_sweep_angle(2 * kPi);
  o.set_close_to_axis(1);
  BODY* made = nullptr;
  ASSERT_TRUE(api_sweep_with_options(side, position(), vector(0, 0, 1), &o, made).ok());
  EXPECT_NEAR(volume(side), 2 * kPi, 1e-6);
}

TEST_F(ProfileSweeps, TwoRailsScaleTheProfileByTheRailsDistance) {
  EDGE* c = circle(0.5);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  BODY* rail = polyline({position(1, 0, 0), position(2, 0, 3)});
  sweep_options o;
  o.set_x_scaling(1);
  o.set_y_scaling(1);
  BODY* made = nullptr;
  outcome r = api_sweep_two_rails(c, path, rail, &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(made);
  EXPECT_NEAR(volume(made), 7.0 / 3 * kPi * 0.25 * 3, 1e-3);
}

TEST_F(ProfileSweeps, OneWayScalingStretchesTheProfileTowardsOrAcrossTheRail) {
  // A square of side 2 along 3 with the rail's distance growing from 1 to 2:
  // stretched one way, each section is 2 by 2k with k from 1 to 2, so the
  // volume is 4 * 3 * 3/2; the end is 4 wide towards the rail (x) or across.
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  BODY* rail = polyline({position(1, 0, 0), position(2, 0, 3)});
  for (const bool towards : {true, false}) {
    BODY* sq = square(2);
    sweep_options o;
    o.set_x_scaling(towards);
    o.set_y_scaling(!towards);
    o.set_cap_attributes(1);
    outcome r = api_sweep_two_rails(sq, path, rail, &o, spare_);
    ASSERT_TRUE(r.ok()) << towards << " " << find_err_mess(r.error_number());
    EXPECT_NEAR(volume(sq), 4 * 3 * 1.5, 1e-6) << towards;
    const box b = sq->bound();
    EXPECT_NEAR(b.high().x(), towards ? 2 : 1, 1e-6) << towards;
    EXPECT_NEAR(b.high().y(), towards ? 1 : 2, 1e-6) << towards;
    EXPECT_EQ(named_faces(sq, "sweep_start_face"), 1);
    EXPECT_EQ(named_faces(sq, "sweep_end_face"), 1);
  }
  // A rail that meets the path cannot scale it.
  BODY* sq = square(2);
  BODY* meeting = polyline({position(0, 0, 0), position(1, 0, 3)});
  sweep_options o;
  o.set_x_scaling(1);
  EXPECT_EQ(api_sweep_two_rails(sq, path, meeting, &o, spare_).error_number(), api_error(2));
  EXPECT_EQ(sq->lump()->shell()->first_face()->next_face(), nullptr);
}

TEST_F(ProfileSweeps, WhatHasNoCounterpartFailsWithTheTopologyError) {
  EDGE* c = circle(0.5);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  BODY* made = nullptr;
  struct Case {
    const char* what;
    double draft, twist;
    int portion;
    bool axis;
  } cases[] = {
      {"draft with a twist along a path", 0.1, 0.5, 0, false},
      {"draft with a twist in a revolve", 0.1, 0.5, 0, true},
  };
  for (const Case& k : cases) {
    sweep_options o;
    o.set_draft_angle(k.draft);
    o.set_twist_angle(k.twist);
    o.set_sweep_portion(k.portion, NULL_REF, NULL_REF);
    o.set_sweep_angle(1);
    outcome r = k.axis ? api_sweep_with_options(c, position(2, 0, 0), vector(0, 1, 0), &o, made)
                       : api_sweep_with_options(c, path, &o, made);
    EXPECT_EQ(r.error_number(), topology_error(7)) << k.what;
    EXPECT_EQ(made, nullptr) << k.what;
  }
  EXPECT_EQ(api_sweep_with_options(nullptr, path, nullptr, made).error_number(), api_error(1));
  EXPECT_EQ(api_sweep_with_options(c, vector(0, 0, 0), nullptr, made).error_number(), api_error(2));
  EXPECT_EQ(api_sweep_with_options(c, vector(NAN, 0, 1), nullptr, made).error_number(), api_error(2));
}

TEST_F(ProfileSweeps, EachSweepRecordsItsSettingsAndTheVersionInEffect) {
  EDGE* c = circle(0.5);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 3)});
  sweep_options o;
  o.set_miter(miter_bend);
  o.set_sweep_portion(5, NULL_REF, NULL_REF);
  o.set_check_intersections(0);
  BODY* made = nullptr;
  {
    yvk_set_version v(AcisVersion(212, 0, 1));
    ASSERT_TRUE(api_sweep_with_options(c, path, &o, made).ok());
    keep(made);
  }
  outcome r = api_sweep_with_options(c, vector(0, 0, 2), &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(made);
  const auto records = sweep_records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, "path");
  EXPECT_EQ(records[0].miter, 4);
  EXPECT_EQ(records[0].portion, 5);
  EXPECT_FALSE(records[0].portion_start_given);
  EXPECT_FALSE(records[0].check_intersections);
  EXPECT_EQ(records[0].version[0], 212);
  EXPECT_EQ(records[0].version[2], 1);
  EXPECT_EQ(records[1].kind, "vector");
  EXPECT_EQ(records[1].version[0], yvk_current_version().major_version());
  EXPECT_NE(records[1].version[0], 212);
}

TEST_F(ProfileSweeps, RailLawsTurnTheProfileAlongAPathWithACorner) {
  // Two edges of lengths 2 and 2√2, the profile's normal along y on both:
  // the mitred tube holds the circle's area times the path's length.
  EDGE* c = circle(0.2);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2), position(2, 0, 4)});
  law* y[3] = {new constant_law(0), new constant_law(1), new constant_law(0)};
  law* across = new vector_law(y, 3);
  law* laws[2] = {across, across};
  sweep_options o;
  o.set_rail_laws(laws, 2);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(c, path, &o, made);
  ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  keep(made);
  EXPECT_NEAR(volume(made), kPi * 0.04 * (2 + 2 * std::sqrt(2.0)), 1e-3);
  o.set_rail_laws(laws, 1);  // one law for two edges
  EXPECT_EQ(api_sweep_with_options(c, path, &o, made).error_number(), api_error(2));
  for (law* l : y) l->remove();
  across->remove();
}

TEST_F(ProfileSweeps, TheMiterTypeShapesTheCornersOfThePath) {
  // A mitred tube holds the circle's area times the path's length; a bent
  // one has a corner face of its own.
  EDGE* c = circle(0.2);
  BODY* path = polyline({position(0, 0, 0), position(0, 0, 2), position(2, 0, 4)});
  struct Case {
    sweep_miter_type miter;
    int faces;
  } cases[] = {{miter_default, 4}, {miter_plain, 4}, {miter_reflected, 4}, {miter_bend, 5}};
  for (const Case& k : cases) {
    sweep_options o;
    o.set_miter(k.miter);
    BODY* made = nullptr;
    outcome r = api_sweep_with_options(c, path, &o, made);
    ASSERT_TRUE(r.ok()) << k.miter << " " << find_err_mess(r.error_number());
    keep(made);
    EXPECT_EQ(standin::kernel::test::count_entities(made).faces, k.faces) << k.miter;
    EXPECT_NEAR(volume(made), kPi * 0.04 * (2 + 2 * std::sqrt(2.0)), k.faces == 4 ? 1e-6 : 1e-3) << k.miter;
  }
}

int g_polls = 0;
void break_at_first_poll(const char*) {
  if (++g_polls == 1) sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

TEST_F(ProfileSweeps, AUserBreakStopsTheSweepAndLeavesTheProfile) {
  BODY* sheet = square(1);
  const int faces_before = standin::kernel::test::count_entities(sheet).faces;
  sweep_options o;
  o.set_twist_angle(1);
  g_polls = 0;
  acis_interrupt_checker previous = set_acis_interrupt_checker(break_at_first_poll);
  BODY* made = nullptr;
  outcome r = api_sweep_with_options(sheet, vector(0, 0, 1), &o, made);
  set_acis_interrupt_checker(previous);
  EXPECT_EQ(r.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(sheet).faces, faces_before);
  EXPECT_EQ(sheet->lump()->shell()->first_face()->geometry()->identity(0), PLANE_TYPE);
}

TEST_F(ProfileSweeps, OptionsHoldTheirRailLawsUntilTheyGo) {
  const int before = standin::kernel::test::live_laws();
  law* l = new constant_law(1);
  {
    sweep_options o;
    o.set_rail_laws(&l, 1);
    EXPECT_EQ(l->references(), 2);
    EXPECT_EQ(o.rail_law_count(), 1);
  }
  EXPECT_EQ(l->references(), 1);
  l->remove();
  EXPECT_EQ(standin::kernel::test::live_laws(), before);
}

}  // namespace
