// Saving and restoring entities: bodies come back equal from files and host
// streams, several lists and transforms are handled, options are pushed and
// popped in their order, streams carry units and product, and bodies are
// approximated only for older save versions.
#include "solidbridge/modlintf_save.h"

#include <functional>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "solidbridge/tests/save_test_support.h"
#include "win/crtfile.h"

namespace {

using sbtest::volume;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

// The three ways to save and restore: a file in each form and a host stream.
struct Form {
  const char* name;
  const char* magic;  // how the saved bytes start
  bool appends;       // the restore appends to the array (else empties it)
  std::function<Vorn::ErrorStatus(const Darray&)> save;
  std::function<Vorn::ErrorStatus(Darray&)> restore;
  // Takes the fixture because the file forms read through its readFile; the host stream form
  // ignores it.
  std::function<std::string(const SaveTest&)> saved;
};

std::vector<Form> forms() {
  // The text flag is captured by value because the lambdas live on in the returned Form after this
  // call has ended. Both file forms use the same path, so a later save replaces the earlier file.
  auto fileForm = [](const char* name, const char* magic, int text) {
    return Form{name,
                magic,
                true,
                [text](const Darray& d) { return modelerSaveEntities(u"T:\\model.sat", text, d, false, nullptr); },
                [text](Darray& d) { return modelerRestoreEntities(u"T:\\model.sat", text, d); },
                [](const SaveTest& t) { return t.readFile("model.sat"); }};
  };
  return {fileForm("text file", "HFK-SAT", 1), fileForm("binary file", "HFK-SAB", 0),
          Form{"host stream", "HFK-SAB", false,
               [](const Darray& d) {
                 // The stream's state is static; without the reset a second save would start from
                 // the bytes and position of the one before.
                 MemoryStream::reset();
                 return modelerSaveEntities(MemoryStream::write, 0, d, nullptr);
               },
               [](Darray& d) {
                 // Rewinds only; the bytes just saved must stay.
                 MemoryStream::at = 0;
                 return modelerRestoreEntities(MemoryStream::read, MemoryStream::seek, MemoryStream::tell, 0, d);
               },
               [](const SaveTest&) { return MemoryStream::bytes; }}};
}

class SaveAndRestore : public SaveTest {
 protected:
  // Saves the body in the form and restores it into an array holding one
  // other entry; the restored body, or null.
  BODY* roundTrip(const Form& form, BODY* body) {
    EXPECT_EQ(form.save(arrayOf({body})), Vorn::eOK);
    // rfind with position 0 matches at the start only, so this tests the prefix.
    EXPECT_EQ(form.saved(*this).rfind(form.magic, 0), 0u) << "the form asked for";
    if (form.appends) {
      EXPECT_EQ(listing(), "model.sat;") << "no temporary file stays";
    }
    Darray back;
    // A stale entry, used only for its address, tells the two behaviours apart: a file restore
    // leaves it first and gives length 2, a stream restore drops it and gives length 1.
    back.append(&mStale);
    EXPECT_EQ(form.restore(back), Vorn::eOK);
    if (form.appends) {
      EXPECT_EQ(back[0], &mStale) << "a file restore appends";
    }
    EXPECT_EQ(back.length(), form.appends ? 2 : 1);
    auto* restored = static_cast<BODY*>(back[back.length() - 1]);
    // If the restore added nothing, the last entry is still the marker, an int and not a body;
    // null keeps the callers from using it as one.
    if (restored == static_cast<void*>(&mStale)) return nullptr;
    adopt(restored);
    return restored;
  }
  int mStale = 0;
};

TEST_F(SaveAndRestore, ABodyWithAttributesComesBackEqual) {
  BODY* body = decoratedBody();
  // Taken before the first save, so the three round trips are compared with the same reference.
  const std::string before = summary(body);
  const double size = volume(body);
  for (const Form& form : forms()) {
    SCOPED_TRACE(form.name);
    BODY* restored = roundTrip(form, body);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(summary(restored), before);
    EXPECT_NEAR(volume(restored), size, 1e-9 * size);
  }
  // The host stream is the last of the forms, so the position is where its restore stopped.
  EXPECT_EQ(MemoryStream::at, static_cast<long>(MemoryStream::bytes.size())) << "reads the host stream, no further";
  EXPECT_TRUE(reports().empty());
}

TEST_F(SaveAndRestore, AFileOfTwoEntityListsRestoresBothIntoOneArray) {
  BODY *box = nullptr, *sphere = nullptr, *torus = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 2, 3, box).ok());
  ASSERT_TRUE(api_make_sphere(1, sphere).ok());
  ASSERT_TRUE(api_make_torus(3, 1, torus).ok());
  for (BODY* b : {box, sphere, torus}) adopt(b);
  FILE* file = _wfopen(winPath("two.sab").c_str(), u"wb");
  ASSERT_NE(file, nullptr);
  ENTITY_LIST first, second;
  first.add(box);
  second.add(sphere);
  second.add(torus);
  // Two saves to one open file put two complete lists one after the other.
  EXPECT_TRUE(api_save_entity_list(file, false, first).ok());
  EXPECT_TRUE(api_save_entity_list(file, false, second).ok());
  std::fclose(file);

  int kept = 0;
  Darray back;
  back.append(&kept);
  ASSERT_EQ(modelerRestoreEntities(winPath("two.sab").c_str(), 0, back), Vorn::eOK);
  // The kept entry, one body from the first list and two from the second.
  ASSERT_EQ(back.length(), 4);
  EXPECT_EQ(back[0], &kept) << "a file restore appends";
  const BODY* originals[] = {box, sphere, torus};
  for (int i = 1; i < 4; ++i) {
    auto* b = static_cast<BODY*>(back[i]);
    adopt(b);
    // Entry 0 is the kept one, so restored entry i matches original i - 1.
    EXPECT_NEAR(volume(b), volume(const_cast<BODY*>(originals[i - 1])), 1e-6) << "entity " << i;
  }
  EXPECT_TRUE(reports().empty()) << "the end of the data is no failure";
}

