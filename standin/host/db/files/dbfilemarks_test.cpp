// What drawing files carry besides objects: the maintenance release, the EMR
// and IPA marks and the security flags (kept by saves, never a password),
// the input filer of a read file, and whole drawings as DXF files.
#include "host/dbdatabase.h"
#include "host/dbdwgfiler.h"
#include "host/dbsecurity.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/app/testing_hostinfo.h"

namespace {

namespace test = standin::host::test;

using DrawingFileMarks = DrawingTest;

// Each test saves a database on the mapped T: drive, loads the file into a second database and
// asks that one what came through. Marks go in through test hooks or save parameters and leave
// through saveAs or dxfOut. Where a save would not produce the wanted input, the test edits the
// file's text or writes its own. The failing DXF reads run on a database already filled, so that
// lost contents would show.
TEST_F(DrawingFileMarks, MarksSavedWithADrawingComeBackWhenItIsRead) {
  OvDbDatabase db;
  test::setMaintenanceVersion(&db, static_cast<OvDb::MaintenanceReleaseVersion>(6));
  test::setEMR(&db, true);
  test::setIPA(&db, true);
  ASSERT_EQ(db.saveAs(u"T:\\marked.dwg", false, OvDb::kDwgVersion29), Vorn::eOK);
  ASSERT_EQ(db.saveAs(u"T:\\plain.dwg"), Vorn::eOK);
  OvDbDatabase plainSource;
  ASSERT_EQ(plainSource.saveAs(u"T:\\unmarked.dwg"), Vorn::eOK);

  OvDbDatabase marked(false, true);
  ASSERT_EQ(marked.readDwgFile(u"T:\\marked.dwg"), Vorn::eOK);
  EXPECT_EQ(marked.originalFileVersion(), OvDb::kDwgVersion29);
  EXPECT_EQ(marked.originalFileMaintenanceVersion(), 6);
  EXPECT_TRUE(marked.isEMR());
  EXPECT_TRUE(ovdbIsIPA(&marked));
  ASSERT_NE(marked.inputFiler(), nullptr);
  // Both variables start at values other than the expected 29 and 6, so a filer that returned eOK
  // without filling them would fail the checks.
  OvDb::OvDbDwgVersion version = OvDb::kDwgVersion21;
  OvDb::MaintenanceReleaseVersion maintenance = OvDb::kMRelease0;
  ASSERT_EQ(marked.inputFiler()->dwgVersion(version, maintenance), Vorn::eOK);
  EXPECT_EQ(version, OvDb::kDwgVersion29);
  EXPECT_EQ(maintenance, 6);

  OvDbDatabase unmarked(false, true);
  ASSERT_EQ(unmarked.readDwgFile(u"T:\\unmarked.dwg"), Vorn::eOK);
  EXPECT_FALSE(unmarked.isEMR());
  EXPECT_FALSE(ovdbIsIPA(&unmarked));
  // A save names the current maintenance release when none was set. This differs from a file that
  // lacks the variable, which the next test reads as kMRelease0.
  EXPECT_EQ(unmarked.originalFileMaintenanceVersion(), OvDb::kMReleaseCurrent);
  EXPECT_FALSE(ovdbIsIPA(nullptr));
}

TEST_F(DrawingFileMarks, ANewDatabaseHasNoInputFilerAndAFileWithoutMaintenanceReleaseTheFirst) {
  OvDbDatabase fresh;
  EXPECT_EQ(fresh.inputFiler(), nullptr);
  EXPECT_EQ(fresh.originalFileMaintenanceVersion(), OvDb::kMReleaseCurrent);
  ASSERT_EQ(fresh.saveAs(u"T:\\a.dwg"), Vorn::eOK);
  // An older file that names no maintenance release.
  std::string file = bytes("a.dwg");
  // The text spans two groups, code 9 with the name and code 70 with the value. They are cut
  // together, or the value would be left without its name. The check before the erase matters
  // because std::string::erase throws when given npos.
  const std::string key = "  9\n$MAINTVER\n 70\n57\n";
  ASSERT_NE(file.find(key), std::string::npos);
  file.erase(file.find(key), key.size());
  put("old.dwg", file);
  OvDbDatabase old(false, true);
  ASSERT_EQ(old.readDwgFile(u"T:\\old.dwg"), Vorn::eOK);
  EXPECT_EQ(old.originalFileMaintenanceVersion(), OvDb::kMRelease0);
}

TEST_F(DrawingFileMarks, SecurityFlagsGoWithTheSaveAndNoPasswordIsWritten) {
  OvDbDatabase db;
  EXPECT_EQ(db.cloneSecurityParams(), nullptr);
  WCHAR password[] = u"s3cret-word";
  OvSecurityParams params;
  params.ulFlags = SECURITYPARAMS_ENCRYPT_DATA | SECURITYPARAMS_ENCRYPT_PROPS;
  params.wszPassword = password;
  ASSERT_EQ(db.saveAs(u"T:\\secured.dwg", false, OvDb::kDwgVersionCurrent, &params), Vorn::eOK);
  EXPECT_EQ(bytes("secured.dwg").find("s3cret"), std::string::npos);

  OvDbDatabase secured(false, true);
  ASSERT_EQ(secured.readDwgFile(u"T:\\secured.dwg"), Vorn::eOK);
  OvSecurityParams* copy = secured.cloneSecurityParams();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ulFlags & SECURITYPARAMS_ENCRYPT_DATA, SECURITYPARAMS_ENCRYPT_DATA);
  // The file brings back the flags alone, so a copy made after a read has no password to point to.
  EXPECT_EQ(copy->wszPassword, nullptr);
  // Saved again with its own parameters it stays secured; without, it is not.
  ASSERT_EQ(secured.saveAs(u"T:\\again.dwg", false, OvDb::kDwgVersionCurrent, copy), Vorn::eOK);
  // The copy is disposed only after the save that takes it as an argument. The pointer is then
  // free to receive the next clone below.
  OvDbDatabase::disposeSecurityParams(copy);
  // The database was itself read as secured, yet the flags go into a file only when the save
  // passes them.
  ASSERT_EQ(secured.saveAs(u"T:\\open.dwg"), Vorn::eOK);
  OvDbDatabase again(false, true), open(false, true);
  ASSERT_EQ(again.readDwgFile(u"T:\\again.dwg"), Vorn::eOK);
  ASSERT_EQ(open.readDwgFile(u"T:\\open.dwg"), Vorn::eOK);
  copy = again.cloneSecurityParams();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ulFlags, SECURITYPARAMS_ENCRYPT_DATA | SECURITYPARAMS_ENCRYPT_PROPS);
  OvDbDatabase::disposeSecurityParams(copy);
  EXPECT_EQ(open.cloneSecurityParams(), nullptr);
  OvDbDatabase::disposeSecurityParams(nullptr);
}

