// Drawing files beyond their objects: the preview a save writes from the
// thumbnail, the header values of field evaluation and save fidelity, the
// modification state, and saves that fail for their target.
#include <cstring>

#include "host/dballoc.h"
#include "host/dbimage.h"
#include "host/dbsecurity.h"
#include "host/internalservices.h"
#include "host/ovdbresbuf.h"
#include "host/ovismobj.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/host/db/references/testing_references.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/fileapi.h"
#include "win/wingdi.h"

namespace {

namespace test = standin::host::test;

// Checks what a save takes from the database, from the application's variable and from its own
// arguments, and what a later read gives back. Most results are read twice over: from the database
// or file itself, and from the records that test::saves() keeps of each save. Faults are injected
// through test hooks or made real by holding the target open. The fixture's teardown counts open
// objects, so the tests close what they open.
class DrawingSaveState : public DrawingTest {
 protected:
  // The variable belongs to the application's services and not to a database, so it reaches
  // databases made, and saves started, after this call. The value sits in rint to match the
  // kOvRtShort type.
  static void setSaveFidelity(int16_t value) {
    ovresbuf buffer{};
    buffer.restype = kOvRtShort;
    buffer.resval.rint = value;
    ASSERT_EQ(ovdbHostApplicationServices()->vornInternalServices()->setVar(u"SAVEFIDELITY", &buffer), kOvRtNorm);
  }
};

TEST_F(DrawingSaveState, AThumbnailIsSavedAsTheFilesPreviewAndReadBack) {
  const std::vector<uint8_t> bitmap = test::makeBitmap(5, 3, 7);
  OvDbDatabase db;
  // The parameter is a plain void pointer, but the bytes are only read and copied, so casting the
  // const away changes nothing.
  ASSERT_EQ(db.setThumbnailBitmap(const_cast<uint8_t*>(bitmap.data())), Vorn::eOK);
  ASSERT_EQ(db.saveAs(u"T:\\with.dwg"), Vorn::eOK);

  BITMAPINFO* preview = nullptr;
  // The preview is taken from the file without a database. The read further down checks the other
  // route, where the preview becomes the new database's thumbnail.
  ASSERT_EQ(ovdbGetPreviewBitmap(u"T:\\with.dwg", preview), Vorn::eOK);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(std::memcmp(preview, bitmap.data(), bitmap.size()), 0);
  EXPECT_EQ(preview->bmiHeader.biWidth, 5);
  ovdbFree(preview);

  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\with.dwg"), Vorn::eOK);
  ASSERT_NE(read.thumbnailBitmap(), nullptr);
  EXPECT_EQ(std::memcmp(read.thumbnailBitmap(), bitmap.data(), bitmap.size()), 0);
  ASSERT_EQ(test::saves().size(), 1u);
  EXPECT_TRUE(test::saves()[0].withPreview);
}

TEST_F(DrawingSaveState, PreviewsOfFilesWithoutOneOrNoDrawingAreRefused) {
  OvDbDatabase db;
  ASSERT_EQ(db.saveAs(u"T:\\plain.dwg"), Vorn::eOK);
  // This text lacks the magic and is refused as a bad header. The next file has magic and groups
  // in order, so it gets as far as its preview and fails with the other status.
  put("text.dwg", "not a drawing");
  // A preview of four bytes is too short to hold a bitmap's header.
  put("short.dwg", "OV1027  0\nSECTION\n  2\nHEADER\n  9\n$PREVIEW\n 90\n4\n310\n28000000\n  0\nENDSEC\n");
  const struct {
    const WCHAR* name;
    Vorn::ErrorStatus status;
  } cases[] = {{u"T:\\plain.dwg", Vorn::eNoThumbnailBitmap},
               {u"T:\\missing.dwg", Vorn::eFileNotFound},
               {u"T:\\text.dwg", Vorn::eBadDwgHeader},
               {u"T:\\short.dwg", Vorn::eDwgObjectImproperlyRead},
               {u"", Vorn::eInvalidInput},
               {nullptr, Vorn::eInvalidInput}};
  for (const auto& c : cases) {
    // Starts as a non-null address that is not read through, so the check for null proves that the
    // call cleared it on every failing case.
    BITMAPINFO* preview = reinterpret_cast<BITMAPINFO*>(&db);
    EXPECT_EQ(ovdbGetPreviewBitmap(c.name, preview), c.status);
    EXPECT_EQ(preview, nullptr);
  }
}

TEST_F(DrawingSaveState, OnlyWholeBitmapsBecomeThumbnails) {
  OvDbDatabase db;
  std::vector<uint8_t> bitmap = test::makeBitmap(4, 4, 1);
  BITMAPINFOHEADER header;
  std::memcpy(&header, bitmap.data(), sizeof header);
  header.biBitCount = 7;  // no such depth
  // The bad depth goes into a copy, which leaves the first bitmap whole for the accepted call
  // below. Nothing else differs, so the depth alone causes the refusal.
  std::vector<uint8_t> broken = bitmap;
  std::memcpy(broken.data(), &header, sizeof header);
  EXPECT_EQ(db.setThumbnailBitmap(broken.data()), Vorn::eInvalidInput);
  EXPECT_EQ(db.thumbnailBitmap(), nullptr);
  ASSERT_EQ(db.setThumbnailBitmap(bitmap.data()), Vorn::eOK);
  bitmap[sizeof header] ^= 0xFF;  // the database keeps its own copy
  EXPECT_NE(static_cast<uint8_t*>(db.thumbnailBitmap())[sizeof header], bitmap[sizeof header]);
  ASSERT_EQ(db.setThumbnailBitmap(nullptr), Vorn::eOK);
  EXPECT_EQ(db.thumbnailBitmap(), nullptr);
}

TEST_F(DrawingSaveState, HeaderValuesAndTheModificationStateFollowReadsAndSaves) {
  // Set before the database is constructed, because a new drawing takes the value at that moment.
  setSaveFidelity(0);
  OvDbDatabase db;
  EXPECT_EQ(db.storedSaveFidelity(), 0);  // a new drawing takes the variable's value
  EXPECT_EQ(db.modificationState(), 0);
  EXPECT_EQ(db.fieldEvaluationFlags(), 0);
  ASSERT_EQ(db.setFieldEvaluationFlags(0x9), Vorn::eOK);
  EXPECT_NE(db.modificationState(), 0);
  // Changed after construction: the database still holds 0, so the 1 found after the save must
  // have come from the save.
  setSaveFidelity(1);
  ASSERT_EQ(db.saveAs(u"T:\\a.dwg"), Vorn::eOK);
  EXPECT_EQ(db.modificationState(), 0);
  EXPECT_EQ(db.storedSaveFidelity(), 1);  // the value the save was made with

  // Back to 0, so that the 1 in the database read next can only come from the file.
  setSaveFidelity(0);
  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\a.dwg"), Vorn::eOK);
  EXPECT_EQ(read.fieldEvaluationFlags(), 0x9);
  EXPECT_EQ(read.storedSaveFidelity(), 1);
  EXPECT_EQ(read.modificationState(), 0);

  // A change: an object opened for write, or a new one.
  OvDbObject* space = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(space, read.currentSpaceId(), OvDb::kForRead), Vorn::eOK);
  space->close();
  EXPECT_EQ(read.modificationState(), 0);
  // Opening for write counts by itself, even though nothing is altered before the close. That
  // gives exactly 1, while the earlier open for read left the count at 0.
  ASSERT_EQ(ovdbOpenOvDbObject(space, read.currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  space->close();
  EXPECT_EQ(read.modificationState(), 1);
  // Adding a block opens the block table for write and adds a record, so the count rises by an
  // amount the test leaves open.
  ASSERT_FALSE(test::addBlock(&read, u"More").isNull());
  EXPECT_GT(read.modificationState(), 1);
}

TEST_F(DrawingSaveState, FieldEvaluationCountsAsAChangeOnlyWhenFieldsChange) {
  OvDbDatabase db;
  // Both start at -1, a value no count can have, so the 0 below shows that the call wrote it.
  int found = -1, evaluated = -1;
  ASSERT_EQ(db.evaluateFields(8, nullptr, nullptr, &found, &evaluated), Vorn::eOK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(db.modificationState(), 0);
  test::setFieldsChangeOnEvaluation(&db, true);
  ASSERT_EQ(db.evaluateFields(8, nullptr, nullptr, &found, &evaluated), Vorn::eOK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(db.modificationState(), 1);
  // The first evaluation changed nothing and did not count as a modification, but it is recorded
  // like the second.
  EXPECT_EQ(test::fieldEvaluations().size(), 2u);
}

TEST_F(DrawingSaveState, SecurityIsKeptOnlyWhenTheSavePassesIt) {
  OvDbDatabase db;
  test::setSecurityFlags(&db, SECURITYPARAMS_ENCRYPT_DATA);
  OvSecurityParams* security = db.cloneSecurityParams();
  ASSERT_NE(security, nullptr);
  ASSERT_EQ(db.saveAs(u"T:\\kept.dwg", false, OvDb::kDwgVersion31, security), Vorn::eOK);
  // The database still has flags of its own here; the null argument decides, and the file is
  // written without them. As the later of the two saves, it also sets the last saved release to
  // 23.
  ASSERT_EQ(db.saveAs(u"T:\\dropped.dwg", false, OvDb::kDwgVersion23, nullptr), Vorn::eOK);
  OvDbDatabase::disposeSecurityParams(security);
  EXPECT_EQ(db.lastSavedAsVersion(), OvDb::kDwgVersion23);

  OvDbDatabase kept(false, true), dropped(false, true);
  ASSERT_EQ(kept.readDwgFile(u"T:\\kept.dwg"), Vorn::eOK);
  ASSERT_EQ(dropped.readDwgFile(u"T:\\dropped.dwg"), Vorn::eOK);
  OvSecurityParams* read = kept.cloneSecurityParams();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ulFlags, static_cast<ULONG>(SECURITYPARAMS_ENCRYPT_DATA));
  OvDbDatabase::disposeSecurityParams(read);
  EXPECT_EQ(dropped.cloneSecurityParams(), nullptr);
  EXPECT_EQ(dropped.originalFileVersion(), OvDb::kDwgVersion23);

  const std::vector<test::SaveRecord> saves = test::saves();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_TRUE(saves[0].securityPassed);
  EXPECT_EQ(saves[0].release, 31);
  EXPECT_FALSE(saves[1].securityPassed);
  EXPECT_EQ(saves[1].fileName, u"T:\\dropped.dwg");
}

TEST_F(DrawingSaveState, SavesFailForTheirTargetAsInjectedAndWhenTheTargetIsHeld) {
  OvDbDatabase db;
  const auto refused = static_cast<Vorn::ErrorStatus>(20087);
  // The target is given in other letter case than the saves below use, which shows that the
  // comparison ignores case. The count of 1 is used up by the first save.
  test::failSavesTo(u"T:\\Refused.DWG", refused, 1);
  EXPECT_EQ(db.saveAs(u"t:\\refused.dwg"), refused);
  EXPECT_FALSE(std::filesystem::exists(host("refused.dwg")));
  EXPECT_EQ(db.saveAs(u"T:\\refused.dwg"), Vorn::eOK);  // the count ran out
  EXPECT_EQ(db.saveAs(u"T:\\other.dwg"), Vorn::eOK);

  test::failSavesTo(u"T:\\always.dwg", Vorn::eFileAccessErr);
  EXPECT_EQ(db.saveAs(u"T:\\always.dwg"), Vorn::eFileAccessErr);
  EXPECT_EQ(db.saveAs(u"T:\\always.dwg"), Vorn::eFileAccessErr);
  test::failSavesTo(u"T:\\always.dwg", Vorn::eOK);
  EXPECT_EQ(db.saveAs(u"T:\\always.dwg"), Vorn::eOK);

  const std::string before = bytes("other.dwg");
  // The drawing is changed so that a save that does go through must give other bytes. Without
  // this, the last comparison could not tell a save from none.
  ASSERT_FALSE(test::addBlock(&db, u"Changed").isNull());
  // Held elsewhere without sharing write, or delete (the replace at the end):
  // a sharing violation, nothing written. Shared for both, the save goes on.
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    standin::win::test::FileHeldElsewhere held(u"T:\\other.dwg", GENERIC_READ, share);
    ASSERT_TRUE(held.opened());
    EXPECT_EQ(db.saveAs(u"T:\\other.dwg"), Vorn::eFileSharingViolation) << share;
  }
  EXPECT_EQ(bytes("other.dwg"), before);
  {
    standin::win::test::FileHeldElsewhere held(u"T:\\other.dwg", GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(held.opened());
    EXPECT_EQ(db.saveAs(u"T:\\other.dwg"), Vorn::eOK);
  }
  EXPECT_NE(bytes("other.dwg"), before);
}

TEST_F(DrawingSaveState, SavesRecordTheThumbnailSettingAndForcedUndo) {
  OvDbDatabase db;
  EXPECT_FALSE(db.retainOriginalThumbnailBitmap());
  db.setRetainOriginalThumbnailBitmap(true);
  EXPECT_EQ(ovdbiForceUndo(&db), Vorn::eOK);
  EXPECT_EQ(ovdbiForceUndo(nullptr), Vorn::eNullObjectPointer);
  ASSERT_EQ(db.saveAs(u"T:\\a.dwg", true), Vorn::eOK);
  // One entry only: the call with a null database returned an error and recorded nothing.
  EXPECT_EQ(test::forcedUndos(), std::vector<int64_t>{ovdbRuntimeId(&db)});
  ASSERT_EQ(test::saves().size(), 1u);
  EXPECT_TRUE(test::saves()[0].retainThumbnail);
  EXPECT_TRUE(test::saves()[0].makeBackup);
  EXPECT_FALSE(test::saves()[0].withPreview);
  test::resetDrawingState();
  EXPECT_TRUE(test::saves().empty());
  EXPECT_TRUE(test::forcedUndos().empty());
}

TEST_F(DrawingSaveState, ARepathedImageDefinitionNamesTheNewFile) {
  put("img/new.png", "png");
  OvDbDatabase db;
  const OvDbObjectId id = test::addImage(&db, u"Logo", u"old\\logo.png", u"C:\\old\\logo.png");
  OvDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(ovdbOpenObject(definition, id, OvDb::kForRead), Vorn::eOK);
  // The definition is open for read, which is refused before anything is renamed. After
  // upgradeOpen the same call succeeds.
  EXPECT_EQ(repathImageDef(definition, u"T:\\img\\new.png"), Vorn::eNotOpenForWrite);
  ASSERT_EQ(definition->upgradeOpen(), Vorn::eOK);
  EXPECT_EQ(repathImageDef(definition, u""), Vorn::eInvalidInput);
  EXPECT_EQ(repathImageDef(nullptr, u"x.png"), Vorn::eNullObjectPointer);
  ASSERT_EQ(repathImageDef(definition, u"T:\\img\\new.png"), Vorn::eOK);
  EXPECT_EQ(std::u16string(definition->sourceFileName()), u"T:\\img\\new.png");
  EXPECT_EQ(std::u16string(definition->activeFileName()), u"T:\\img\\new.png");
  EXPECT_FALSE(definition->isLoaded());
  // A file that does not exist is still accepted, and the active name is then the path as it was
  // given.
  ASSERT_EQ(repathImageDef(definition, u"gone\\none.png"), Vorn::eOK);
  EXPECT_EQ(std::u16string(definition->activeFileName()), u"gone\\none.png");
  definition->close();
}

}  // namespace
