// Synchronising a sheet's views with the named views of its layout in a
// drawing of the host stand-in: new, kept, re-categorised, re-titled and
// removed sheet views, the removed views' IDs coming back, the field
// evaluation, the purge of the cache, the failures, and the sheet set's
// synchronisation of all its sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/dbsymtb.h"
#include <sys/stat.h>

#include "sheetkit/database/datafileexports.h"
#include "sheetkit/database/drawing_testkit.h"
#include "sheetkit/model/views_fixture.h"
#include "sheetkit/server/manager_testkit.h"
#include "standin/win/testing_system.h"

namespace {

using testkit::text;
namespace hosttest = standin::host::test;

// A drawing file read into a database of the test's own, with its automation
// database, its "Plan" and "Other" layouts, and a sheet on its "Plan" layout.
struct Drawing {
  // Owned here, while the pointers below refer to it or to objects of the sheet set; release
  // therefore frees it last.
  std::unique_ptr<OvDbDatabase> database;
  CComPtr<IUnknown> automation;
  OvDbObjectId plan, other;
  CComPtr<IOvSmSheet> sheet;
  CComPtr<IOvSmOvDbLayoutReference> layout;

  // With both paperspace and viewport false the view is one that Sync does not take.
  OvDbObjectId addView(const WCHAR* name, const OvDbObjectId& layoutId, const WCHAR* category, bool paperspace,
                       bool viewport = false) {
    return hosttest::addNamedView(database.get(), name, layoutId, category, paperspace, viewport);
  }
  // The order matters: the COM objects go first, and the automation object goes before the
  // database it stands for.
  void release() {
    layout.Release();
    sheet.Release();
    automation.Release();
    database.reset();
  }
};

// The saved tree without its fingerprint, which every save makes anew.
std::string treeText(IOvSmDatabase* database) {
  // Works on the unscrambled text, because the fingerprint could not be found and cut out of the
  // file as it is saved.
  std::string plain = ovsm::datafile::unscrambled(testkit::ViewsFixture::saveTree(database));
  const std::string mark = "propname=\"DbFingerPrint\" vt=\"8\">";
  const size_t at = plain.find(mark);
  // Cuts from the end of the mark up to the next tag, leaving an empty property, so that two saves
  // of an unchanged tree compare equal.
  if (at != std::string::npos) plain.erase(at + mark.size(), plain.find('<', at) - at - mark.size());
  return plain;
}

// Erases a view or brings it back. A failed ASSERT leaves only this helper, not the test that
// called it.
void setErased(const OvDbObjectId& id, bool erased) {
  OvDbObject* object = nullptr;
  // The last argument lets an object that is already erased be opened, which bringing it back
  // needs.
  ASSERT_EQ(ovdbOpenOvDbObject(object, id, OvDb::kForWrite, true), Vorn::eOK);
  EXPECT_EQ(object->erase(erased), Vorn::eOK);
  object->close();
}

// Changes the name in the drawing only; the sheet view keeps its old title until the next Sync.
void rename(const OvDbObjectId& id, const WCHAR* name) {
  OvDbViewTableRecord* record = nullptr;
  ASSERT_EQ(ovdbOpenObject(record, id, OvDb::kForWrite), Vorn::eOK);
  EXPECT_EQ(record->setName(name), Vorn::eOK);
  record->close();
}

// Gives each test a locked sheet set with the category General and one sheet on the Plan layout of
// Views.dwg. The second drawing stays empty unless a test opens it.
class SheetViewSync : public testkit::ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    hosttest::resetDrawingState();
    open(main, u"Views.dwg");
    general = newCategory(u"General");
    // Setting up adds a category and a sheet, so the record is emptied for the tests to see their
    // own events alone.
    events->codes.clear();
    events->objects.clear();
  }
  void TearDown() override {
    general.Release();
    // An unopened drawing holds only null pointers, so releasing both is fine in tests that use
    // just the first.
    for (Drawing* drawing : {&main, &second}) drawing->release();
    ViewsFixture::TearDown();
    // The error code overload keeps a folder that cannot be removed from throwing out of the
    // teardown.
    std::error_code ignored;
    std::filesystem::remove_all(testkit::drawingFolder(), ignored);
    hosttest::resetDrawingState();
  }

  // Writes the file, reads it back into a database and ties a new sheet to its Plan layout. The
  // drawing passed in must be empty or released, since GetLayout fills its layout pointer.
  void open(Drawing& drawing, const std::u16string& file) {
    testkit::writeDrawing(file, {u"Plan", u"Other"});
    drawing.database = testkit::readDrawing(testkit::dwgPath(file));
    drawing.automation = testkit::automationOf(drawing.database.get());
    drawing.plan = testkit::layoutId(drawing.database.get(), u"Plan");
    drawing.other = testkit::layoutId(drawing.database.get(), u"Other");
    drawing.sheet = addSheet(root, nullptr, (u"Sheet of " + file).c_str(), testkit::dwgPath(file).c_str());
    ASSERT_EQ(drawing.sheet->GetLayout(&drawing.layout), S_OK);
    ASSERT_EQ(drawing.layout->SetOvDbObject(testkit::automationOf(drawing.plan)), S_OK);
  }
  // Passes the open drawing, so Sync sees changes made in memory without a save.
  static HRESULT sync(Drawing& drawing) { return viewsOf(drawing.sheet)->Sync(drawing.layout, drawing.automation); }
  std::vector<std::u16string> titles() { return ViewsFixture::titles(viewList(main.sheet)); }
  void clearEvents() {
    events->codes.clear();
    events->objects.clear();
  }

  Drawing main, second;
  CComPtr<IOvSmViewCategory> general;
};

