// The automation bridge's objects and the host core module's exports.
#include "com/oaidl.h"
#include "host/dbauto.h"
#include "host/dblayout.h"
#include "host/ovcore.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/libloader.h"

namespace {

namespace test = standin::host::test;

using AutomationBridge = DrawingTest;

// Exercises the automation objects through their COM interfaces and the core module through the
// functions it exports. The bridge tests check identity, the way back to a database or an object
// id, and results injected for one call. HostCoreModule loads the module for each test and
// resolves three exports, while the test helpers set and read the state behind them, so these
// tests rely on the module and the test program sharing that state.
TEST_F(AutomationBridge, ADatabaseObjectLeadsBackToItsDatabaseUntilItIsDeleted) {
  auto* db = new OvDbDatabase();
  IUnknown* automation = nullptr;
  ASSERT_EQ(OvAxGetDatabase(db, nullptr, &automation), S_OK);
  IUnknown* again = nullptr;
  ASSERT_EQ(OvAxGetDatabase(db, nullptr, &again), S_OK);
  EXPECT_EQ(again, automation);  // one object while it is held
  // Drops the second reference; automation still holds the object for the checks below.
  again->Release();

  IVornBaseDatabase* base = nullptr;
  ASSERT_EQ(automation->QueryInterface(IVornBaseDatabase::iid(), reinterpret_cast<void**>(&base)), S_OK);
  IOvAxDatabase* axDatabase = nullptr;
  ASSERT_EQ(automation->QueryInterface(IOvAxDatabase::iid(), reinterpret_cast<void**>(&axDatabase)), S_OK);
  axDatabase->Release();
  IOvAxObject* wrong = nullptr;
  // On E_NOINTERFACE the pointer is set to null and no reference is taken, so there is nothing to
  // release.
  EXPECT_EQ(automation->QueryInterface(IOvAxObject::iid(), reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
  OvDbDatabase* found = nullptr;
  ASSERT_EQ(base->GetDatabase(&found), S_OK);
  EXPECT_EQ(found, db);
  // Deleted while automation and base still hold the COM object, which shows that it keeps an id
  // and no pointer: found goes from db to null.
  delete db;
  EXPECT_EQ(base->GetDatabase(&found), E_FAIL);
  EXPECT_EQ(found, nullptr);
  base->Release();
  automation->Release();

  // The variable still has the released address here, so the null check that follows proves the
  // call clears it before it rejects the database.
  EXPECT_EQ(OvAxGetDatabase(nullptr, nullptr, &automation), E_INVALIDARG);
  EXPECT_EQ(automation, nullptr);
}

// An automation object is a dispatch object of the same identity, with no
// members to call.
template <class Base>
void expectDispatchOfSameIdentity(IUnknown* automation) {
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(automation->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  ASSERT_NE(dispatch, nullptr);
  Base* base = nullptr;
  ASSERT_EQ(dispatch->QueryInterface(Base::iid(), reinterpret_cast<void**>(&base)), S_OK);
  // COM asks that IUnknown, reached through whichever interface, be the same pointer, so the
  // answer of the dispatch interface is compared with the pointer first handed out.
  IUnknown* identity = nullptr;
  ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, automation);
  // Starts at 7 so that the 0 expected below must have been written by the call.
  UINT count = 7;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  LPOLESTR name = const_cast<LPOLESTR>(u"Name");
  DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 1033, &id), DISP_E_UNKNOWNNAME);
  DISPPARAMS none{};
  EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 1033, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  identity->Release();
  base->Release();
  dispatch->Release();
}

TEST_F(AutomationBridge, DatabaseAndObjectAreDispatchObjects) {
  OvDbDatabase db;
  IUnknown* automation = nullptr;
  ASSERT_EQ(OvAxGetDatabase(&db, nullptr, &automation), S_OK);
  expectDispatchOfSameIdentity<IVornBaseDatabase>(automation);
  automation->Release();
  // The block table is wrapped by its id alone, without being opened; the variable is free again
  // after the Release above.
  ASSERT_EQ(OvAxGetIUnknownOfObject(&automation, db.blockTableId(), nullptr), S_OK);
  expectDispatchOfSameIdentity<IVornBaseObject>(automation);
  automation->Release();
}

TEST_F(AutomationBridge, AnObjectGivesItsIdAndCallsCanBeFailed) {
  OvDbDatabase db;
  const OvDbObjectId layout = test::addLayout(&db, u"A");
  OvDbObject* object = nullptr;
  ASSERT_EQ(ovdbOpenOvDbObject(object, layout, OvDb::kForRead), Vorn::eOK);
  IUnknown* automation = nullptr;
  ASSERT_EQ(OvAxGetIUnknownOfObject(&automation, object, nullptr), S_OK);
  // The wrapper has copied the run-time id and handle, so the layout can be closed before it is
  // asked for its id.
  object->close();
  IVornBaseObject* base = nullptr;
  ASSERT_EQ(automation->QueryInterface(IVornBaseObject::iid(), reinterpret_cast<void**>(&base)), S_OK);
  IOvAxObject* axObject = nullptr;
  ASSERT_EQ(automation->QueryInterface(IOvAxObject::iid(), reinterpret_cast<void**>(&axObject)), S_OK);
  axObject->Release();
  OvDbObjectId id;
  ASSERT_EQ(base->GetObjectId(&id), S_OK);
  EXPECT_EQ(id, layout);
  // Points the same wrapper at another object of the same database; an id from a different
  // database would give E_INVALIDARG.
  EXPECT_EQ(base->SetObjectId(db.blockTableId()), S_OK);
  ASSERT_EQ(base->GetObjectId(&id), S_OK);
  EXPECT_EQ(id, db.blockTableId());
  base->Release();
  automation->Release();

  // An injected result serves one call: the first attempt fails and leaves null, and the same call
  // right after it succeeds.
  test::failNextAutomationCall(E_ACCESSDENIED);
  EXPECT_EQ(OvAxGetIUnknownOfObject(&automation, layout, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(automation, nullptr);
  EXPECT_EQ(OvAxGetIUnknownOfObject(&automation, layout, nullptr), S_OK);
  automation->Release();
  test::failNextAutomationCall(E_FAIL);
  EXPECT_EQ(OvAxGetDatabase(&db, nullptr, &automation), E_FAIL);
  // This layout is in no database, so wrapping it gives E_FAIL by itself, the injected one being
  // used up above. With a null out pointer the argument check comes first.
  OvDbLayout loose;
  EXPECT_EQ(OvAxGetIUnknownOfObject(&automation, &loose, nullptr), E_FAIL);
  EXPECT_EQ(OvAxGetIUnknownOfObject(nullptr, &loose, nullptr), E_INVALIDARG);
}

class HostCoreModule : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The module must not be loaded yet; a reference left over from an earlier test is caught
    // here.
    ASSERT_EQ(GetModuleHandleW(OVCORE_MODULE_NAME), nullptr);
    module = LoadLibraryW((standin::win::toWindowsPath(HF_BIN_DIR) + u"\\" + OVCORE_MODULE_NAME).c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(GetModuleHandleW(OVCORE_MODULE_NAME), module);
    docManager = reinterpret_cast<OvDocManagerPtrFn>(GetProcAddress(module, OVCORE_DOC_MANAGER_PTR));
    plotState = reinterpret_cast<OvplProcessPlotStateFn>(GetProcAddress(module, OVCORE_PROCESS_PLOT_STATE));
    getEnv = reinterpret_cast<OvedGetEnvFn>(GetProcAddress(module, OVCORE_GET_ENV));
    // GetProcAddress gives null for a name that is not exported, so this stops before a test calls
    // a null pointer.
    ASSERT_TRUE(docManager && plotState && getEnv);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a failed assertion, so the module may still be null
    // here.
    if (module != nullptr) FreeLibrary(module);
    DrawingTest::TearDown();
  }
  HMODULE module = nullptr;
  OvDocManagerPtrFn docManager = nullptr;
  OvplProcessPlotStateFn plotState = nullptr;
  OvedGetEnvFn getEnv = nullptr;
};

TEST_F(HostCoreModule, DocumentsAreWalkedLockedAndUnlocked) {
  OvDbDatabase first, second;
  test::addDocument(&first, u"T:\\a.dwg");
  test::addDocument(&second, u"T:\\b.dwg");
  OvApDocManager* manager = docManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->documentCount(), 2);
  std::vector<std::u16string> names;
  // The iterator is a new object that the caller must delete; it gives the documents in the order
  // they were added.
  OvApDocumentIterator* it = manager->newOvApDocumentIterator();
  for (; !it->done(); it->step()) names.push_back(it->document()->fileName());
  delete it;
  EXPECT_EQ(names, (std::vector<std::u16string>{u"T:\\a.dwg", u"T:\\b.dwg"}));

  OvApDocument* document = manager->document(&second);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->database(), &second);
  EXPECT_EQ(manager->lockDocument(document, OvAp::kWrite, u"SheetSetupd", u"SheetSetupd", true), Vorn::eOK);
  // Refused whatever mode the default arguments give, since a document takes one lock at a time.
  EXPECT_EQ(manager->lockDocument(document), Vorn::eLockViolation);
  EXPECT_EQ(manager->unlockDocument(document), Vorn::eOK);
  EXPECT_EQ(manager->unlockDocument(document), Vorn::eNotApplicable);
  // Failed calls are not recorded: of the four calls above the second lock and the second unlock
  // failed, which leaves one lock and one unlock.
  const std::vector<test::DocumentLock> locks = test::documentLocks();
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_EQ(locks[0].fileName, u"T:\\b.dwg");
  EXPECT_EQ(locks[0].mode, 4);
  EXPECT_EQ(locks[0].globalCommand, u"SheetSetupd");
  EXPECT_EQ(locks[0].localCommand, u"SheetSetupd");
  EXPECT_TRUE(locks[0].prompt);
  EXPECT_TRUE(locks[1].unlock);
  {
    // The block ends this database's life before the count is taken again, so it goes from 3 back
    // to 2.
    OvDbDatabase closing;
    test::addDocument(&closing, u"T:\\c.dwg");
    EXPECT_EQ(manager->documentCount(), 3);
  }
  EXPECT_EQ(manager->documentCount(), 2);  // a deleted database leaves its document
  EXPECT_EQ(manager->document(nullptr), nullptr);
}

