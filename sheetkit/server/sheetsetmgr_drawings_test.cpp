// The manager's look-ups from drawings: the sheet set a drawing's link names
// (read into a database of its own) or a loaded one with the sheet's title,
// the sheet of a layout object, the link written for a sheet, and the
// outside notification component.
#include <gtest/gtest.h>

#include "host/ovcore.h"
#include "win/libloader.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/server/manager_testkit.h"
#include "sheetkit/server/outsidenotify.h"

namespace {

using testkit::dwgPath;
using testkit::ManagerFixture;
namespace hosttest = standin::host::test;

// Every test starts with two drawings on disk: Linked.dwg, whose stored link names Linked.dst, and
// Loose.dwg, which has no link. Linked.dst holds "Sheet One" for layout L1, but the set-up does
// not load it through the manager, so a test that needs it listed must open it.
class DrawingLookups : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // Drawings left by an earlier run would change what the look-ups read, so the folder is
    // emptied before the two files are written.
    std::filesystem::remove_all(testkit::drawingFolder());
    testkit::writeDrawing(u"Linked.dwg", {u"L1"});
    testkit::writeDrawing(u"Loose.dwg", {u"L2"});
    // Linked.dst holds the sheet of Linked.dwg's layout; the drawing's link
    // names it.
    CComPtr<IOvSmDatabase> linked = dataFile(u"Linked.dst");
    // The sheet is added between Lock and Unlock, and it must reach the file, since the parent
    // look-up reads Linked.dst from disk into a separate database.
    ASSERT_EQ(linked->Lock(me), S_OK);
    sheetOf(sheetSet(linked), u"Sheet One", dwgPath(u"Linked.dwg").c_str(), u"L1");
    ASSERT_EQ(linked->Unlock(me, VARIANT_TRUE), S_OK);
    auto drawing = testkit::readDrawing(dwgPath(u"Linked.dwg"));
    const OvDbHandle handle = testkit::layoutId(drawing.get(), u"L1").handle();
    // True means that a link was written. The same call again returns false because nothing
    // changed, and a null database also gives false.
    ASSERT_TRUE(ovsmUpdateHint(drawing.get(), linked, u"L1", &handle));
    EXPECT_FALSE(ovsmUpdateHint(drawing.get(), linked, u"L1", &handle));  // the link is current
    EXPECT_FALSE(ovsmUpdateHint(drawing.get(), nullptr, u"L1", &handle));
    // The look-ups by file name open the drawing from disk, so a link left in this in-memory copy
    // would not be found.
    ASSERT_EQ(drawing->saveAs(dwgPath(u"Linked.dwg").c_str()), Vorn::eOK);
  }
  void TearDown() override {
    // The notification test changes the host's internal-services and plot states, which must not
    // carry over into the next test.
    hosttest::resetDrawingState();
    std::filesystem::remove_all(testkit::drawingFolder());
    ManagerFixture::TearDown();
  }
  // GetSheetFromLayout takes an automation object and asks it for its object id, so the layout is
  // wrapped here instead of being passed as an id.
  CComPtr<IUnknown> layoutObject(OvDbDatabase* drawing, const WCHAR* name) {
    return testkit::automationOf(testkit::layoutId(drawing, name));
  }
};

