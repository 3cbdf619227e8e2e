// Entity copy and transform: copies keep attributes, moves reach the
// geometry, refused matrices and kernel failures give the documented
// statuses and are reported, and the identity costs no kernel call.
#include <cmath>
#include <string>

#include "host/gematrix3d.h"
#include "kernel_bodies.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlreport.h"

namespace {

// Fixture for copying and moving whole entities. SetUp routes error reports into sbtest::record(),
// and the tests read them back through reports(); failure() supplies the code that a test injects
// and then expects to find in the report. Tests that loop over several cases clear the reports at
// the top of each round, because the list only grows.
class CopyTransform : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }
  // Returned by reference so that a test can clear the list between cases as well as read it.
  static std::vector<sbtest::Reported>& reports() { return sbtest::record().reported; }
  static int failure(int i = 7) { return get_kernel_topology_errmod().message_code(i); }
  static OvGeMatrix3d shift(double x, double y, double z) { return OvGeMatrix3d::translation(OvGeVector3d(x, y, z)); }
  // Starts from the identity and doubles only x, giving scales 2, 1, 1, the smallest change that
  // makes a matrix non-uniform.
  static OvGeMatrix3d stretch() {
    OvGeMatrix3d m;
    m(0, 0) = 2;
    return m;
  }
  static bool marked(ENTITY* e) { return find_named_attrib(e, "mark") != nullptr; }
  // ASSERT_TRUE here leaves only this helper when it fails; the calling test goes on.
  static void mark(ENTITY* e) { ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(e, "mark", 1).ok()); }
};

TEST_F(CopyTransform, CopiesOfNullAreNullAndSucceed) {
  // A non-null pointer that is never dereferenced. Finding null afterwards proves that the call
  // wrote its output.
  ENTITY* copy = reinterpret_cast<ENTITY*>(this);
  EXPECT_EQ(modelerCopyEntity(nullptr, copy), Vorn::eOK);
  EXPECT_EQ(copy, nullptr);
  copy = reinterpret_cast<ENTITY*>(this);
  EXPECT_EQ(modelerDeepCopyEntity(nullptr, copy), Vorn::eOK);
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(reports().empty());
}

TEST_F(CopyTransform, CopiesKeepTheAttributes) {
  BODY* b = box(1, 2, 3);
  // The attribute sits on a face, not on the body, so it survives only if the copy carries
  // attributes below the top entity.
  mark(firstFace(b));
  // Both functions have the same signature and must meet the same expectations, so one loop serves
  // for both.
  for (auto copier : {modelerCopyEntity, modelerDeepCopyEntity}) {
    ENTITY* copy = nullptr;
    ASSERT_EQ(copier(b, copy), Vorn::eOK);
    ASSERT_TRUE(is_BODY(copy));
    auto* c = static_cast<BODY*>(copy);
    EXPECT_NE(c, b);
    EXPECT_TRUE(marked(firstFace(c)));
    EXPECT_EQ(standin::kernel::test::count_entities(c).faces, 6);
    EXPECT_EQ(modelerDeleteEntity(copy), Vorn::eOK);
  }
}

TEST_F(CopyTransform, AFailedCopyIsReportedOnceAndLeavesNoCopy) {
  BODY* b = box();
  const std::pair<const char*, Vorn::ErrorStatus (*)(ENTITY*, ENTITY*&)> cases[] = {
      {"api_copy_entity", modelerCopyEntity}, {"api_deep_copy_entity", modelerDeepCopyEntity}};
  for (const auto& [function, copier] : cases) {
    reports().clear();
    // The failure is armed by function name for the next call only, so each copier is paired with
    // the kernel function it relies on.
    standin::kernel::test::fail_next_call(function, failure());
    ENTITY* copy = reinterpret_cast<ENTITY*>(this);
    EXPECT_EQ(copier(b, copy), Vorn::eGeneralModelingFailure) << function;
    EXPECT_EQ(copy, nullptr);
    ASSERT_EQ(reports().size(), 1u) << function;
    EXPECT_EQ(reports()[0].code, failure());
    EXPECT_EQ(reports()[0].file, u"modlintf.cpp");
    EXPECT_TRUE(reports()[0].flag);
    EXPECT_EQ(reports()[0].contextPointer, nullptr);
  }
}