TEST_F(SaveAndRestore, ARestoredBodyHasItsTransformAppliedAndNoneAttached) {
  BODY* body = madeBox(1, 2, 3);
  ASSERT_TRUE(api_apply_transf(body, Yvk::translate_transf(vector(0, 0, 10))).ok());
  for (const Form& form : forms()) {
    SCOPED_TRACE(form.name);
    BODY* restored = roundTrip(form, body);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->transform(), nullptr);
    box bound = restored->bound();
    // The box spans -1.5 to 1.5 in z, and the shift by 10 gives 8.5 to 11.5. With no transform
    // attached, the geometry itself must have moved.
    EXPECT_NEAR(bound.low().z(), 8.5, 1e-6);
    EXPECT_NEAR(bound.high().z(), 11.5, 1e-6);
    EXPECT_NEAR(bound.high().y(), 1, 1e-6);
  }
  ASSERT_NE(body->transform(), nullptr) << "the saved body keeps its own";
}

// The option pushes and pops and the kernel calls between them, in order.
std::vector<std::string> optionTrace() {
  std::vector<std::string> out;
  // The two entity list names are matched as prefixes, so their "_file" variants used with
  // callbacks are let through as well.
  for (const std::string& call : recorded_calls())
    if (call.rfind("push ", 0) == 0 || call.rfind("pop ", 0) == 0 || call.rfind("api_save_entity_list", 0) == 0 ||
        call.rfind("api_restore_entity_list", 0) == 0 || call == "api_set_file_info")
      out.push_back(call);
  return out;
}

