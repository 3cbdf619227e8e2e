// Sheet drawings on disk: a template drawing prepared for one of its
// layouts, stamped and saved in the host's default format; cleaning layout
// names; drawing objects by handle and the automation objects of drawings.
#include "sheetkit/database/sheetdrawing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/dbdate.h"
#include "host/ovcore.h"
#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/references/drawingreference.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/libloader.h"

namespace {

using testkit::dwgPath;
using testkit::objectHandle;
namespace hosttest = standin::host::test;

// 2026-03-04 05:06:07.089 UTC.
constexpr ULONGLONG kNow = 134170743670890000ULL;

// Gives each test fresh host state, a pinned clock and a template drawing with the layouts A, B
// and C. TearDown fails a test that leaves a host object open, so a test that opens an object
// directly must also close it.
class SheetDrawing : public testkit::DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    hosttest::resetDrawingState();
    // Pinned so that the dates stamped into a saved drawing can be compared field by field, down
    // to the millisecond.
    standin::win::test::useManualClock(kNow);
    // Model exists besides these three, which is why the template counts four layout names further
    // down.
    testkit::writeDrawing(u"Template.dwg", {u"A", u"B", u"C"});
  }
  void TearDown() override {
    // Counted before the host state is reset, so the number is what the test itself left behind.
    EXPECT_EQ(hosttest::openObjectCount(), 0) << "a host object was left open";
    // The clock every test of the machine starts with.
    standin::win::test::useManualClock(0x01D5000000000000ULL, 100000);
    hosttest::resetDrawingState();
    DatabaseFixture::TearDown();
  }

  // A layout reference to a layout of the template.
  static CComPtr<IOvSmOvDbLayoutReference> templateLayout(const WCHAR* name) {
    CComPtr<IOvSmOvDbLayoutReference> ref;
    EXPECT_EQ(COvSmOvDbLayoutReference::CreateInstance(&ref), S_OK);
    // The drawing is local to this function, so callers use the reference after the drawing it was
    // made from has gone out of scope.
    auto drawing = testkit::readDrawing(dwgPath(u"Template.dwg"));
    EXPECT_EQ(ref->SetOvDbObject(testkit::automationOf(testkit::layoutId(drawing.get(), name))), S_OK);
    return ref;
  }
  static std::vector<std::u16string> layoutNames(OvDbDatabase* drawing) {
    std::vector<std::u16string> names;
    OvDbDictionary* layouts = nullptr;
    EXPECT_EQ(drawing->getLayoutDictionary(layouts, OvDb::kForRead), Vorn::eOK);
    // The iterator belongs to the caller: it is deleted first, then the dictionary is closed, or
    // TearDown would count it as still open.
    OvDbDictionaryIterator* entries = layouts->newIterator();
    for (; !entries->done(); entries->next()) names.emplace_back(entries->name());
    delete entries;
    layouts->close();
    return names;
  }
  static std::string magicOf(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    // Filled with NULs beforehand: a missing or short file yields a string that equals no expected
    // magic, and the comparison fails cleanly.
    std::string magic(6, '\0');
    file.read(magic.data(), 6);
    return magic;
  }
};

