// Refreshing the sheet-set link of a drawing against the loaded sheet sets:
// a stale link removed, a current one written, a drawing moved together
// with its sheet set found through the re-rooted path, the callback's say on
// a link to a file that cannot be opened, the editor's open documents of a
// file locked and refreshed, and the sheet-set file of a drawing.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/dbxrecord.h"
#include "host/ovcore.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/server/manager_testkit.h"
#include "win/libloader.h"

namespace {

using testkit::dwgPath;
namespace hosttest = standin::host::test;

// What the decision callback was asked, and its answer.
struct Decision {
  int answer = 0;
  int calls = 0;
  int reason = 0;
  OvDbDatabase* drawing = nullptr;
  std::u16string file;
};
// Static because the callback is a plain function pointer and can carry no state of its own; SetUp
// resets it for each test.
Decision& decision() {
  static Decision held;
  return held;
}
int decide(int reason, OvDbDatabase* drawing, const WCHAR* file) {
  Decision& d = decision();
  ++d.calls;
  d.reason = reason;
  d.drawing = drawing;
  d.file = file ? file : u"";
  return d.answer;
}

// Adds two drawings, each with a single layout, to the sheet-set manager of the base fixture. The
// tests drive the exported functions and read the stored link back from the drawing.
class LinkRefresh : public testkit::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    hosttest::resetDrawingState();
    decision() = {};
    testkit::writeDrawing(u"a.dwg", {u"Sheet 1"});
    testkit::writeDrawing(u"b.dwg", {u"Sheet 2"});
  }
  void TearDown() override {
    // Freed here and not in the test, so that a test stopped by a failed ASSERT still unloads the
    // module.
    if (core) FreeLibrary(core);
    EXPECT_EQ(hosttest::openObjectCount(), 0) << "a host object was left open";
    hosttest::resetDrawingState();
    ManagerFixture::TearDown();
  }

  // A data file at the path with one sheet per drawing (its layout "Sheet 1").
  void dataFileAt(const std::u16string& file, std::initializer_list<const char16_t*> drawings) {
    CComPtr<IOvSmDatabase> made = createDatabase();
    ASSERT_EQ(made->SetFileName(CComBSTR(file.c_str())), S_OK);
    // The database is locked for the edits; unlocking with VARIANT_TRUE commits them, so the tests
    // can open the file afterwards.
    ASSERT_EQ(made->Lock(me), S_OK);
    ASSERT_EQ(made->InitNew(nullptr), S_OK);
    for (const char16_t* drawing : drawings) sheetOf(sheetSet(made), u"Sheet", drawing, u"Sheet 1");
    ASSERT_EQ(made->Unlock(me, VARIANT_TRUE), S_OK);
  }
  static std::u16string linked(OvDbDatabase* drawing) {
    OvString file;
    // The result is ignored on purpose: a drawing without a link gives empty text, which the tests
    // compare with u"".
    ovsm::readSheetSetLink(drawing, file, nullptr);
    return file.kwszPtr();
  }
  void loadCore() {
    core = LoadLibraryW(OVCORE_MODULE_NAME);
    ASSERT_NE(core, nullptr);
  }

  HMODULE core = nullptr;
};

TEST_F(LinkRefresh, AStaleLinkIsRemovedAndACurrentOneWritten) {
  dataFileAt(path(u"Held.dst"), {u"D:\\Dwg\\a.dwg"});
  dataFileAt(path(u"Other.dst"), {u"D:\\Dwg\\b.dwg"});
  auto drawing = testkit::readDrawing(dwgPath(u"a.dwg"));
  // Stale from the start: Other.dst lists only b.dwg, but the link is put into a.dwg.
  ASSERT_TRUE(ovsm::writeSheetSetLink(drawing.get(), path(u"Other.dst").c_str(), u"Sheet 1", nullptr));
  CComPtr<IOvSmDatabase> other = open(path(u"Other.dst"));
  // The linked set is loaded and no longer holds the drawing.
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, nullptr), 2);
  EXPECT_EQ(linked(drawing.get()), u"");

  CComPtr<IOvSmDatabase> held = open(path(u"Held.dst"));
  // The stored link is not used here (second argument 0); the drawing is found because Held.dst is
  // loaded and lists it.
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 0, 0, nullptr), 1);
  EXPECT_EQ(OmString(linked(drawing.get()).c_str()).compareNoCase(OmString(path(u"Held.dst").c_str())), 0);
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, nullptr), 0) << "a current link is left alone";

  OvString file;
  EXPECT_EQ(getLayoutSheetSetName(drawing.get(), u"ignored", file), 1);
  EXPECT_EQ(OmString(file.kwszPtr()).compareNoCase(OmString(path(u"Held.dst").c_str())), 0);
  auto loose = testkit::readDrawing(dwgPath(u"b.dwg"));
  // The test's own reference goes before CloseAll, so that no sheet set stays loaded for the check
  // on b.dwg.
  held.Release();
  manager->CloseAll();
  // Filled beforehand to show that a search without a result clears the caller's text.
  file = u"kept";
  EXPECT_EQ(getLayoutSheetSetName(loose.get(), nullptr, file), 0);
  EXPECT_TRUE(file.isEmpty());
  EXPECT_EQ(getLayoutSheetSetName(nullptr, nullptr, file), 0);
  EXPECT_EQ(notifyDwgOpenInEditor(nullptr, 1, 0, nullptr), 0);
}