TEST_F(SaveAndRestore, PushesAndPopsTheOptionsOfEachFormInItsOrder) {
  const Darray entities = arrayOf({madeBox(1, 1, 1)});
  using Lines = std::vector<std::string>;
  // The order of the rows matters: the file restore reads the o.sab that the file save wrote, and
  // the callback restore reads the bytes of the callback save.
  const struct {
    const char* form;
    std::function<Vorn::ErrorStatus()> run;
    // The pops do not mirror the pushes, and the two saves differ: the file save pops
    // save_entity_count before save_old_sab, the callback save the other way round.
    Lines expected;
  } forms[] = {
      {"file save", [&] { return modelerSaveEntities(winPath("o.sab").c_str(), 0, entities, true, nullptr); },
       Lines{"api_set_file_info", "push save_old_sab 0", "push save_entity_count 1",
             "push save_unknown_subtype_as_approx 1", "push binary_format 4", "push binary_read_format 4",
             "api_save_entity_list", "pop save_entity_count", "pop save_old_sab", "pop save_unknown_subtype_as_approx",
             "pop binary_format", "pop binary_read_format"}},
      {"callback save", [&] { return modelerSaveEntities(MemoryStream::write, 0, entities, nullptr); },
       Lines{"api_set_file_info", "push save_old_sab 0", "push save_entity_count 0",
             "push save_unknown_subtype_as_approx 1", "push binary_format 4", "push binary_read_format 4",
             "api_save_entity_list_file", "pop save_old_sab", "pop save_entity_count",
             "pop save_unknown_subtype_as_approx", "pop binary_format", "pop binary_read_format"}},
      {"file restore",
       [&] {
         Darray back;
         // The expected trace has two kernel restores for a file of one list: the second finds the
         // end of the data. The callback restore makes a single call.
         Vorn::ErrorStatus s = modelerRestoreEntities(winPath("o.sab").c_str(), 0, back);
         adopt(back);
         return s;
       },
       Lines{"push binary_format 4", "push binary_read_format 4", "api_restore_entity_list", "api_restore_entity_list",
             "pop binary_format", "pop binary_read_format"}},
      {"callback restore",
       [&] {
         MemoryStream::at = 0;
         Darray back;
         Vorn::ErrorStatus s =
             modelerRestoreEntities(MemoryStream::read, MemoryStream::seek, MemoryStream::tell, 0, back);
         adopt(back);
         return s;
       },
       Lines{"push binary_format 4", "push binary_read_format 4", "api_restore_entity_list_file", "pop binary_format",
             "pop binary_read_format"}},
  };
  const char* const names[] = {"save_old_sab", "save_entity_count", "save_unknown_subtype_as_approx", "binary_format",
                               "binary_read_format"};
  std::vector<int> before;
  // The values before the runs; a push left without its pop would show as a difference in the last
  // loop.
  for (const char* name : names) before.push_back(find_option(name)->count());
  standin::kernel::test::record_option_changes(true);
  for (const auto& form : forms) {
    // Starts a new record for each form, so that optionTrace returns this form's calls alone.
    record_calls(true);
    EXPECT_EQ(form.run(), Vorn::eOK) << form.form;
    EXPECT_EQ(optionTrace(), form.expected) << form.form;
  }
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(find_option(names[i])->count(), before[i]) << names[i];
}

TEST_F(SaveAndRestore, StreamsCarryTheDatabaseUnitsAndTheProduct) {
  OvDbDatabase metric, imperial;
  ASSERT_EQ(imperial.setMeasurement(OvDb::kEnglish), Vorn::eOK);
  ASSERT_EQ(metric.setMeasurement(OvDb::kMetric), Vorn::eOK);
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  ASSERT_NE(services, nullptr);
  // In the first two rows the given and the working database disagree, so the units tell which one
  // was used. The given one wins, then the working one; with neither the units are 1.0.
  const struct {
    const char* name;
    OvDbDatabase* given;
    OvDbDatabase* working;
    bool noServices;
    // Millimetres to the unit: 25.4 for inches, 1.0 for metric.
    double units;
  } cases[] = {
      {"metric", &metric, &imperial, false, 1.0},
      {"imperial", &imperial, &metric, false, 25.4},
      {"the working database", nullptr, &imperial, false, 25.4},
      {"no working database", nullptr, nullptr, false, 1.0},
      {"no application services", nullptr, nullptr, true, 1.0},
  };
  for (const auto& c : cases) {
    // Set through the saved pointer before the services may be taken away in the next line.
    services->setWorkingDatabase(c.working);
    if (c.noServices) standin::host::test::setHostApplicationServices(nullptr);
    setSatFileInfo(c.given);
    // Puts the services back for the following cases, after setSatFileInfo has run without them.
    standin::host::test::useDefaultHostApplicationServices();
    FileInfo info;
    ASSERT_TRUE(api_get_file_info(info).ok());
    EXPECT_EQ(info.units(), c.units) << c.name;
    EXPECT_STREQ(info.product_id(), "Orvane Tessaro") << c.name;
  }
  // Both databases are locals, so the services must not keep a pointer to one beyond this test.
  services->setWorkingDatabase(nullptr);

  // Through a file: what a restore reads back.
  const Darray entities = arrayOf({madeBox(1, 1, 1)});
  ASSERT_EQ(modelerSaveEntities(winPath("inch.sat").c_str(), 1, entities, false, &imperial), Vorn::eOK);
  // Sets the kernel's current units to 1.0 after the save, so the 25.4 read below can only have
  // come from the file.
  setSatFileInfo(&metric);
  Darray back;
  ASSERT_EQ(modelerRestoreEntities(winPath("inch.sat").c_str(), 1, back), Vorn::eOK);
  adopt(back);
  FileInfo read;
  ASSERT_TRUE(api_get_file_info(read).ok());
  EXPECT_EQ(read.units(), 25.4);
  EXPECT_STREQ(read.product_id(), "Orvane Tessaro");
}

