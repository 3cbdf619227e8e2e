// Solids from regions: straight extrusion with taper, extrusion along a
// path with the path placed and the sheet turned, and revolution about an
// axis in the sheet's plane.
#include <cmath>
#include <numbers>
#include <string>

#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlsweepsheet.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

constexpr double kPi = std::numbers::pi;

// Fixture for the sweep tests. Its helpers build the sheets and paths, which the sweeps take as
// bodies, and read back the messages recorded while a test runs. The sweeps turn the sheet body
// itself into the solid, so a test makes a new sheet for each successful sweep.
class SheetSweeps : public StartedModelerTest {
 protected:
  // A double-sided rectangle region from (x0, y0) to (x1, y1) in z = 0,
  // normal +z (or -z when flipped); kept.
  BODY* rectangle(double x0, double y0, double x1, double y1, bool flipped = false) {
    // The first corner is repeated as the fifth point to close the loop.
    double p[5][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    // Swapping the second and fourth corners runs the loop the other way round from the same
    // start, which turns the normal to -z.
    if (flipped) std::swap(p[1], p[3]);
    double bulges[5] = {};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, bulges, region), Vorn::eOK);
    return keep(region);
  }
  BODY* unitSquare() { return rectangle(0, 0, 1, 1); }
  // True only if the whole message was printed through the plain "%s" format. It searches
  // everything recorded since the last clear, so a test that repeats a sweep must clear the record
  // before asking whether a message is absent.
  static bool printed(unsigned id) {
    const std::u16string text = modelerMessageText(id);
    for (const sbtest::Printed& p : sbtest::record().printed)
      if (p.format == u"%s" && p.text == text) return true;
    return false;
  }
  static int faceCount(BODY* b) { return standin::kernel::test::count_entities(b).faces; }
  // A one-edge spline wire body through the control points; kept.
  BODY* spline(std::initializer_list<OvGePoint3d> points, std::initializer_list<double> knots) {
    OvArray<OvGePoint3d> pts;
    for (const OvGePoint3d& p : points) pts.append(p);
    std::vector<double> k(knots);
    // A cubic needs four more knots than control points: 4 points go with 8 knots, 7 points with
    // 11. The weights array is left empty.
    ENTITY* e = modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, OvGeKnotVector(static_cast<int>(k.size()), k.data()),
                                                  OvArray<double>(), 1e-12);
    EXPECT_TRUE(e);
    return keep(static_cast<BODY*>(e));
  }
  // Reads the start of the wire's first edge. The tests use it to show that a path moved or
  // reversed for the sweep is still in its old place and direction for the caller.
  static position startOf(BODY* path) {
    EDGE* first = nullptr;
    EDGE* last = nullptr;
    getWireEnds(path, first, last);
    return first->start_pos();
  }
};

