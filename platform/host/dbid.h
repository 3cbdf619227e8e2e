// OvDbObjectId: the identity of an object in an open database. An id stays
// valid, and keeps its handle, while its database lives, also after the
// object was erased. The four kinds of reference (hard or soft, owner or
// pointer) are ids of their own type so that filers keep the kind.
#pragma once

#include <cstdint>

#include "host/dbhandle.h"
#include "host/ovarray.h"

class OvDbDatabase;
class OvDbStub;
class OvRxClass;

class OvDbObjectId {
 public:
  static const OvDbObjectId kNull;

  OvDbObjectId() = default;

  bool isNull() const { return mId == nullptr; }
  void setNull() { mId = nullptr; }
  // Not null and naming an object that is still in its database (erased or not).
  bool isValid() const;
  bool isErased() const;
  // Erased itself, or owned (directly or further up) by an erased object.
  bool isEffectivelyErased() const;
  OvDbDatabase* database() const;
  // The database the object was made in; this host never moves objects
  // between databases, so it is database().
  OvDbDatabase* originalDatabase() const { return database(); }
  // The null handle for the null id.
  OvDbHandle handle() const;
  // The handle of the object the id stands for itself, not of one it was
  // forwarded to; this host never forwards ids, so it is handle().
  OvDbHandle nonForwardedHandle() const { return handle(); }
  // The class of the object; null for the null id.
  OvRxClass* objectClass() const;

  // The id as a number and back, for callers that keep ids in integers.
  intptr_t asOldId() const { return reinterpret_cast<intptr_t>(mId); }
  OvDbObjectId& setFromOldId(intptr_t oldId) {
    mId = reinterpret_cast<OvDbStub*>(oldId);
    return *this;
  }

  bool operator==(const OvDbObjectId& other) const { return mId == other.mId; }
  bool operator!=(const OvDbObjectId& other) const { return mId != other.mId; }
  bool operator<(const OvDbObjectId& other) const;
  bool operator>(const OvDbObjectId& other) const { return other < *this; }
  bool operator<=(const OvDbObjectId& other) const { return !(other < *this); }
  bool operator>=(const OvDbObjectId& other) const { return !(*this < other); }

  // The database's stub behind the id (the stand-in's own use).
  OvDbStub* stub() const { return mId; }
  explicit OvDbObjectId(OvDbStub* stub) : mId(stub) {}

 protected:
  OvDbStub* mId = nullptr;
};

// The referencing kinds. Conversions to and from the plain id keep the object.
#define OVDB_REFERENCE_ID(Name)                                     \
  class Name : public OvDbObjectId {                                \
   public:                                                          \
    Name() = default;                                               \
    Name(const OvDbObjectId& id) : OvDbObjectId(id) {} /* NOLINT */ \
    Name& operator=(const OvDbObjectId& id) {                       \
      OvDbObjectId::operator=(id);                                  \
      return *this;                                                 \
    }                                                               \
  }

OVDB_REFERENCE_ID(OvDbHardOwnershipId);
OVDB_REFERENCE_ID(OvDbSoftOwnershipId);
OVDB_REFERENCE_ID(OvDbHardPointerId);
OVDB_REFERENCE_ID(OvDbSoftPointerId);

#undef OVDB_REFERENCE_ID

typedef OvArray<OvDbObjectId> OvDbObjectIdArray;
typedef OvArray<int> OvDbIntArray;
typedef OvArray<void*> OvDbVoidPtrArray;