TEST_F(HostCoreModule, SettingsAndPlotState) {
  WCHAR buffer[kOvEnvBufferSize];
  EXPECT_EQ(getEnv(u"DefaultFormatForSave", buffer), kOvRtError);
  test::setSetting(u"DefaultFormatForSave", u"48");
  // Found although the case differs, because names are stored and looked up in upper case.
  ASSERT_EQ(getEnv(u"defaultformatforsave", buffer), kOvRtNorm);
  EXPECT_EQ(std::u16string(buffer), u"48");
  // Longer than the buffer: the copy stops one character short of its size, and the last place
  // takes the terminator.
  test::setSetting(u"Long", std::u16string(2000, u'x').c_str());
  ASSERT_EQ(getEnv(u"Long", buffer), kOvRtNorm);
  EXPECT_EQ(std::u16string(buffer).size(), size_t(kOvEnvBufferSize - 1));
  EXPECT_EQ(getEnv(nullptr, buffer), kOvRtError);
  test::removeSetting(u"DefaultFormatForSave");
  EXPECT_EQ(getEnv(u"DefaultFormatForSave", buffer), kOvRtError);

  EXPECT_EQ(plotState(), 0);
  test::setPlotState(1);
  EXPECT_EQ(plotState(), 1);
}

}  // namespace