TEST_F(SheetSweeps, AUnitSquareExtrudesToItsHeightAndTaperGivesTheFrustum) {
  struct Case {
    double height, taper, volume;
  } cases[] = {
      {2, 0, 2},
      {0.5, 0, 0.5},
      // Sides leaning in by the taper: a frustum of the square.
      {1, 0.1, [] {
         // The top square loses tan(0.1) on each of two sides, so s is about 0.799. With end areas
         // 1 and s * s, the frustum of height 1 has volume (1 + s * s + s) / 3, about 0.813.
         const double s = 1 - 2 * std::tan(0.1);
         return (1 + s * s + s) / 3;
       }()},
      {1, -0.1, [] {
         // A negative taper leans the sides out: s is about 1.201 and the volume about 1.214.
         const double s = 1 + 2 * std::tan(0.1);
         return (1 + s * s + s) / 3;
       }()},
  };
  for (const Case& c : cases) {
    BODY* sheet = unitSquare();
    double direction[3] = {0, 0, 1};
    ASSERT_EQ(modelerExtrudeSheet(sheet, c.height, direction, c.taper), Vorn::eOK) << c.height << " " << c.taper;
    EXPECT_NEAR(sbtest::volume(sheet), c.volume, 1e-6) << c.height << " " << c.taper;
    EXPECT_NEAR(sheet->bound().high().z(), c.height, 1e-6);
    EXPECT_NEAR(sheet->bound().low().z(), 0, 1e-6);
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SheetSweeps, ANegativeHeightSweepsTheFacesAgainstTheDirection) {
  BODY* sheet = unitSquare();
  double direction[3] = {1, 0, 1};  // not along the normal: the sweep still runs along the face's normal
  ASSERT_EQ(modelerExtrudeSheet(sheet, -1.5, direction, 0), Vorn::eOK);
  // The height is measured along the normal. A sweep of length 1.5 along the slanted direction
  // would reach only z = -1.06 and enclose 1.06.
  EXPECT_NEAR(sbtest::volume(sheet), 1.5, 1e-9);
  EXPECT_NEAR(sheet->bound().low().z(), -1.5, 1e-9);
  EXPECT_NEAR(sheet->bound().high().z(), 0, 1e-9);
}

TEST_F(SheetSweeps, ANegativeHeightAlongTheNormalSweepsOnlyTheFaceAgainstIt) {
  BODY* sheet = unitSquare();
  double direction[3] = {0, 0, 1};
  ASSERT_EQ(modelerExtrudeSheet(sheet, -1, direction, 0), Vorn::eOK);
  // The region is double-sided, so volume 1 between z = -1 and 0 shows that one side alone was
  // swept; sweeping the other as well would reach above the sheet.
  EXPECT_NEAR(sbtest::volume(sheet), 1, 1e-9);
  EXPECT_NEAR(sheet->bound().low().z(), -1, 1e-9);
  EXPECT_NEAR(sheet->bound().high().z(), 0, 1e-9);
}

TEST_F(SheetSweeps, TooSmallAHeightOrAnEdgeOnSheetLeavesTheSheetAndFails) {
  BODY* sheet = unitSquare();
  double up[3] = {0, 0, 1};
  record_calls(true);
  EXPECT_EQ(modelerExtrudeSheet(sheet, get_resabs() / 2, up, 0), Vorn::eGeneralModelingFailure);
  // An empty call list shows that the height is refused before any recorded kernel call, so the
  // sheet cannot have been changed. This refusal does not print the edge-on message either.
  EXPECT_TRUE(recorded_calls().empty());
  EXPECT_EQ(faceCount(sheet), 1);
  EXPECT_TRUE(isRegion(sheet));
  EXPECT_FALSE(printed(modlmsg::kSheetEdgeOn));

  // This direction is perpendicular to the normal, so a sweep along it would enclose nothing. The
  // refusal is printed as a message and not reported as a kernel error.
  double across[3] = {1, 0, 0};
  EXPECT_EQ(modelerExtrudeSheet(sheet, 1, across, 0), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(printed(modlmsg::kSheetEdgeOn));
  EXPECT_EQ(faceCount(sheet), 1);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SheetSweeps, AFailedSweepIsReportedOnceWithTheExtrusionContext) {
  BODY* sheet = unitSquare();
  double up[3] = {0, 0, 1};
  // The sheet, height and direction are good, so the injected failure is the only reason for the
  // sweep to fail.
  fail_next_call("api_sw_face_norm", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerExtrudeSheet(sheet, 1, up, 0), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, modelerMessageText(modlmsg::kExtrusionFailed));
  EXPECT_FALSE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlintf.cpp");
}

TEST_F(SheetSweeps, TheMergeOptionDecidesTheCleanUp) {
  for (int merge : {1, 0}) {
    // The option outlives the test, so each push needs its pop. The check in between is an EXPECT
    // because a failing ASSERT would return early and leave the pushed value in force for later
    // tests.
    find_option("merge")->push(merge);
    BODY* sheet = unitSquare();
    double up[3] = {0, 0, 1};
    record_calls(true);
    EXPECT_EQ(modelerExtrudeSheet(sheet, 1, up, 0), Vorn::eOK);
    const std::vector<std::string> calls = recorded_calls();
    record_calls(false);
    find_option("merge")->pop();
    // The option value doubles as the expected count: one clean-up call when merging is on, none
    // when it is off.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_clean_body"), merge) << merge;
  }
}

TEST_F(SheetSweeps, AStraightPathFromTheSheetSweepsItWithoutMessages) {
  BODY* sheet = unitSquare();
  BODY* path = polyline({position(0.5, 0.5, 0), position(0.5, 0.5, 2)});
  // The path starts in the sheet's plane and leaves along its normal, so it needs no moving,
  // reversing or turning, and no message is due.
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0, 0, 0), Vorn::eOK);
  EXPECT_NEAR(sbtest::volume(sheet), 2, 1e-6);
  EXPECT_TRUE(sbtest::record().printed.empty());
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SheetSweeps, ATaperAlongAPathDraftsTheSidesInwards) {
  // The host's taper leans the sides in: the unit square along 2 with taper
  // 0.1 ends as a square of side 1 - 4 tan(0.1).
  BODY* sheet = unitSquare();
  BODY* path = polyline({position(0.5, 0.5, 0), position(0.5, 0.5, 2)});
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0.1, 0, 0), Vorn::eOK);
  // Over a length of 2 each side leans in by 2 tan(0.1), so the end square has side b of about
  // 0.599 and the volume is about 1.305.
  const double b = 1 - 4 * std::tan(0.1);
  EXPECT_NEAR(sbtest::volume(sheet), 2.0 / 3 * (1 + b * b + b), 1e-6);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(sheet, faces).ok());
  EXPECT_EQ(faces.count(), 6);
  // A taper that makes the square vanish fails and leaves the sheet.
  BODY* other = unitSquare();
  // Here 4 tan(0.3) is about 1.24, more than the side of 1, so the square would shrink to nothing
  // before the end of the path.
  EXPECT_EQ(modelerExtrudeSheetAlongPath(other, path, 0.3, 0, 0), Vorn::eGeneralModelingFailure);
  EXPECT_NEAR(sbtest::volume(other), 0, 1e-9);  // still a sheet
}