// Also covers the filling of a new category with callout blocks, which is why two blocks are made
// before the view.
TEST_F(SheetViewSync, ANewPaperViewGetsASheetViewInACategoryOfItsNameAndAnUnchangedDrawingChangesNothing) {
  newBlock(u"Tag");
  newBlock(u"Mark");
  clearEvents();
  const OvDbObjectId north = main.addView(u"North", main.plan, u"Elevations", true);
  ASSERT_EQ(sync(main), S_OK);
  // Code 8 is the new category and 6 the new sheet view: the category is looked up or made before
  // the view is added.
  ASSERT_EQ(events->codes, (std::vector<LONG>{8, 6}));
  auto views = viewList(main.sheet);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(events->objects[1], static_cast<IUnknown*>(views[0].p));
  CComBSTR number, name;
  EXPECT_EQ(views[0]->GetNumber(&number), S_OK);
  EXPECT_EQ(text(number), u"");
  EXPECT_EQ(views[0]->GetName(&name), S_OK);
  // The number is empty, so the name is the title alone.
  EXPECT_EQ(text(name), u"North");
  CComPtr<IOvSmViewCategory> category;
  ASSERT_EQ(views[0]->GetCategory(&category), S_OK);
  EXPECT_EQ(nameOf(category), u"Elevations");
  EXPECT_EQ(static_cast<IUnknown*>(events->objects[0]), static_cast<IUnknown*>(category.p));
  CComPtr<IOvSmCalloutBlocks> chosen;
  ASSERT_EQ(category->GetCalloutBlocks(&chosen), S_OK);
  // Both blocks of the sheet set are offered, in their order, although the test chose none for the
  // category.
  EXPECT_EQ(blockNames(chosen), (std::vector<std::u16string>{u"Tag", u"Mark"}));
  CComPtr<IOvSmOvDbViewReference> reference;
  ASSERT_EQ(views[0]->GetNamedView(&reference), S_OK);
  CComBSTR handle, viewName;
  ASSERT_EQ(reference->GetOvDbHandle(&handle), S_OK);
  EXPECT_EQ(text(handle), testkit::objectHandle(north));
  ASSERT_EQ(reference->GetName(&viewName), S_OK);
  EXPECT_EQ(text(viewName), u"North");

  // Synchronised again: nothing changes, not even a property.
  const std::string before = treeText(database);
  clearEvents();
  EXPECT_EQ(sync(main), S_FALSE);
  EXPECT_TRUE(events->codes.empty());
  // Comparing the saved trees also catches a property rewritten without an event.
  EXPECT_EQ(treeText(database), before);
  // General and Elevations: the second run found Elevations by its name and made no duplicate.
  EXPECT_EQ(listed(categories()).size(), 2u);
}

