// The repath job on saved drawings: a tree repathed into a package folder,
// the settings that choose the references, relative paths, which drawings
// of the tree are read and saved, the release of each save, and the job's
// error infos.
#include <gtest/gtest.h>

#include "bundler/repathjob/repathjob_fixture.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"

namespace repathjob_test {
namespace {

namespace test = standin::host::test;

// The tests run repath jobs over drawings discovered in T:\src and check what they leave behind:
// references read back from the saved drawings, the list of saves with their releases, error infos
// and reactor calls. SetUp saves the drawings, keeps their bytes and discovers the root; tree()
// then copies the files to the new folder and builds the records. A DwgRepath holds a plain
// pointer to its root record, so the records must outlive the run. A test that changes a source
// has to discover again before it builds its tree.
constexpr DwgRepathSettings kEveryReference = 0xFF;
constexpr SaveDwgFormat kFormat31 = kSaveIn31;

// root -> x1 -> x2, the root also with an image, three underlays and a
// spreadsheet link; all in T:\src.
class RepathTree : public RepathJobTest {
 protected:
  // Discovery comes last because it needs the finished files and also notes how many saves were
  // made so far. The saves of the three drawings here are therefore left out of savedFiles().
  void SetUp() override {
    RepathJobTest::SetUp();
    makeFolder("src");
    makeFolder("pkg");
    for (const char* file : {"src/img.png", "src/u.dwf", "src/u.pdf", "src/sheet.xlsx"}) put(file);
    ASSERT_TRUE(test::writeDgnFile(u"T:\\src\\u.dgn", {}));
    saveDrawing(u"T:\\src\\x2.dwg");
    saveDrawing(u"T:\\src\\x1.dwg", [](OvDbDatabase& db) { test::addXref(&db, u"X2", u"T:\\src\\x2.dwg"); });
    saveDrawing(u"T:\\src\\root.dwg", [](OvDbDatabase& db) {
      test::addXref(&db, u"X1", u"T:\\src\\x1.dwg");
      test::addImage(&db, u"img", u"T:\\src\\img.png");
      test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"u", u"T:\\src\\u.dgn", u"T:\\src\\u.dgn");
      test::addUnderlay(&db, OvDbDwfDefinition::desc(), u"u", u"T:\\src\\u.dwf", u"T:\\src\\u.dwf");
      test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"u", u"T:\\src\\u.pdf", u"T:\\src\\u.pdf");
      // The connection string holds a file, a sheet and a cell range, separated by exclamation
      // marks. Only the file part is a path to be rewritten.
      test::addDataLink(&db, u"L1", u"ZoVoziv", u"T:\\src\\sheet.xlsx!Sheet1!A1:B4");
    });
    // The order is root, x1, x2; the tests pick these contents by index.
    sources = {content("src/root.dwg"), content("src/x1.dwg"), content("src/x2.dwg")};
    discover(u"T:\\src\\root.dwg");
  }
  // Compares whole file contents, so a reference rewritten in a source by mistake shows even when
  // the job reports no error.
  void expectSourcesUnchanged() {
    EXPECT_EQ(content("src/root.dwg"), sources[0]);
    EXPECT_EQ(content("src/x1.dwg"), sources[1]);
    EXPECT_EQ(content("src/x2.dwg"), sources[2]);
  }
  std::vector<std::string> sources;
};

// tree() has already put copies with the old references into T:\pkg, so finding a new path there
// proves that the job rewrote and saved the drawing, not merely that a file exists.
TEST_F(RepathTree, EveryReferenceNamesItsNewPathInTheSavedDrawings) {
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, kDataLinkPathAsGiven, kFormat31);
  EXPECT_TRUE(errorsOf(job).empty()) << errorTexts(job).size();

  const References root = referencesOf(u"T:\\pkg\\root.dwg");
  EXPECT_EQ(root.release, 31);
  EXPECT_EQ(root.xrefs, std::vector<std::string>{"T:\\pkg\\x1.dwg"});
  EXPECT_EQ(root.images, std::vector<std::string>{"T:\\pkg\\img.png"});
  EXPECT_EQ(root.dgn, std::vector<std::string>{"T:\\pkg\\u.dgn"});
  EXPECT_EQ(root.dwf, std::vector<std::string>{"T:\\pkg\\u.dwf"});
  EXPECT_EQ(root.pdf, std::vector<std::string>{"T:\\pkg\\u.pdf"});
  // The file part moves from T:\src to T:\pkg while !Sheet1!A1:B4 stays as it was.
  EXPECT_EQ(root.dataLinks, std::vector<std::string>{"T:\\pkg\\sheet.xlsx!Sheet1!A1:B4"});
  EXPECT_EQ(referencesOf(u"T:\\pkg\\x1.dwg").xrefs, std::vector<std::string>{"T:\\pkg\\x2.dwg"});
  // The leaf x2 has no children of its own: it is not saved.
  const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\root.dwg", 31}, {"T:\\pkg\\x1.dwg", 31}};
  EXPECT_EQ(savedFiles(), saved);
  // This is still the copy made by tree(), which a save by the job would have replaced.
  EXPECT_EQ(content("pkg/x2.dwg"), sources[2]);
  expectSourcesUnchanged();
}