TEST_F(DrawingLookups, TheParentSheetSetComesThroughTheLinkUnlisted) {
  CComPtr<IOvSmSheetSet> set;
  CComPtr<IOvSmDatabase> found;
  // The title is given in capitals while the sheet is called "Sheet One"; titles are compared
  // ignoring case.
  ASSERT_EQ(manager->GetParentSheetSet(CComBSTR(dwgPath(u"Linked.dwg").c_str()), CComBSTR(u"SHEET ONE"), &set, &found),
            S_OK);
  ASSERT_TRUE(set && found);
  EXPECT_EQ(fileOf(found), path(u"Linked.dst"));
  // The linked file was read into a database of its own, which the manager does not list.
  EXPECT_TRUE(loaded().empty());
  // Both pointers are released first because the call sets its outputs to null without releasing
  // what they held.
  set.Release();
  found.Release();
  // When the linked set itself holds the title, a sheet-set pointer is required. The output
  // database was cleared at entry and stays null.
  EXPECT_EQ(manager->GetParentSheetSet(CComBSTR(dwgPath(u"Linked.dwg").c_str()), CComBSTR(u"Sheet One"), nullptr,
                                       &found),
            E_POINTER);
  EXPECT_EQ(found, nullptr);

  // A title the linked set lacks is looked for in the loaded sets.
  CComPtr<IOvSmDatabase> other = dataFile(u"Other.dst");
  ASSERT_EQ(other->Lock(me), S_OK);
  // The sheet sits in a nested subset, so finding it needs the recursive title search.
  CComPtr<IOvSmSubset> part = addSubset(sheetSet(other), u"Part");
  sheetOf(part, u"Elsewhere", dwgPath(u"Other.dwg").c_str(), u"X");
  ASSERT_EQ(other->Unlock(me, VARIANT_TRUE), S_OK);
  // The manager keeps ids rather than references, so this pointer must stay alive for the database
  // to be found among the loaded ones.
  CComPtr<IOvSmDatabase> loadedOther = open(path(u"Other.dst"));
  // Here the match comes from a loaded set, and on that path a null sheet-set pointer is accepted.
  ASSERT_EQ(manager->GetParentSheetSet(CComBSTR(dwgPath(u"Linked.dwg").c_str()), CComBSTR(u"elsewhere"), nullptr,
                                       &found),
            S_OK);
  EXPECT_EQ(found.p, loadedOther.p);
  found.Release();

  putHostFile(testkit::dwgHost("Text.dwg"), "not a drawing");
  // Linked.dwg has a usable link, but no set holds "Nobody". Loose.dwg fails for want of a link,
  // before any loaded set is searched. The other two cannot be read as drawings.
  struct Case {
    std::u16string drawing;
    const char16_t* title;
  } failing[] = {{dwgPath(u"Linked.dwg"), u"Nobody"}, {dwgPath(u"Loose.dwg"), u"Sheet One"},
                 {dwgPath(u"Text.dwg"), u"Sheet One"}, {dwgPath(u"Missing.dwg"), u"Sheet One"}};
  for (const Case& c : failing) {
    EXPECT_EQ(manager->GetParentSheetSet(CComBSTR(c.drawing.c_str()), CComBSTR(c.title), &set, &found), E_FAIL)
        << u8(c.drawing);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(found, nullptr);
  }
  EXPECT_EQ(manager->GetParentSheetSet(nullptr, CComBSTR(u"x"), &set, &found), E_POINTER);
  // A missing database pointer is refused before the drawing name is used, so "x" need not exist.
  EXPECT_EQ(manager->GetParentSheetSet(CComBSTR(u"x"), CComBSTR(u"x"), &set, nullptr), E_POINTER);
  EXPECT_EQ(hosttest::openObjectCount(), 0);
}

TEST_F(DrawingLookups, TheSheetOfALayoutIsFoundOnlyInLoadedOrLinkedSets) {
  auto linkedDrawing = testkit::readDrawing(dwgPath(u"Linked.dwg"));
  auto looseDrawing = testkit::readDrawing(dwgPath(u"Loose.dwg"));
  CComPtr<IOvSmSheet> sheet;
  CComPtr<IOvSmDatabase> found;
  // Its link names a file that is opened and holds the sheet.
  ASSERT_EQ(manager->GetSheetFromLayout(layoutObject(linkedDrawing.get(), u"L1"), &sheet, &found), S_OK);
  ASSERT_TRUE(sheet && found);
  CComBSTR title;
  sheet->GetTitle(&title);
  EXPECT_EQ(testkit::text(title), u"Sheet One");
  // Unlike the parent look-up, this search opens the linked file through the manager, so the
  // database is now listed.
  EXPECT_EQ(loaded().size(), 1u);
  found.Release();
  // The sheet pointer is optional, but the database pointer is not.
  ASSERT_EQ(manager->GetSheetFromLayout(layoutObject(linkedDrawing.get(), u"L1"), nullptr, &found), S_OK);
  found.Release();

  // A layout that no set holds gives E_POINTER, the same code as a null argument, so callers
  // cannot tell the two apart by the result.
  EXPECT_EQ(manager->GetSheetFromLayout(layoutObject(looseDrawing.get(), u"L2"), &sheet, &found), E_POINTER);
  EXPECT_EQ(sheet, nullptr);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(manager->GetSheetFromLayout(nullptr, &sheet, &found), E_POINTER);
  EXPECT_EQ(manager->GetSheetFromLayout(layoutObject(looseDrawing.get(), u"L2"), &sheet, nullptr), E_POINTER);
  // Not a drawing object; a drawing object that is no layout.
  EXPECT_EQ(manager->GetSheetFromLayout(manager, &sheet, &found), E_FAIL);
  // The layout dictionary has an object id, so it passes the first check and fails when opened as
  // a layout. That gives E_INVALIDARG, where an object without an id gives E_FAIL.
  CComPtr<IUnknown> drawingObject = testkit::automationOf(OvDbObjectId(looseDrawing->layoutDictionaryId()));
  EXPECT_EQ(manager->GetSheetFromLayout(drawingObject, &sheet, &found), E_INVALIDARG);
  // Failed look-ups too must close the layouts they opened.
  EXPECT_EQ(hosttest::openObjectCount(), 0);
}

