// Body explode: sheets per face in face order, wires per edge, the
// curve-copy fallback, and failures that leave nothing behind.
#include <algorithm>
#include <string>
#include <vector>

#include "solidbridge/darray.h"
#include "solidbridge/explbody.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// The tests share out_ as the output array of the explode calls. The error function installed in
// SetUp feeds sbtest::record(), which the tests read to tell a reported failure from a silent
// fallback.
class Explode : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  void TearDown() override {
    // The exploded bodies are not handed to keep(), so they are deleted here, before the base
    // class tears down.
    deleteBodiesInDarray(out_);
    KernelBodiesTest::TearDown();
  }
  BODY* square() {
    // The fifth point repeats the first to close the loop, which gives one face with four edges of
    // length 1.
    double p[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, nullptr, region), Vorn::eOK);
    return keep(region);
  }
  std::vector<BODY*> bodies() const { return entries<BODY>(out_); }
  static bool isWireOfOneEdge(BODY* b) {
    auto c = standin::kernel::test::count_entities(b);
    return c.faces == 0 && c.edges == 1 && c.wires == 1;
  }
  Darray out_;
};

TEST_F(Explode, ABoxGivesSixSheetsInFaceOrder) {
  BODY* b = box(1, 2, 3);
  ASSERT_EQ(modelerExplodeBody(b, out_), Vorn::eOK);
  ASSERT_EQ(bodies().size(), 6u);
  // The box's faces are walked in step with the sheets, so the n-th sheet is compared with the
  // n-th face of the next_face() chain.
  FACE* f = firstFace(b);
  for (BODY* sheet : bodies()) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(standin::kernel::test::count_entities(sheet).faces, 1);
    // The sheet's face lies where the box's face does.
    Yvk::box mine = get_face_box(firstFace(sheet)), theirs = get_face_box(f);
    EXPECT_NEAR(mine.low().x(), theirs.low().x(), 1e-9);
    EXPECT_NEAR(mine.high().z(), theirs.high().z(), 1e-9);
    f = f->next_face();
  }
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6) << "the body is left as it was";
}

TEST_F(Explode, AOneFaceRegionGivesAWirePerEdge) {
  BODY* region = square();
  ASSERT_EQ(modelerExplodeBody(region, out_), Vorn::eOK);
  ASSERT_EQ(bodies().size(), 4u);
  double length = 0;
  for (BODY* w : bodies()) {
    EXPECT_TRUE(isWireOfOneEdge(w));
    double l = 0;
    ASSERT_TRUE(api_wire_len(w, l).ok());
    length += l;
  }
  EXPECT_NEAR(length, 4, 1e-9);
  EXPECT_EQ(standin::kernel::test::count_entities(region).faces, 1);
}

TEST_F(Explode, FacesAndAFreeWireGiveTheSheetsThenTheWires) {
  // The expected eight entries are six sheets at 0 to 5 and then one wire for each of the two free
  // edges at 6 and 7.
  BODY* b = boxWithWire();
  ASSERT_EQ(modelerExplodeBody(b, out_), Vorn::eOK);
  std::vector<BODY*> got = bodies();
  ASSERT_EQ(got.size(), 8u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(standin::kernel::test::count_entities(got[i]).faces, 1);
  EXPECT_TRUE(isWireOfOneEdge(got[6]));
  EXPECT_TRUE(isWireOfOneEdge(got[7]));
}

TEST_F(Explode, AToleranceErrorWhileUncoveringFallsBackToCurveCopies) {
  BODY* region = square();
  // Both codes must lead to the fallback; other failures of the same call end the explode, as the
  // test below shows with a different code.
  for (int code : {get_kernel_tolmod_errmod().message_code(4), get_constrct_ewire_errmod().message_code(5)}) {
    fail_next_call("api_uncover_face", code);
    record_calls(true);
    ASSERT_EQ(modelerExplodeBody(region, out_), Vorn::eOK);
    std::vector<std::string> calls = recorded_calls();
    // One curve copy per edge of the square, and no api_edge call, shows that the wires came from
    // the fallback and not the usual route.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "QVR_MAKE_CURVE::from_edge"), 4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_edge"), 0);
    ASSERT_EQ(bodies().size(), 4u);
    for (BODY* w : bodies()) EXPECT_TRUE(isWireOfOneEdge(w));
    // A fallback that succeeds must not look like an error to the user.
    EXPECT_TRUE(sbtest::record().reported.empty());
    // Exploding only drops old entries without deleting their bodies, so the first round's wires
    // have to be deleted here.
    deleteBodiesInDarray(out_);
  }
  // A body with no edges at all (a sphere) has nothing to give: 150.
  fail_next_call("api_uncover_face", get_kernel_tolmod_errmod().message_code(4));
  EXPECT_EQ(modelerExplodeBody(sphere(), out_), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(out_.count(), 0);
  // The fallback called directly gives the same status, so the failure does not depend on the
  // injected error.
  EXPECT_EQ(explodeFaceEdgesToWires(sphere(), out_), Vorn::eGeneralModelingFailure);
}

TEST_F(Explode, FailuresLeaveNothingBehind) {
  BODY* b = box();
  struct {
    BODY* body;
    // The box has several faces and fails while making sheets; the one-face squares fail at
    // successive steps of making wires.
    const char* function;
  } cases[] = {{b, "api_sheet_from_ff"}, {square(), "api_uncover_face"}, {square(), "api_make_ewire"},
               {square(), "api_edge"}};
  for (auto& c : cases) {
    out_.append(b);  // an entry from before is emptied, not deleted
    fail_next_call(c.function, get_kernel_api_errmod().message_code(2));
    EXPECT_EQ(modelerExplodeBody(c.body, out_), Vorn::eGeneralModelingFailure) << c.function;
    EXPECT_EQ(out_.count(), 0);
    // A capacity of zero means the array's storage is released too, not just its count reset.
    EXPECT_EQ(out_.capacity(), 0);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(sbtest::record().reported.empty());
    EXPECT_EQ(sbtest::record().reported.back().file, u"explbody.cpp");
  }
  // The box sat in out_ during every failure, so its six faces show that clearing the array did
  // not delete it.
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
  // This breaks the fallback itself, at the step from copied curve to edge.
  fail_next_call("QVR_CONSTRUCT::edge_from_curve", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(explodeFaceEdgesToWires(square(), out_), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(out_.count(), 0);
  out_.append(b);
  // Even a null body empties the array, so a caller never sees stale entries after a failure.
  EXPECT_EQ(modelerExplodeBody(nullptr, out_), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(out_.count(), 0);
}

}  // namespace
