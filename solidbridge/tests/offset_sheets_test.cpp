// Offsets of sheets, alone and together, and sculpting a box with a sheet.
#include <array>
#include <cmath>

#include "host/perssubentnaming.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modloffsetsheets.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Offsets sheet bodies by a distance, singly and as a connected set, and cuts a box with a sheet.
// The fixture builds the sheets, measures their areas and counts the integer tags left on faces.
// Results are handed to keep, while annotation data is deleted by the test once its faces have
// been read. Joint offsets are checked for one entry per input, in input order, and for leaving no
// tags behind. The remaining tests cover the restored kernel option and the side kept by a sculpt.
constexpr double kPi = 3.14159265358979323846;
// Attribute name under which tagged looks for integers on the faces; the tests expect none once a
// call has returned.
constexpr char kTag[] = "Vorn_Surf_Offset_Surfaces";

class OffsetSheets : public StartedModelerTest {
 protected:
  // A region through the corners (closed), kept.
  BODY* region(std::initializer_list<std::array<double, 3>> corners) {
    // Room for eight points, of which the closing one takes a place, so a region can have at most
    // seven corners.
    double p[8][3];
    int n = 0;
    for (const auto& c : corners) {
      p[n][0] = c[0];
      p[n][1] = c[1];
      p[n][2] = c[2];
      ++n;
    }
    // The first corner is repeated as the last point, and n + 1 points are passed on: a square
    // goes in as five.
    p[n][0] = p[0][0];
    p[n][1] = p[0][1];
    p[n][2] = p[0][2];
    // Zero bulges make every side straight.
    double bulges[8] = {};
    BODY* r = nullptr;
    // EXPECT is used because ASSERT returns from the function without a value and so cannot stand
    // in a helper that returns a body.
    EXPECT_EQ(makeRegion(n + 1, p, bulges, r), Vorn::eOK);
    return keep(r);
  }
  BODY* cylinderSheet() {
    FACE* side = curvedFace(cylinder());
    BODY* sheet = nullptr;
    EXPECT_TRUE(api_sheet_from_ff(1, &side, sheet).ok());
    return keep(sheet);
  }
  static double area(BODY* b) {
    double value = 0, achieved = 0;
    EXPECT_TRUE(api_ent_area(b, 1e-9, value, achieved).ok());
    return value;
  }
  static int tagged(BODY* b) {
    int n = 0;
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
      // A fresh array for each face, so that values from one face are not counted again for the
      // next.
      OvArray<int64_t> values;
      modelerGetIntAttribsFromEntity(faces[i], kTag, values);
      n += values.length();
    }
    return n;
  }
};