TEST_F(RepathTree, RelativePathsStartWithTheDrawingsOwnFolder) {
  makeFolder("pkg/refs");
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, kRelativeReferencePaths, kFormat31);
  const References root = referencesOf(u"T:\\pkg\\root.dwg");
  EXPECT_EQ(root.xrefs, std::vector<std::string>{".\\x1.dwg"});
  EXPECT_EQ(root.images, std::vector<std::string>{".\\img.png"});
  EXPECT_EQ(root.pdf, std::vector<std::string>{".\\u.pdf"});
  EXPECT_EQ(referencesOf(u"T:\\pkg\\x1.dwg").xrefs, std::vector<std::string>{".\\x2.dwg"});
}

TEST_F(RepathTree, SettingsChooseTheReferencesThroughTheirMasks) {
  // 0x9 and 0xE are masks: 0x1 also selects PDF underlays, any of 0x2, 0x4
  // and 0x8 also data links.
  struct Case {
    DwgRepathSettings settings;
    bool xrefs, images, dgn, dwf, pdf, dataLinks;
  } cases[] = {
      {0x1, true, false, false, false, true, false},  {0x2, false, true, false, false, false, true},
      {0x4, false, false, true, false, false, true},  {0x8, false, false, false, true, true, true},
      {0x100, false, false, false, false, false, false},
  };
  // For example, 0x8 has a bit in common with both 0x9 and 0xE, so PDF underlays and data links
  // move along with the DWF underlay. 0x100 has none in common with either, and nothing moves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Building the tree again copies the sources over the drawings saved in the last round.
    // Without that, references moved by one case would still look moved in the next.
    records.clear();
    DwgRepath job(tree(u"T:\\pkg"));
    job.repath(c.settings, kDataLinkPathAsGiven | kRootOnly, kFormat31);
    const References root = referencesOf(u"T:\\pkg\\root.dwg");
    // True for exactly one path that begins with T:\pkg\. A reference left in T:\src gives false,
    // and so does a missing or doubled one.
    auto moved = [](const std::vector<std::string>& paths) {
      return paths.size() == 1 && paths[0].rfind("T:\\pkg\\", 0) == 0;
    };
    EXPECT_EQ(moved(root.xrefs), c.xrefs);
    EXPECT_EQ(moved(root.images), c.images);
    EXPECT_EQ(moved(root.dgn), c.dgn);
    EXPECT_EQ(moved(root.dwf), c.dwf);
    EXPECT_EQ(moved(root.pdf), c.pdf);
    EXPECT_EQ(moved(root.dataLinks), c.dataLinks);
  }
}

TEST_F(RepathTree, KeptPathsAndFormatZeroSaveAndCopyNothing) {
  // The drawings were saved with "SAVEFIDELITY" 1: the option keeps it.
  DwgRepath job(tree(u""));
  job.repath(kEveryReference, kSaveFidelity, kSaveInOwnRelease);
  EXPECT_TRUE(errorsOf(job).empty());
  EXPECT_TRUE(savedFiles().empty());
  expectSourcesUnchanged();
  EXPECT_FALSE(exists("src/root.bak"));
}

