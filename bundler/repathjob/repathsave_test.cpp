// Saving repathed drawings: the release each format and drawing give, a
// copy for a drawing that stays as it is, the ".bak" copy, security, and
// each failure's error info.
#include <gtest/gtest.h>

#include "bundler/repathjob/repathjob_fixture.h"
#include "host/dbsecurity.h"
#include "standin/win/kernel32/files/testing_files.h"

namespace repathjob_test {
namespace {

namespace test = standin::host::test;

using RepathSave = SingleDrawingTest;

// Formats 1 to 6 each name a release, and the source is copied only when that release is the
// drawing's own and nothing was modified: format 3 on a release 21 drawing copies, but saves in 21
// once modified. Format 0 keeps the own release, and 19, which isKnownRelease does not list,
// becomes 31. Formats 9 and -1 give release 0, so even a modified drawing is copied.
TEST_F(RepathSave, EachFormatSavesInItsReleaseOrCopiesAnUnchangedDrawing) {
  struct Case {
    int format;
    int own;
    bool modified;
    int saved;  // 0: the source copied over the new path
  } cases[] = {
      {3, 21, false, 0},  {3, 21, true, 21},  {1, 31, false, 25}, {2, 31, false, 23}, {4, 21, false, 27},
      {5, 21, false, 29}, {6, 31, false, 0},  {6, 21, false, 31}, {0, 21, true, 21},  {0, 27, true, 27},
      {0, 19, true, 31},  {9, 31, true, 0},   {-1, 21, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.own << " " << c.modified);
    // gtest has already run SetUp before the body and runs TearDown after it, so this order keeps
    // the pairs matched. The whole list of saves is compared, so none may be left from the case
    // before.
    TearDown();
    SetUp();
    makeDrawing(c.own);
    EXPECT_TRUE(run(static_cast<SaveDwgFormat>(c.format), c.modified).empty());
    if (c.saved == 0) {
      EXPECT_TRUE(savedFiles().empty());
      EXPECT_EQ(content("pkg/a.dwg"), content("src/a.dwg"));
    } else {
      const std::vector<std::pair<std::string, int>> saved = {{"T:\\pkg\\a.dwg", c.saved}};
      EXPECT_EQ(savedFiles(), saved);
      EXPECT_EQ(referencesOf(u"T:\\pkg\\a.dwg").release, c.saved);
    }
  }
}

TEST_F(RepathSave, EverySaveKeepsTheThumbnailAndForcesTheUndoState) {
  makeDrawing(31);
  EXPECT_TRUE(run(kSaveIn21, false).empty());
  const auto saves = jobSaves();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(saves[0].retainThumbnail);
  EXPECT_FALSE(saves[0].makeBackup);
  // The undo state is forced once, on the same database that is then saved.
  EXPECT_EQ(test::forcedUndos(), std::vector<int64_t>{saves[0].runtimeId});
}

// The modified flag makes all three formats go through saveAs. Release 29 is the nearest one below
// 31, where the security argument is already null.
TEST_F(RepathSave, OnlyTheNewestReleaseKeepsSecurityAndNeitherReportsIt) {
  for (const auto& [format, kept] : {std::pair{kSaveIn31, true}, std::pair{kSaveIn29, false}, std::pair{kSaveIn21, false}}) {
    SCOPED_TRACE(format);
    TearDown();
    SetUp();
    makeDrawing(27, SECURITYPARAMS_ENCRYPT_DATA);
    EXPECT_TRUE(run(format, true).empty());
    // markDrawing reads this from the source before the save, so it holds even where the saved
    // file loses its security.
    EXPECT_TRUE(records.back()->isEncrypted());
    const auto saves = jobSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].securityPassed, kept);
    // The newest release also backs up the file it replaces.
    EXPECT_EQ(saves[0].makeBackup, kept);
    OvDbDatabase back(false, true);
    // Reading the file back shows what was really stored, beyond the arguments saveAs received.
    ASSERT_EQ(back.readDwgFile(u"T:\\pkg\\a.dwg"), Vorn::eOK);
    const OvSecurityParams* security = back.cloneSecurityParams();
    EXPECT_EQ(security != nullptr, kept);
    OvDbDatabase::disposeSecurityParams(security);
  }
}