// Five views are added and two qualify. Model is neither paper space nor viewport, Elsewhere is on
// the other layout and Loose has no layout.
TEST_F(SheetViewSync, OnlyPaperAndViewportViewsOfTheLayoutAreTakenAndAnEmptyCategoryIsTheFirst) {
  main.addView(u"Model", main.plan, u"General", false);
  main.addView(u"Elsewhere", main.other, u"General", true);
  main.addView(u"Loose", OvDbObjectId(), u"General", true);
  // An empty category name here and a null one on the next view are expected to end alike, in
  // General.
  main.addView(u"Port", main.plan, u"", false, true);
  main.addView(u"Paper", main.plan, nullptr, true);
  ASSERT_EQ(sync(main), S_OK);
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"Port", u"Paper"}));
  // No 8 among the events: an empty name leads to the default category and creates none.
  EXPECT_EQ(events->codes, (std::vector<LONG>{6, 6}));
  EXPECT_EQ(titlesIn(general), (std::vector<std::u16string>{u"Port", u"Paper"}));
  EXPECT_EQ(listed(categories()).size(), 1u);
}

// The index of Sync keeps the first sheet view of a handle, so the copy made below must keep its
// own title and category through both changes.
TEST_F(SheetViewSync, AMovedCategoryAndARenamedViewUpdateTheSheetViewAndOnlyTheFirstViewOfAHandleTakesPart) {
  const OvDbObjectId north = main.addView(u"North", main.plan, u"General", true);
  ASSERT_EQ(sync(main), S_OK);
  // A second sheet view of the same named view, later in the list.
  CComPtr<IOvSmSheetView> copy = addView(main.sheet, u"Copy", general);
  CComPtr<IOvSmOvDbViewReference> reference;
  ASSERT_EQ(copy->GetNamedView(&reference), S_OK);
  ASSERT_EQ(reference->SetOvDbObject(testkit::automationOf(north)), S_OK);

  rename(north, u"South");
  clearEvents();
  EXPECT_EQ(sync(main), S_OK);
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"South", u"Copy"}));
  // A new title is a change for the result but raises no event.
  EXPECT_TRUE(events->codes.empty());

  OvDbViewTableRecord* record = nullptr;
  ASSERT_EQ(ovdbOpenObject(record, north, OvDb::kForWrite), Vorn::eOK);
  record->setCategoryName(u"Sections");
  record->close();
  EXPECT_EQ(sync(main), S_OK);
  // The one event is for the new category Sections; moving the sheet view into it raises none.
  EXPECT_EQ(events->codes, (std::vector<LONG>{8}));
  // Placed after the event check, since this call adds a category itself.
  EXPECT_EQ(titlesIn(newCategory(u"unused")), std::vector<std::u16string>{});
  auto views = viewList(main.sheet);
  CComPtr<IOvSmViewCategory> moved, kept;
  ASSERT_EQ(views[0]->GetCategory(&moved), S_OK);
  ASSERT_EQ(views[1]->GetCategory(&kept), S_OK);
  EXPECT_EQ(nameOf(moved), u"Sections");
  EXPECT_EQ(nameOf(kept), u"General");
  // The copy still differs from the record in title and category, yet that does not count as a
  // change.
  EXPECT_EQ(sync(main), S_FALSE);
}