TEST_F(RepathTree, RootOnlyReadsAndSavesOnlyTheRoot) {
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, kRootOnly, kFormat31);
  const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\root.dwg", 31}};
  EXPECT_EQ(savedFiles(), saved);
  // The children were not read: no record of theirs has a database.
  for (const auto& record : records) {
    // build() adds a record after those of its dependents, so the root is the last one. The other
    // records have new paths unlike their sources' and got no database on construction; null here
    // means the run did not read them.
    if (record.get() != records.back().get()) {
      EXPECT_EQ(record->database(), nullptr) << u8(record->filename());
    }
  }
}

TEST_F(RepathTree, AFlaggedDrawingIsRefusedWithItsChildrenUnlessAccepted) {
  // The flag is set on the new path, where the job reads the drawing, but the data on the source
  // path, from which it has to be carried over.
  component.flag(u"T:\\pkg\\x1.dwg");
  component.setData(u"T:\\src\\x1.dwg", u"checked");
  {
    // The block ends this job before its records are cleared below, since the job points to the
    // root record.
    DwgRepath job(tree(u"T:\\pkg"));
    job.repath(kEveryReference, 0, kFormat31);
    // The refusal is a single entry with an empty path. The name of the flagged drawing is given
    // to the reactor instead, before the repath starts.
    const std::vector<std::pair<std::string, int>> errors = {{"", DwgDepends::kRefusedFlagged}};
    EXPECT_EQ(errorTexts(job), errors);
    EXPECT_EQ(reactor.flaggedNames, std::vector<std::string>{"T:\\pkg\\x1.dwg"});
    const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\root.dwg", 31}};
    EXPECT_EQ(savedFiles(), saved);
  }
  // New records start without the databases read in the first run, and tree() replaces the root
  // saved by that run with a fresh copy.
  records.clear();
  DwgRepath accepted(tree(u"T:\\pkg"));
  accepted.repath(kEveryReference, kAcceptFlaggedDrawings, kFormat31);
  EXPECT_TRUE(errorsOf(accepted).empty());
  // Saved in 31: the check component's data follows the drawing.
  EXPECT_EQ(component.written(), std::vector<std::u16string>{u"T:\\pkg\\x1.dwg"});
  std::u16string data;
  EXPECT_TRUE(component.dataOf(u"T:\\pkg\\x1.dwg", data));
  EXPECT_EQ(u8(data), "checked");
}

TEST_F(RepathTree, ADrawingThatCannotBeReadIsReportedAndItsChildrenLeftAlone) {
  DwgRepathFile* root = tree(u"T:\\pkg");
  // The file has to go after tree() was called, because tree() would put a new copy there. The
  // record still names the deleted path.
  ASSERT_TRUE(DeleteFileW(u"T:\\pkg\\x1.dwg"));
  DwgRepath job(root);
  job.repath(kEveryReference, 0, kFormat31);
  // One missing file gives two entries: the failed read, then the record found without a database.
  // The root is still saved, as the failure concerns only its child.
  const std::vector<std::pair<std::string, int>> errors = {{"T:\\pkg\\x1.dwg", DwgDepends::kFileNotFound},
                                                           {"T:\\pkg\\x1.dwg", DwgDepends::kNoDatabase}};
  EXPECT_EQ(errorTexts(job), errors);
  const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\root.dwg", 31}};
  EXPECT_EQ(savedFiles(), saved);
}

TEST_F(RepathTree, ADrawingThatFailsToSaveStopsTheWalkBelowIt) {
  test::failSavesTo(u"T:\\pkg\\root.dwg", Vorn::eFileAccessErr);
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, 0, kFormat31);
  // The job reports its own condition for the failed save, not the status returned by the host.
  const std::vector<std::pair<std::string, int>> errors = {{"T:\\pkg\\root.dwg", DwgDepends::kSaveFailed31}};
  EXPECT_EQ(errorTexts(job), errors);
  EXPECT_TRUE(savedFiles().empty());
  // Had the walk gone on to x1, its reference to x2 would have been rewritten and the file would
  // differ from the source.
  EXPECT_EQ(content("pkg/x1.dwg"), sources[1]);
}