TEST_F(RepathSave, ABackupCopyOfTheFileAtTheNewPathIsKeptOnRequest) {
  makeDrawing(31);
  // Read before the run, because the save replaces this file; the backup is taken first and must
  // hold these bytes.
  const std::string before = content("pkg/a.dwg");
  EXPECT_TRUE(run(kSaveIn21, true).empty());
  EXPECT_FALSE(exists("pkg/a.bak"));

  TearDown();
  SetUp();
  makeDrawing(31);
  EXPECT_TRUE(run(kSaveIn21, true, kKeepBackup).empty());
  EXPECT_EQ(content("pkg/a.bak"), before);

  // An existing ".bak" stays as it was, also before a copy.
  TearDown();
  SetUp();
  makeDrawing(21);
  put("pkg/a.bak", "older");
  // Release 21 asked of an unmodified release 21 drawing gives release 0, so this run ends in
  // copyUnchanged; the backup step comes before that branch.
  EXPECT_TRUE(run(kSaveIn21, false, kKeepBackup).empty());
  EXPECT_EQ(content("pkg/a.bak"), "older");
  EXPECT_EQ(content("pkg/a.dwg"), content("src/a.dwg"));
}

// saveFailure looks at the status before the release: a sharing violation in 31 or status 20087 in
// 21 has its own condition, and other statuses take the condition of the release.
TEST_F(RepathSave, FailedSavesGiveTheirConditionsAndStopTheWalk) {
  struct Case {
    Vorn::ErrorStatus status;
    SaveDwgFormat format;
    DwgDepends::ErrorCondition condition;
  } cases[] = {
      {Vorn::eFileSharingViolation, kSaveIn31, DwgDepends::kSharingViolation},
      {static_cast<Vorn::ErrorStatus>(20087), kSaveIn21, DwgDepends::kSaveRefused},
      {Vorn::eFileAccessErr, kSaveIn21, DwgDepends::kSaveFailed21},
      {Vorn::eFileAccessErr, kSaveIn23, DwgDepends::kSaveFailed23},
      {Vorn::eFileAccessErr, kSaveIn25, DwgDepends::kSaveFailed25},
      {Vorn::eFileAccessErr, kSaveIn27, DwgDepends::kSaveFailed27},
      {Vorn::eFileAccessErr, kSaveIn29, DwgDepends::kSaveFailed29},
      {Vorn::eInvalidInput, kSaveIn31, DwgDepends::kSaveFailed31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    TearDown();
    SetUp();
    // Secured: the security copy is given back after a failed save too.
    makeDrawing(31, SECURITYPARAMS_ENCRYPT_DATA);
    test::failSavesTo(u"T:\\pkg\\a.dwg", c.status);
    const std::vector<std::pair<std::string, int>> errors = {{"T:\\pkg\\a.dwg", c.condition}};
    EXPECT_EQ(run(c.format, true), errors);
    // A refused save removes what is at the new path.
    EXPECT_EQ(exists("pkg/a.dwg"), c.condition != DwgDepends::kSaveRefused);
  }
}

TEST_F(RepathSave, AFailedCopyGivesItsCondition) {
  makeDrawing(31, SECURITYPARAMS_ENCRYPT_DATA);
  {
    // The holder shares reading only, so CopyFileW cannot open the target for writing. The inner
    // scope closes the handle, leaving the deleted source as the only cause of the second failure.
    standin::win::test::FileHeldElsewhere held(u"T:\\pkg\\a.dwg", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(held.opened());
    const std::vector<std::pair<std::string, int>> busy = {{"T:\\pkg\\a.dwg", DwgDepends::kSharingViolation}};
    EXPECT_EQ(run(kSaveIn31, false), busy);
  }
  ASSERT_TRUE(DeleteFileW(u"T:\\src\\a.dwg"));
  const std::vector<std::pair<std::string, int>> vanished = {{"T:\\pkg\\a.dwg", DwgDepends::kCopyFailed}};
  EXPECT_EQ(run(kSaveIn31, false), vanished);
}

// CopyFileW carries the source's attributes over, so the copy starts read-only until copyUnchanged
// clears that bit.
TEST_F(RepathSave, ACopyOfAReadOnlySourceIsWritable) {
  makeDrawing(31);
  makeReadOnly("src/a.dwg");
  EXPECT_TRUE(run(kSaveIn31, false).empty());
  EXPECT_EQ(content("pkg/a.dwg"), content("src/a.dwg"));
  EXPECT_EQ(GetFileAttributesW(u"T:\\pkg\\a.dwg") & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
}  // namespace repathjob_test