// Runs the round of erasing and returning twice, with undo recording on and then off, to show that
// the earlier state is restored and that an ID can be kept and taken back again.
TEST_F(SheetViewSync, AnErasedViewIsRemovedAndComingBackGetsTheSameIdAndEvaluatesTheFieldsWithoutUndo) {
  const OvDbObjectId north = main.addView(u"North", main.plan, u"General", true);
  ASSERT_EQ(sync(main), S_OK);
  const std::u16string id = handleOf(viewList(main.sheet).at(0));
  for (bool recording : {true, false}) {
    main.database->disableUndoRecording(!recording);
    setErased(north, true);
    clearEvents();
    EXPECT_EQ(sync(main), S_OK);
    EXPECT_EQ(events->codes, (std::vector<LONG>{7}));
    EXPECT_TRUE(titles().empty());
    // The removed view's ID waits in the cache; the second run below changes nothing and leaves it
    // there.
    EXPECT_EQ(ovsm::test::cachedSheetViewCount(), 1u);
    EXPECT_EQ(sync(main), S_FALSE);

    setErased(north, false);
    // Counted after the removal runs, so the difference below belongs to the view's return.
    const size_t evaluations = hosttest::fieldEvaluations().size();
    EXPECT_EQ(sync(main), S_OK);
    auto views = viewList(main.sheet);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(handleOf(views[0]), id);
    // Taking the ID removes the entry, so a later removal can enter it again.
    EXPECT_EQ(ovsm::test::cachedSheetViewCount(), 0u);
    const auto all = hosttest::fieldEvaluations();
    ASSERT_EQ(all.size(), evaluations + 1);
    EXPECT_EQ(all.back().context, 16);
    // Undo recording is off during the evaluation in both rounds, whatever it was before.
    EXPECT_FALSE(all.back().undoRecording);
    EXPECT_EQ(all.back().runtimeId, ovdbRuntimeId(main.database.get()));
    EXPECT_EQ(main.database->undoRecording(), recording);
    // Nothing came back this time: no evaluation.
    EXPECT_EQ(sync(main), S_FALSE);
    EXPECT_EQ(hosttest::fieldEvaluations().size(), evaluations + 1);
  }
}

// Two drawings share the sheet set's file name and the view's handle, so only the run-time ids
// keep their cache entries apart.
TEST_F(SheetViewSync, DrawingsWhoseRunTimeIdsDifferAbove32BitsKeepTheirOwnRemovedViews) {
  EXPECT_EQ(text(ovsm::sheetViewCacheKey(12, u"2A5")), u"12_2A5");
  // 12 + 4294967296 is 4294967308; cut to 32 bits it would be 12 again and equal the key above.
  EXPECT_EQ(text(ovsm::sheetViewCacheKey(12 + (int64_t{1} << 32), u"2A5")), u"4294967308_2A5");
  // Releases the drawing opened by SetUp, because open fills the same struct afresh.
  main.release();
  hosttest::setNextRuntimeId(7);
  open(main, u"A.dwg");
  hosttest::setNextRuntimeId(7 + (int64_t{1} << 32));
  open(second, u"B.dwg");
  // The ids agree in their low 32 bits, which is the case the test is about.
  ASSERT_EQ(ovdbRuntimeId(second.database.get()) - ovdbRuntimeId(main.database.get()), int64_t{1} << 32);
  const OvDbObjectId a = main.addView(u"North", main.plan, u"General", true);
  const OvDbObjectId b = second.addView(u"North", second.plan, u"General", true);
  // Without equal handles the keys would differ anyway and the test would prove nothing.
  ASSERT_EQ(testkit::objectHandle(a), testkit::objectHandle(b));
  ASSERT_EQ(sync(main), S_OK);
  ASSERT_EQ(sync(second), S_OK);
  const std::u16string idA = handleOf(viewList(main.sheet).at(0)), idB = handleOf(viewList(second.sheet).at(0));
  setErased(a, true);
  setErased(b, true);
  ASSERT_EQ(sync(main), S_OK);
  ASSERT_EQ(sync(second), S_OK);
  EXPECT_EQ(ovsm::test::cachedSheetViewCount(), 2u);
  setErased(a, false);
  setErased(b, false);
  // The second drawing goes first on purpose: with keys cut to 32 bits the entry kept would be the
  // first drawing's, and this run would take idA.
  ASSERT_EQ(sync(second), S_OK);
  ASSERT_EQ(sync(main), S_OK);
  EXPECT_EQ(handleOf(viewList(main.sheet).at(0)), idA);
  EXPECT_EQ(handleOf(viewList(second.sheet).at(0)), idB);
}

