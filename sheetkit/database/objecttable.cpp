#include "sheetkit/database/objecttable.h"

#include "com/objbase.h"
#include "sheetkit/database/objectid.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"

using ovsm::check;
using ovsm::fail;
using ovsm::guarded;

CComBSTR newObjectHandle() {
  GUID guid;
  check(CoCreateGuid(&guid));
  CComBSTR handle;
  handle.Attach(ovsm::guidToGText(guid));
  if (!handle) fail(E_OUTOFMEMORY);
  return handle;
}

OvSmObjectTable::OvSmObjectTable(IOvSmDatabase* database) : database_(database) {}

OvSmObjectTable::~OvSmObjectTable() { clear(); }

OvSmObjectTable::Ids::iterator OvSmObjectTable::locate(BSTR handle) {
  auto found = index_.find(ovsm::equalityKey(handle));
  return found == index_.end() ? ids_.end() : found->second;
}

// Only called for a handle not in the table. Handles read from a file or
// made new mostly sort after the last one: the hint makes that one compare.
void OvSmObjectTable::insertId(const CComBSTR& handle, COvSmObjectId* id) {
  auto entry = ids_.emplace_hint(ids_.end(), handle, id);
  if (entry->second != id) return;
  index_.emplace(ovsm::equalityKey(entry->first.m_str), entry);
  held_.insert(id);
}

OvSmObjectTable::Ids::iterator OvSmObjectTable::eraseId(Ids::iterator entry) {
  index_.erase(ovsm::equalityKey(entry->first.m_str));
  held_.erase(entry->second);
  return ids_.erase(entry);
}

HRESULT OvSmObjectTable::createObjectId(BSTR handle, bool foreignLoad, LONG* serial, IOvSmObjectId** id) {
  if (!serial || !id) return E_POINTER;
  *serial = 0;
  *id = nullptr;
  return guarded([&] {
    CComBSTR key(handle ? CComBSTR(SysStringLen(handle), handle) : CComBSTR());
    if (key.Length() > 0 && foreignLoad) {
      auto mapped = remap_.find(key.m_str);
      if (mapped != remap_.end()) {
        key = mapped->second;
      } else {
        CComBSTR fresh = newObjectHandle();
        remap_.emplace(key, fresh);
        if (ownHandle_.Length() > 0 && ovsm::bstrEqual(key, ownHandle_)) check(changeObjectHandle(key, fresh));
        key = fresh;
      }
    } else if (key.Length() == 0) {
      key = newObjectHandle();
    }
    COvSmObjectId* found;
    auto entry = locate(key.m_str);
    if (entry == ids_.end()) {
      found = new COvSmObjectId(database_, key, nextObjectIdSerial());
      insertId(key, found);
    } else if (entry->second->isBound()) {
      return E_INVALIDARG;
    } else {
      found = entry->second;
    }
    *serial = found->serial();
    return found->QueryInterface(IID_PPV_ARGS(id));
  });
}

// An id the table holds is held under its own handle, which is never empty:
// looking the id up by identity answers as looking up its handle and
// comparing the entry's id does.
COvSmObjectId* OvSmObjectTable::findObjectIdOf(IOvSmPersist* object) {
  if (!object) fail(E_POINTER);
  CComPtr<IOvSmObjectId> id;
  if (FAILED(object->GetObjectId(&id)) || !id) fail(E_POINTER);
  if (!held_.count(id.p)) fail(E_FAIL);
  auto* held = static_cast<COvSmObjectId*>(id.p);
  if (held->database() != database_) fail(E_FAIL);
  return held;
}

HRESULT OvSmObjectTable::setObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) {
  return guarded([&] {
    COvSmObjectId* id = findObjectIdOf(object);
    if (id->serial() != serial) return E_INVALIDARG;
    COvSmObjectId* ownerId = owner ? findObjectIdOf(owner) : nullptr;
    id->setOwnerId(ownerId);
    // The database heads the tree: taking no owner does not unbind it.
    bool bind = ownerId ? ownerId->isBound() : ovsm::sameObject(object, database_);
    bindSubtree(object, id, bind);
    return S_OK;
  });
}

void OvSmObjectTable::bindObjectTree(IOvSmPersist* object, bool bind) {
  bindSubtree(object, findObjectIdOf(object), bind);
}

