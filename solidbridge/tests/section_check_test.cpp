// Sections of bodies by sheets and bodies, checksum texts and their
// comparison, and the consistency check of entities.
#include <cstdlib>
#include <cstring>
#include <string>

#include "solidbridge/iswhat.h"
#include "solidbridge/modlsection.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;

// Checks sections of a box by a sheet, the checksum text with its comparison, and the consistency
// check of an entity. The normal passed to modelerSectionBody picks the kernel route: a nonzero
// one goes through api_slice, a zero one through QVR_SLICE. Kernel failures are armed by function
// name just before a call, and the reports they cause are read from the shared record().
class SectionAndCheck : public StartedModelerTest {
 protected:
  // A double-sided square region of side 4 centred on the z axis at height z.
  BODY* sheetAt(double z) {
    // The fifth point repeats the first to close the outline. With side 4 the sheet reaches past a
    // 2 by 2 box on all sides, so a cut goes right through.
    double p[5][3] = {{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}, {-2, -2, z}};
    // Zero bulges keep the four sides straight.
    double bulges[5] = {};
    BODY* region = nullptr;
    EXPECT_EQ(makeRegion(5, p, bulges, region), Vorn::eOK);
    return keep(region);
  }
  static double length(BODY* wire) {
    double l = 0;
    EXPECT_TRUE(api_wire_len(wire, l).ok());
    return l;
  }
  // The checksum text with the first number after word replaced.
  static std::string changed(const char* text, const char* word) {
    // Expects word to occur in the text, followed by a space and a number that itself ends at a
    // space. For example, "a volume 6 b" with "volume" becomes "a volume 12345 b"; the rest is
    // copied unchanged.
    std::string s(text);
    size_t at = s.find(std::string(word) + " ") + std::strlen(word) + 1;
    size_t end = s.find(' ', at);
    return s.substr(0, at) + "12345" + s.substr(end);
  }
};