TEST_F(LinkRefresh, ADrawingMovedWithItsSheetSetFindsItThroughTheReRootedPath) {
  const std::string driveD = SheetMachine::driveD();
  // No Job/Set folder is made: the first link names a place that does not exist, so only the
  // re-rooted path can succeed.
  std::filesystem::create_directories(driveD + "/Job/Sheets");
  std::filesystem::create_directories(driveD + "/New/Proj2/Sheets");
  std::filesystem::create_directories(driveD + "/New/Proj2/Set");
  ASSERT_EQ(hosttest::writeDrawing(u"D:\\Job\\Sheets\\a.dwg", {u"Sheet 1"}), Vorn::eOK);
  {
    auto before = testkit::readDrawing(u"D:\\Job\\Sheets\\a.dwg");
    // Also records D:\Job\Sheets\a.dwg as the drawing's name, and the later comparison with the
    // new name is what reveals the move.
    ASSERT_TRUE(ovsm::writeSheetSetLink(before.get(), u"D:\\Job\\Set\\x.dst", u"Sheet 1", nullptr));
    // The copy takes the link along unchanged, still naming the old sheet set and the old drawing
    // path.
    ASSERT_EQ(before->saveAs(u"D:\\New\\Proj2\\Sheets\\a.dwg"), Vorn::eOK);
  }
  std::filesystem::remove_all(driveD + "/Job");
  dataFileAt(u"D:\\New\\Proj2\\Set\\x.dst", {u"D:\\New\\Proj2\\Sheets\\a.dwg"});
  // Nothing may stay loaded, or the first refresh below would find the drawing without its stored
  // link.
  manager->CloseAll();

  auto moved = testkit::readDrawing(u"D:\\New\\Proj2\\Sheets\\a.dwg");
  EXPECT_EQ(notifyDwgOpenInEditor(moved.get(), 0, 0, nullptr), 0) << "without the stored link nothing holds it";
  EXPECT_EQ(notifyDwgOpenInEditor(moved.get(), 1, 0, nullptr), 1);
  EXPECT_EQ(OmString(linked(moved.get()).c_str()).compareNoCase(OmString(u"D:\\New\\Proj2\\Set\\x.dst")), 0);
  // The drawing is let go before its folder is deleted.
  moved.reset();
  std::filesystem::remove_all(driveD + "/New");
}

TEST_F(LinkRefresh, TheCallbackDecidesOnALinkToAFileThatCannotBeOpened) {
  auto drawing = testkit::readDrawing(dwgPath(u"a.dwg"));
  ASSERT_TRUE(ovsm::writeSheetSetLink(drawing.get(), path(u"Missing.dst").c_str(), u"Sheet 1", nullptr));
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, nullptr), 0) << "no callback: kept";
  // Any answer but 1 must keep the link; 2 checks that a nonzero answer alone is not enough.
  decision().answer = 2;
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, &decide), 0);
  EXPECT_EQ(decision().calls, 1);
  EXPECT_EQ(decision().reason, 1);
  EXPECT_EQ(decision().drawing, drawing.get());
  // The callback sees the path exactly as it was stored in the drawing.
  EXPECT_EQ(decision().file, path(u"Missing.dst"));
  EXPECT_EQ(linked(drawing.get()), path(u"Missing.dst"));
  decision().answer = 1;
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, &decide), 2);
  EXPECT_EQ(linked(drawing.get()), u"");
  // A file in a missing folder is never the callback's.
  ASSERT_TRUE(ovsm::writeSheetSetLink(drawing.get(), u"D:\\NoFolder\\x.dst", u"Sheet 1", nullptr));
  EXPECT_EQ(notifyDwgOpenInEditor(drawing.get(), 1, 0, &decide), 0);
  // Still 2, from the two earlier questions: with the folder itself missing, the link is kept
  // without asking.
  EXPECT_EQ(decision().calls, 2);
}

TEST_F(LinkRefresh, OnlyTheOpenDocumentsOfTheFileAreLockedAndRefreshed) {
  loadCore();
  // Both drawings belong to the set, so only the file name passed to the update can keep b.dwg
  // out.
  dataFileAt(path(u"Held.dst"), {u"D:\\Dwg\\a.dwg", u"D:\\Dwg\\b.dwg"});
  CComPtr<IOvSmDatabase> held = open(path(u"Held.dst"));
  auto a = testkit::readDrawing(dwgPath(u"a.dwg"));
  auto b = testkit::readDrawing(dwgPath(u"b.dwg"));
  hosttest::addDocument(a.get(), dwgPath(u"a.dwg").c_str());
  hosttest::addDocument(b.get(), dwgPath(u"b.dwg").c_str());

  // Written in different case on purpose: the open document has to be matched without regard to
  // case.
  ovsm::updateLinksInOpenDrawings(u"d:\\DWG\\A.dwg");
  const std::vector<hosttest::DocumentLock> locks = hosttest::documentLocks();
  // One lock and one unlock, both for a.dwg; an entry for b.dwg would make the count larger.
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_EQ(locks[0].fileName, dwgPath(u"a.dwg"));
  EXPECT_FALSE(locks[0].unlock);
  EXPECT_EQ(locks[0].mode, 4);
  EXPECT_EQ(locks[0].globalCommand, u"SheetSetupd");
  EXPECT_EQ(locks[0].localCommand, u"SheetSetupd");
  EXPECT_TRUE(locks[0].prompt);
  // The unlock has to come second, so the link is written while the document is locked.
  EXPECT_EQ(locks[1].fileName, dwgPath(u"a.dwg"));
  EXPECT_TRUE(locks[1].unlock);
  EXPECT_EQ(OmString(linked(a.get()).c_str()).compareNoCase(OmString(path(u"Held.dst").c_str())), 0);
  // The set lists b.dwg and its document is open, yet it must get no link because its file was not
  // the one named.
  EXPECT_EQ(linked(b.get()), u"");
  // The documents were registered with raw drawing pointers, so they are removed before the
  // drawings go out of scope.
  hosttest::removeDocument(a.get());
  hosttest::removeDocument(b.get());
}

}  // namespace
