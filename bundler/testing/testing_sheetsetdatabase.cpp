// The failing sheet-set databases double: a class object registered in
// place of the sheet-set manager's, a delegating manager and delegating
// databases.
#include "bundler/testing/testing_sheetsetdatabase.h"

#include <atomic>
#include <mutex>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/server/interfaces.h"
#include "standin/com/testing.h"

namespace bundler::test {

// Puts a delegating manager in place of the real sheet-set manager, so that chosen database calls
// can be made to fail while the rest reach the real objects. The constructor fetches the real
// factory, creates one real manager through it and registers a factory that hands out the
// delegating one; the destructor registers the real factory again. The manager wraps databases
// returned directly by its create, open, find and lookup calls. The wrappers share one state with
// the double, so a failure code set later also affects databases that are already open.
struct FailingSheetSetDatabases::State {
  mutable std::mutex mutex;
  // Only failure codes have an effect: the wrappers test them with FAILED, so S_OK or another
  // success code lets the call through.
  HRESULT getFileName = S_OK, lock = S_OK, unlock = S_OK;
  int lockCalls = 0;
  // One entry for each Unlock call, true for a commit, including calls that were then made to
  // fail.
  std::vector<bool> unlockCommits;
};

namespace {

using State = FailingSheetSetDatabases::State;

// Counting for objects of this file.
template <class Base>
class Counted : public Base {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mCount;
    if (left == 0) delete this;
    return left;
  }
  // Must be virtual, since Release deletes through this class and the derived ones hold COM
  // pointers that have to be released.
  virtual ~Counted() = default;