// Follows one layout through the whole path: B is picked in the template, renamed while preparing,
// saved to a new file and found again there by its handle.
TEST_F(SheetDrawing, ATemplateKeepsTheModelAndTheChosenLayoutUnderItsNewName) {
  auto original = testkit::readDrawing(dwgPath(u"Template.dwg"));
  OvString originalFingerprint;
  original->getFingerprintGuid(originalFingerprint);
  const OvDbObjectId b = testkit::layoutId(original.get(), u"B");

  OvDbSupport::DbCookie* holder = nullptr;
  OvDbHandle handle;
  // On success the holder passes to the caller, who saves through it and then deletes it; handle
  // receives the handle of the kept layout.
  ASSERT_EQ(ovsm::prepareSheetDrawing(u"Sheet 1", templateLayout(u"B"), &holder, handle), S_OK);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(handle == b.handle());
  // Saving does not consume the holder, so the delete below is still needed.
  ASSERT_TRUE(ovsm::stampDatesAndSave(holder, dwgPath(u"Sheet1.dwg").c_str()));
  delete holder;

  auto sheet = testkit::readDrawing(dwgPath(u"Sheet1.dwg"));
  // A and C are gone and B appears only under its new name.
  EXPECT_EQ(layoutNames(sheet.get()), (std::vector<std::u16string>{u"Model", u"Sheet 1"}));
  const OvDbObjectId kept = testkit::layoutId(sheet.get(), u"Sheet 1");
  // The handle reported while preparing must still fit after the save, since a caller can store it
  // and look the layout up in the new file.
  EXPECT_TRUE(kept.handle() == handle);
  EXPECT_TRUE(sheet->currentLayoutId() == kept);
  OvString fingerprint;
  sheet->getFingerprintGuid(fingerprint);
  // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(fingerprint.length(), 38);
  EXPECT_NE(fingerprint.compare(originalFingerprint), 0);

  const OvDbDate created = sheet->creationDateUtc();
  EXPECT_EQ(created, sheet->updateDateUtc());
  // The last seven digits of kNow, 0890000 units of 100 ns, are 0.089 s, hence the 89 at the end.
  EXPECT_EQ(std::vector<int>({created.year(), created.month(), created.day(), created.hour(), created.minute(),
                              created.second(), created.millisecond()}),
            std::vector<int>({2026, 3, 4, 5, 6, 7, 89}));
  // Both timers must equal a default-constructed date, so the sheet does not carry over editing
  // time from the template.
  EXPECT_EQ(sheet->totalEditingTime(), OvDbDate());
  EXPECT_EQ(sheet->userTimer(), OvDbDate());
  // The template is unchanged.
  EXPECT_EQ(layoutNames(testkit::readDrawing(dwgPath(u"Template.dwg")).get()).size(), 4u);
}

// An empty name is refused as an argument, while ";;" becomes empty only through cleaning and is
// refused with a different code. The row "B" asks for the name the layout already has, which must
// succeed.
TEST_F(SheetDrawing, TheNewNameIsCleanedAndAnEqualNameLeavesTheLayoutAlone) {
  struct Case {
    const char16_t* newName;
    HRESULT expected;
    // Null marks a row that must fail and leave the holder null.
    const char16_t* kept;
  } cases[] = {
      {u"B", S_OK, u"B"},
      {u",a;b,", S_OK, u"a b"},
      {u";;", OvSmHResult::E_DRAWING_NOT_OPENED, nullptr},
      {u"", E_INVALIDARG, nullptr},
      {u"a/b", OvSmHResult::E_DRAWING_NOT_OPENED, nullptr},
  };
  for (const Case& c : cases) {
    OvDbSupport::DbCookie* holder = nullptr;
    OvDbHandle handle;
    EXPECT_EQ(ovsm::prepareSheetDrawing(c.newName, templateLayout(u"B"), &holder, handle), c.expected)
        << testkit::utf8(c.newName);
    EXPECT_EQ(holder != nullptr, c.kept != nullptr);
    if (!holder) continue;
    // The side database is inspected directly, without saving it first.
    std::vector<std::u16string> names = layoutNames(holder->side);
    EXPECT_TRUE(std::find(names.begin(), names.end(), c.kept) != names.end()) << testkit::utf8(c.newName);
    delete holder;
  }
  // Refused rows count too: a prepare that fails has to delete its own side database, because the
  // caller gets no holder to delete.
  EXPECT_EQ(hosttest::liveDatabaseCount(), 0) << "every side database was deleted";
}