TEST_F(CopyTransform, ASingleEdgeCopyIsMovedByTheMatrix) {
  BODY* b = box();
  EDGE* edge = firstFace(b)->loop()->start()->edge();
  ENTITY* copy = nullptr;
  ASSERT_EQ(modeler_copy_single_ent(edge, copy, shift(0, 0, 5)), Vorn::eOK);
  ASSERT_TRUE(is_EDGE(copy));
  auto* e = static_cast<EDGE*>(copy);
  EXPECT_NE(e, edge);
  // The move is held in the transform of the copy's owning body, not in the edge's own geometry.
  // The start point must therefore be multiplied by it: a local z of 0.5 becomes 5.5.
  ASSERT_NE(e->owning_body()->transform(), nullptr);
  position moved = e->start_pos() * e->owning_body()->transform()->transform();
  position original = edge->start_pos();
  EXPECT_NEAR(moved.z(), original.z() + 5, 1e-12);
  EXPECT_NEAR(moved.x(), original.x(), 1e-12);
  EXPECT_EQ(modelerDeleteEntity(copy), Vorn::eOK);
}

TEST_F(CopyTransform, ASingleEdgeCopyRefusesEverythingElseWith150) {
  BODY* b = box();
  EDGE* edge = firstFace(b)->loop()->start()->edge();
  struct Case {
    const char* name;
    ENTITY* entity;
    OvGeMatrix3d matrix;
  } cases[] = {{"a face", firstFace(b), OvGeMatrix3d()},
               {"null", nullptr, OvGeMatrix3d()},
               {"a non-uniform scale", edge, stretch()}};
  for (const Case& c : cases) {
    // Preset to a non-null value, so a refusal has to clear the output as well as return a
    // failure.
    ENTITY* copy = reinterpret_cast<ENTITY*>(this);
    EXPECT_EQ(modeler_copy_single_ent(c.entity, copy, c.matrix), Vorn::eGeneralModelingFailure) << c.name;
    EXPECT_EQ(copy, nullptr) << c.name;
  }
  // Refused arguments give a status but no report, unlike the kernel failures in the next test.
  EXPECT_TRUE(reports().empty());
}

TEST_F(CopyTransform, ASingleEdgeCopyReportsAFailedCopyTwiceAndAFailedMoveOnce) {
  BODY* b = box();
  EDGE* edge = firstFace(b)->loop()->start()->edge();
  // The expected number of reports depends on the step that fails: two when the edge copy fails,
  // one when the move after it does.
  const struct {
    const char* function;
    size_t reports;
  } cases[] = {{"copy_edge", 2}, {"api_apply_transf", 1}};
  for (const auto& c : cases) {
    reports().clear();
    standin::kernel::test::fail_next_call(c.function, failure());
    ENTITY* copy = reinterpret_cast<ENTITY*>(this);
    EXPECT_EQ(modeler_copy_single_ent(edge, copy, shift(1, 0, 0)), Vorn::eGeneralModelingFailure) << c.function;
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(reports().size(), c.reports) << c.function;
  }
}

TEST_F(CopyTransform, TheIdentityOnABodyWithoutATransformCallsNoKernelOperation) {
  BODY* b = box();
  // Recording starts after the box is made, so the calls that built it don't appear in the list.
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerTransformBody(b, OvGeMatrix3d()), Vorn::eOK);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  EXPECT_EQ(modelerTransformBody(nullptr, shift(1, 0, 0)), Vorn::eOK);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
}

TEST_F(CopyTransform, TransformingMovesTheGeometryAndKeepsEntitiesAndAttributes) {
  BODY* b = box(2, 2, 2);
  FACE* face = firstFace(b);
  mark(face);
  standin::kernel::test::record_calls(true);
  ASSERT_EQ(modelerTransformBody(b, shift(10, 0, 0)), Vorn::eOK);
  // The order matters: the first call puts the transform on the body and the second folds it into
  // the geometry. That is why the body has no transform left afterwards.
  EXPECT_EQ(standin::kernel::test::recorded_calls(),
            (std::vector<std::string>{"api_apply_transf", "api_change_body_trans"}));
  EXPECT_EQ(b->transform(), nullptr);
  // The box is 2 wide and centred, so x runs from -1 to 1; moved by 10, its low end is at 9.
  EXPECT_NEAR(b->bound().low().x(), 9, 1e-6);
  // The same pointer comes back: the face is moved in place and not rebuilt, so pointers held by
  // callers stay valid.
  EXPECT_EQ(firstFace(b), face);
  EXPECT_TRUE(marked(face));
}

