// Planar offsets of region faces and wire curves, and springs.
#include <algorithm>

#include "solidbridge/crvacis_edits.h"
#include "solidbridge/modlmeasure.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

using standin::kernel::test::recorded_calls;
using standin::kernel::test::record_calls;

// Offsets flat faces and wire curves within their plane and builds helical springs, comparing
// areas and lengths with closed formulas. The fixture turns closed polylines into faces and
// measures what comes back. Kernel failures are forced by name, and the recorded kernel calls then
// show how many temporaries were deleted. Refused calls must leave their output as it was.
class PlanarOffsets : public SplineFixture {
 protected:
  // The planar face covering a closed polyline.
  FACE* region(std::initializer_list<position> points) {
    BODY* wire = polyline(points);
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(wire, faces).ok());
    return static_cast<FACE*>(faces[0]);
  }
  FACE* square(double a) {
    // Five points for four sides: the start is repeated because the polyline must be closed before
    // it can be covered.
    return region({position(0, 0, 0), position(a, 0, 0), position(a, a, 0), position(0, a, 0), position(0, 0, 0)});
  }
  static double area(ENTITY* e) {
    double area = 0, achieved = 0;
    EXPECT_TRUE(api_ent_area(e, 1e-9, area, achieved).ok());
    return area;
  }
  // The length of a covered offset's edges, or of an uncovered one's wire.
  static double length(ENTITY* e) {
    double l = 0;
    EXPECT_EQ(modelerBodyLength(static_cast<BODY*>(e), l), Vorn::eOK);
    // A body length of zero is taken to mean an uncovered wire, which is then measured by the wire
    // function instead.
    if (l == 0) { EXPECT_TRUE(api_wire_len(static_cast<BODY*>(e), l).ok()); }
    return l;
  }
  static int deletions() {
    // Counts calls by name in the kernel's record, so it sees only what ran while recording was
    // on.
    const std::vector<std::string> calls = recorded_calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), "api_del_entity"));
  }
};

// With a = 4 and d = 0.5, growing by extension gives 5 * 5 = 25. Rounded corners give 16 + 8 + pi
// / 4, about 24.79, and chamfers lose four triangles of 0.125 each, leaving 24.5. Shrinking opens
// no gaps at convex corners, so all three closures give 3 * 3 = 9.
TEST_F(PlanarOffsets, SquareRegionAreasByGapClosure) {
  const double a = 4, d = 0.5;
  struct Case {
    double distance;
    GapClosureType gap;
    double area;
  };
  const Case cases[] = {
      {d, kGapFillet, a * a + 4 * a * d + kPi * d * d},
      {d, kGapExtend, (a + 2 * d) * (a + 2 * d)},
      {-d, kGapExtend, (a - 2 * d) * (a - 2 * d)},
      {-d, kGapFillet, (a - 2 * d) * (a - 2 * d)},
      {d, kGapChamfer, (a + 2 * d) * (a + 2 * d) - 2 * d * d},  // the corners cut at 45 degrees
      {-d, kGapChamfer, (a - 2 * d) * (a - 2 * d)},
  };
  for (const Case& k : cases) {
    ENTITY* result = nullptr;
    ASSERT_EQ(modelerOffsetFace(square(a), k.distance, k.gap, result), Vorn::eOK) << k.distance << " " << k.gap;
    held(result);
    EXPECT_NEAR(area(result), k.area, 1e-6) << k.distance << " " << k.gap;
  }
}

// A positive distance must enlarge the region whichever way the face normal points. The unit
// circle becomes radius 1.5 or 0.75 in both senses.
TEST_F(PlanarOffsets, CircleRegionKeepsItsSideForBothSenses) {
  for (bool reversed : {false, true}) {
    EDGE* rim = circle();
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(rim->owning_body(), faces).ok());
    FACE* face = static_cast<FACE*>(faces[0]);
    if (reversed) { ASSERT_TRUE(api_reverse_face(face).ok()); }
    for (double d : {0.5, -0.25}) {
      ENTITY* result = nullptr;
      // The reported kernel text is copied character by character into a narrow string, so a
      // failed assertion can print it.
      ASSERT_EQ(modelerOffsetFace(face, d, kGapFillet, result), Vorn::eOK)
          << (sbtest::record().reported.empty() ? "" : std::string(sbtest::record().reported.back().kernelText.begin(), sbtest::record().reported.back().kernelText.end()));
      held(result);
      EXPECT_NEAR(length(result), 2 * kPi * (1 + d), 1e-6) << "reversed " << reversed << " by " << d;
    }
  }
}

