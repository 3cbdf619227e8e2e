/*
 * Gives a persisted object an identity that callers can keep while the object is bound, unbound or
 * gone. The id counts its owner's id but neither the object nor the database, so these pointers
 * must be cleared through setObject or detach before what they point at ends. A detached id stays
 * alive for whoever still holds a reference, and its getters then answer with a failure or
 * S_FALSE.
 */
#include "sheetkit/database/objectid.h"

#include "sheetkit/persistence/bstr_order.h"

namespace {
LONG lastSerial = 0;
}

// Counting before returning keeps 0 free, the serial of a detached id.
LONG nextObjectIdSerial() { return ++lastSerial; }

COvSmObjectId::COvSmObjectId(IOvSmDatabase* database, OvSmObjectTable* table, BSTR handle, LONG serial)
    : database_(database), table_(table), handle_(handle), serial_(serial) {}

COvSmObjectId::~COvSmObjectId() { detach(); }

HRESULT COvSmObjectId::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid_of<IOvSmObjectId>())) return E_NOINTERFACE;
  *ppv = static_cast<IOvSmObjectId*>(this);
  AddRef();
  return S_OK;
}

ULONG COvSmObjectId::AddRef() { return static_cast<ULONG>(++references_); }

ULONG COvSmObjectId::Release() {
  // The count is kept in a local because the member is gone after the delete.
  LONG count = --references_;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT COvSmObjectId::GetHandle(BSTR* handle) {
  if (!handle) return E_POINTER;
  *handle = nullptr;
  if (handle_.Length() == 0) return E_FAIL;
  return handle_.CopyTo(handle);
}

HRESULT COvSmObjectId::GetDatabase(IOvSmDatabase** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (!database_) return E_POINTER;
  return database_->QueryInterface(IID_PPV_ARGS(database));
}

HRESULT COvSmObjectId::GetPersistObject(IOvSmPersist** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!object_) return S_FALSE;
  return object_->QueryInterface(IID_PPV_ARGS(object));
}

HRESULT COvSmObjectId::GetOwner(IOvSmPersist** owner) {
  if (!ownerId_) return S_FALSE;
  // An owner that is itself unbound gives S_FALSE and a null pointer.
  return ownerId_->GetPersistObject(owner);
}

HRESULT COvSmObjectId::IsEqual(IOvSmObjectId* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  *equal = ovsm::sameObject(this, other) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT COvSmObjectId::IsValid(VARIANT_BOOL* valid) {
  if (!valid) return E_POINTER;
  *valid = isBound() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Null takes the owner away, but hasOwned_ of the former owner stays set.
bool COvSmObjectId::setOwnerId(IOvSmObjectId* ownerId) {
  if (handle_.Length() == 0 || !database_) return false;
  ownerId_ = ownerId;
  // Every id is made by an object table.
  if (ownerId) static_cast<COvSmObjectId*>(ownerId)->hasOwned_ = true;
  return true;
}

bool COvSmObjectId::setObject(IOvSmPersist* object) {
  if (handle_.Length() == 0 || !database_) return false;
  object_ = object;
  return true;
}

void COvSmObjectId::detach() {
  database_ = nullptr;
  table_ = nullptr;
  handle_.Empty();
  object_ = nullptr;
  serial_ = 0;
  // This may be the last reference to the owner's id and destroy it.
  ownerId_.Release();
}