TEST_F(CopyTransform, TheIdentityFoldsAnExistingBodyTransform) {
  BODY* b = box();
  // Leaves a move of 3 in y waiting on the body, not yet folded into its geometry.
  ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(0, 3, 0))).ok());
  ASSERT_EQ(modelerTransformBody(b, OvGeMatrix3d()), Vorn::eOK);
  EXPECT_EQ(b->transform(), nullptr);
  // The unit box starts at y = -0.5, and 3 - 0.5 = 2.5. An identity matrix thus can't be skipped
  // when the body already has a transform.
  EXPECT_NEAR(b->bound().low().y(), 2.5, 1e-6);
}

TEST_F(CopyTransform, ANonUniformScaleIsRefusedWith136AndChangesNothing) {
  BODY* b = box();
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerTransformBody(b, stretch()), Vorn::eCannotScaleNonUniformly);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  EXPECT_EQ(b->transform(), nullptr);
  // Had the stretch been applied, the high x would be 1 instead of 0.5.
  EXPECT_NEAR(b->bound().high().x(), 0.5, 1e-6);
  EXPECT_TRUE(reports().empty());
}

TEST_F(CopyTransform, KernelFailuresWhileTransformingAreReportedAs150) {
  for (const char* function : {"api_apply_transf", "api_change_body_trans"}) {
    // A fresh body for each round, so whatever a failed step leaves on one can't affect the next.
    BODY* b = box();
    reports().clear();
    standin::kernel::test::fail_next_call(function, failure());
    EXPECT_EQ(modelerTransformBody(b, shift(1, 0, 0)), Vorn::eGeneralModelingFailure) << function;
    ASSERT_EQ(reports().size(), 1u) << function;
    EXPECT_EQ(reports()[0].file, u"modlintf.cpp");
  }
}

TEST_F(CopyTransform, ApplyMatrixPlacesTheBodyInTheGivenFrame) {
  BODY* b = box();
  // The axes have lengths 2 and 3 on purpose. Only their directions count: x = 1 lands one unit
  // along +y from the origin (1, 2, 3), at (1, 3, 3). Unscaled axes would give y = 4.
  double x[] = {0, 2, 0}, y[] = {-3, 0, 0}, origin[] = {1, 2, 3};
  modelerApplyMatrix(b, x, y, origin);
  ASSERT_NE(b->transform(), nullptr);
  position p = position(1, 0, 0) * b->transform()->transform();
  EXPECT_NEAR(p.x(), 1, 1e-12);
  EXPECT_NEAR(p.y(), 3, 1e-12);
  EXPECT_NEAR(p.z(), 3, 1e-12);
  BODY* untouched = box();
  // A missing axis or a missing body makes the call do nothing.
  modelerApplyMatrix(untouched, nullptr, y, origin);
  modelerApplyMatrix(nullptr, x, y, origin);
  EXPECT_EQ(untouched->transform(), nullptr);
}

TEST_F(CopyTransform, VertexCoordinatesAreThePointsPosition) {
  BODY* b = box(2, 4, 6);
  VERTEX* v = firstFace(b)->loop()->start()->start();
  const position& p = v->geometry()->coords();
  OvGePoint3d q = modelerGetVertexCoordinates(v);
  // Compared exactly, since the coordinates are handed over without any arithmetic.
  EXPECT_EQ(q.x, p.x());
  EXPECT_EQ(q.y, p.y());
  EXPECT_EQ(q.z, p.z());
  EXPECT_EQ(std::abs(q.z), 3);
  // Without a vertex the result is the origin, so a caller can't tell null from a vertex that
  // really lies there.
  OvGePoint3d none = modelerGetVertexCoordinates(nullptr);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  EXPECT_EQ(none.z, 0);
}

}  // namespace