TEST_F(PlanarOffsets, FailuresCleanUpAndGiveTheirStatus) {
  ENTITY* untouched = nullptr;
  EXPECT_EQ(modelerOffsetFace(nullptr, 1, kGapFillet, untouched), Vorn::eInvalidInput);
  struct Case {
    const char* failing;
    Vorn::ErrorStatus status;
    int deleted;  // temporaries deleted after the failure
  };
  const Case cases[] = {
      {"api_edge", Vorn::eGeneralModelingFailure, 0},  // the first copy
      {"api_wire_len", Vorn::eInvalidOffset, 1},
      {"QVR_OFFSET_PLANAR_WIRE::compute", Vorn::eInvalidOffset, 1},
  };
  for (const Case& k : cases) {
    // The square is built before the failure is armed, as building it makes kernel calls that
    // could use the failure up.
    FACE* face = square(2);
    // Reports gathered so far are dropped so that the count of one below belongs to this case
    // alone.
    sbtest::record().reported.clear();
    record_calls(true);
    fail_next_call(k.failing, get_kernel_api_errmod().message_code(2));
    record_calls(true);
    const Vorn::ErrorStatus s = modelerOffsetFace(face, 0.5, kGapFillet, untouched);
    // A failure at the first copy has no temporary to delete; the two later ones must delete the
    // copy already made.
    EXPECT_EQ(s, k.status) << k.failing;
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(sbtest::record().reported.size(), 1u) << k.failing;
    EXPECT_EQ(deletions(), k.deleted) << k.failing;
    record_calls(false);
  }
}

TEST_F(PlanarOffsets, CornerSplineOffsetsInPieces) {
  ENTITY* corner = cornerCubic();
  ENTITY* result = nullptr;
  // The normal has length 2, yet the offset stays 0.5: only its direction counts.
  ASSERT_EQ(modelerOffsetCurve(corner, 0.5, OvGeVector3d(0, 0, 2), result), Vorn::eOK);
  held(result);
  // Both pieces on their right (T x N), the outer side of the left turn,
  // joined by a quarter circle (open wires take arcs).
  EXPECT_NEAR(length(result), 6 + kPi / 4, 1e-6);
  // Starts as a real pointer, so a refusal that cleared the output would show as well as one that
  // filled it.
  ENTITY* untouched = corner;
  EXPECT_EQ(modelerOffsetCurve(corner, 0.5, OvGeVector3d(0, 0, 0), untouched), Vorn::eInvalidOffset);
  EXPECT_EQ(modelerOffsetCurve(nullptr, 0.5, OvGeVector3d(0, 0, 1), untouched), Vorn::eInvalidOffset);
  fail_next_call("api_offset_planar_wire", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerOffsetCurve(corner, 0.5, OvGeVector3d(0, 0, 1), untouched), Vorn::eInvalidOffset);
  EXPECT_EQ(untouched, corner);
  ASSERT_FALSE(sbtest::record().reported.empty());
  EXPECT_EQ(sbtest::record().reported.back().context, modelerMessageText(8131));
}

TEST_F(PlanarOffsets, SpringOfRadiusPitchAndTurns) {
  const double r = 2, p = 1.5, n = 3;
  double axisPoint[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, start[3] = {r, 0, 0};
  EDGE* spring = nullptr;
  ASSERT_EQ(modelerMakeSpring(axisPoint, axis, start, p, 0, n, 1, spring), Vorn::eOK);
  held(spring);
  double lo = 0, hi = 0;
  modelerGetCurveParams(spring, lo, hi);
  // One turn unrolls to the slope of a right triangle with sides 2 pi r and p, so three turns
  // measure 3 * hypot(4 pi, 1.5), about 37.97.
  EXPECT_NEAR(modelerCurveLength(spring, lo, hi), n * std::hypot(2 * kPi * r, p), 1e-5);
  OvGePoint3d s, e;
  modelerGetCurveEnds(spring, s, e);
  EXPECT_LT(gap(s, OvGePoint3d(r, 0, 0)), 1e-7);
  // Whole turns end at the starting angle, raised by 1.5 * 3 = 4.5.
  EXPECT_LT(gap(e, OvGePoint3d(r, 0, p * n)), 1e-6);
  OvGeVector3d d;
  at(spring, lo, &d);
  EXPECT_GT(d.y, 0) << "right-handed about the axis";

  // Clears the record so that the last two checks prove these refusals neither print nor report.
  sbtest::record() = sbtest::Record();
  EDGE* refused = nullptr;
  EXPECT_EQ(modelerMakeSpring(axisPoint, axis, start, p, 0, 0, 1, refused), Vorn::eGeneralModelingFailure);
  // The start point lies on the axis, which leaves a radius of zero.
  EXPECT_EQ(modelerMakeSpring(axisPoint, axis, axisPoint, p, 0, n, 1, refused), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerMakeSpring(nullptr, axis, start, p, 0, n, 1, refused), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(refused, nullptr);
  EXPECT_TRUE(sbtest::record().printed.empty());
  EXPECT_TRUE(sbtest::record().reported.empty());
}

}  // namespace