TEST_F(RepathTree, AReferenceWithoutItsRecordIsReported) {
  // The image's record is left out of the root's children.
  std::vector<File*> all;
  set->getDependencies(all, false);
  auto* rootSource = dynamic_cast<DwgFile*>(all.front());
  std::vector<DwgRepathFile*> none;
  DwgRepathFile root(rootSource, u"T:\\src\\root.dwg", kRootDrawing, none);
  DwgRepathFile image(nullptr, u"T:\\pkg\\img.png", kRasterImage, none);
  std::vector<DwgRepathFile*> children = {&image};
  // The root keeps its path, so a reference that finds no match leaves the job with nothing to
  // save.
  DwgRepathFile withUnmatched(rootSource, u"T:\\src\\root.dwg", kRootDrawing, children);
  DwgRepath job(&withUnmatched);
  job.repath(kRepathImages, kSaveFidelity, kSaveInOwnRelease);
  // A child without a source matches nothing; a map that is empty runs no step.
  for (const auto& [path, condition] : errorTexts(job)) ADD_FAILURE() << path << " " << condition;

  // A child needs a source to enter the map, and the map must not be empty for the image step to
  // run. The source of the DGN underlay serves for this: it is real, but its key is not the
  // image's.
  std::vector<File*> rootDependents;
  rootSource->getDependents(rootDependents, false);
  DwgFile* dgnSource = nullptr;
  for (File* file : rootDependents) {
    if (file->fileType() == kDgnUnderlay) dgnSource = dynamic_cast<DwgFile*>(file);
  }
  ASSERT_NE(dgnSource, nullptr);
  // A DGN record filed as an image child: the image's key is not in the map.
  DwgRepathFile misfiled(dgnSource, u"T:\\pkg\\u.dgn", kRasterImage, none);
  std::vector<DwgRepathFile*> wrong = {&misfiled};
  DwgRepathFile rootWithWrongChild(rootSource, u"T:\\src\\root.dwg", kRootDrawing, wrong);
  DwgRepath second(&rootWithWrongChild);
  second.repath(kRepathImages, kSaveFidelity, kSaveInOwnRelease);
  // The entry names the path stored in the drawing, since no record supplies a new one.
  const std::vector<std::pair<std::string, int>> errors = {{"T:\\src\\img.png", DwgDepends::kFileNotFound}};
  EXPECT_EQ(errorTexts(second), errors);
  EXPECT_TRUE(savedFiles().empty());
}

TEST_F(RepathTree, RecordsWithoutSourcePathOrChildrenGiveErrorInfos) {
  // No tree() is used here, so the file at the new path has to be put there by hand.
  ASSERT_TRUE(CopyFileW(u"T:\\src\\x1.dwg", u"T:\\pkg\\x1.dwg", FALSE));
  std::vector<DwgRepathFile*> withNull = {nullptr};
  DwgRepathFile noSource(nullptr, u"T:\\pkg\\x1.dwg", kXrefDrawing, withNull);
  std::vector<DwgRepathFile*> children = {&noSource, nullptr};
  // The null path is stored as an empty name. Unlike a missing file, which gives two entries, this
  // gives only the one for the absent database.
  DwgRepathFile noPath(nullptr, nullptr, kRootDrawing, children);
  DwgRepath job(&noPath);
  job.repath(kEveryReference, 0, kFormat31);
  // The root names no drawing: it has no database, and nothing below it runs.
  const std::vector<std::pair<std::string, int>> errors = {{"", DwgDepends::kNoDatabase}};
  EXPECT_EQ(errorTexts(job), errors);

  // A drawing record without a source is read from its new path and copied
  // from a source it does not have.
  DwgRepath second(&noSource);
  // The only child is null, so no reference is rewritten, and the unmodified drawing is copied
  // rather than saved.
  second.repath(kEveryReference, kSaveFidelity, kFormat31);
  const std::vector<std::pair<std::string, int>> copyErrors = {{"T:\\pkg\\x1.dwg", DwgDepends::kCopyFailed}};
  EXPECT_EQ(errorTexts(second), copyErrors);
}

TEST_F(RepathTree, AReactorCancellingBeforeRepathChangesNothing) {
  reactor.cancelJob = true;
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, 0, kFormat31);
  // The reactor cancels through the reference argument of beforeRepath, and no drawing stage
  // follows it.
  EXPECT_EQ(reactor.calls, std::vector<std::string>{"beforeRepath"});
  EXPECT_TRUE(savedFiles().empty());
  // The copies in T:\pkg were made by tree() before the run, so an untouched root equals its
  // source.
  EXPECT_EQ(content("pkg/root.dwg"), sources[0]);
}