TEST_F(SheetViewSync, WithoutADrawingTheLayoutReferenceOpensItsOwnAndClosesItAtTheEnd) {
  main.addView(u"North", main.plan, u"General", true);
  // Sync reads the file this time, so the view added in memory has to be saved first.
  ASSERT_EQ(main.database->saveAs(testkit::dwgPath(u"Views.dwg").c_str()), Vorn::eOK);
  const int live = hosttest::liveDatabaseCount();
  EXPECT_EQ(viewsOf(main.sheet)->Sync(main.layout, nullptr), S_OK);
  // The database opened for the run is gone again, and no object is left open.
  EXPECT_EQ(hosttest::liveDatabaseCount(), live);
  EXPECT_EQ(hosttest::openObjectCount(), 0);
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"North"}));
}

// The cases go from bad arguments, which change nothing, to a failure halfway through the
// additions.
TEST_F(SheetViewSync, FailuresEndSyncAndWhatWasAddedBeforeStays) {
  CComPtr<IOvSmSheetViews> views = viewsOf(main.sheet);
  EXPECT_EQ(views->GetEnumerator(nullptr), E_POINTER);
  EXPECT_EQ(categories()->GetEnumerator(nullptr), E_POINTER);
  EXPECT_EQ(views->Sync(nullptr, main.automation), E_POINTER);
  CComPtr<IUnknown> notADrawing(me);
  // An object without the drawing interface fails at the query, before the layout is resolved.
  EXPECT_EQ(views->Sync(main.layout, notADrawing), E_FAIL);
  // A layout the drawing does not have.
  CComPtr<IOvSmOvDbLayoutReference> missing = create<IOvSmOvDbLayoutReference>(CLSID_OvSmOvDbLayoutReference);
  ASSERT_EQ(missing->InitNew(main.sheet), S_OK);
  ASSERT_EQ(missing->SetFileName(CComBSTR(testkit::dwgPath(u"Views.dwg").c_str())), S_OK);
  ASSERT_EQ(missing->SetName(CComBSTR(u"Gone")), S_OK);
  // The handle and the name both match nothing in the drawing, so the layout cannot be resolved.
  ASSERT_EQ(missing->SetOvDbHandle(CComBSTR(u"FFFF")), S_OK);
  main.addView(u"North", main.plan, u"General", true);
  EXPECT_EQ(views->Sync(missing, main.automation), OvSmHResult::E_DRAWING_OBJECT_MISSING);
  // North is in the drawing already, but the layout is resolved before the views are read.
  EXPECT_TRUE(titles().empty());
  EXPECT_EQ(hosttest::openObjectCount(), 0);

  // The first add's event unlocks the database: the second add fails and
  // the first sheet view stays.
  main.addView(u"South", main.plan, u"General", true);
  // Unlocking inside the event makes the failure fall between the two additions of a single run.
  events->onEvent = [&](LONG code) {
    if (code == 6) database->Unlock(me, VARIANT_TRUE);
  };
  EXPECT_EQ(views->Sync(main.layout, main.automation), OvSmHResult::E_NOT_LOCKED);
  // The handler captures this test's scope, so it is removed before further events can call it.
  events->onEvent = nullptr;
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"North"}));
  EXPECT_EQ(hosttest::openObjectCount(), 0);
  // Not locked: E_FAIL, nothing changes.
  EXPECT_EQ(views->Sync(main.layout, main.automation), E_FAIL);
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"North"}));
}

