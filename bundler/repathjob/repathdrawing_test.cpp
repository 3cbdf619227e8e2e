// What makes a repathed drawing changed: "SAVEFIDELITY" and the drawing's
// own save fidelity, field evaluation, the purge, page setups from a
// template, and data-extraction sources matched by their index.
#include <gtest/gtest.h>

#include <map>

#include "bundler/operation/savefidelity.h"
#include "bundler/repathjob/repathjob.h"
#include "bundler/repathjob/repathjob_fixture.h"
#include "host/dbplotsettings.h"

namespace repathjob_test {
namespace {

namespace test = standin::host::test;

using RepathDrawing = SingleDrawingTest;

// A failed read returns -1, which is neither of the two settings, so the caller's comparison fails
// as well.
int16_t saveFidelityNow() {
  int16_t value = -1;
  EXPECT_TRUE(bundler::getSaveFidelity(value));
  return value;
}

// Covers both earlier values with both options. When the two agree, a job that never touched the
// setting would pass; the mixed pairs, such as 0 before with the option on, prove that it is set
// and then put back.
TEST_F(RepathDrawing, SaveFidelityFollowsTheOptionDuringTheJobAndComesBack) {
  makeDrawing(31);
  for (const int16_t before : {0, 1}) {
    for (const bool option : {false, true}) {
      SCOPED_TRACE(testing::Message() << before << " " << option);
      ASSERT_TRUE(bundler::setSaveFidelity(before));
      int16_t during = -1;
      // Every report overwrites during, so the last one counts. If the reactor were never called,
      // the -1 would remain and fail the check.
      reactor.seen = [&](const std::string&, DwgRepathFile*, bool) { during = saveFidelityNow(); };
      run(kSaveIn31, false, option ? kSaveFidelity : 0, false);
      EXPECT_EQ(during, option ? 1 : 0);
      EXPECT_EQ(saveFidelityNow(), before);
    }
  }
}

// In its own release a drawing is written only when something changed it. With kSaveFidelity the
// wanted value 1 equals the stored 1, so the job returns before the save; without it 0 differs
// from 1, and that alone marks the drawing changed. It is then saved in release 27, the one it was
// made in.
TEST_F(RepathDrawing, ADrawingSavedWithAnotherFidelityIsSaved) {
  // Saved while "SAVEFIDELITY" was 1: the option's 1 keeps it, 0 differs.
  makeDrawing(27);
  EXPECT_TRUE(run(kSaveInOwnRelease, false, kSaveFidelity).empty());
  EXPECT_TRUE(savedFiles().empty());
  EXPECT_TRUE(run(kSaveInOwnRelease, false, 0, false).empty());
  const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\a.dwg", 27}};
  EXPECT_EQ(savedFiles(), saved);
}

// The reactor's beginDrawing stage comes before the evaluation, whose result overwrites the flag.
// With flags 0x0 no evaluation runs and the reactor's true stands. With 0x7 the bit 0x8 is also
// clear (7 & 8 is 0), so the waiting field change goes unnoticed and nothing is saved.
TEST_F(RepathDrawing, FieldEvaluationDecidesWhetherTheDrawingChanged) {
  struct Case {
    uint8_t flags;
    bool fieldsChange;
    bool reactorModifies;
    bool saved;
  } cases[] = {
      {0x8, true, false, true},
      // The evaluation's answer replaces what the reactors said.
      {0x8, false, true, false},
      {0x0, true, true, true},
      {0x7, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.fieldsChange << " " << c.reactorModifies);
    // The fixture is rebuilt by hand for each case, so that the files one case saved are not
    // counted in the next.
    TearDown();
    SetUp();
    makeDrawing(31, 0, [&](OvDbDatabase& db) { ASSERT_EQ(db.setFieldEvaluationFlags(c.flags), Vorn::eOK); });
    reactor.seen = [&](const std::string& stage, DwgRepathFile* file, bool) {
      // beginDrawing is the last stage told before the fields are evaluated; setting this at a
      // later stage would have no effect. It is set on the database the job has open, which the
      // record hands out as const.
      if (stage == "beginDrawing") {
        test::setFieldsChangeOnEvaluation(const_cast<OvDbDatabase*>(file->database()), c.fieldsChange);
      }
    };
    EXPECT_TRUE(run(kSaveInOwnRelease, c.reactorModifies).empty());
    EXPECT_EQ(savedFiles().size(), c.saved ? 1u : 0u);
  }
}

// The first run shows that the unused block alone does not cause a save, so the save in the second
// run comes from the purge. The drawing is then read back to see that the block is gone from the
// file too.
TEST_F(RepathDrawing, APurgeThatRemovesSomethingChangesTheDrawing) {
  makeDrawing(31, 0, [](OvDbDatabase& db) { ASSERT_FALSE(test::addBlock(&db, u"Unused").isNull()); });
  EXPECT_TRUE(run(kSaveInOwnRelease, false).empty());
  EXPECT_TRUE(savedFiles().empty());
  EXPECT_TRUE(run(kSaveInOwnRelease, false, kPurgeDrawings).empty());
  ASSERT_EQ(savedFiles().size(), 1u);
  OvDbDatabase back(false, true);
  ASSERT_EQ(back.readDwgFile(u"T:\\pkg\\a.dwg"), Vorn::eOK);
  OvDbBlockTable* raw = nullptr;
  ASSERT_EQ(back.getBlockTable(raw, OvDb::kForRead), Vorn::eOK);
  OpenedObject<OvDbBlockTable> table(raw);
  EXPECT_FALSE(table->has(u"Unused"));
}

TEST_F(RepathDrawing, TemplatePageSetupsReplaceTheDrawingsOwnOnRequest) {
  auto addSetup = [](OvDbDatabase& db, const char16_t* name) {
    auto* setup = new OvDbPlotSettings(false);
    ASSERT_EQ(setup->setPlotSettingsName(name), Vorn::eOK);
    // Once added to the dictionary the setup belongs to the database, so it is closed here and not
    // deleted.
    ASSERT_EQ(setup->addToPlotSettingsDict(&db), Vorn::eOK);
    setup->close();
  };
  {
    OvDbDatabase templ;
    addSetup(templ, u"Sheet");
    ASSERT_EQ(templ.saveAs(u"T:\\src\\template.dwt"), Vorn::eOK);
  }
  makeDrawing(31, 0, [&](OvDbDatabase& db) { addSetup(db, u"Own"); });
  auto setupNames = [] {
    std::vector<std::string> names;
    OvDbDatabase back(false, true);
    EXPECT_EQ(back.readDwgFile(u"T:\\pkg\\a.dwg"), Vorn::eOK);
    OvDbDictionary* raw = nullptr;
    if (back.getPlotSettingsDictionary(raw, OvDb::kForRead) != Vorn::eOK) return names;
    OpenedObject<OvDbDictionary> dictionary(raw);
    std::unique_ptr<OvDbDictionaryIterator> it(dictionary->newIterator());
    for (; it && !it->done(); it->next()) names.push_back(u8(it->name()));
    return names;
  };
  DwgRepath job(records.back().get());
  job.imp()->pageSetupSpec = u"T:\\src\\template.dwt|Sheet";
  // The template is already named, but without kReplacePageSetups it is not applied. kSaveFidelity
  // is passed in both runs because a differing fidelity would cause a save by itself and hide what
  // the page setups do.
  job.repath(0xFF, kSaveFidelity, kSaveInOwnRelease);
  EXPECT_TRUE(savedFiles().empty());
  job.repath(0xFF, kSaveFidelity | kReplacePageSetups, kSaveInOwnRelease);
  EXPECT_TRUE(errorsOf(job).empty());
  EXPECT_EQ(savedFiles().size(), 1u);
  // "Own" is gone from the list: the template's setups take the place of the drawing's and are not
  // added to them.
  EXPECT_EQ(setupNames(), std::vector<std::string>{"Sheet"});
}

TEST_F(RepathJobTest, DataExtractionSourcesAreMatchedByIndexAndOnlyDxeFilesMove) {
  makeFolder("src");
  makeFolder("pkg");
  put("src/data.dxe");
  put("src/table.csv");
  const WCHAR kExtraction[] = u"Orvane.Tessaro.DataExtraction.DxDataLinkAdapter";
  saveDrawing(u"T:\\src\\d.dwg", [&](OvDbDatabase& db) {
    test::addDataLink(&db, u"D1", kExtraction, u"T:\\src\\data.dxe");
    test::addDataLink(&db, u"D2", kExtraction, u"T:\\src\\table.csv");
  });
  discover(u"T:\\src\\d.dwg");
  DwgRepath job(tree(u"T:\\pkg"));
  // Only kRepathImages is passed, yet the data links are rewritten: the mask that selects data
  // links shares a bit with it.
  job.repath(kRepathImages, kDataLinkPathAsGiven, kSaveIn31);
  EXPECT_TRUE(errorsOf(job).empty());
  const std::vector<std::string> links = {"T:\\pkg\\data.dxe", "T:\\src\\table.csv"};
  EXPECT_EQ(referencesOf(u"T:\\pkg\\d.dwg").dataLinks, links);
}

// Only the part before the first "!" names the file. With an absolute path,
// T:\src\sheet.xlsx!Sheet1!A1:B4 becomes T:\pkg\sheet.xlsx followed by the same sheet and range.
TEST_F(RepathJobTest, EachDataLinkPathFormNamesTheNewFile) {
  makeFolder("src");
  makeFolder("pkg");
  put("src/data.dxe");
  put("src/sheet.xlsx");
  saveDrawing(u"T:\\src\\d.dwg", [&](OvDbDatabase& db) {
    test::addDataLink(&db, u"L1", u"ZoVoziv", u"T:\\src\\sheet.xlsx!Sheet1!A1:B4");
    test::addDataLink(&db, u"L2", u"Orvane.Tessaro.DataExtraction.DxDataLinkAdapter", u"T:\\src\\data.dxe");
  });
  struct Case {
    DwgRepathOption options;
    std::vector<std::string> links;  // spreadsheet, then data extraction
  } cases[] = {
      // Form 1: neither adapter has a form without a path; both stay.
      {0, {"T:\\src\\sheet.xlsx!Sheet1!A1:B4", "T:\\src\\data.dxe"}},
      {kDataLinkAbsolutePath, {"T:\\pkg\\sheet.xlsx!Sheet1!A1:B4", "T:\\pkg\\data.dxe"}},
      // The folder "." joined with the file name gives the name alone.
      {kRelativeReferencePaths, {"sheet.xlsx!Sheet1!A1:B4", "data.dxe"}},
      {kDataLinkPathAsGiven, {"T:\\pkg\\sheet.xlsx!Sheet1!A1:B4", "T:\\pkg\\data.dxe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The records of the previous case are dropped before the source drawing is discovered again,
    // so each job starts from a fresh tree and from the original links.
    records.clear();
    discover(u"T:\\src\\d.dwg");
    DwgRepath job(tree(u"T:\\pkg"));
    // A fixed release makes the job save even an unchanged drawing, so the first case also leaves
    // a d.dwg in the package to read back.
    job.repath(kRepathImages, c.options, kSaveIn31);
    EXPECT_TRUE(errorsOf(job).empty());
    EXPECT_EQ(referencesOf(u"T:\\pkg\\d.dwg").dataLinks, c.links);
  }
}

}  // namespace
}  // namespace repathjob_test