// Records the databases it is told of.
class CRecordingNotification : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CRecordingNotification, CLSID_OvSmOutsideNotification>,
                               public IOvSmOutsideNotification {
 public:
  using ComMap = ::ComMap<IOvSmOutsideNotification>;
  HRESULT STDMETHODCALLTYPE SheetSetFound(IOvSmDatabase* database) override {
    // The pointer is stored without a reference and serves for comparison; the test's own pointer
    // keeps the database alive.
    told().push_back(database);
    return S_OK;
  }
  // The list is shared by all instances, because the test does not create the instance that gets
  // told and has no pointer to it.
  static std::vector<IOvSmDatabase*>& told() {
    static std::vector<IOvSmDatabase*> held;
    return held;
  }
};

TEST_F(DrawingLookups, TheOutsideComponentIsToldOnlyWithInternalServicesAndNoPlotting) {
  // The set is loaded beforehand, so each search below finds the drawing in a listed database and
  // returns kHeld.
  CComPtr<IOvSmDatabase> held = open(path(u"Linked.dst"));
  const std::u16string drawing = dwgPath(u"Linked.dwg");
  OvString file;
  // Without the component nothing is told and nothing fails.
  EXPECT_EQ(ovsm::sheetSetInfoForDrawing(drawing.c_str(), nullptr, file, nullptr, nullptr, true), ovsm::kHeld);

  IUnknown* classObject = nullptr;
  ASSERT_EQ(hf::atl::CreateClassObject<CRecordingNotification>(&classObject), S_OK);
  standin::com::test::registerClassObject(CLSID_OvSmOutsideNotification, u"", classObject);
  classObject->Release();
  HMODULE core = LoadLibraryW(OVCORE_MODULE_NAME);
  ASSERT_NE(core, nullptr);
  // The component is told when internal services are on, the caller asks for it and the plot state
  // is not 1. States 0 and 2 both tell; each of the last three rows breaks one condition.
  struct Case {
    bool internalServices;
    int plotState;
    bool tell;
    bool told;
  } cases[] = {{true, 0, true, true},  {true, 2, true, true},  {true, 1, true, false},
               {false, 0, true, false}, {true, 0, false, false}};
  for (const Case& c : cases) {
    CRecordingNotification::told().clear();
    hosttest::setInternalServices(c.internalServices);
    hosttest::setPlotState(c.plotState);
    EXPECT_EQ(ovsm::sheetSetInfoForDrawing(drawing.c_str(), nullptr, file, nullptr, nullptr, c.tell), ovsm::kHeld);
    // The whole list is compared, so being told twice would fail as well as not being told.
    EXPECT_EQ(CRecordingNotification::told(), c.told ? std::vector<IOvSmDatabase*>{held.p} : std::vector<IOvSmDatabase*>{})
        << c.internalServices << " " << c.plotState << " " << c.tell;
  }
  // A drawing in no loaded set tells nobody.
  CRecordingNotification::told().clear();
  hosttest::resetDrawingState();
  EXPECT_EQ(ovsm::sheetSetInfoForDrawing(dwgPath(u"Loose.dwg").c_str(), nullptr, file, nullptr, nullptr, true),
            ovsm::kNotHeld);
  EXPECT_TRUE(CRecordingNotification::told().empty());
  FreeLibrary(core);
  // The registration is process-wide and would otherwise reach later tests.
  standin::com::test::unregisterClass(CLSID_OvSmOutsideNotification);
}

}  // namespace