TEST_F(SheetSweeps, APathEndingAtTheSheetIsReversedOnACopy) {
  BODY* sheet = unitSquare();
  // Only the path's last point lies in the sheet, so the sweep has to run from that end.
  BODY* path = polyline({position(0.5, 0.5, 2), position(0.5, 0.5, 0)});
  record_calls(true);
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0, 0, 0), Vorn::eOK);
  const std::vector<std::string> calls = recorded_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_reverse_wire"), 1);
  EXPECT_NEAR(sbtest::volume(sheet), 2, 1e-6);
  EXPECT_NEAR(sheet->bound().high().z(), 2, 1e-6);
  EXPECT_TRUE(same_point(startOf(path), position(0.5, 0.5, 2)));  // the caller's path as it was
}

TEST_F(SheetSweeps, APathStartingOffThePlaneIsMovedOntoTheSheet) {
  BODY* sheet = unitSquare();
  BODY* path = polyline({position(0.5, 0.5, 1), position(0.5, 0.5, 3)});
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0, 0, 0), Vorn::eOK);
  EXPECT_TRUE(printed(modlmsg::kPathMoved));
  EXPECT_NEAR(sbtest::volume(sheet), 2, 1e-6);
  // The solid still begins at z = 0, so it was the path that came down by 1; had the sheet gone up
  // to the path, the solid would begin at z = 1.
  EXPECT_NEAR(sheet->bound().low().z(), 0, 1e-6);
  EXPECT_TRUE(same_point(startOf(path), position(0.5, 0.5, 1)));
}

TEST_F(SheetSweeps, ASplinePathLeavingAtAnAngleTurnsTheSheet) {
  BODY* sheet = unitSquare();
  // A straight line written as a cubic, leaving the sheet at 45 degrees.
  BODY* path = spline({OvGePoint3d(0.5, 0.5, 0), OvGePoint3d(1.5, 0.5, 1), OvGePoint3d(2.5, 0.5, 2),
                       OvGePoint3d(3.5, 0.5, 3)},
                      {0, 0, 0, 0, 1, 1, 1, 1});
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0, 0, 0), Vorn::eOK);
  EXPECT_TRUE(printed(modlmsg::kSheetTurnedToPath));
  // The square stands across the path: its volume is its area times the length.
  EXPECT_NEAR(sbtest::volume(sheet), 3 * std::sqrt(2.0), 1e-4);

  BODY* flat = unitSquare();
  BODY* line = polyline({position(0.5, 0.5, 0), position(3.5, 0.5, 3)});
  // The spline sweep above has already printed the turning message, so the record must be emptied
  // before its absence can be checked.
  sbtest::record().printed.clear();
  ASSERT_EQ(modelerExtrudeSheetAlongPath(flat, line, 0, 0, 0), Vorn::eOK);
  EXPECT_FALSE(printed(modlmsg::kSheetTurnedToPath));  // a line does not turn it
  EXPECT_NEAR(sbtest::volume(flat), 3, 1e-6);          // the slanted prism
}