TEST_F(SectionAndCheck, ABoxIsSectionedByAPlanarSheetAndByABody) {
  for (bool byBody : {false, true}) {
    BODY* box2 = box(2, 2, 2);
    BODY* sheet = sheetAt(0.5);
    // The zero vector selects the section by a body, (0, 0, 1) the section by a plane. Both must
    // give the same result.
    double normal[3] = {0, 0, byBody ? 0.0 : 1.0};
    BODY* section = reinterpret_cast<BODY*>(&normal);  // overwritten
    ASSERT_EQ(modelerSectionBody(sheet, box2, normal, section), Vorn::eOK) << byBody;
    ASSERT_NE(section, nullptr);
    keep(section);
    // A section is made of wires only, so it has no lump.
    EXPECT_FALSE(section->lump());
    EXPECT_EQ(standin::kernel::test::count_entities(section).edges, 4);
    // The cut through the 2 by 2 box is a square outline: four edges of length 2 make 8.
    EXPECT_NEAR(length(section), 8, 1e-9);
    EXPECT_NEAR(section->bound().low().z(), 0.5, 1e-9);
    EXPECT_NEAR(sbtest::volume(box2), 8, 1e-9);  // the bodies are left as they were
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SectionAndCheck, AMissGivesNoSectionAndANullBodyFails) {
  BODY* box2 = box(2, 2, 2);
  BODY* sheet = sheetAt(5);
  for (double nz : {1.0, 0.0}) {
    double normal[3] = {0, 0, nz};
    // The output starts out non-null, so a null afterwards proves that the call wrote it.
    BODY* section = box2;
    // A miss counts as success. A caller therefore has to test the section for null even after
    // eOK.
    EXPECT_EQ(modelerSectionBody(sheet, box2, normal, section), Vorn::eOK);
    EXPECT_EQ(section, nullptr);
    section = box2;
    // A null body gives a failure status and also clears the output, but makes no report, as the
    // last check shows.
    EXPECT_EQ(modelerSectionBody(nullptr, box2, normal, section), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(section, nullptr);
  }
  EXPECT_TRUE(sbtest::record().reported.empty());
}

TEST_F(SectionAndCheck, KernelFailuresAreReportedAndABreakGivesUserBreak) {
  // Each row names the kernel function that fails, the normal that leads to it, and the expected
  // result. An ordinary error is reported once; a user break only changes the status and makes no
  // report.
  struct Case {
    const char* function;
    double nz;
    int error;
    Vorn::ErrorStatus status;
    size_t reports;
  } cases[] = {
      {"api_slice", 1, sbtest::code(get_kernel_api_errmod(), 2), Vorn::eGeneralModelingFailure, 1},
      {"QVR_SLICE::do_slice", 0, sbtest::code(get_kernel_api_errmod(), 2), Vorn::eGeneralModelingFailure, 1},
      {"api_slice", 1, sbtest::userBreakCode(), Vorn::eUserBreak, 0},
      {"QVR_SLICE::do_slice", 0, sbtest::userBreakCode(), Vorn::eUserBreak, 0},
      {"api_clean_wire", 1, sbtest::code(get_kernel_api_errmod(), 2), Vorn::eGeneralModelingFailure, 1},
      {"QVR_SLICE::clean_wire", 0, sbtest::code(get_kernel_api_errmod(), 2), Vorn::eGeneralModelingFailure, 1},
  };
  for (const Case& c : cases) {
    sbtest::record().reported.clear();
    BODY* box2 = box(2, 2, 2);
    BODY* sheet = sheetAt(0);
    double normal[3] = {0, 0, c.nz};
    BODY* section = nullptr;
    // Armed after the bodies are made, so the failure waits for the section's own call.
    fail_next_call(c.function, c.error);
    EXPECT_EQ(modelerSectionBody(sheet, box2, normal, section), c.status) << c.function;
    keep(section);
    ASSERT_EQ(sbtest::record().reported.size(), c.reports) << c.function;
    if (c.reports) {
      EXPECT_EQ(sbtest::record().reported[0].contextPointer, nullptr);
      EXPECT_FALSE(sbtest::record().reported[0].flag);
    }
  }
}

TEST_F(SectionAndCheck, ABodyComparesWithItsOwnChecksumAndWithChangedOnes) {
  BODY* b = box(1, 2, 3);
  // Only the pointer's value matters and it is never followed. For a null body the output must
  // stay exactly as it was.
  char* untouched = reinterpret_cast<char*>(this);
  EXPECT_FALSE(modelerGetChecksum(nullptr, untouched));
  EXPECT_EQ(untouched, reinterpret_cast<char*>(this));
  char* own = nullptr;
  ASSERT_TRUE(modelerGetChecksum(b, own));
  ASSERT_NE(own, nullptr);
  // A difference is named when either the kinds or the volume differs alone. A changed area goes
  // unnoticed, and the unchanged text compares as the same.
  struct Case {
    std::string stored;
    SolidbridgeBodyDiff difference;
  } cases[] = {
      {own, kSolidbridgeBodySame},
      {changed(own, "kinds"), kSolidbridgeBodyGeometryKindsDiffer},
      {changed(own, "volume"), kSolidbridgeBodyVolumeDiffers},
      {changed(changed(own, "kinds").c_str(), "volume"), kSolidbridgeBodySame},  // differs in both
      {changed(own, "area"), kSolidbridgeBodySame},
  };
  for (const Case& c : cases) {
    // Starts as something other than "same", so a "same" result proves that it was written.
    SolidbridgeBodyDiff d = kSolidbridgeBodyVolumeDiffers;
    // The return value says that the comparison took place, not that the bodies match; it is true
    // for differing ones too.
    EXPECT_TRUE(modelerDiffBody(b, c.stored.c_str(), d)) << c.stored;
    EXPECT_EQ(d, c.difference) << c.stored;
  }
  // The checksum text belongs to the caller, who releases it with free.
  std::free(own);
  SolidbridgeBodyDiff d = kSolidbridgeBodyVolumeDiffers;
  EXPECT_FALSE(modelerDiffBody(nullptr, "x", d));
  // The failed call also sets "same", so the return value must be looked at before the difference.
  EXPECT_EQ(d, kSolidbridgeBodySame);
}

TEST_F(SectionAndCheck, TheCheckFindsABadEdgeAndRestoresTheCheckLevel) {
  BODY* sound = box(1, 1, 1);
  const int before = find_option("check_level")->count();
  standin::kernel::test::record_calls(true);
  // Option changes are recorded along with the calls, so that the push and pop show up around the
  // check.
  standin::kernel::test::record_option_changes(true);
  EXPECT_EQ(modelerCheckEntity(sound), Vorn::eOK);
  const std::vector<std::string> calls = standin::kernel::test::recorded_calls();
  standin::kernel::test::record_option_changes(false);
  standin::kernel::test::record_calls(false);
  // The level is raised to 30 for this one check and popped afterwards, so other kernel users keep
  // their own level.
  EXPECT_EQ(calls, (std::vector<std::string>{"push check_level 30", "api_check_entity", "pop check_level"}));
  EXPECT_EQ(find_option("check_level")->count(), before);

  // A vertex moved off its edges' lines leaves those edges bad.
  BODY* bad = box(1, 1, 1);
  VERTEX* v = bad->lump()->shell()->first_face()->loop()->start()->start();
  // All three offsets are nonzero, so the vertex leaves the line of every axis-parallel edge
  // meeting there, whichever corner it is.
  v->geometry()->set_coords(v->geometry()->coords() + vector(0.3, 0.2, 0.1));
  // Bad geometry gives eInvalidInput, while a check that could not run gives
  // eGeneralModelingFailure.
  EXPECT_EQ(modelerCheckEntity(bad), Vorn::eInvalidInput);
  EXPECT_EQ(find_option("check_level")->count(), before);

  fail_next_call("api_check_entity", sbtest::code(get_kernel_api_errmod(), 2));
  EXPECT_EQ(modelerCheckEntity(sound), Vorn::eGeneralModelingFailure);
  // This single report comes from the failed kernel call; the bad body found above made none.
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
  // The level must be popped on the failure path too, or one failed check would leave it raised.
  EXPECT_EQ(find_option("check_level")->count(), before);
}

}  // namespace