 private:
  // Starts at one, so a creator takes that reference over, by Attach or by handing the pointer on,
  // and does not add another.
  std::atomic<ULONG> mCount{1};
};

// The private id a wrapper answers with itself, so that the manager can
// hand the real database on.
constexpr IID kWrapperIid = hf::guid("0B6C7F3E-5A3C-4C1B-9E27-6D6F1B8E2A11");

// Stands in front of a real database. GetFileName, Lock and Unlock look at the failure codes
// first; the methods made by the macro below go straight through.
class Database final : public Counted<IOvSmDatabase> {
 public:
  Database(IOvSmDatabase* real, std::shared_ptr<State> state) : mReal(real), mState(std::move(state)) {}
  // Borrowed, with no reference added: valid only while the wrapper lives.
  IOvSmDatabase* real() const { return mReal; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // The wrapper answers its own interface and the bases of it itself, so moving between them
    // keeps the caller on the wrapper.
    if (iid == kWrapperIid || iid == iid_of<IUnknown>() || iid == iid_of<IOvSmPersist>() ||
        iid == iid_of<IOvSmComponent>() || iid == iid_of<IOvSmDatabase>()) {
      *out = static_cast<IOvSmDatabase*>(this);
      AddRef();
      return S_OK;
    }
    // An interface obtained here belongs to the real object, and calls through it bypass the
    // failure codes.
    return mReal->QueryInterface(iid, out);
  }

  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* fileName) override {
    const HRESULT hr = failure(&State::getFileName);
    return FAILED(hr) ? hr : mReal->GetFileName(fileName);
  }
  HRESULT STDMETHODCALLTYPE Lock(IUnknown* holder) override {
    {
      // Counted before the failure check, so refused attempts show as well. The scope has to end
      // first, because failure() locks the same non-recursive mutex.
      std::lock_guard lock(mState->mutex);
      ++mState->lockCalls;
    }
    const HRESULT hr = failure(&State::lock);
    return FAILED(hr) ? hr : mReal->Lock(holder);
  }
  HRESULT STDMETHODCALLTYPE Unlock(IUnknown* holder, VARIANT_BOOL commit) override {
    {
      std::lock_guard lock(mState->mutex);
      // Any nonzero commit value is recorded as true.
      mState->unlockCommits.push_back(commit != VARIANT_FALSE);
    }
    const HRESULT hr = failure(&State::unlock);
    // After a forced failure the real Unlock is not called, so the real database keeps whatever
    // lock it had.
    return FAILED(hr) ? hr : mReal->Unlock(holder, commit);
  }

// Params and Args are passed with their parentheses, so commas inside them do not split the
// macro's arguments. Results come back as the real database gives them: a database from
// GetDatabase, for example, is not wrapped.
#define BUNDLER_FORWARD(Name, Params, Args) \
  HRESULT STDMETHODCALLTYPE Name Params override { return mReal->Name Args; }
  // IOvSmPersist
  BUNDLER_FORWARD(GetClassID, (GUID* id), (id))
  BUNDLER_FORWARD(GetIsDirty, (VARIANT_BOOL* dirty), (dirty))
  BUNDLER_FORWARD(Load, (IOvSmFiler* filer), (filer))
  BUNDLER_FORWARD(Save, (IOvSmFiler* filer), (filer))
  BUNDLER_FORWARD(GetTypeName, (BSTR* name), (name))
  BUNDLER_FORWARD(InitNew, (IOvSmPersist* owner), (owner))
  BUNDLER_FORWARD(GetOwner, (IOvSmPersist** owner), (owner))
  BUNDLER_FORWARD(SetOwner, (IOvSmPersist* owner), (owner))
  BUNDLER_FORWARD(GetDatabase, (IOvSmDatabase** database), (database))
  BUNDLER_FORWARD(GetObjectId, (IOvSmObjectId** id), (id))
  BUNDLER_FORWARD(Clear, (), ())
  BUNDLER_FORWARD(GetChildObjects, (SAFEARRAY** children), (children))
  // IOvSmComponent
  BUNDLER_FORWARD(GetName, (BSTR* name), (name))
  BUNDLER_FORWARD(SetName, (BSTR name), (name))
  BUNDLER_FORWARD(GetDesc, (BSTR* description), (description))
  BUNDLER_FORWARD(SetDesc, (BSTR description), (description))
  BUNDLER_FORWARD(GetCustomPropertyBag, (IOvSmCustomPropertyBag** bag), (bag))
  // IOvSmDatabase
  BUNDLER_FORWARD(LoadFromFile, (BSTR fileName), (fileName))
  BUNDLER_FORWARD(SetFileName, (BSTR fileName), (fileName))
  BUNDLER_FORWARD(GetSecondFileName, (BSTR* fileName), (fileName))
  BUNDLER_FORWARD(GetSheetSet, (IOvSmSheetSet** sheetSet), (sheetSet))
  BUNDLER_FORWARD(GetLockStatus, (LONG* status), (status))
  BUNDLER_FORWARD(GetLockOwner, (BSTR* user, BSTR* machine), (user, machine))
  BUNDLER_FORWARD(CreateObjectId, (BSTR handle, LONG* serial, IOvSmObjectId** id), (handle, serial, id))
  BUNDLER_FORWARD(SetObjectOwner, (LONG serial, IOvSmPersist* object, IOvSmPersist* owner), (serial, object, owner))
  BUNDLER_FORWARD(GetEnumerator, (IOvSmEnumPersist** enumerator), (enumerator))
  BUNDLER_FORWARD(RegisterEventSink, (IOvSmEvents* sink, LONG* cookie), (sink, cookie))
  BUNDLER_FORWARD(UnregisterEventSink, (LONG cookie), (cookie))
  BUNDLER_FORWARD(NotifyEventSinks, (LONG eventCode, IUnknown* object), (eventCode, object))
  BUNDLER_FORWARD(FindObject, (BSTR handle, IOvSmPersist** object), (handle, object))
  BUNDLER_FORWARD(GetDrawingObjectHandles, (IUnknown* drawingObject, SAFEARRAY** references),
                  (drawingObject, references))
  BUNDLER_FORWARD(UpdateDrawingLinks, (), ())
  BUNDLER_FORWARD(GetSuppressLinkRefresh, (VARIANT_BOOL* suppress), (suppress))
  BUNDLER_FORWARD(SetSuppressLinkRefresh, (), ())
  BUNDLER_FORWARD(GetDbVersion, (BSTR* version), (version))