TEST_F(SheetSweeps, AClosedPathTurnsTheSheetOntoTheBisectorOfItsEnds) {
  struct Case {
    double tilt;
    bool turned;
  } cases[] = {{0, false}, {0.5, true}};
  for (const Case& c : cases) {
    sbtest::record().printed.clear();
    // The half side of 0.25 is well under the circle's radius of 1, so the swept ring does not run
    // into itself.
    BODY* sheet = rectangle(0.25, 0.25, 0.75, 0.75);
    // A circle of radius 1 in a vertical plane through the square's centre,
    // its tangent there tilted from the normal by c.tilt.
    const vector major(-std::cos(c.tilt), 0, -std::sin(c.tilt));
    EDGE* circle = nullptr;
    // Subtracting the major vector from the square's centre gives the circle's centre, so the
    // circle starts and ends at the square's centre. For tilt 0 the circle's centre is (1.5, 0.5,
    // 0) and the tangent at the start is +z.
    ASSERT_TRUE(api_mk_ed_ellipse(position(0.5, 0.5, 0) - major, unit_vector(0, 1, 0), major, 1, 0, 2 * kPi, circle)
                    .ok());
    keep(circle->owning_body());
    ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, circle->owning_body(), 0, 0, 0), Vorn::eOK) << c.tilt;
    EXPECT_EQ(printed(modlmsg::kSheetTurnedToClosedPath), c.turned) << c.tilt;
    EXPECT_NEAR(sbtest::volume(sheet), 0.25 * 2 * kPi, 1e-3) << c.tilt;  // Pappus: area times the circle
  }
}

