/*
 * Tracks who has an object open and files the data common to all database objects. An object in a
 * database is tied to a stub that carries its handle, database and erased flag; one without a stub
 * belongs to no database and counts as open for read and write. Opening goes from an id through
 * its stub to OvDbObjectAccess::open, and close, upgradeOpen and downgradeOpen then move the same
 * writer flag and counters. The filing methods check that state before touching a field, and
 * copyFrom joins the DWG pair through a memory filer.
 */
#include "host/dbobject.h"

#include "host/dbaudit.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbentity.h"
#include "host/dbfiler.h"
#include "host/rxclass.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/filing/dxfitems.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/rx/testing_ledger.h"

namespace {
// Used both to write the group and to recognise it on reading, so the two directions cannot drift
// apart.
constexpr int kDxfExtensionDictionary = 360;
// The host's limit of simultaneous readers of one object.
constexpr int kMaxReaders = 256;
}  // namespace

STANDIN_DB_NO_CONS_MEMBERS(OvDbObject, OvGiDrawable)

OvDbAuditInfo::~OvDbAuditInfo() = default;

OvDbObject::OvDbObject() = default;

// The stub can outlive the object. Clearing its pointer makes a later open by id return
// eUnknownHandle instead of reaching freed memory.
OvDbObject::~OvDbObject() {
  if (mStub != nullptr) mStub->object = nullptr;
  standin::host::db::dropRoundTripSections(this);
}

OvDbObjectId OvDbObject::objectId() const { return OvDbObjectId(mStub); }

Vorn::ErrorStatus OvDbObject::setOwnerId(const OvDbObjectId& ownerId) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mOwnerId = ownerId;
  return Vorn::eOK;
}

// An object in no database yields a default handle and still eOK, so the status does not tell
// whether a handle was assigned.
Vorn::ErrorStatus OvDbObject::getOvDbHandle(OvDbHandle& handle) const {
  handle = mStub != nullptr ? mStub->handle : OvDbHandle();
  return Vorn::eOK;
}

OvDbDatabase* OvDbObject::database() const { return mStub != nullptr ? mStub->database : nullptr; }

// Every open mode permits reading, notify included. Without a stub there is no open state to
// respect.
bool OvDbObject::isReadEnabled() const { return mStub == nullptr || mWriting || mReaders > 0 || mNotifiers > 0; }

bool OvDbObject::isWriteEnabled() const { return mStub == nullptr || mWriting; }

// Unlike the read and write checks, this is false for an object in no database.
bool OvDbObject::isNotifyEnabled() const { return mStub != nullptr && mNotifiers > 0; }

bool OvDbObject::isErased() const { return mStub != nullptr && mStub->erased; }

Vorn::ErrorStatus OvDbObject::assertReadEnabled() const { return isReadEnabled() ? Vorn::eOK : Vorn::eNotOpenForRead; }

// Only a check: both flags are ignored and the open state stays as it is.
Vorn::ErrorStatus OvDbObject::assertWriteEnabled(bool, bool) {
  return isWriteEnabled() ? Vorn::eOK : Vorn::eNotOpenForWrite;
}

Vorn::ErrorStatus OvDbObject::assertNotifyEnabled() const {
  return isNotifyEnabled() ? Vorn::eOK : Vorn::eNotOpenForWrite;
}

// Undoes one open, looking for the writer first, then a reader, then a notifier. With two readers
// and one notifier, two calls release the readers, the third the notifier, and a fourth returns
// eNotOpenForRead.
Vorn::ErrorStatus OvDbObject::close() {
  if (mStub == nullptr) return Vorn::eOK;
  if (mWriting) {
    mWriting = false;
  } else if (mReaders > 0) {
    --mReaders;
  } else if (mNotifiers > 0) {
    --mNotifiers;
  } else {
    return Vorn::eNotOpenForRead;
  }
  return Vorn::eOK;
}

// Turns the sole reader into the writer, so one close() still ends the open. With two readers it
// refuses and changes nothing, as the other reader would see the object change under it.
Vorn::ErrorStatus OvDbObject::upgradeOpen() {
  if (mStub == nullptr) return Vorn::eOK;
  if (mWriting) return Vorn::eWasOpenForWrite;
  if (mReaders != 1) return mReaders == 0 ? Vorn::eNotOpenForRead : Vorn::eHadMultipleReaders;
  mReaders = 0;
  mWriting = true;
  standin::host::db::countChange(this);
  return Vorn::eOK;
}

// Leaves exactly one reader in place of the writer, so the caller still owes one close().
Vorn::ErrorStatus OvDbObject::downgradeOpen() {
  if (mStub == nullptr) return Vorn::eOK;
  if (!mWriting) return Vorn::eNotOpenForWrite;
  mWriting = false;
  mReaders = 1;
  return Vorn::eOK;
}

