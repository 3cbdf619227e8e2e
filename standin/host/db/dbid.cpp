#include "host/dbid.h"

#include <cstdio>
#include <cwctype>

#include "host/dbsubeid.h"
#include "host/rxobject.h"
#include "standin/host/db/dbinternal.h"

const OvDbObjectId OvDbObjectId::kNull;
const OvDbSubentId OvDbSubentId::kNull;
const OvDbFullSubentPath OvDbFullSubentPath::kNull;

OvDbHandle::OvDbHandle(const WCHAR* hex) {
  if (hex == nullptr || hex[0] == u'\0') return;
  uint64_t value = 0;
  int digits = 0;
  for (const WCHAR* c = hex; *c != u'\0'; ++c) {
    int digit;
    if (*c >= u'0' && *c <= u'9') {
      digit = *c - u'0';
    } else if (*c >= u'A' && *c <= u'F') {
      digit = *c - u'A' + 10;
    } else if (*c >= u'a' && *c <= u'f') {
      digit = *c - u'a' + 10;
    } else {
      return;
    }
    if (++digits > 16) return;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  mValue = value;
}

bool OvDbHandle::getIntoAsciiBuffer(WCHAR* buffer, size_t size) const {
  char text[17];
  int length = std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(mValue));
  if (buffer == nullptr || static_cast<size_t>(length) + 1 > size) return false;
  for (int i = 0; i <= length; ++i) buffer[i] = static_cast<WCHAR>(text[i]);
  return true;
}

bool OvDbObjectId::isValid() const { return mId != nullptr && mId->object != nullptr; }

bool OvDbObjectId::isErased() const { return mId != nullptr && mId->erased; }

bool OvDbObjectId::isEffectivelyErased() const {
  // Up the owners; the walk is bounded so that an owner cycle ends it.
  OvDbStub* stub = mId;
  for (int depth = 0; stub != nullptr && depth < 1024; ++depth) {
    if (stub->erased) return true;
    if (stub->object == nullptr) return false;
    stub = stub->object->ownerId().stub();
  }
  return false;
}

OvDbDatabase* OvDbObjectId::database() const { return mId != nullptr ? mId->database : nullptr; }

OvDbHandle OvDbObjectId::handle() const { return mId != nullptr ? mId->handle : OvDbHandle(); }

OvRxClass* OvDbObjectId::objectClass() const {
  return mId != nullptr && mId->object != nullptr ? mId->object->isA() : nullptr;
}

// Ids order by database, then by handle, so the order is stable across runs.
bool OvDbObjectId::operator<(const OvDbObjectId& other) const {
  if (mId == other.mId) return false;
  if (mId == nullptr || other.mId == nullptr) return mId == nullptr;
  if (mId->database != other.mId->database) return mId->database < other.mId->database;
  return mId->handle < other.mId->handle;
}

OvDbFullSubentPath::OvDbFullSubentPath(const OvDbObjectId& entityId, OvDb::SubentType type, int64_t index)
    : OvDbFullSubentPath(entityId, OvDbSubentId(type, index)) {}

OvDbFullSubentPath::OvDbFullSubentPath(const OvDbObjectId& entityId, const OvDbSubentId& subentId)
    : mSubentId(subentId) {
  mObjectIds.append(entityId);
}

bool OvDbFullSubentPath::operator==(const OvDbFullSubentPath& other) const {
  if (mSubentId != other.mSubentId || mObjectIds.length() != other.mObjectIds.length()) return false;
  for (int i = 0; i < mObjectIds.length(); ++i) {
    if (mObjectIds[i] != other.mObjectIds[i]) return false;
  }
  return true;
}