TEST_F(OffsetSheets, APlanarSheetKeepsItsAreaAndACylinderGrows) {
  const double d = 0.25;
  BODY* square = region({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  BODY* offset = nullptr;
  PersSubentNaming::AnnotationData* notes = nullptr;
  ASSERT_EQ(modelerOffsetSheet(square, d, offset, false, &notes), Vorn::eOK);
  ASSERT_NE(offset, nullptr);
  keep(offset);
  EXPECT_NEAR(area(offset), area(square), 1e-9);
  // The corners run counterclockwise seen from above, so the sheet faces up and a positive
  // distance lifts it from z = 0 to z = 0.25.
  EXPECT_NEAR(offset->bound().low().z(), d, 1e-9);
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->offsetFaces().size(), 1u);
  EXPECT_EQ(notes->offsetFaces()[0].offsetFace, firstFace(offset));
  EXPECT_EQ(notes->offsetFaces()[0].sourceFace, firstFace(square));
  // The caller owns the annotation data. It goes only after the source and offset faces have been
  // compared.
  delete notes;

  BODY* tube = cylinderSheet();
  ASSERT_EQ(modelerOffsetSheet(tube, d, offset, true, nullptr), Vorn::eOK);
  keep(offset);
  // The tube has radius 1 and height 2, so its area grows from 4 pi, about 12.57, to 2 pi * 1.25 *
  // 2, about 15.71. The source must keep its own area.
  EXPECT_NEAR(area(offset), 2 * kPi * (1 + d) * 2, 1e-6);
  EXPECT_NEAR(area(tube), 2 * kPi * 1 * 2, 1e-6);
}

TEST_F(OffsetSheets, TouchingSheetsOffsetTogetherSplitBackByOrigin) {
  // An L of two squares meeting on the edge x = 2, z = 0.
  BODY* floor = region({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
  BODY* wall = region({{2, 0, 0}, {2, 0, 2}, {2, 2, 2}, {2, 2, 0}});
  OvArray<BODY*> sheets;
  sheets.append(floor);
  sheets.append(wall);
  OvArray<BODY*> offsets;
  offsets.append(nullptr);  // what the array held stays
  PersSubentNaming::AnnotationData* notes = nullptr;
  ASSERT_EQ(modelerOffsetSheets(sheets, 0.1, offsets, false, &notes), Vorn::eOK);
  // The one piece's offset body is left for the annotations to name.
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->offsetFaces().size(), 2u);
  // The joint offset body is reachable here only through a face in the annotations, so it has to
  // be fetched before they are deleted.
  keep(static_cast<FACE*>(notes->offsetFaces()[0].offsetFace)->owning_body());
  delete notes;
  // One null held beforehand plus one entry per input, which is why the loop starts at 1.
  ASSERT_EQ(offsets.length(), 3);
  for (int k = 1; k < 3; ++k) {
    ASSERT_NE(offsets[k], nullptr) << k;
    keep(offsets[k]);
    EXPECT_EQ(standin::kernel::test::count_entities(offsets[k]).faces, 1) << k;
    EXPECT_EQ(tagged(offsets[k]), 0) << k;
  }
  // Each came from its own input: the floor's lies flat, the wall's upright.
  EXPECT_NEAR(offsets[1]->bound().high().z() - offsets[1]->bound().low().z(), 0, 1e-9);
  // The wall is 2 high while the floor has no height, so swapped results would fail one of these
  // two checks.
  EXPECT_GT(offsets[2]->bound().high().z() - offsets[2]->bound().low().z(), 1);
  EXPECT_EQ(tagged(floor), 0);
  EXPECT_EQ(tagged(wall), 0);
}

TEST_F(OffsetSheets, InputsWithoutAFaceOfTheirOwnGiveNullEntries) {
  // Two coplanar squares side by side unite into one face of both tags,
  // which belongs to neither.
  BODY* left = region({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  BODY* right = region({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
  OvArray<BODY*> sheets;
  sheets.append(left);
  sheets.append(right);
  OvArray<BODY*> offsets;
  PersSubentNaming::AnnotationData* notes = nullptr;
  ASSERT_EQ(modelerOffsetSheets(sheets, 0.1, offsets, false, &notes), Vorn::eOK);
  ASSERT_NE(notes, nullptr);
  // Both squares end up in one face, so the first annotation entry is enough to find the body to
  // keep.
  keep(static_cast<FACE*>(notes->offsetFaces()[0].offsetFace)->owning_body());
  delete notes;
  ASSERT_EQ(offsets.length(), 2);
  EXPECT_EQ(offsets[0], nullptr);
  EXPECT_EQ(offsets[1], nullptr);
  EXPECT_EQ(tagged(left), 0);

  // An empty input is refused without touching the output, which still holds the two entries of
  // the call before.
  OvArray<BODY*> none;
  EXPECT_EQ(modelerOffsetSheets(none, 0.1, offsets, false, nullptr), Vorn::eInvalidInput);
  EXPECT_EQ(offsets.length(), 2);
}

// Runs all four pairs of starting value and outcome, since the option is shared kernel state and
// an early return on failure could leave it changed.
TEST_F(OffsetSheets, TheRepairOptionIsPutBackWhetherTheOffsetWorkedOrNot) {
  option_header* repair = find_option("lop_repair_self_int");
  BODY* square = region({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  for (int before : {0, 1})
    for (bool fail : {false, true}) {
      repair->set(before);
      if (fail) standin::kernel::test::fail_next_call("QVR_OFFSET::compute", get_kernel_geometry_errmod().message_code(0));
      BODY* offset = nullptr;
      // The flag is the opposite of the option's starting value: true when it was 0, false when it
      // was 1.
      EXPECT_EQ(modelerOffsetSheet(square, 0.5, offset, before == 0, nullptr),
                fail ? Vorn::eGeneralModelingFailure : Vorn::eOK);
      if (offset) keep(offset);
      EXPECT_EQ(repair->count(), before) << fail;
    }
  // Two of the four runs fail, one for each starting value, and each reports once.
  ASSERT_EQ(sbtest::record().reported.size(), 2u);
  EXPECT_FALSE(sbtest::record().reported[0].flag);
  EXPECT_EQ(sbtest::record().reported[0].file, u"modlintf.cpp");
  repair->reset();
}

// The box is centred on the origin, so z runs from -2 to 2 and the cut lies at 0.5. With a base of
// 2 * 3 = 6, operation true keeps 6 * 1.5 = 9 above the sheet, and false keeps 6 * 2.5 = 15 below.
TEST_F(OffsetSheets, SculptingABoxWithASheetKeepsTheSideTheOperationSays) {
  const double a = 2, b = 3, c = 4, z = 0.5;
  for (bool operation : {false, true})
    for (bool autoCopy : {true, false}) {
      BODY* body = box(a, b, c);
      // The sheet reaches well past the box in x and y, so it divides the box completely.
      BODY* cut = region({{-5, -5, z}, {5, -5, z}, {5, 5, z}, {-5, 5, z}});
      OvArray<void*> limits;
      limits.append(nullptr);  // skipped
      limits.append(cut);
      BODY* result = nullptr;
      ASSERT_EQ(modelerSculptWithSheets(body, operation, autoCopy, 1e-6, limits, OvArray<int>(), result), Vorn::eOK);
      ASSERT_NE(result, nullptr);
      // With autoCopy the input keeps its full volume of 24 and the result is a new body to keep.
      // Without it the input itself is cut and handed back.
      if (autoCopy) {
        keep(result);
        EXPECT_NEAR(sbtest::volume(body), a * b * c, 1e-9);
      } else {
        EXPECT_EQ(result, body);
      }
      EXPECT_NEAR(sbtest::volume(result), operation ? a * b * (c / 2 - z) : a * b * (z + c / 2), 1e-6)
          << operation << autoCopy;
    }
  BODY* result = nullptr;
  EXPECT_EQ(modelerSculptWithSheets(nullptr, false, true, 0, OvArray<void*>(), OvArray<int>(), result),
            Vorn::eGeneralModelingFailure);
  ASSERT_FALSE(sbtest::record().reported.empty());
  EXPECT_EQ(sbtest::record().reported[0].context, u"QVR_SCULPT_WITH_SHEETS failed to set body.\n");
}

}  // namespace