// One reference is reused and spoiled step by step, so each case differs from the one before by a
// single cause. The holder must stay null through all of them.
TEST_F(SheetDrawing, ATemplateThatCannotBeFoundOrReadIsRefused) {
  CComPtr<IOvSmOvDbLayoutReference> ref = templateLayout(u"B");
  OvDbSupport::DbCookie* holder = nullptr;
  OvDbHandle handle;
  EXPECT_EQ(ovsm::prepareSheetDrawing(u"S", nullptr, &holder, handle), E_POINTER);
  hosttest::failNextRead(Vorn::ErrorStatus(67));
  EXPECT_EQ(ovsm::prepareSheetDrawing(u"S", ref, &holder, handle), OvSmHResult::E_TEMPLATE_UNREADABLE);
  // Disarms the injected failure so that it cannot leak into the next case.
  hosttest::failNextRead(Vorn::eOK);
  hosttest::failNextAutomationCall(E_OUTOFMEMORY);
  EXPECT_EQ(ovsm::prepareSheetDrawing(u"S", ref, &holder, handle), OvSmHResult::E_DRAWING_NOT_OPENED);
  hosttest::failNextAutomationCall(S_OK);
  // Name and handle are both changed, so that neither can lead to a layout of the template.
  ASSERT_EQ(ref->SetName(CComBSTR(u"Gone")), S_OK);
  ASSERT_EQ(ref->SetOvDbHandle(CComBSTR(u"FFFFF")), S_OK);
  EXPECT_EQ(ovsm::prepareSheetDrawing(u"S", ref, &holder, handle), OvSmHResult::E_DRAWING_OBJECT_MISSING);
  // The layout is still unknown here, yet the missing file is what gets reported: the file is
  // looked for before the layout.
  ASSERT_EQ(ref->SetFileName(CComBSTR(dwgPath(u"Missing.dwg").c_str())), S_OK);
  EXPECT_EQ(ovsm::prepareSheetDrawing(u"S", ref, &holder, handle), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(hosttest::liveDatabaseCount(), 0);
}

TEST_F(SheetDrawing, LayoutNamesLoseTheirCommasAndSemicolons) {
  struct Case {
    const char16_t* name;
    const char16_t* cleaned;
    // The expected return value: whether any text is left after cleaning. In "a,,b" each comma
    // becomes its own space, so two remain, while separators at the ends are dropped.
    bool left;
  } cases[] = {{u",a;b,", u"a b", true},   {u";;", u"", false}, {u"a,,b", u"a  b", true},
               {u"Plain", u"Plain", true}, {u"", u"", false},   {u";x", u"x", true}};
  for (const Case& c : cases) {
    OvString name(c.name);
    EXPECT_EQ(ovsm::sanitizeLayoutName(name), c.left) << testkit::utf8(c.name);
    EXPECT_EQ(std::u16string(name.kwszPtr()), c.cleaned) << testkit::utf8(c.name);
  }
}

TEST_F(SheetDrawing, TheDefaultFormatForSaveChoosesTheRelease) {
  // The setting counts only while this module is loaded, as the last part of the test shows.
  HMODULE core = LoadLibraryW(OVCORE_MODULE_NAME);
  ASSERT_NE(core, nullptr) << "the host core module";
  struct Case {
    const char16_t* setting;  // null: no setting
    const char* magic;
  } cases[] = {{nullptr, "OV1027"}, {u"0", "OV1027"},  {u"48", "OV1024"}, {u"36", "OV1021"},
               {u"12", "OV1018"},   {u"60", "OV1027"}, {u"abc", "OV1027"}};
  auto drawing = testkit::readDrawing(dwgPath(u"Template.dwg"));
  for (const Case& c : cases) {
    // A setting outlives its row, so the null row has to remove it explicitly.
    if (c.setting)
      hosttest::setSetting(u"DefaultFormatForSave", c.setting);
    else
      hosttest::removeSetting(u"DefaultFormatForSave");
    ASSERT_EQ(ovsm::saveWithDefaultFormat(drawing.get(), dwgPath(u"Saved.dwg").c_str()), Vorn::eOK);
    EXPECT_EQ(magicOf(testkit::dwgHost("Saved.dwg")), c.magic) << (c.setting ? testkit::utf8(c.setting) : "none");
  }
  // With the module loaded, 36 gave OV1021; the OV1027 expected below therefore proves that the
  // setting was not consulted.
  hosttest::setSetting(u"DefaultFormatForSave", u"36");
  FreeLibrary(core);
  // If another reference kept the module loaded, the next check would prove nothing.
  ASSERT_EQ(GetModuleHandleW(OVCORE_MODULE_NAME), nullptr);
  ASSERT_EQ(ovsm::saveWithDefaultFormat(drawing.get(), dwgPath(u"Saved.dwg").c_str()), Vorn::eOK);
  EXPECT_EQ(magicOf(testkit::dwgHost("Saved.dwg")), "OV1027") << "without the core module";
  EXPECT_EQ(ovsm::saveWithDefaultFormat(nullptr, dwgPath(u"Saved.dwg").c_str()), Vorn::ErrorStatus(506));
  // The format codes of the settings, also beyond the saved ones.
  EXPECT_EQ(ovsm::formatForSaveSetting(u"1"), 25);
  EXPECT_EQ(ovsm::formatForSaveSetting(u"59"), 25);
  EXPECT_EQ(ovsm::formatForSaveSetting(u"-3"), 31);
}

// Bad input of each kind gives a null id instead of an error, so callers need only test isNull().
TEST_F(SheetDrawing, HandlesGiveIdsOfLiveObjectsOnly) {
  auto drawing = testkit::readDrawing(dwgPath(u"Template.dwg"));
  const OvDbObjectId a = testkit::layoutId(drawing.get(), u"A");
  const std::u16string handleA = objectHandle(a);
  EXPECT_TRUE(ovsm::objectIdFromHandle(drawing.get(), handleA.c_str()) == a);
  EXPECT_TRUE(ovsm::objectIdFromHandle(drawing.get(), u"").isNull());
  EXPECT_TRUE(ovsm::objectIdFromHandle(drawing.get(), nullptr).isNull());
  EXPECT_TRUE(ovsm::objectIdFromHandle(nullptr, handleA.c_str()).isNull());
  EXPECT_TRUE(ovsm::objectIdFromHandle(drawing.get(), u"not hex").isNull());
  CComPtr<IUnknown> automation = testkit::automationOf(drawing.get());
  // Going through the automation object has to reach the same open drawing, so the ids compare
  // equal.
  EXPECT_TRUE(ovsm::objectIdFromHandleInAutomationDatabase(automation, handleA.c_str()) == a);
  EXPECT_TRUE(ovsm::objectIdFromHandleInAutomationDatabase(nullptr, handleA.c_str()).isNull());
  // The handle text is unchanged by the erase; the lookup itself has to notice that the object is
  // dead.
  testkit::eraseLayout(drawing.get(), u"A");
  EXPECT_TRUE(ovsm::objectIdFromHandle(drawing.get(), handleA.c_str()).isNull()) << "erased";
}

TEST_F(SheetDrawing, AutomationObjectsAnswerTheHostInterfaces) {
  auto drawing = testkit::readDrawing(dwgPath(u"Template.dwg"));
  CComPtr<IUnknown> database;
  EXPECT_EQ(ovsm::databaseAutomationObject(nullptr, &database), E_INVALIDARG);
  EXPECT_EQ(ovsm::databaseAutomationObject(drawing.get(), nullptr), E_INVALIDARG);
  // This failure comes back unchanged, whereas prepareSheetDrawing turns a failed automation call
  // into E_DRAWING_NOT_OPENED.
  hosttest::failNextAutomationCall(E_ACCESSDENIED);
  EXPECT_EQ(ovsm::databaseAutomationObject(drawing.get(), &database), E_ACCESSDENIED);
  // The pointer must still be empty, as the next call writes into the same CComPtr.
  EXPECT_EQ(database, nullptr);
  ASSERT_EQ(ovsm::databaseAutomationObject(drawing.get(), &database), S_OK);
  CComPtr<IOvAxDatabase> typed;
  EXPECT_EQ(database->QueryInterface(IID_PPV_ARGS(&typed)), S_OK);

  OvDbObject* layout = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(layout, testkit::layoutId(drawing.get(), u"B"), OvDb::kForRead), Vorn::eOK);
  CComPtr<IUnknown> object;
  EXPECT_EQ(ovsm::objectAutomationObject(nullptr, &object), E_INVALIDARG);
  // A null out pointer gives E_FAIL here but E_INVALIDARG from databaseAutomationObject.
  EXPECT_EQ(ovsm::objectAutomationObject(layout, nullptr), E_FAIL);
  EXPECT_EQ(ovsm::objectAutomationObject(layout, &object), S_OK);
  // Closed before the automation object is queried, which shows that the object does not depend on
  // the layout staying open.
  layout->close();
  CComPtr<IOvAxObject> typedObject;
  EXPECT_EQ(object->QueryInterface(IID_PPV_ARGS(&typedObject)), S_OK);
}

}  // namespace