TEST_F(SheetSweeps, PathsThatCannotBeSweptPrintWhy) {
  BODY* sheet = unitSquare();
  // This path lies in the sheet's own plane, so a sweep along it would have no thickness.
  BODY* along = polyline({position(0.5, 0.5, 0), position(3, 0.5, 0)});
  EXPECT_EQ(modelerExtrudeSheetAlongPath(sheet, along, 0, 0, 0), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(printed(modlmsg::kPathAlongSheet));

  BODY* two = sbtest::polyline({position(0.5, 0.5, 0), position(0.5, 0.5, 1)});
  BODY* other = sbtest::polyline({position(5, 5, 0), position(5, 5, 1)});
  // The first body is taken into the second, so both are made without being kept and only the
  // combined body is handed to the fixture.
  ASSERT_TRUE(api_combine_body(other, two).ok());
  keep(two);
  ASSERT_TRUE(two->wire() && two->wire()->next());
  EXPECT_EQ(modelerExtrudeSheetAlongPath(sheet, two, 0, 0, 0), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(printed(modlmsg::kPathHasWires));
  EXPECT_EQ(faceCount(sheet), 1);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SheetSweeps, ASplinePathWithACornerIsSplitBeforeSweeping) {
  BODY* sheet = rectangle(0.25, 0.25, 0.75, 0.75);
  // The knot 0.5 appears three times, which lets a cubic break its direction there. The curve
  // passes through the fourth point, (0.5, 0.5, 3), going up before it and along x after it.
  BODY* path = spline({OvGePoint3d(0.5, 0.5, 0), OvGePoint3d(0.5, 0.5, 1), OvGePoint3d(0.5, 0.5, 2),
                       OvGePoint3d(0.5, 0.5, 3), OvGePoint3d(1.5, 0.5, 3), OvGePoint3d(2.5, 0.5, 3),
                       OvGePoint3d(3.5, 0.5, 3)},
                      {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
  record_calls(true);
  ASSERT_EQ(modelerExtrudeSheetAlongPath(sheet, path, 0, 0, 0), Vorn::eOK);
  const std::vector<std::string> calls = recorded_calls();
  // The two smooth pieces are made into one wire, swept and deleted after.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_mk_ed_bs3_curve"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_make_ewire"), 1);
  EXPECT_EQ(calls.back(), "api_del_entity");
  // The legs are 3 long each, so the area times the path length is 1.5. The bound of 1.25 leaves
  // room for how the corner is formed, while a single leg, 0.75, would fail.
  EXPECT_GT(sbtest::volume(sheet), 0.25 * 5);
  EXPECT_EQ(standin::kernel::test::count_entities(path).edges, 1);  // the caller's path is whole
}

TEST_F(SheetSweeps, ARectangleOnTheAxisRevolvesIntoACylinder) {
  struct Case {
    bool mirrored;
    double angle;
  } cases[] = {{false, 2 * kPi}, {true, 2 * kPi}, {false, -kPi}, {true, -kPi}};
  for (const Case& c : cases) {
    BODY* sheet = c.mirrored ? rectangle(0, -1, 2, 0) : rectangle(0, 0, 2, 1);
    double point[3] = {-3, 0, 0};
    double axis[3] = {1, 0, 0};
    // Starting from -1 shows that the call itself writes the 0.
    int crosses = -1;
    ASSERT_EQ(modelerRevolveSheet(sheet, point, axis, c.angle, crosses), Vorn::eOK) << c.mirrored;
    EXPECT_EQ(crosses, 0);
    // The point is both input and output: given at x = -3, it comes back beside the middle of the
    // rectangle's span from 0 to 2.
    EXPECT_NEAR(point[0], 1, 1e-9);  // the middle of the rectangle along the axis
    EXPECT_NEAR(point[1], 0, 1e-12);
    // With radius 1 and length 2 the volume is angle / 2 * 1 * 2, which is the angle itself: 2 pi
    // for the full turn and pi for the half turn, whatever its sign.
    EXPECT_NEAR(sbtest::volume(sheet), std::fabs(c.angle), 1e-6) << c.mirrored << " " << c.angle;
  }
}

TEST_F(SheetSweeps, AnAnnulusProfileGivesTheTubeVolume) {
  const double r1 = 0.5, r2 = 1.5, h = 2;
  BODY* sheet = rectangle(0, r1, h, r2);
  double point[3] = {0, 0, 0};
  double axis[3] = {2, 0, 0};  // not normalised: the point moves by the middle times it
  int crosses = 0;
  ASSERT_EQ(modelerRevolveSheet(sheet, point, axis, 2 * kPi, crosses), Vorn::eOK);
  // The middle lies 1 along the axis, and 1 times the axis vector (2, 0, 0) gives x = 2. The point
  // is still on the axis line, so the solid does not depend on it.
  EXPECT_NEAR(point[0], 2, 1e-9);
  EXPECT_NEAR(sbtest::volume(sheet), kPi * (r2 * r2 - r1 * r1) * h, 1e-6);
}

TEST_F(SheetSweeps, AProfileAcrossTheAxisOrALineIsRefused) {
  // The rectangle reaches from y = -1 to 1 and so lies on both sides of the x axis; revolved, it
  // would pass through itself.
  BODY* sheet = rectangle(0, -1, 2, 1);
  double point[3] = {0, 0, 0};
  double axis[3] = {1, 0, 0};
  int crosses = 0;
  EXPECT_EQ(modelerRevolveSheet(sheet, point, axis, kPi, crosses), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(crosses, 1);
  EXPECT_EQ(faceCount(sheet), 1);
  EXPECT_TRUE(isRegion(sheet));

  BODY* line = unitSquare();
  double inPlane[3] = {0, 0, 1};  // along the normal: the square seen along the axis is a line
  // The refusal above left the flag at 1. It is reset so that the last check shows that a profile
  // seen as a line is not counted as crossing the axis.
  crosses = 0;
  EXPECT_EQ(modelerRevolveSheet(line, point, inPlane, kPi, crosses), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(printed(modlmsg::kProfileIsLine));
  EXPECT_EQ(crosses, 0);
}

TEST_F(SheetSweeps, AFailedRevolutionIsReportedWithItsContext) {
  BODY* sheet = rectangle(0, 0, 2, 1);
  double point[3] = {0, 0, 0};
  double axis[3] = {1, 0, 0};
  int crosses = 0;
  // The same rectangle revolves well in an earlier test, so the failure can come only from the
  // injected error.
  fail_next_call("api_sw_face_axis", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerRevolveSheet(sheet, point, axis, kPi, crosses), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, modelerMessageText(modlmsg::kRevolveFailed));
}

}  // namespace