// Goes through the sheet set's SyncSheetViews, which is given either one drawing for its sheets or
// null.
TEST_F(SheetViewSync, TheSheetSetSynchronisesTheSheetsOfADrawingOrReadsEachDrawingItself) {
  CComPtr<IOvSmSheetSet> sheetSet = root;
  testkit::writeDrawing(u"Empty.dwg", {u"Plan"});
  auto empty = testkit::readDrawing(testkit::dwgPath(u"Empty.dwg"));
  // No sheet lies on Empty.dwg, so there is nothing to change.
  EXPECT_EQ(sheetSet->SyncSheetViews(testkit::automationOf(empty.get())), S_FALSE);

  main.addView(u"North", main.plan, u"General", true);
  EXPECT_EQ(sheetSet->SyncSheetViews(main.automation), S_OK);
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"North"}));
  EXPECT_EQ(sheetSet->SyncSheetViews(main.automation), S_FALSE);

  // Without a drawing each sheet's drawing is read from its file.
  main.addView(u"South", main.plan, u"General", true);
  ASSERT_EQ(main.database->saveAs(testkit::dwgPath(u"Views.dwg").c_str()), Vorn::eOK);
  const int live = hosttest::liveDatabaseCount();
  EXPECT_EQ(sheetSet->SyncSheetViews(nullptr), S_OK);
  EXPECT_EQ(hosttest::liveDatabaseCount(), live);
  // North is not added twice: its handle in the saved file is the one its sheet view stored.
  EXPECT_EQ(titles(), (std::vector<std::u16string>{u"North", u"South"}));
  EXPECT_EQ(sheetSet->SyncSheetViews(nullptr), S_FALSE);

  CComPtr<IUnknown> notADrawing(me);
  EXPECT_EQ(sheetSet->SyncSheetViews(notADrawing), E_FAIL);
  // A database that was not read from a file has no name to match with the sheets' drawings.
  OvDbDatabase unnamed(false, true);
  EXPECT_EQ(sheetSet->SyncSheetViews(testkit::automationOf(&unnamed)), E_FAIL);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(sheetSet->SyncSheetViews(main.automation), E_FAIL);
}

// Tells which file a save wrote by its inode number: a rewritten file is expected to have a new
// one, an untouched file keeps its own.
TEST_F(SheetViewSync, InSeparateDataFilesTheViewsOfASheetAreSavedInItsFileOnly) {
  // The sheet set is unlocked for the conversion and locked again afterwards for Sync.
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmObjectId> setId, sheetId;
  ASSERT_EQ(root->GetObjectId(&setId), S_OK);
  ASSERT_EQ(main.sheet->GetObjectId(&sheetId), S_OK);
  OvSmCompInterface::ObjectIdArray objects;
  objects.append(sheetId.p);
  OvSmCompInterface::PathArray files;
  files.append(OvString(path(u"views.dss").c_str()));
  ASSERT_TRUE(OvSmCompInterface::ConvertToSeparateDataFiles(setId, OvString(path(u"Plan A.dst").c_str()), objects,
                                                            files, false));
  auto identity = [](const std::string& file) {
    struct stat info {};
    // Gives 0 for a file that does not exist.
    return ::stat(host(file).c_str(), &info) == 0 ? info.st_ino : 0;
  };
  ASSERT_EQ(database->Lock(me), S_OK);
  const ino_t mainFile = identity("Plan A.dst"), sheetFile = identity("views.dss");
  // With a missing file the number would be 0, and the later comparison would succeed as soon as
  // any file appeared.
  ASSERT_NE(sheetFile, 0u);
  main.addView(u"North", main.plan, u"General", true);
  ASSERT_EQ(sync(main), S_OK);
  ASSERT_EQ(CComQIPtr<IOvSmDatabase_Internal>(database)->Save(), S_OK);
  EXPECT_EQ(identity("Plan A.dst"), mainFile);
  EXPECT_NE(identity("views.dss"), sheetFile);
  const std::string written = ovsm::datafile::unscrambled(testkit::readFile(host("views.dss")));
  EXPECT_NE(written.find("<OvSmSheetView "), std::string::npos) << written;
  EXPECT_NE(written.find(">North<"), std::string::npos);
}

