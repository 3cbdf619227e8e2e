// OvDbSubentId names a sub-entity (face, edge, vertex) of an entity by type
// and index, and the run-time class of the sub-entity (null: none); OvDbFullSubentPath adds the path of object ids that leads to the
// entity (nested block references first, the entity last).
#pragma once

#include <cstdint>

#include "host/dbid.h"
#include "host/ovdb.h"

class OvRxClass;

class OvDbSubentId {
 public:
  static const OvDbSubentId kNull;

  OvDbSubentId() = default;
  OvDbSubentId(OvDb::SubentType type, int64_t index) : mType(type), mIndex(index) {}

  OvDb::SubentType type() const { return mType; }
  void setType(OvDb::SubentType type) { mType = type; }
  int64_t index() const { return mIndex; }
  void setIndex(int64_t index) { mIndex = index; }
  OvRxClass* typeClass() const { return mTypeClass; }
  void setTypeClass(OvRxClass* typeClass) { mTypeClass = typeClass; }

  bool operator==(const OvDbSubentId& other) const {
    return mType == other.mType && mIndex == other.mIndex && mTypeClass == other.mTypeClass;
  }
  bool operator!=(const OvDbSubentId& other) const { return !(*this == other); }

 private:
  OvDb::SubentType mType = OvDb::kNullSubentType;
  int64_t mIndex = 0;
  OvRxClass* mTypeClass = nullptr;
};

class OvDbFullSubentPath {
 public:
  static const OvDbFullSubentPath kNull;

  OvDbFullSubentPath() = default;
  OvDbFullSubentPath(OvDb::SubentType type, int64_t index) : mSubentId(type, index) {}
  OvDbFullSubentPath(const OvDbObjectId& entityId, OvDb::SubentType type, int64_t index);
  OvDbFullSubentPath(const OvDbObjectId& entityId, const OvDbSubentId& subentId);
  OvDbFullSubentPath(const OvDbObjectIdArray& objectIds, const OvDbSubentId& subentId)
      : mObjectIds(objectIds), mSubentId(subentId) {}

  void objectIds(OvDbObjectIdArray& objectIds) const { objectIds = mObjectIds; }
  OvDbObjectIdArray& objectIds() { return mObjectIds; }
  const OvDbObjectIdArray& objectIds() const { return mObjectIds; }
  const OvDbSubentId& subentId() const { return mSubentId; }
  OvDbSubentId& subentId() { return mSubentId; }

  bool operator==(const OvDbFullSubentPath& other) const;
  bool operator!=(const OvDbFullSubentPath& other) const { return !(*this == other); }

 private:
  OvDbObjectIdArray mObjectIds;
  OvDbSubentId mSubentId;
};
