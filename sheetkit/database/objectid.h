// The identity of a persisted object: its handle, its database, the object
// it stands for while bound, and the id of its owner. Object ids are made
// only by the database's object table.
#pragma once

#include <atomic>

#include "com/atlbase.h"
#include "sheetkit/database/interfaces.h"

class OvSmObjectTable;

class COvSmObjectId final : public IOvSmObjectId {
 public:
  // What the object is, as far as refreshing the sheet properties cares;
  // noted each time the id is bound.
  enum class Kind : unsigned char { other, sheet, sheetSet, propertyBag };

  // A new id with reference count 1, no object and no owner; the handle is
  // copied. The database and the table are not counted.
  COvSmObjectId(IOvSmDatabase* database, OvSmObjectTable* table, BSTR handle, LONG serial);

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
  COvSmObjectId* ownerId() const { return static_cast<COvSmObjectId*>(ownerId_.p); }
  // Whether the id has ever been the owner of another id.
  bool hasOwned() const { return hasOwned_; }
  OvSmObjectTable* table() const { return table_; }
  Kind kind() const { return kind_; }
  void setKind(Kind kind) { kind_ = kind; }
  // Whether the sheet's properties are to be looked at by the next refresh.
  bool refreshQueued() const { return refreshQueued_; }
  void setRefreshQueued(bool queued) { refreshQueued_ = queued; }
  // The id takes another handle (the table moves its entry).
  void rename(BSTR handle) { handle_ = handle; }

 private:
  std::atomic<LONG> references_{1};
  IOvSmDatabase* database_;
  OvSmObjectTable* table_;
  CComBSTR handle_;
  IOvSmPersist* object_ = nullptr;
  LONG serial_;
  CComPtr<IOvSmObjectId> ownerId_;
  Kind kind_ = Kind::other;
  bool hasOwned_ = false;
  bool refreshQueued_ = false;
};

// The next serial of the process: 1 for the first id, one more for each.
LONG nextObjectIdSerial();
