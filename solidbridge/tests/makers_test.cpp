// Pyramids, one-point wires, thickened sheets, approximation, spline
// conversion and the body an entity belongs to.
#include <cmath>
#include <string>

#include "solidbridge/iswhat.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::record_option_changes;
using standin::kernel::test::recorded_calls;

// Bodies in these tests are passed through keep, so a failed expectation does not lose track of
// them.
class Makers : public StartedModelerTest {
 protected:
  // Five points give four sides, because the last repeats the first to close the loop. The bulges
  // are all zero for straight sides, so the region lies in z = 0 with area 1.
  BODY* unitSquare() {
    double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    double bulges[5] = {};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, bulges, region), Vorn::eOK);
    return keep(region);
  }
};

TEST_F(Makers, APyramidHasTheVolumeOfItsBaseAndTop) {
  struct Case {
    double height, r1, r2, top;
    unsigned sides;
    double volume;
  } cases[] = {
      // A square base of circumradius 1 has area 2.
      {3, 1, 1, 0, 4, 2.0},
      // A frustum of squares of areas 2 and 0.5.
      {3, 1, 1, 0.5, 4, (2 + 0.5 + 1) * 3 / 3},
      // A hexagon of circumradius 2: area 6 sqrt(3).
      {1, 2, 2, 0, 6, 6 * std::sqrt(3.0) / 3},
  };
  // Faces are the sides, the base and, when the top radius is above zero, a top: 4 + 2 = 6 for the
  // frustum and 6 + 1 = 7 for the hexagon. The frustum's top area is 2 * 0.5^2 = 0.5, and the 1 in
  // its volume is the geometric mean of 2 and 0.5.
  for (const Case& c : cases) {
    BODY* b = nullptr;
    ASSERT_EQ(modelerMakePyramid(c.height, c.r1, c.r2, c.top, c.sides, b), Vorn::eOK);
    keep(b);
    EXPECT_NEAR(sbtest::volume(b), c.volume, 1e-9) << c.sides << " " << c.top;
    EXPECT_EQ(standin::kernel::test::count_entities(b).faces, static_cast<int>(c.sides) + (c.top > 0 ? 2 : 1));
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Makers, APyramidThatGivesNoBodyFailsWithoutAReport) {
  // A non-null junk pointer, so the null found afterwards can only have been written by the maker.
  // Nothing here dereferences it.
  BODY* b = reinterpret_cast<BODY*>(this);
  // Two sides cannot enclose a base.
  EXPECT_EQ(modelerMakePyramid(1, 1, 1, 0, 2, b), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(b, nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
  EXPECT_TRUE(sbtest::record().printed.empty());
}

TEST_F(Makers, AOnePointWireHoldsOneVertexAtThePoint) {
  BODY* w = keep(modelerMakeSinglePointWire(OvGePoint3d(1, 2, 3)));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->wire());
  EXPECT_FALSE(w->lump());
  const auto n = standin::kernel::test::count_entities(w);
  EXPECT_EQ(n.vertices, 1);
  EXPECT_EQ(n.edges, 1);
  EDGE* e = w->wire()->coedge()->edge();
  // The single edge carries no curve, so its position has to come from its vertex.
  EXPECT_EQ(e->geometry(), nullptr);
  EXPECT_TRUE(same_point(e->start_pos(), position(1, 2, 3)));
  // Only the next call of the named function fails, so the wire made above is unaffected.
  fail_next_call("api_make_wire", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerMakeSinglePointWire(OvGePoint3d(1, 2, 3)), nullptr);
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(Makers, ASheetThickensWithTheLocalOperationOptionsPushed) {
  for (bool both : {false, true}) {
    BODY* sheet = unitSquare();
    record_calls(true);
    record_option_changes(true);
    ASSERT_EQ(modelerThickenSheet(0.5, both, sheet), Vorn::eOK) << both;
    // Copied while recording is still on, so the later checks do not depend on the recorder's
    // state.
    const std::vector<std::string> calls = recorded_calls();
    record_option_changes(false);
    record_calls(false);
    EXPECT_NEAR(sbtest::volume(sheet), 0.5, 1e-6) << both;
    const double low = sheet->bound().low().z(), high = sheet->bound().high().z();
    EXPECT_NEAR(high - low, 0.5, 1e-6);
    // The total thickness is 0.5 either way. With both sides it is split about the sheet, from
    // -0.25 to 0.25; otherwise it all goes up from z = 0.
    EXPECT_NEAR(low, both ? -0.25 : 0.0, 1e-6) << both;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "push lop_ff_int 0"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "push rbi_remove_inv_face 1"), 1);
    // The matching pop shows that an option pushed for the operation is taken off again after
    // success.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pop lop_check_invert"), 1);
  }
}

TEST_F(Makers, ASheetThatFailsTheCheckIsNotThickenedAndTheOptionsAreUntouched) {
  BODY* sheet = unitSquare();
  VERTEX* v = sheet->lump()->shell()->first_face()->loop()->start()->start();
  // Only the vertex's point moves. The edges' curves and the face's plane stay where they were, so
  // the body no longer agrees with itself.
  v->geometry()->set_coords(v->geometry()->coords() + vector(0.3, 0.2, 0.1));
  record_calls(true);
  record_option_changes(true);
  EXPECT_EQ(modelerThickenSheet(0.5, false, sheet), Vorn::eGeneralModelingFailure);
  const std::vector<std::string> calls = recorded_calls();
  record_option_changes(false);
  record_calls(false);
  // No recorded entry mentions these options, so the check must come before the pushes.
  for (const std::string& c : calls) EXPECT_EQ(c.find("lop_"), std::string::npos) << c;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_sheet_thicken"), 0);
  // One is the depth of the option's stack with nothing pushed, as no push was recorded above.
  EXPECT_EQ(find_option("lop_ff_int")->count(), 1);

  BODY* good = unitSquare();
  fail_next_call("api_sheet_thicken", sbtest::code(get_kernel_api_errmod(), 2));
  // The failed check above may have left a report, and the next expectation must see only what the
  // thickening adds.
  sbtest::record().reported.clear();
  EXPECT_EQ(modelerThickenSheet(0.5, false, good), Vorn::eGeneralModelingFailure);
  EXPECT_TRUE(sbtest::record().reported.empty());
  // Here the failure comes from the thickening call itself, so a depth of one means that no pushed
  // value outlives the error.
  EXPECT_EQ(find_option("lop_ff_int")->count(), 1);
}

TEST_F(Makers, ConversionToSplinesTakesBodiesAndFacesOnly) {
  BODY* b = box(1, 2, 3);
  ASSERT_EQ(modelerConvertToSpline(b), Vorn::eOK);
  for (FACE* f = firstFace(b); f; f = f->next_face()) EXPECT_EQ(f->geometry()->identity(0), SPLINE_TYPE);
  EXPECT_NEAR(sbtest::volume(b), 6, 1e-6);

  BODY* c = cylinder();
  // A face is passed on its own here, not through its body.
  ASSERT_EQ(modelerConvertToSpline(curvedFace(c)), Vorn::eOK);
  EXPECT_EQ(curvedFace(c)->geometry()->identity(0), SPLINE_TYPE);

  EDGE* edge = circle();
  // Recording starts after the circle is built, so the empty list below shows that both bad inputs
  // are refused before any recorded kernel call.
  record_calls(true);
  EXPECT_EQ(modelerConvertToSpline(edge), Vorn::eInvalidInput);
  EXPECT_EQ(modelerConvertToSpline(nullptr), Vorn::eInvalidInput);
  EXPECT_TRUE(recorded_calls().empty());
  record_calls(false);

  fail_next_call("QVR_APPROX_BODY::approx", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerConvertToSpline(b), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_TRUE(sbtest::record().reported[0].flag);
}

TEST_F(Makers, ApproximationChecksTheBodyAndTheVersion) {
  EXPECT_EQ(modelerApproxBody(nullptr, 700), Vorn::eInvalidInput);
  BODY* b = box(1, 1, 1);
  EXPECT_EQ(modelerApproxBody(b, 700), Vorn::eOK);
  EXPECT_EQ(modelerApproxBody(b, 3), Vorn::eGeneralModelingFailure);  // no such version
  // The count covers all three calls, so the refusal of the null body adds no report.
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
}

TEST_F(Makers, TheTopBodyOfAnEntity) {
  BODY* b = box(1, 1, 1);
  FACE* f = firstFace(b);
  EXPECT_EQ(modelerGetTopBody(f), b);
  EXPECT_EQ(modelerGetTopBody(f->loop()->start()), b);  // a coedge, four levels down
  EXPECT_EQ(modelerGetTopBody(b), b);
  EXPECT_EQ(modelerGetTopBody(nullptr), nullptr);
  APOINT* loose = nullptr;
  // The point belongs to no body, so there is no owner to climb to. It is created and later lost
  // inside a kernel frame, and the test must lose it itself because no body will.
  kernel_frame(bb_normal, [&] { loose = new APOINT(position()); });
  EXPECT_EQ(modelerGetTopBody(loose), nullptr);
  kernel_frame(bb_normal, [&] { loose->lose(); });
}

}  // namespace