 private:
  // The member pointer selects the code to read: failure(&State::lock) returns the one set by
  // failLock. It is copied under the lock, and the real call is made after the lock is released.
  HRESULT failure(HRESULT State::*which) const {
    std::lock_guard lock(mState->mutex);
    return (*mState).*which;
  }

  CComPtr<IOvSmDatabase> mReal;
  std::shared_ptr<State> mState;
};

// A wrapper for a database the real manager handed out (null stays null).
void wrap(IOvSmDatabase** database, const std::shared_ptr<State>& state) {
  // Covers a caller that passed no out pointer and a successful call that found no database.
  if (database == nullptr || *database == nullptr) return;
  IOvSmDatabase* real = *database;
  *database = new Database(real, state);
  // The wrapper took its own reference in its constructor, so the one that came from the manager
  // is dropped here. Releasing earlier could destroy the database before it was wrapped. The
  // caller receives the wrapper's initial reference instead.
  real->Release();
}

// The real database behind a wrapper; any other database as it is.
IOvSmDatabase* unwrapped(IOvSmDatabase* database) {
  if (database == nullptr) return nullptr;
  CComPtr<IUnknown> wrapper;
  // A wrapper answers this id with itself; a database that does not know it is returned unchanged.
  if (FAILED(database->QueryInterface(kWrapperIid, reinterpret_cast<void**>(&wrapper))) || !wrapper) return database;
  // The casts retrace the way the wrapper's QueryInterface stored the pointer. The queried
  // reference ends on return, but the caller's own keeps the wrapper, and with it the real
  // database, alive.
  return static_cast<Database*>(static_cast<IOvSmDatabase*>(wrapper.p))->real();
}

// Forwards every call to the real manager and changes only the databases that pass through:
// wrapped on the way out, unwrapped on the way in.
class Manager final : public Counted<IOvSmSheetSetMgr> {
 public:
  Manager(IOvSmSheetSetMgr* real, std::shared_ptr<State> state) : mReal(real), mState(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == iid_of<IUnknown>() || iid == iid_of<IOvSmSheetSetMgr>()) {
      *out = static_cast<IOvSmSheetSetMgr*>(this);
      AddRef();
      return S_OK;
    }
    return mReal->QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR fileName, BSTR templateFile, VARIANT_BOOL overwrite,
                                           IOvSmDatabase** database) override {
    const HRESULT hr = mReal->CreateDatabase(fileName, templateFile, overwrite, database);
    // Wrapped only on success, since after a failure the out pointer need not hold a database.
    if (SUCCEEDED(hr)) wrap(database, mState);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR fileName, VARIANT_BOOL failIfLoaded, IOvSmDatabase** database) override {
    const HRESULT hr = mReal->OpenDatabase(fileName, failIfLoaded, database);
    if (SUCCEEDED(hr)) wrap(database, mState);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE FindLoadedDatabase(BSTR fileName, IOvSmDatabase** database) override {
    const HRESULT hr = mReal->FindLoadedDatabase(fileName, database);
    // Each successful call makes a new wrapper, so two lookups of one loaded database give
    // different pointers. Tests should not compare databases by address.
    if (SUCCEEDED(hr)) wrap(database, mState);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE CloseAll() override { return mReal->CloseAll(); }
  HRESULT STDMETHODCALLTYPE CloseDatabase(IOvSmDatabase* database) override {
    // The real manager gets its own database back, because it knows nothing of the wrapper.
    return mReal->CloseDatabase(unwrapped(database));
  }
  HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents* sink, LONG* cookie) override {
    return mReal->RegisterEventSink(sink, cookie);
  }
  HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG cookie) override { return mReal->UnregisterEventSink(cookie); }
  HRESULT STDMETHODCALLTYPE GetParentSheetSet(BSTR drawingFile, BSTR sheetTitle, IOvSmSheetSet** sheetSet,
                                              IOvSmDatabase** database) override {
    const HRESULT hr = mReal->GetParentSheetSet(drawingFile, sheetTitle, sheetSet, database);
    // Only the database is wrapped. The sheet set is passed on as it came, so calls made through
    // it reach the real objects directly.
    if (SUCCEEDED(hr)) wrap(database, mState);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetSheetFromLayout(IUnknown* layout, IOvSmSheet** sheet,
                                               IOvSmDatabase** database) override {
    const HRESULT hr = mReal->GetSheetFromLayout(layout, sheet, database);
    if (SUCCEEDED(hr)) wrap(database, mState);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetDatabaseEnumerator(IOvSmEnumDatabase** enumerator) override {
    // Databases taken from this enumerator are the real ones, and the failure codes do not reach
    // them.
    return mReal->GetDatabaseEnumerator(enumerator);
  }

 private:
  CComPtr<IOvSmSheetSetMgr> mReal;
  std::shared_ptr<State> mState;
};

// Hands out the one delegating manager.
class Factory final : public Counted<IClassFactory> {
 public:
  explicit Factory(IOvSmSheetSetMgr* manager) : mManager(manager) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != iid_of<IUnknown>() && iid != iid_of<IClassFactory>()) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // No new manager is made: each creation adds a reference to the same one, so all clients share
    // it.
    return mManager->QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  CComPtr<IOvSmSheetSetMgr> mManager;
};

