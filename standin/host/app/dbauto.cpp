// The automation bridge: COM objects for databases and their objects. They
// name their database by run-time id and their object by handle, so an
// object outliving its database answers E_FAIL instead of reaching freed
// memory. Both are dispatch objects without members.
#include "host/dbauto.h"

#include <map>

#include "host/dbdatabase.h"
#include "host/dbobject.h"
#include "standin/com/dispatchstub.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/app/drawingstate.h"

namespace {

// Hands out reference-counted COM objects that stand for a database or for one of its objects.
// They keep a run-time id, plus a handle for an object, and look the database up again when asked
// for it. Two process-wide maps support them: one finds the automation object already held for a
// database, the other counts the live object wrappers that GetObjectCount reports.
template <class Self>
class RefCounted {
 public:
  ULONG addRef() { return ++mRefs; }
  // The count is copied before the delete, because this counter is a member of the object being
  // deleted.
  ULONG release(Self* self) {
    const ULONG left = --mRefs;
    if (left == 0) delete self;
    return left;
  }

 private:
  // Starts at one, so a new object already carries its creator's reference and is handed out
  // without an AddRef.
  ULONG mRefs = 1;
};

// QueryInterface of an object answering IUnknown and First through First,
// and Second (a dispatch interface) also as IDispatch.
template <class First, class Second, class Self>
HRESULT queryTwo(Self* self, RefCounted<Self>& refs, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown is answered through First whichever interface was asked, since an object with two COM
  // bases has two IUnknown pointers and COM compares that pointer for identity.
  if (riid == IID_IUnknown || riid == First::iid()) {
    *object = static_cast<First*>(self);
  } else if (riid == Second::iid() || riid == IID_IDispatch) {
    *object = static_cast<Second*>(self);
  } else {
    return E_NOINTERFACE;
  }
  // This reference belongs to the caller, who must Release it; the E_NOINTERFACE path leaves the
  // count alone and the pointer null.
  refs.addRef();
  return S_OK;
}

class AxDatabase;
// The pointers own no reference. The constructor adds an entry and the destructor removes it, so
// an entry lasts exactly as long as its object.
std::map<int64_t, AxDatabase*>& axDatabases() {
  static std::map<int64_t, AxDatabase*> map;
  return map;
}
std::map<int64_t, long>& axObjectCounts() {
  static std::map<int64_t, long> counts;
  return counts;
}

class AxDatabase final : public IVornBaseDatabase, public standin::com::DispatchStub<IOvAxDatabase> {
 public:
  explicit AxDatabase(int64_t runtimeId) : mRuntimeId(runtimeId) { axDatabases()[runtimeId] = this; }
  ~AxDatabase() { axDatabases().erase(mRuntimeId); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return queryTwo<IVornBaseDatabase, IOvAxDatabase>(this, mRefs, riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return mRefs.addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return mRefs.release(this); }

  // Counts the AxObject wrappers alive for this run-time id, not the objects in the drawing; with
  // none, the indexing makes a zero entry.
  HRESULT STDMETHODCALLTYPE GetObjectCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = axObjectCounts()[mRuntimeId];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDatabase(OvDbDatabase** database) override {
    if (database == nullptr) return E_POINTER;
    *database = standin::host::db::liveDatabase(mRuntimeId);
    return *database != nullptr ? S_OK : E_FAIL;
  }

 private:
  int64_t mRuntimeId;
  RefCounted<AxDatabase> mRefs;
};

class AxObject final : public IVornBaseObject, public standin::com::DispatchStub<IOvAxObject> {
 public:
  AxObject(int64_t runtimeId, const OvDbHandle& handle) : mRuntimeId(runtimeId), mHandle(handle) {
    ++axObjectCounts()[mRuntimeId];
  }
  ~AxObject() {
    // The entry goes with the last wrapper: with two alive the count falls from 2 to 1 and stays,
    // then from 1 to 0 and is erased.
    if (--axObjectCounts()[mRuntimeId] == 0) axObjectCounts().erase(mRuntimeId);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return queryTwo<IVornBaseObject, IOvAxObject>(this, mRefs, riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return mRefs.addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return mRefs.release(this); }

  HRESULT STDMETHODCALLTYPE SetObjectId(const OvDbObjectId& id) override {
    // Just the handle is stored, so an id from another database is refused; its handle would later
    // be looked up in the wrong one.
    if (!id.isValid() || ovdbRuntimeId(id.database()) != mRuntimeId) return E_INVALIDARG;
    mHandle = id.handle();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetObjectId(OvDbObjectId* id) override {
    if (id == nullptr) return E_POINTER;
    *id = OvDbObjectId::kNull;
    OvDbDatabase* database = standin::host::db::liveDatabase(mRuntimeId);
    if (database == nullptr || database->getOvDbObjectId(*id, false, mHandle) != Vorn::eOK) return E_FAIL;
    return S_OK;
  }

 private:
  int64_t mRuntimeId;
  OvDbHandle mHandle;
  RefCounted<AxObject> mRefs;
};

}  // namespace

// One AxDatabase serves each run-time id: a held one is found in the map and gets another
// reference, otherwise a new one enters itself there. Either way the caller owns one reference.
HRESULT OvAxGetDatabase(OvDbDatabase* database, IDispatch*, IUnknown** automationDatabase) {
  if (automationDatabase == nullptr) return E_INVALIDARG;
  *automationDatabase = nullptr;
  if (database == nullptr) return E_INVALIDARG;
  // Taken after the argument checks, so a call with a bad argument does not use up the injected
  // failure.
  if (HRESULT injected = standin::host::db::injectedAutomationFailure(); FAILED(injected)) return injected;
  const int64_t runtimeId = ovdbRuntimeId(database);
  auto found = axDatabases().find(runtimeId);
  if (found != axDatabases().end()) {
    found->second->AddRef();
    *automationDatabase = static_cast<IVornBaseDatabase*>(found->second);
    return S_OK;
  }
  *automationDatabase = static_cast<IVornBaseDatabase*>(new AxDatabase(runtimeId));
  return S_OK;
}

// Unlike the database call, each success makes a new wrapper, so two calls for one id give two
// identities and raise the object count by two.
HRESULT OvAxGetIUnknownOfObject(IUnknown** automationObject, const OvDbObjectId& id, IDispatch*) {
  if (automationObject == nullptr) return E_INVALIDARG;
  *automationObject = nullptr;
  if (!id.isValid()) return E_INVALIDARG;
  if (HRESULT injected = standin::host::db::injectedAutomationFailure(); FAILED(injected)) return injected;
  *automationObject = static_cast<IVornBaseObject*>(new AxObject(ovdbRuntimeId(id.database()), id.handle()));
  return S_OK;
}

HRESULT OvAxGetIUnknownOfObject(IUnknown** automationObject, OvDbObject* object, IDispatch* application) {
  if (automationObject == nullptr) return E_INVALIDARG;
  *automationObject = nullptr;
  if (object == nullptr) return E_INVALIDARG;
  // An object outside a database has no id to wrap, and this answer comes before an injected
  // failure is looked at.
  if (object->database() == nullptr) return E_FAIL;
  return OvAxGetIUnknownOfObject(automationObject, object->objectId(), application);
}