// Flips only the flag on the stub. The object stays in memory and open, which is what lets
// erase(false) bring it back. Asking for the state it already has is an error, not a no-op.
Vorn::ErrorStatus OvDbObject::erase(bool erasing) {
  if (mStub == nullptr) return Vorn::eNoDatabase;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  if (mStub->erased == erasing) return erasing ? Vorn::eWasErased : Vorn::eWasNotErased;
  mStub->erased = erasing;
  return Vorn::eOK;
}

// Copies by writing the source's fields to memory and reading them back here. The classes must be
// identical, since the reader has to take the fields in the order the writer put them.
Vorn::ErrorStatus OvDbObject::copyFrom(const OvRxObject* other) {
  Vorn::ErrorStatus fault = Vorn::eOK;
  if (standin::host::detail::takeCopyFromFault(fault)) return fault;
  const OvDbObject* source = OvDbObject::cast(other);
  if (source == nullptr) return other == nullptr ? Vorn::eInvalidInput : Vorn::eWrongObjectType;
  if (source->isA() != isA()) return Vorn::eWrongObjectType;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) status = source->assertReadEnabled();
  if (status != Vorn::eOK) return status;
  // The copy type makes dwgInFields skip the owner.
  standin::host::test::MemoryDwgFiler filer(OvDb::kCopyFiler);
  status = source->dwgOutFields(&filer);
  if (status != Vorn::eOK) return status;
  filer.rewind();
  return dwgInFields(&filer);
}

Vorn::ErrorStatus OvDbObject::dwgOut(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  return status == Vorn::eOK ? dwgOutFields(filer) : status;
}

Vorn::ErrorStatus OvDbObject::dwgIn(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  return status == Vorn::eOK ? dwgInFields(filer) : status;
}

// The filer is checked here because the start group is written before dxfOutFields could reject a
// null one.
Vorn::ErrorStatus OvDbObject::dxfOut(OvDbDxfFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  const OvRxClass* aClass = isA();
  status = filer->writeString(OvDb::kDxfStart, aClass != nullptr ? aClass->dxfName() : u"");
  return status == Vorn::eOK ? dxfOutFields(filer) : status;
}

Vorn::ErrorStatus OvDbObject::dxfIn(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  return status == Vorn::eOK ? dxfInFields(filer) : status;
}

Vorn::ErrorStatus OvDbObject::dwgInFields(OvDbDwgFiler* filer) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // A copy keeps its own owner (none for a clone).
  OvDbSoftPointerId owner;
  // Read even for a copy, since dwgOutFields wrote it and the fields behind it would otherwise be
  // misread.
  status = filer->readSoftPointerId(&owner);
  if (status == Vorn::eOK && filer->filerType() != OvDb::kCopyFiler) mOwnerId = owner;
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbObject::dwgOutFields(OvDbDwgFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  filer->writeSoftPointerId(mOwnerId);
  return filer->filerStatus();
}