TEST_F(DrawingFileMarks, AWholeDrawingGoesThroughADxfFile) {
  OvDbDatabase db;
  fill(db);
  test::setEMR(&db, true);
  ASSERT_EQ(db.dxfOut(u"T:\\sheet.dxf", 16, OvDb::kDwgVersion27), Vorn::eOK);
  EXPECT_EQ(bytes("sheet.dxf").compare(0, 3, "  0"), 0);  // groups only, no magic
  // The same release as the DXF file, so the two databases differ only in the route they came by.
  ASSERT_EQ(db.saveAs(u"T:\\sheet.dwg", false, OvDb::kDwgVersion27), Vorn::eOK);

  OvDbDatabase fromDxf(false, true), fromDwg(false, true);
  ASSERT_EQ(fromDxf.dxfIn(u"T:\\sheet.dxf"), Vorn::eOK);
  ASSERT_EQ(fromDwg.readDwgFile(u"T:\\sheet.dwg"), Vorn::eOK);
  EXPECT_EQ(fromDxf.originalFileVersion(), OvDb::kDwgVersion27);
  EXPECT_TRUE(fromDxf.isEMR());
  const WCHAR* name = nullptr;
  fromDxf.getFilename(name);
  EXPECT_EQ(std::u16string(name), u"T:\\sheet.dxf");
  // The same objects as the drawing file gives.
  EXPECT_EQ(fromDxf.handseed().value(), fromDwg.handseed().value());
  OvString guid;
  fromDxf.getFingerprintGuid(guid);
  EXPECT_EQ(std::u16string(guid.kwszPtr()), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  std::string viaDxf, viaDwg;
  // Writing both databases out again compares header and objects in one step. Their own file names
  // differ, sheet.dxf and sheet.dwg, and must not show in the output.
  ASSERT_EQ(fromDxf.dxfOut(u"T:\\x1.dxf"), Vorn::eOK);
  ASSERT_EQ(fromDwg.dxfOut(u"T:\\x2.dxf"), Vorn::eOK);
  EXPECT_EQ(bytes("x1.dxf"), bytes("x2.dxf"));
}

TEST_F(DrawingFileMarks, ADxfFileThatIsNoDrawingLeavesTheDatabaseAsItWas) {
  OvDbDatabase db;
  fill(db);
  const OvDbHandle seed = db.handseed();
  // Well-formed groups that stop inside the HEADER section, with no ENDSEC and no OBJECTS section.
  // The second file fails earlier, as its line is no group at all.
  put("bad.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$RELEASE\n 70\n31\n");
  put("text.dxf", "just words\n");
  EXPECT_EQ(db.dxfIn(u"T:\\bad.dxf"), Vorn::eDxfReadAborted);
  EXPECT_EQ(db.dxfIn(u"T:\\text.dxf"), Vorn::eDxfReadAborted);
  EXPECT_EQ(db.dxfIn(u"T:\\missing.dxf"), Vorn::eFileNotFound);
  EXPECT_EQ(db.dxfIn(nullptr), Vorn::eInvalidInput);
  // Filling the database used up handles, so a failed read that put empty contents in place would
  // show in the seed.
  EXPECT_EQ(db.handseed().value(), seed.value());
  // A drawing file is no DXF file: its magic comes first.
  ASSERT_EQ(db.saveAs(u"T:\\real.dwg"), Vorn::eOK);
  EXPECT_EQ(db.dxfIn(u"T:\\real.dwg"), Vorn::eDxfReadAborted);
}

}  // namespace