TEST_F(RepathTree, ReactorsHearEachStageOfEachSavedDrawingInOrder) {
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, 0, kFormat31);
  std::vector<std::string> expected = {"beforeRepath"};
  // A drawing passes through all four stages before the walk goes down to its child. The leaf x2
  // is not saved and does not appear.
  for (const char* file : {"T:\\pkg\\root.dwg", "T:\\pkg\\x1.dwg"}) {
    for (const char* stage : {"beginDrawing", "afterPageSetups", "afterPurge", "beforeSave"}) {
      expected.push_back(std::string(stage) + ":" + file);
    }
  }
  EXPECT_EQ(reactor.calls, expected);
}

TEST_F(RepathTree, DrawingsWithTheEmrMarkAreListedBeforeRepath) {
  {
    OvDbDatabase db(false, true);
    ASSERT_EQ(db.readDwgFile(u"T:\\src\\x1.dwg"), Vorn::eOK);
    test::setEMR(&db, true);
    ASSERT_EQ(db.saveAs(u"T:\\src\\x1.dwg"), Vorn::eOK);
  }
  // The set made by SetUp predates the mark. Discovering again reads the changed x1 and also
  // counts the save above as an earlier one, not the job's.
  discover(u"T:\\src\\root.dwg");
  DwgRepath job(tree(u"T:\\pkg"));
  job.repath(kEveryReference, 0, kFormat31);
  EXPECT_EQ(reactor.emrNames, std::vector<std::string>{"T:\\pkg\\x1.dwg"});
  EXPECT_TRUE(reactor.flaggedNames.empty());
}

TEST_F(RepathTree, TheReactorListRefusesNullAndRemovesTheFirstOccurrence) {
  RecordingReactor other;
  EXPECT_FALSE(DwgRepath::addReactor(nullptr));
  EXPECT_FALSE(DwgRepath::removeReactor(nullptr));
  EXPECT_FALSE(DwgRepath::removeReactor(&other));
  // The same reactor may be registered twice, and one removal takes away one registration. The
  // reactor is a local object, so the test must remove it completely before returning.
  ASSERT_TRUE(DwgRepath::addReactor(&other));
  ASSERT_TRUE(DwgRepath::addReactor(&other));
  ASSERT_TRUE(DwgRepath::removeReactor(&other));
  DwgRepath job(tree(u""));
  job.repath(kEveryReference, 0, kSaveInOwnRelease);
  // Registered once after the removal: it heard what the fixture's reactor heard.
  EXPECT_EQ(other.calls, reactor.calls);
  // More than the beforeRepath call was heard, so the equal lists above also cover the drawing
  // stages. A second registration would have doubled the entries of this reactor.
  EXPECT_GT(other.calls.size(), 1u);
  ASSERT_TRUE(DwgRepath::removeReactor(&other));
  EXPECT_FALSE(DwgRepath::removeReactor(&other));
}

TEST_F(RepathTree, ANullRootReportsOneErrorPerRunAndCopiesShareTheJob) {
  auto job = std::make_unique<DwgRepath>(nullptr);
  job->repath(kEveryReference, 0, kFormat31);
  DwgRepath copy(*job);
  // This starts with a job of its own, so the assignment has to replace one job by another.
  DwgRepath assigned(tree(u""));
  assigned = *job;
  // The run is made through one copy, and its error is then read through the others: one entry
  // from the first run and one from this make two.
  copy.repath(kEveryReference, 0, kFormat31);
  // The list is not cleared without a root: both runs are in every copy.
  const std::vector<std::pair<std::string, int>> errors = {{"", DwgDepends::kFileNotFound},
                                                           {"", DwgDepends::kFileNotFound}};
  EXPECT_EQ(errorTexts(*job), errors);
  EXPECT_EQ(errorTexts(assigned), errors);
  EXPECT_EQ(copy.imp(), job->imp());
  // The first owner goes; the copies still hold the job.
  job.reset();
  EXPECT_EQ(errorTexts(copy), errors);
  // The job's entries are put in front of what the caller's vector already holds: two errors and
  // the kept entry make three, with the kept one last.
  std::vector<DwgDepends::ErrorInfo> out = {{u"kept", DwgDepends::kCopyFailed}};
  ASSERT_TRUE(assigned.getErrorInfos(out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(u8(out.back().first), "kept");
}

}  // namespace
}  // namespace repathjob_test
