// The identity of a persisted object: its handle, its database, the object
// it stands for while bound, and the id of its owner. Object ids are made
// only by the database's object table.
#pragma once

#include <atomic>

#include "com/atlbase.h"
#include "sheetkit/database/interfaces.h"

class COvSmObjectId final : public IOvSmObjectId {
 public:
  // A new id with reference count 1, no object and no owner; the handle is
  // copied. The database is not counted.
  COvSmObjectId(IOvSmDatabase* database, BSTR handle, LONG serial);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // E_FAIL when the handle is empty (a detached id).
  HRESULT STDMETHODCALLTYPE GetHandle(BSTR* handle) override;
  HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) override;
  // S_FALSE and null while unbound.
  HRESULT STDMETHODCALLTYPE GetPersistObject(IOvSmPersist** object) override;
  // The owner id's object; S_FALSE, the out pointer untouched, without one.
  HRESULT STDMETHODCALLTYPE GetOwner(IOvSmPersist** owner) override;
  HRESULT STDMETHODCALLTYPE IsEqual(IOvSmObjectId* other, VARIANT_BOOL* equal) override;
  HRESULT STDMETHODCALLTYPE IsValid(VARIANT_BOOL* valid) override;

  virtual ~COvSmObjectId();
  // False (nothing stored) for a detached id. The owner id is counted, the
  // object is not.
  virtual bool setOwnerId(IOvSmObjectId* ownerId);
  virtual bool setObject(IOvSmPersist* object);
  // No database, handle, object, serial or owner any more.
  virtual void detach();
  virtual bool isBound() const { return object_ != nullptr; }

  BSTR handle() const { return handle_; }
  LONG serial() const { return serial_; }
  IOvSmDatabase* database() const { return database_; }
  bool isOwnedBy(IOvSmObjectId* ownerId) const { return ownerId_ == ownerId; }
  // The id takes another handle (the table moves its entry).
  void rename(BSTR handle) { handle_ = handle; }

 private:
  std::atomic<LONG> references_{1};
  IOvSmDatabase* database_;
  CComBSTR handle_;
  IOvSmPersist* object_ = nullptr;
  LONG serial_;
  CComPtr<IOvSmObjectId> ownerId_;
};

// The next serial of the process: 1 for the first id, one more for each.
LONG nextObjectIdSerial();