// The manager's ProgID as the sheet-set component registers it.
constexpr const char16_t* kManagerProgId = u"Sheetkit.OvSmSheetSetMgr.1";

}  // namespace

FailingSheetSetDatabases::FailingSheetSetDatabases() : mState(std::make_shared<State>()) {
  CComPtr<IClassFactory> real;
  // Has to run before the registration below, while the class id still leads to the real factory.
  // If this or the creation of the manager fails, nothing is registered and installed() stays
  // false.
  if (FAILED(CoGetClassObject(CLSID_OvSmSheetSetMgr, CLSCTX_INPROC_SERVER, nullptr, iid_of<IClassFactory>(),
                              reinterpret_cast<void**>(&real))) ||
      !real) {
    return;
  }
  CComPtr<IOvSmSheetSetMgr> manager;
  if (FAILED(real->CreateInstance(nullptr, iid_of<IOvSmSheetSetMgr>(), reinterpret_cast<void**>(&manager))) ||
      !manager) {
    return;
  }
  CComPtr<IOvSmSheetSetMgr> delegating;
  // Attach takes over the initial count of one. A plain assignment would add a second reference
  // and the manager would never be freed.
  delegating.Attach(new Manager(manager, mState));
  CComPtr<IClassFactory> factory;
  factory.Attach(new Factory(delegating));
  standin::com::test::registerClassObject(CLSID_OvSmSheetSetMgr, kManagerProgId, factory);
  // The reference moves to a raw member, which the destructor releases after putting the factory
  // back.
  mRealFactory = real.Detach();
  mInstalled = true;
}

FailingSheetSetDatabases::~FailingSheetSetDatabases() {
  // Without an installation there is no replacement to undo and no real factory to release.
  if (!mInstalled) return;
  // Registers the real factory under the same class id, so later creations get it again. Managers
  // and databases already handed out keep delegating, with the state kept alive by their own
  // share.
  standin::com::test::registerClassObject(CLSID_OvSmSheetSetMgr, kManagerProgId, mRealFactory);
  mRealFactory->Release();
}

bool FailingSheetSetDatabases::installed() const { return mInstalled; }

void FailingSheetSetDatabases::failGetFileName(HRESULT hr) {
  // Takes effect from the next call on any wrapper, and setting S_OK ends the failure.
  std::lock_guard lock(mState->mutex);
  mState->getFileName = hr;
}
void FailingSheetSetDatabases::failLock(HRESULT hr) {
  std::lock_guard lock(mState->mutex);
  mState->lock = hr;
}
void FailingSheetSetDatabases::failUnlock(HRESULT hr) {
  std::lock_guard lock(mState->mutex);
  mState->unlock = hr;
}
int FailingSheetSetDatabases::lockCalls() const {
  // Includes the Lock calls that were made to fail.
  std::lock_guard lock(mState->mutex);
  return mState->lockCalls;
}
std::vector<bool> FailingSheetSetDatabases::unlockCommits() const {
  std::lock_guard lock(mState->mutex);
  return mState->unlockCommits;
}

}  // namespace bundler::test