TEST_F(SaveAndRestore, AFileSaveWritesTheDateOnlyWhenAskedAndPutsTheSwitchBack) {
  const Darray entities = arrayOf({madeBox(1, 1, 1)});
  for (bool keep : {false, true}) {
    ASSERT_EQ(modelerSaveEntities(winPath("dated.sat").c_str(), 1, entities, keep, nullptr), Vorn::eOK);
    const std::string text = readFile("dated.sat");
    // In the text header a string follows its length: the product name has 14 characters, and "@0"
    // is an empty date. That pair is present when keep is false and absent when it is true.
    EXPECT_EQ(text.find("@14 Orvane Tessaro @0 \n") == std::string::npos, keep) << "keep " << keep;
    EXPECT_EQ(find_option("save_timestamp")->count(), 1);
  }
}

// True when kernel frames since the last call left history; it is freed.
bool historyRecorded() {
  DELTA_STATE* state = nullptr;
  api_note_state(state);
  if (!state) return false;
  api_delete_ds(state);
  return true;
}

TEST_F(SaveAndRestore, BodiesAreApproximatedOnlyForAnOlderSaveVersionAndWithoutHistory) {
  // The rows 219 and 218 pin the limit: 219 is saved as it is, 218 is approximated. Version 0 does
  // not count as older.
  const struct {
    int version;
    bool older;
  } cases[] = {{0, false}, {219, false}, {218, true}, {150, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    // New bodies for each version, because a save for an older version changes the bodies it is
    // given.
    BODY* a = madeBox(1, 1, 1);
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_sphere(1, b).ok());
    adopt(b);
    // One face carries both a sweep mark and an ordinary attribute, to show that the save removes
    // the first and spares the second.
    FACE* marked = a->lump()->shell()->first_face();
    ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(marked, "sweep_start_face", 1).ok());
    ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(marked, "keep", 1).ok());
    ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(b->lump()->shell()->first_face(), "sweep_end_face", 1).ok());
    ASSERT_EQ(modelerSetSaveVersion(c.version), 1);
    // Called for its side effect: it clears the history left by making the bodies and attributes,
    // so the check after the save sees the save's own.
    historyRecorded();
    const Darray entities = arrayOf({a, b});
    record_calls(true);
    ASSERT_EQ(modelerSaveEntities(winPath("old.sat").c_str(), 1, entities, false, nullptr), Vorn::eOK);
    std::vector<std::string> calls = recorded_calls();
    // One approximation for each of the two bodies.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "QVR_APPROX_BODY::approx"), c.older ? 2 : 0);
    // The attribute is looked up on the original face, so the removal is seen in the caller's body
    // and not in a copy.
    EXPECT_EQ(find_named_attrib(marked, "sweep_start_face") == nullptr, c.older);
    EXPECT_EQ(find_named_attrib(b->lump()->shell()->first_face(), "sweep_end_face") == nullptr, c.older);
    EXPECT_NE(find_named_attrib(marked, "keep"), nullptr);
    EXPECT_FALSE(historyRecorded()) << "the approximation keeps no history";
    int major = 0, minor = 0;
    api_get_save_version(major, minor);
    // The header's version number is major * 100 + minor: 2 and 18 give 218. Reading the pair back
    // from the kernel also covers version 0.
    EXPECT_EQ(readFile("old.sat").rfind("HFK-SAT " + std::to_string(major * 100 + minor) + " ", 0), 0u);
  }
}

}  // namespace