// The handle and owner groups: what the file says is not taken over, the
// database gives handles and the container sets the owner.
Vorn::ErrorStatus OvDbObject::dxfInFields(OvDbDxfFiler* filer) {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // Each of the three groups may be absent, but they must come in this order. One item is held at
  // a time and replaced only once it is recognised.
  ovresbuf item;
  status = filer->readItem(&item);
  if (status == Vorn::eOK && item.restype == OvDb::kDxfHandle) status = filer->readItem(&item);
  if (status == Vorn::eOK && item.restype == OvDb::kDxfSoftPointerId) status = filer->readItem(&item);
  if (status == Vorn::eOK && item.restype == kDxfExtensionDictionary) {
    OvDbObjectId dictionary;
    if (standin::host::db::objectIdOfHandleItem(filer, item, dictionary) != Vorn::eOK) return Vorn::eInvalidDxfCode;
    mExtensionDictionary = dictionary;
  } else if (status == Vorn::eOK) {
    // The item is none of the common groups, so it goes back for the next reader. After a handle
    // and an owner, for example, the third item read is returned here.
    filer->pushBackItem();
  }
  // Running out of items is no failure, because all these groups are optional.
  if (status != Vorn::eOK && status != Vorn::eEndOfObject && status != Vorn::eEndOfFile) return status;
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbObject::dxfOutFields(OvDbDxfFiler* filer) const {
  if (filer == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  // Written in the order dxfInFields expects, leaving out what is missing; an erased extension
  // dictionary counts as missing.
  if (mStub != nullptr) filer->writeOvDbHandle(OvDb::kDxfHandle, mStub->handle);
  if (!mOwnerId.isNull()) filer->writeObjectId(OvDb::kDxfSoftPointerId, mOwnerId);
  if (!mExtensionDictionary.isNull() && !mExtensionDictionary.isErased())
    filer->writeObjectId(static_cast<OvDb::DxfCode>(kDxfExtensionDictionary), mExtensionDictionary);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbObject::createExtensionDictionary() {
  if (mStub == nullptr) return Vorn::eNoDatabase;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // An erased dictionary does not block a new one, whose id then replaces the old.
  if (!mExtensionDictionary.isNull() && !mExtensionDictionary.isErased()) return Vorn::eAlreadyInDB;
  auto* dictionary = new OvDbDictionary();
  OvDbObjectId id;
  status = database()->addOvDbObject(id, dictionary);
  if (status != Vorn::eOK) {
    // The add failed, so the dictionary still belongs to this call.
    delete dictionary;
    return status;
  }
  OvDbObjectAccess::setOwner(dictionary, objectId());
  dictionary->close();
  mExtensionDictionary = id;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbObject::audit(OvDbAuditInfo* auditInfo) {
  return auditInfo == nullptr ? Vorn::eInvalidInput : Vorn::eOK;
}

// A null object and a null id with eOK mean that the object is saved as it is.
Vorn::ErrorStatus OvDbObject::decomposeForSave(OvDb::OvDbDwgVersion, OvDbObject*& replaceObject,
                                               OvDbObjectId& replaceId, int&) {
  replaceObject = nullptr;
  replaceId = OvDbObjectId::kNull;
  return Vorn::eOK;
}

// A newly attached object starts open for write, so it must be closed before it can be opened by
// id.
void OvDbObjectAccess::attach(OvDbObject* object, OvDbStub* stub) {
  object->mStub = stub;
  object->mWriting = true;
  object->mReaders = 0;
  object->mNotifiers = 0;
}

// Allows up to 256 readers or a single writer. A request for write also fails while notifiers
// exist, whereas a request for notify succeeds in any state. A refused request leaves the flag and
// counters untouched.
Vorn::ErrorStatus OvDbObjectAccess::open(OvDbObject* object, OvDb::OpenMode mode) {
  switch (mode) {
    case OvDb::kForRead:
      if (object->mWriting) return Vorn::eWasOpenForWrite;
      if (object->mReaders >= kMaxReaders) return Vorn::eAtMaxReaders;
      ++object->mReaders;
      return Vorn::eOK;
    case OvDb::kForWrite:
      if (object->mWriting) return Vorn::eWasOpenForWrite;
      if (object->mReaders > 0) return Vorn::eWasOpenForRead;
      if (object->mNotifiers > 0) return Vorn::eWasOpenForNotify;
      object->mWriting = true;
      standin::host::db::countChange(object);
      return Vorn::eOK;
    case OvDb::kForNotify:
      ++object->mNotifiers;
      return Vorn::eOK;
  }
  // Reached by a mode value that has no case above.
  return Vorn::eInvalidOpenState;
}

Vorn::ErrorStatus ovdbOpenOvDbObject(OvDbObject*& object, const OvDbObjectId& id, OvDb::OpenMode mode,
                                     bool openErased) {
  // Cleared first, so every failure leaves the caller with null.
  object = nullptr;
  if (id.isNull()) return Vorn::eNullObjectId;
  OvDbStub* stub = id.stub();
  if (stub->object == nullptr) return Vorn::eUnknownHandle;
  if (stub->erased && !openErased) return Vorn::eWasErased;
  // Comes before the real open, so an injected failure leaves no reader or writer behind.
  if (Vorn::ErrorStatus injected = standin::host::db::injectedObjectOpenFailure(stub->object); injected != Vorn::eOK)
    return injected;
  Vorn::ErrorStatus status = OvDbObjectAccess::open(stub->object, mode);
  if (status == Vorn::eOK) object = stub->object;
  return status;
}

Vorn::ErrorStatus ovdbOpenOvDbEntity(OvDbEntity*& entity, const OvDbObjectId& id, OvDb::OpenMode mode,
                                     bool openErased) {
  entity = nullptr;
  // The class is tested before opening, so a wrong one needs no close(). A null id or a missing
  // object passes through, and ovdbOpenOvDbObject reports it.
  if (!id.isNull() && id.stub()->object != nullptr && OvDbEntity::cast(id.stub()->object) == nullptr) {
    return Vorn::eNotAnEntity;
  }
  OvDbObject* object = nullptr;
  Vorn::ErrorStatus status = ovdbOpenOvDbObject(object, id, mode, openErased);
  if (status == Vorn::eOK) entity = OvDbEntity::cast(object);
  return status;
}
