// The sheet-set manager: one object per process, its list of loaded
// databases (found by file, tidied when they die), creating and opening data
// files, its sinks and cookies, closing.
#include "sheetkit/server/sheetsetmgr.h"

#include <gtest/gtest.h>

#include "sheetkit/server/manager_testkit.h"
#include "win/errors.h"

namespace {

using testkit::ManagerFixture;
using testkit::RecordingSink;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class Manager : public ManagerFixture {};

TEST_F(Manager, EveryCreatorReachesTheOneManager) {
  CComPtr<IUnknown> first, second;
  // Two creations with different context flags must give the same pointer, which is also the
  // fixture's manager.
  ASSERT_EQ(first.CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_ALL), S_OK);
  ASSERT_EQ(second.CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  EXPECT_EQ(first.p, second.p);
  EXPECT_TRUE(ovsm::sameObject(first, manager));
  CComQIPtr<IOvSmSheetSetMgr_Internal> internal(first);
  EXPECT_TRUE(internal);

  // The drawing search opens a named data file through the same manager.
  dataFile(u"Search.dst");
  // No sheet refers to a.dwg, so the file is opened but reported as not holding it. The null
  // outputs mean that the caller receives no reference to the database.
  EXPECT_EQ(ovsm::findDrawingInLoadedSheetSets(u"D:\\Dwg\\a.dwg", nullptr, nullptr, path(u"Search.dst").c_str(),
                                               nullptr, nullptr),
            ovsm::kOpenedNotHeld);
  CComPtr<IOvSmDatabase> found;
  // The database is still found although the test holds no reference to it: the manager keeps
  // databases opened by the search until they are closed.
  EXPECT_EQ(manager->FindLoadedDatabase(CComBSTR(path(u"Search.dst").c_str()), &found), S_OK);

  // Its class object makes no aggregate.
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(DllGetClassObject(CLSID_OvSmSheetSetMgr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // Starts as a non-null value so that the null check below proves the factory cleared it.
  void* aggregated = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(first, IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
}

TEST_F(Manager, OpeningOneFileTwiceGivesOneDatabaseAndOneEvent) {
  // The process's path caches learn this computer's name on first use: the
  // machine's own name, not the fixture's.
  standin::win::test::setComputerName(u"PC");
  // This database is the test's own object and was not opened through the manager, so the first
  // open below must still make a new one.
  CComPtr<IOvSmDatabase> made = dataFile(u"Twice.dst");
  std::filesystem::copy_file(host("Twice.dst"), SheetMachine::otherShare() + "/Shared.dst",
                             std::filesystem::copy_options::overwrite_existing);
  CComPtr<RecordingSink> told = RecordingSink::create();
  sink(told);

  CComPtr<IOvSmDatabase> a = open(path(u"Twice.dst"));
  // The same file spelled in another case must match the listed database.
  CComPtr<IOvSmDatabase> b = open(u"d:\\sets\\TWICE.DST");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.p, b.p);
  CComQIPtr<IOvSmSheetSetMgr_Internal> internal(manager);
  CComPtr<IOvSmDatabase> c;
  // The internal open method shares the list with OpenDatabase, so it returns the same object and
  // sends no further event.
  ASSERT_EQ(internal->OpenDatabaseEx(CComBSTR(path(u"Twice.dst").c_str()), VARIANT_FALSE, VARIANT_FALSE, nullptr, &c),
            S_OK);
  EXPECT_EQ(c.p, a.p);
  EXPECT_FALSE(ovsm::sameObject(a, made));  // the manager's own object, not the test's
  CComPtr<IOvSmDatabase> refused;
  // With failIfLoaded set, a file that is already listed is an error, and the output stays null.
  EXPECT_EQ(manager->OpenDatabase(CComBSTR(path(u"Twice.dst").c_str()), VARIANT_TRUE, &refused), E_INVALIDARG);
  EXPECT_EQ(refused, nullptr);

  // A mapped drive and its share name one file.
  CComPtr<IOvSmDatabase> local = open(u"Y:\\Shared.dst");
  CComPtr<IOvSmDatabase> shared = open(u"\\\\OTHER\\s\\Shared.dst");
  EXPECT_EQ(local.p, shared.p);


  // Five successful opens touch two files, so there are two events: one for Twice.dst and one for
  // Shared.dst. Reusing a listed database is silent, and so is the refused open.
  EXPECT_EQ(told->codes, (std::vector<LONG>{ovsm::kDatabaseOpened, ovsm::kDatabaseOpened}));
  EXPECT_EQ(told->objects[0], static_cast<IUnknown*>(a.p));
  EXPECT_EQ(loaded().size(), 2u);
  // The copy was put on the other share by hand, so it is also removed by hand.
  std::filesystem::remove(SheetMachine::otherShare() + "/Shared.dst");
}

TEST_F(Manager, OpeningRefusesBadNames) {
  dataFile(u"Good.dst");
  const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // A null name is an invalid argument. An empty name, a folder, a missing file and a name with a
  // forbidden character all count as file not found.
  struct Case {
    const char16_t* name;
    HRESULT result;
  } cases[] = {
      {nullptr, E_INVALIDARG},          {u"", notFound}, {u"D:\\Sets", notFound}, {u"D:\\Sets\\Missing.dst", notFound},
      {u"D:\\Sets\\Go<od.dst", notFound},
  };
  for (const Case& c : cases) {
    CComPtr<IOvSmDatabase> database;
    CComBSTR name(c.name);
    EXPECT_EQ(manager->OpenDatabase(c.name ? name.m_str : nullptr, VARIANT_FALSE, &database), c.result)
        << (c.name ? u8(c.name) : "null");
    EXPECT_EQ(database, nullptr);
  }
  // The file exists, so the missing output pointer is the sole cause of the failure.
  EXPECT_EQ(manager->OpenDatabase(CComBSTR(path(u"Good.dst").c_str()), VARIANT_FALSE, nullptr), E_POINTER);
  // A file that cannot be read is not listed.
  putHostFile(host("Broken.dst"), "not a data file");
  CComPtr<IOvSmDatabase> broken;
  // Any failure code will do here; what matters is that the unreadable file leaves no entry in the
  // list.
  EXPECT_TRUE(FAILED(manager->OpenDatabase(CComBSTR(path(u"Broken.dst").c_str()), VARIANT_FALSE, &broken)));
  EXPECT_TRUE(loaded().empty());
}

TEST_F(Manager, CreatingWritesTheFileAndAnnouncesOnlyNewDatabases) {
  CComPtr<RecordingSink> told = RecordingSink::create();
  sink(told);
  CComPtr<IOvSmDatabase> created;
  // An empty template name means that the new file is made without a template.
  ASSERT_EQ(manager->CreateDatabase(CComBSTR(path(u"New.dst").c_str()), CComBSTR(u""), VARIANT_FALSE, &created), S_OK);
  EXPECT_TRUE(std::filesystem::exists(host("New.dst")));
  EXPECT_EQ(status(created), 0);  // unlocked again
  // Creating sends the created event alone, with no opened event after it.
  EXPECT_EQ(told->codes, std::vector<LONG>{ovsm::kDatabaseCreated});

  // Refilling the loaded file from a template reuses its database, unannounced.
  CComPtr<IOvSmDatabase> templ = dataFile(u"Template.dst");
  // The template gets a name of its own, saved to its file, so that the refill below can be
  // recognised by its result.
  ASSERT_EQ(templ->Lock(me), S_OK);
  ASSERT_EQ(sheetSet(templ)->SetName(CComBSTR(u"From the template")), S_OK);
  ASSERT_EQ(templ->Unlock(me, VARIANT_TRUE), S_OK);
  CComPtr<IOvSmDatabase> again;
  // Overwrite must be true because New.dst now exists. The first pointer is still held, so the
  // database is still loaded and can be reused.
  ASSERT_EQ(manager->CreateDatabase(CComBSTR(path(u"New.dst").c_str()), CComBSTR(path(u"Template.dst").c_str()),
                                    VARIANT_TRUE, &again),
            S_OK);
  EXPECT_EQ(again.p, created.p);
  CComBSTR name;
  ASSERT_EQ(sheetSet(again)->GetName(&name), S_OK);
  EXPECT_EQ(testkit::text(name), u"From the template");
  // The count is still one, so refilling sent no second event.
  EXPECT_EQ(told->codes.size(), 1u);
  // The template is not listed either; New.dst is the single entry.
  EXPECT_EQ(loaded().size(), 1u);
}

TEST_F(Manager, CreatingRefusesBadNamesAndKeepsExistingFiles) {
  dataFile(u"Kept.dst");
  // The bytes are kept to prove at the end that the refused calls left the existing file
  // untouched.
  std::string before = testkit::readFile(host("Kept.dst"));
  // Each row breaks one condition and gives E_INVALIDARG. Rows after the first set overwrite, so
  // an existing target cannot be the reason they fail.
  struct Case {
    const char16_t* file;
    const char16_t* templ;
    VARIANT_BOOL overwrite;
  } cases[] = {
      {u"D:\\Sets\\Kept.dst", u"", VARIANT_FALSE},               // exists, no overwrite
      {u"", u"", VARIANT_TRUE},                                  // empty
      {u"D:\\Sets", u"", VARIANT_TRUE},                          // a folder
      {u"D:\\NoFolder\\x.dst", u"", VARIANT_TRUE},               // no parent folder
      {u"D:\\Sets\\x.dst", u"D:\\Sets\\Missing.dst", VARIANT_TRUE},  // missing template
      {u"D:\\Sets\\x.dst", u"D:\\Sets", VARIANT_TRUE},           // template is a folder
  };
  for (const Case& c : cases) {
    CComPtr<IOvSmDatabase> database;
    EXPECT_EQ(manager->CreateDatabase(CComBSTR(c.file), CComBSTR(c.templ), c.overwrite, &database), E_INVALIDARG)
        << u8(c.file) << " " << u8(c.templ);
    EXPECT_EQ(database, nullptr);
  }
  EXPECT_EQ(manager->CreateDatabase(CComBSTR(u"D:\\Sets\\x.dst"), nullptr, VARIANT_FALSE, nullptr), E_POINTER);
  // A template that cannot be read: nothing listed, no lock left behind.
  putHostFile(host("Broken.dst"), "not a data file");
  CComPtr<IOvSmDatabase> failed;
  EXPECT_TRUE(FAILED(manager->CreateDatabase(CComBSTR(u"D:\\Sets\\x.dst"), CComBSTR(path(u"Broken.dst").c_str()),
                                             VARIANT_FALSE, &failed)));
  EXPECT_EQ(failed, nullptr);
  // x.dbl is the lock file that belongs to x.dst. It must be gone even though filling the new
  // database failed.
  EXPECT_FALSE(std::filesystem::exists(host("x.dbl")));
  EXPECT_EQ(testkit::readFile(host("Kept.dst")), before);
  EXPECT_FALSE(std::filesystem::exists(host("x.dst")));
  EXPECT_TRUE(loaded().empty());
}

TEST_F(Manager, DeadEntriesAreTidiedAndSkippedByAnOlderEnumerator) {
  dataFile(u"One.dst");
  dataFile(u"Two.dst");
  CComPtr<IOvSmDatabase> one = open(path(u"One.dst"));
  CComPtr<IOvSmDatabase> two = open(path(u"Two.dst"));
  CComPtr<IOvSmEnumDatabase> older;
  // The enumerator is taken while both databases are alive, so its list still includes the one
  // that is about to die.
  ASSERT_EQ(manager->GetDatabaseEnumerator(&older), S_OK);

  one.Release();  // nobody holds it any more
  CComPtr<IOvSmDatabase> next;
  // The entry for One.dst no longer leads to a live object, so the enumerator passes over it
  // instead of failing or returning null.
  ASSERT_EQ(older->Next(&next), S_OK);
  EXPECT_EQ(next.p, two.p);
  next.Release();
  EXPECT_EQ(older->Next(&next), S_FALSE);
  EXPECT_EQ(older->Next(nullptr), E_POINTER);
  // After Reset the walk starts again at the first entry, which is dead and is skipped once more.
  ASSERT_EQ(older->Reset(), S_OK);
  ASSERT_EQ(older->Next(&next), S_OK);
  EXPECT_EQ(next.p, two.p);

  CComPtr<IOvSmDatabase> gone;
  // The file still exists on disk, but this call looks among loaded databases and does not open
  // anything.
  EXPECT_EQ(manager->FindLoadedDatabase(CComBSTR(path(u"One.dst").c_str()), &gone), E_FAIL);
  EXPECT_EQ(manager->FindLoadedDatabase(CComBSTR(path(u"One.dst").c_str()), nullptr), E_POINTER);
  EXPECT_EQ(loaded().size(), 1u);
  // Opening it again makes a new database.
  CComPtr<IOvSmDatabase> reopened = open(path(u"One.dst"));
  EXPECT_EQ(loaded().size(), 2u);
  EXPECT_EQ(manager->GetDatabaseEnumerator(nullptr), E_POINTER);
}

TEST_F(Manager, SinkCookiesAreReused) {
  CComPtr<RecordingSink> a = RecordingSink::create(), b = RecordingSink::create(), c = RecordingSink::create();
  LONG cookieA = 0, cookieB = 0, cookieC = 0;
  ASSERT_EQ(manager->RegisterEventSink(a, &cookieA), S_OK);
  ASSERT_EQ(manager->RegisterEventSink(b, &cookieB), S_OK);
  // Frees cookie 1 while 2 stays in use. The next registration takes the free number, so the three
  // cookies are 1, 2 and 1, and a holder must not use its cookie after unregistering.
  EXPECT_EQ(manager->UnregisterEventSink(cookieA), S_OK);
  ASSERT_EQ(manager->RegisterEventSink(c, &cookieC), S_OK);
  EXPECT_EQ(std::vector<LONG>({cookieA, cookieB, cookieC}), std::vector<LONG>({1, 2, 1}));
  // Cookies 1 and 2 are in use here, so 0, 3 and -1 fall outside the valid range on both sides.
  for (LONG bad : {0L, 3L, -1L}) EXPECT_EQ(manager->UnregisterEventSink(bad), E_INVALIDARG) << bad;
  EXPECT_EQ(manager->RegisterEventSink(nullptr, &cookieA), E_POINTER);
  EXPECT_EQ(manager->RegisterEventSink(a, nullptr), E_POINTER);

  dataFile(u"Told.dst");
  // The returned database is dropped at once; the sinks have already been told during the call.
  open(path(u"Told.dst"));
  // Sink a gave up its cookie, so the event goes to b and to c, which now has the number a had.
  EXPECT_TRUE(a->codes.empty());
  EXPECT_EQ(b->codes, std::vector<LONG>{ovsm::kDatabaseOpened});
  EXPECT_EQ(c->codes, std::vector<LONG>{ovsm::kDatabaseOpened});
  EXPECT_EQ(manager->UnregisterEventSink(cookieB), S_OK);
  // A cookie whose sink is already gone is refused just like one that was not given out.
  EXPECT_EQ(manager->UnregisterEventSink(cookieB), E_INVALIDARG);
  EXPECT_EQ(manager->UnregisterEventSink(cookieC), S_OK);
}

TEST_F(Manager, ClosingClearsAndForgetsDatabases) {
  dataFile(u"A.dst");
  dataFile(u"B.dst");
  CComPtr<IOvSmDatabase> a = open(path(u"A.dst"));
  CComPtr<IOvSmDatabase> b = open(path(u"B.dst"));
  EXPECT_EQ(manager->CloseDatabase(nullptr), E_POINTER);
  EXPECT_EQ(manager->CloseDatabase(database), S_FALSE);  // the fixture's, never loaded
  EXPECT_EQ(manager->CloseDatabase(a), S_OK);
  // The test still holds the database, but the manager forgot it at the first close, so the second
  // finds nothing to close and returns S_FALSE.
  EXPECT_EQ(manager->CloseDatabase(a), S_FALSE);
  CComPtr<IOvSmSheetSet> cleared;
  // Closing empties the database itself, so those who still hold it find no sheet set.
  a->GetSheetSet(&cleared);
  EXPECT_EQ(cleared, nullptr);
  EXPECT_EQ(loaded().size(), 1u);
  EXPECT_EQ(manager->CloseAll(), S_OK);
  EXPECT_TRUE(loaded().empty());
  // CloseAll clears databases in the same way as CloseDatabase, even while callers hold them.
  b->GetSheetSet(&cleared);
  EXPECT_EQ(cleared, nullptr);
}

}  // namespace