void OvSmObjectTable::bindSubtree(IOvSmPersist* object, COvSmObjectId* id, bool bind) {
  if (id->isBound() == bind) return;
  id->setObject(bind ? object : nullptr);
  if (bind && CComQIPtr<IOvSmSheet>(object)) sheets_.insert_or_assign(sheets_.end(), CComBSTR(id->handle()), id);
  SAFEARRAY* children = nullptr;
  check(object->GetChildObjects(&children));
  if (!children) return;
  struct Destroy {
    SAFEARRAY* array;
    ~Destroy() { SafeArrayDestroy(array); }
  } destroy{children};
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(children, 1, &lower);
  SafeArrayGetUBound(children, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    CComPtr<IUnknown> child;
    check(SafeArrayGetElement(children, &i, &child.p));
    CComPtr<IOvSmPersist> persist;
    if (!child || FAILED(child->QueryInterface(IID_PPV_ARGS(&persist))) || !persist) fail(E_POINTER);
    bindObjectTree(persist, bind);
  }
}

HRESULT OvSmObjectTable::findObject(BSTR handle, IOvSmPersist** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (SysStringLen(handle) == 0) return E_POINTER;
  auto entry = locate(handle);
  if (entry == ids_.end()) return E_FAIL;
  CComPtr<IOvSmObjectId> id;
  HRESULT hr = entry->second->QueryInterface(IID_PPV_ARGS(&id));
  if (FAILED(hr)) return hr;
  return id->GetPersistObject(object);
}

HRESULT OvSmObjectTable::changeObjectHandle(BSTR oldHandle, BSTR newHandle) {
  if (SysStringLen(oldHandle) == 0 || SysStringLen(newHandle) == 0) return E_POINTER;
  return guarded([&] {
    if (ovsm::bstrEqual(oldHandle, newHandle)) return S_OK;
    auto entry = locate(oldHandle);
    if (entry == ids_.end()) return E_FAIL;
    COvSmObjectId* id = entry->second;
    CComBSTR key(SysStringLen(newHandle), newHandle);
    id->rename(key);
    eraseId(entry);
    auto taken = locate(key.m_str);
    if (taken != ids_.end()) {
      detachAndRelease(taken->second);
      eraseId(taken);
    }
    insertId(key, id);
    auto sheet = sheets_.find(oldHandle);
    if (sheet != sheets_.end() && sheet->second == id) {
      sheets_.erase(sheet);
      sheets_.insert_or_assign(key, id);
    }
    if (!ovsm::bstrEqual(ownHandle_, key)) ownHandle_ = key;
    return S_OK;
  });
}

void OvSmObjectTable::detachAndRelease(COvSmObjectId* id) {
  if (!id) return;
  id->detach();
  id->Release();
}

void OvSmObjectTable::purgeUnbound() {
  for (auto entry = ids_.begin(); entry != ids_.end();) {
    if (entry->second && entry->second->isBound()) {
      ++entry;
      continue;
    }
    detachAndRelease(entry->second);
    entry = eraseId(entry);
  }
}

void OvSmObjectTable::forgetOwnersAndObjects() {
  for (auto& [handle, id] : ids_) {
    id->setOwnerId(nullptr);
    id->setObject(nullptr);
  }
}

void OvSmObjectTable::clear() {
  index_.clear();
  held_.clear();
  sheets_.clear();
  auto ids = std::move(ids_);
  ids_.clear();
  for (auto& [handle, id] : ids) detachAndRelease(id);
  remap_.clear();
}

std::vector<CComPtr<IOvSmObjectId>> OvSmObjectTable::snapshot() const {
  std::vector<CComPtr<IOvSmObjectId>> ids;
  ids.reserve(ids_.size());
  for (const auto& [handle, id] : ids_) ids.emplace_back(id);
  return ids;
}

std::vector<CComPtr<IOvSmObjectId>> OvSmObjectTable::sheetSnapshot() {
  std::vector<CComPtr<IOvSmObjectId>> ids;
  ids.reserve(sheets_.size());
  for (auto entry = sheets_.begin(); entry != sheets_.end();) {
    // The pointer is compared before it is used: a stale one may be gone.
    auto held = locate(entry->first.m_str);
    if (held == ids_.end() || held->second != entry->second) {
      entry = sheets_.erase(entry);
      continue;
    }
    ids.emplace_back(entry->second);
    ++entry;
  }
  return ids;
}
