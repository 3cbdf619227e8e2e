// Stitching bodies along coincident edges, the face-face intersection check
// and repairs of surfaces and face orientations.
#include <vector>

#include "solidbridge/modlrepairs.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::count_entities;
using standin::kernel::test::fail_next_call;

// Takes boxes apart, overlaps them or flips their faces, then checks that the modeler's repair
// functions restore or detect the condition. Results are judged by entity counts, volumes and face
// senses, not by status alone. Failures injected into the kernel show which functions report an
// error and with what text; stitching fails silently. Bodies passed to keep() are left to the
// fixture, whereas one absorbed by another body must not be kept as well.
class Repairs : public StartedModelerTest {
 protected:
  // The position in the returned vector is the index sheetOf() takes, so both depend on the order
  // of the kernel's face list.
  static std::vector<FACE*> facesOf(BODY* b) {
    std::vector<FACE*> out;
    for (FACE* f = firstFace(b); f; f = f->next_face()) out.push_back(f);
    return out;
  }
  // A sheet of the box's faces with the given indices (not kept).
  static BODY* sheetOf(BODY* box, std::initializer_list<int> which) {
    std::vector<FACE*> all = facesOf(box), chosen;
    for (int i : which) chosen.push_back(all[i]);
    BODY* sheet = nullptr;
    EXPECT_TRUE(api_sheet_from_ff(static_cast<int>(chosen.size()), chosen.data(), sheet).ok());
    return sheet;
  }
  static int reports() { return static_cast<int>(sbtest::record().reported.size()); }
};

TEST_F(Repairs, TwoOpenHalvesOfABoxStitchIntoOneClosedSolid) {
  BODY* b = box(1, 1, 1);
  // The two index lists share no face and together cover all six of the box.
  BODY* blank = keep(sheetOf(b, {0, 2, 4}));
  BODY* tool = sheetOf(b, {1, 3, 5});  // taken into blank
  ASSERT_EQ(modelerStitch(tool, blank, true), Vorn::eOK);
  const auto n = count_entities(blank);
  EXPECT_EQ(n.lumps, 1);
  EXPECT_EQ(n.shells, 1);
  EXPECT_EQ(n.faces, 6);
  // A closed box has 12 edges. Borders that merely coincided would be counted twice, so this shows
  // that they were joined.
  EXPECT_EQ(n.edges, 12);
  EXPECT_NEAR(sbtest::volume(blank), 1, 1e-9);
}

TEST_F(Repairs, AStitchThatFailsIsNotReported) {
  BODY* b = box(1, 1, 1);
  BODY* blank = keep(sheetOf(b, {0}));
  // Kept, unlike the tool above: a failed stitch does not take it over, and its face is counted
  // below.
  BODY* tool = keep(sheetOf(b, {1}));  // the opposite face: no edge in common
  EXPECT_EQ(modelerStitch(tool, blank, false), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerStitch(nullptr, blank, false), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(reports(), 0);
  EXPECT_EQ(count_entities(blank).faces, 1);
  EXPECT_EQ(count_entities(tool).faces, 1);
}

TEST_F(Repairs, FaceFaceIntersectionsAreFoundInOverlappingPiecesOnly) {
  // Starts as true, so the false expected next has to be written by the call.
  bool found = true;
  EXPECT_EQ(modelerCheckEntityFaceFaceIntersection(box(1, 1, 1), found), Vorn::eOK);
  EXPECT_FALSE(found);

  BODY* both = box(1, 1, 1);
  BODY* other = sbtest::cuboid(1, 1, 1);  // taken into both
  // Shifted by half a side along each axis, the cubes overlap in a cube of side 0.5 and their
  // faces cross.
  ASSERT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(0.5, 0.5, 0.5))).ok());
  ASSERT_TRUE(api_combine_body(other, both).ok());
  EXPECT_EQ(modelerCheckEntityFaceFaceIntersection(both, found), Vorn::eOK);
  EXPECT_TRUE(found);

  // Invalid input must leave the flag as the caller set it.
  found = true;
  EXPECT_EQ(modelerCheckEntityFaceFaceIntersection(nullptr, found), Vorn::eInvalidInput);
  EXPECT_TRUE(found);
  EXPECT_EQ(reports(), 0);

  fail_next_call("api_check_entity_ff_ints", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerCheckEntityFaceFaceIntersection(both, found), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(reports(), 1);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Cannot verify if entity has face-face intersections.\n");
  EXPECT_TRUE(sbtest::record().reported[0].flag);
}

TEST_F(Repairs, ParallelDerivativesAreRepairedInPlace) {
  BODY* s = sphere();
  EXPECT_EQ(modelerFixParallelDerivativesBody(s, 1e-6), Vorn::eOK);
  // Repairing a sound sphere of radius 1 must not change its shape: the volume stays at about
  // 4.18879.
  EXPECT_NEAR(sbtest::volume(s), 4.0 / 3 * 3.141592653589793, 1e-6);
  EXPECT_EQ(modelerFixParallelDerivativesBody(nullptr, 1e-6), Vorn::eInvalidInput);
  EXPECT_EQ(reports(), 0);
  // Armed after the null check, so the failure meets the real call on s and gives the single
  // report expected.
  fail_next_call("api_fix_parallel_derivatives", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerFixParallelDerivativesBody(s, 1e-6), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(reports(), 1);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Unable to repair parallel derivative singularities in object.\n");
}

TEST_F(Repairs, AFlippedFaceIsTurnedBackAndAWireBodyIsLeftAlone) {
  BODY* b = box(1, 1, 1);
  FACE* flipped = facesOf(b)[2];
  // Remembered before the flip, as the repair has to bring back this very sense.
  const REVBIT sense = flipped->sense();
  ASSERT_TRUE(api_reverse_face(flipped).ok());
  // Makes sure the flip took effect; otherwise the check after the repair would pass without any
  // repair.
  ASSERT_NE(flipped->sense(), sense);
  ASSERT_EQ(modelerFixFacesOrient(b), Vorn::eOK);
  EXPECT_EQ(flipped->sense(), sense);
  EXPECT_NEAR(sbtest::volume(b), 1, 1e-9);

  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0)});
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerFixFacesOrient(w), Vorn::eOK);
  // A body with only wires succeeds without a single recorded kernel call. Recording starts after
  // the polyline is built, so its construction does not count.
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  standin::kernel::test::record_calls(false);
  EXPECT_EQ(modelerFixFacesOrient(nullptr), Vorn::eInvalidInput);
  EXPECT_EQ(reports(), 0);

  fail_next_call("api_fix_faces_orient", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerFixFacesOrient(b), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(reports(), 1);
  EXPECT_EQ(sbtest::record().reported[0].context, u"Unable to fix face orientations.\n");
}

}  // namespace