// The purge of removed views' IDs, with the manager's loaded sheet sets.
class SheetViewCachePurge : public testkit::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // The cache belongs to the whole process, so entries left by other tests would spoil the
    // counts.
    ovsm::test::resetSheetViewCache();
  }
  void TearDown() override {
    ovsm::test::resetSheetViewCache();
    // Back to the manual clock the tests' machine runs on.
    standin::win::test::useManualClock(0x01D5000000000000ULL, 100000);
    ManagerFixture::TearDown();
  }
};

TEST_F(SheetViewCachePurge, EveryTenMinutesTheSetsNoLongerLoadedAreDroppedAndTheFirstCheckStartsTheClock) {
  dataFile(u"Kept.dst");
  // Opening it through the manager makes this sheet set a loaded one; Gone.dst is only a name and
  // is never opened.
  CComPtr<IOvSmDatabase> kept = open(path(u"Kept.dst"));
  ASSERT_TRUE(kept);
  CComBSTR keptFile, goneFile(path(u"Gone.dst").c_str());
  ASSERT_EQ(kept->GetFileName(&keptFile), S_OK);
  // The tick count wraps during the test.
  standin::win::test::useManualClock(0x01D5000000000000ULL, 0xFFFFFFFFULL - 1000);
  EXPECT_EQ(ovsm::purgeSheetViewCache(), S_OK);  // empty: the clock does not start
  ovsm::cacheRemovedSheetView(keptFile, CComBSTR(u"1_2A5"), CComBSTR(u"gA"));
  ovsm::cacheRemovedSheetView(goneFile, CComBSTR(u"1_2A5"), CComBSTR(u"gB"));
  ovsm::cacheRemovedSheetView(goneFile, CComBSTR(u"1_2A5"), CComBSTR(u"gC"));  // the first is kept
  ovsm::cacheRemovedSheetView(goneFile, CComBSTR(u"1_2a5"), CComBSTR(u"gD"));  // keys compare with case
  // Ten full minutes after the call on the empty cache: had that call started the clock, the next
  // one would already drop entries.
  standin::win::test::advanceClock(600000);
  EXPECT_EQ(ovsm::purgeSheetViewCache(), S_OK);  // the first check only starts the clock
  // gA, gB and gD: gC was refused because its key was taken, while gD differs from gB in case.
  EXPECT_EQ(ovsm::test::cachedSheetViewCount(), 3u);
  // One millisecond short of the interval, which must keep the entries and not restart the clock.
  standin::win::test::advanceClock(599999);
  EXPECT_EQ(ovsm::purgeSheetViewCache(), S_OK);
  EXPECT_EQ(ovsm::test::cachedSheetViewCount(), 3u);
  standin::win::test::advanceClock(1);
  EXPECT_EQ(ovsm::purgeSheetViewCache(), S_OK);
  EXPECT_EQ(ovsm::test::cachedSheetViewCount(keptFile), 1u);
  EXPECT_EQ(ovsm::test::cachedSheetViewCount(goneFile), 0u);
  EXPECT_EQ(text(ovsm::takeCachedSheetView(keptFile, CComBSTR(u"1_2A5"))), u"gA");
  // The first take removed the entry, so the second finds nothing.
  EXPECT_EQ(ovsm::takeCachedSheetView(keptFile, CComBSTR(u"1_2A5")).Length(), 0u);
}

}  // namespace
