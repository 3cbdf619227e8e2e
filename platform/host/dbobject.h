// OvDbObject: the base of everything a drawing database holds. A new object
// belongs to no database and may be read and changed freely. Once added to a
// database (OvDbDatabase::addOvDbObject) the database owns it: it is reached
// through its id, opened (ovdbOpenOvDbObject) and closed (close) in pairs,
// with the host's rules: several readers or one writer at a time, writes only
// while open for write, erased objects opened only on request.
#pragma once

#include <cstddef>
#include <new>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/gidrawable.h"
#include "host/ovdb.h"

class OvDbAuditInfo;
class OvDbDwgFiler;
class OvDbDxfFiler;
class OvDbEntity;
class OvDbObjectAccess;

class OvDbObject : public OvGiDrawable {
  OVRX_DECLARE_MEMBERS(OvDbObject);

  ~OvDbObject() override;

  OvDbObjectId objectId() const;
  OvDbObjectId id() const override { return objectId(); }
  bool isPersistent() const override { return !objectId().isNull(); }
  OvDbObjectId ownerId() const { return mOwnerId; }
  Vorn::ErrorStatus setOwnerId(const OvDbObjectId& ownerId);
  // The null handle for an object in no database.
  Vorn::ErrorStatus getOvDbHandle(OvDbHandle& handle) const;
  OvDbDatabase* database() const;
  // The object's extension dictionary (a dictionary it owns); the null id
  // when it has none. createExtensionDictionary makes it (open for write,
  // in a database): eAlreadyInDB when it exists (the id stays), eNotOpenForWrite, eNoDatabase.
  OvDbObjectId extensionDictionary() const { return mExtensionDictionary; }
  Vorn::ErrorStatus createExtensionDictionary();

  bool isReadEnabled() const;
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const;
  bool isErased() const;

  // eOK when the object may be read (always for an object in no database);
  // eNotOpenForRead otherwise.
  Vorn::ErrorStatus assertReadEnabled() const;
  // eOK when the object may be changed (open for write, or in no database);
  // eNotOpenForWrite otherwise. Callers leave the object unchanged on failure.
  Vorn::ErrorStatus assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
  Vorn::ErrorStatus assertNotifyEnabled() const;

  // Ends one open: the write open, else one read open, else one notify open.
  // eOK for an object in no database (nothing to close).
  Vorn::ErrorStatus close();
  // From read to write: eOK when this is the only reader, eHadMultipleReaders
  // otherwise; eWasOpenForWrite when already open for write.
  Vorn::ErrorStatus upgradeOpen();
  Vorn::ErrorStatus downgradeOpen();

  // Erases (or with false unerases) the object; it must be open for write.
  // eWasErased / eWasNotErased when already in that state, eNoDatabase for an
  // object in no database.
  Vorn::ErrorStatus erase(bool erasing = true);

  // Copies another object of the same class through a copy filer (its
  // dwgOutFields, then this object's dwgInFields), so clone() gives a copy in
  // no database. eWrongObjectType for another class.
  Vorn::ErrorStatus copyFrom(const OvRxObject* other) override;

  // Whole-object filing: the DXF forms add the object's leading group 0 with
  // its class's DXF name.
  Vorn::ErrorStatus dwgOut(OvDbDwgFiler* filer) const;
  Vorn::ErrorStatus dwgIn(OvDbDwgFiler* filer);
  Vorn::ErrorStatus dxfOut(OvDbDxfFiler* filer) const;
  Vorn::ErrorStatus dxfIn(OvDbDxfFiler* filer);

  // The object's fields. The base files the owner (DWG) and the handle and
  // owner handle (DXF groups 5 and 330). A null filer gives eNullObjectPointer.
  virtual Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer);
  virtual Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const;
  virtual Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer);
  virtual Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const;

  // Checks the object's data; the base finds nothing. eInvalidInput for null.
  virtual Vorn::ErrorStatus audit(OvDbAuditInfo* auditInfo);
  // Called before a save in an older format: an object may name a
  // replacement. The base names none.
  virtual Vorn::ErrorStatus decomposeForSave(OvDb::OvDbDwgVersion version, OvDbObject*& replaceObject,
                                             OvDbObjectId& replaceId, int& exchangeXData);

  // Database objects come from the database library's heap: a new-expression
  // gives null when it has no memory.
  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }

 protected:
  OvDbObject();
  OvDbObject(const OvDbObject&) = delete;
  OvDbObject& operator=(const OvDbObject&) = delete;

 private:
  friend class OvDbObjectAccess;  // the database's bookkeeping

  OvDbStub* mStub = nullptr;
  OvDbObjectId mOwnerId;
  OvDbObjectId mExtensionDictionary;
  int mReaders = 0;
  int mNotifiers = 0;
  bool mWriting = false;
};

// Opens the object with that id. Statuses: eNullObjectId, eUnknownHandle (an
// id whose object is gone), eWasErased (unless openErased), eWasOpenForWrite,
// eWasOpenForRead (write asked while readers hold it), eAtMaxReaders.
Vorn::ErrorStatus ovdbOpenOvDbObject(OvDbObject*& object, const OvDbObjectId& id, OvDb::OpenMode mode,
                                     bool openErased = false);
// The same for an entity; eNotAnEntity (and nothing opened) for another object.
Vorn::ErrorStatus ovdbOpenOvDbEntity(OvDbEntity*& entity, const OvDbObjectId& id, OvDb::OpenMode mode,
                                     bool openErased = false);

// Opens as T; eNotThatKindOfClass (and nothing opened) for another class.
template <class T>
Vorn::ErrorStatus ovdbOpenObject(T*& object, const OvDbObjectId& id, OvDb::OpenMode mode, bool openErased = false) {
  object = nullptr;
  OvDbObject* opened = nullptr;
  Vorn::ErrorStatus status = ovdbOpenOvDbObject(opened, id, mode, openErased);
  if (status != Vorn::eOK) return status;
  T* typed = T::cast(opened);
  if (typed == nullptr) {
    opened->close();
    return Vorn::eNotThatKindOfClass;
  }
  object = typed;
  return Vorn::eOK;
}
