/*
 * Implements a dictionary that maps names to object ids, held as a vector of pairs whose keys
 * compare without case. setAt and renameEntry insert at the sorted place, while reading from a
 * filer keeps the filed order, so lookups scan the whole vector and don't rely on sorting. Public
 * lookups first check read access and changes check write access; the OvDbObjectAccess functions
 * near the end work on the entries directly. Iterators walk a copy of the entries.
 */
#include "host/dbdict.h"

#include <cstring>

#include "host/dballoc.h"

#include "host/dbdatabase.h"
#include "host/dbfiler.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/filing/dxfitems.h"

STANDIN_DB_CONS_MEMBERS(OvDbDictionary, OvDbObject, u"DICTIONARY")

namespace {
constexpr int kDxfEntryName = 3;
}

OvDbDictionary::OvDbDictionary() = default;
OvDbDictionary::~OvDbDictionary() = default;

// Returns the index of the first matching key, or -1 for a null or unknown one. It makes no access
// check, so callers do that themselves.
int OvDbDictionary::find(const WCHAR* key) const {
  if (key == nullptr) return -1;
  for (size_t i = 0; i < mEntries.size(); ++i) {
    if (standin::equalNoCase(mEntries[i].first, key)) return static_cast<int>(i);
  }
  return -1;
}

bool OvDbDictionary::has(const WCHAR* key) const { return assertReadEnabled() == Vorn::eOK && find(key) >= 0; }

// False can also mean that the dictionary isn't readable, since every nameAt failure ends up here.
bool OvDbDictionary::has(const OvDbObjectId& id) const {
  OvString key;
  return nameAt(id, key) == Vorn::eOK;
}

Vorn::ErrorStatus OvDbDictionary::getAt(const WCHAR* key, OvDbObjectId& id) const {
  // Cleared first so that a failed lookup never leaves an older id in the caller's variable.
  id = OvDbObjectId::kNull;
  if (key == nullptr || key[0] == u'\0') return Vorn::eInvalidKey;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  int index = find(key);
  if (index < 0) return Vorn::eKeyNotFound;
  id = mEntries[static_cast<size_t>(index)].second;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbDictionary::getAt(const WCHAR* key, OvDbObject*& object, OvDb::OpenMode mode) const {
  object = nullptr;
  OvDbObjectId id;
  Vorn::ErrorStatus status = getAt(key, id);
  return status == Vorn::eOK ? ovdbOpenOvDbObject(object, id, mode) : status;
}

Vorn::ErrorStatus OvDbDictionary::nameAt(const OvDbObjectId& id, OvString& key) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status != Vorn::eOK) return status;
  for (const auto& [name, entryId] : mEntries) {
    // A null id matches nothing, even if an entry holds a null id.
    if (entryId == id && !id.isNull()) {
      key = name.c_str();
      return Vorn::eOK;
    }
  }
  return Vorn::eKeyNotFound;
}

// Adds an object under a key or replaces the entry that has it. An object without a database joins
// the dictionary's own; one from another database is refused. After success the object is owned by
// this dictionary, and it isn't closed here.
Vorn::ErrorStatus OvDbDictionary::setAt(const WCHAR* key, OvDbObject* object, OvDbObjectId& id) {
  id = OvDbObjectId::kNull;
  if (key == nullptr || key[0] == u'\0') return Vorn::eInvalidKey;
  if (object == nullptr) return Vorn::eNullObjectPointer;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // Lets a test make setAt fail for a key; it runs before the object is added or an entry changes,
  // so such a failure leaves both as they were.
  if (status = standin::host::db::injectedSetAtFailure(key); status != Vorn::eOK) return status;
  if (object->database() == nullptr) {
    status = standin::host::db::addObject(database(), object, id, true);
    if (status != Vorn::eOK) return status;
  } else if (object->database() != database()) {
    return Vorn::eWrongDatabase;
  } else {
    id = object->objectId();
  }
  // An object has one key in a dictionary.
  for (const auto& [name, entryId] : mEntries) {
    // Setting the object again under its own key passes, also in another case; a second, different
    // key is refused before the owner or the entries change.
    if (entryId == id && !standin::equalNoCase(name, key)) return Vorn::eDuplicateKey;
  }
  OvDbObjectAccess::setOwner(object, objectId());
  int index = find(key);
  if (index >= 0) {
    OvDbObjectId& old = mEntries[static_cast<size_t>(index)].second;
    // The replaced object is marked erased, unless the same object is set again. The entry keeps
    // its old spelling: setting "BETA" over "Beta" changes the id but leaves the key "Beta".
    if (old != id && old.stub() != nullptr) old.stub()->erased = true;
    old = id;
    return Vorn::eOK;
  }
  auto at = mEntries.begin();
  while (at != mEntries.end() && standin::compareNoCase(at->first, key) < 0) ++at;
  // Inserting before the first key that isn't smaller keeps the order: "Beta" added to "alpha",
  // "gamma" lands between them.
  mEntries.insert(at, {std::u16string(key), id});
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbDictionary::remove(const WCHAR* key) {
  OvDbObjectId removed;
  return remove(key, removed);
}

Vorn::ErrorStatus OvDbDictionary::remove(const WCHAR* key, OvDbObjectId& removedId) {
  removedId = OvDbObjectId::kNull;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  int index = find(key);
  if (index < 0) return Vorn::eKeyNotFound;
  removedId = mEntries[static_cast<size_t>(index)].second;
  // Removal only detaches: the object loses its owner but isn't erased, unlike one that setAt
  // replaces. The id was copied out first because the entry is about to go.
  if (OvDbObject* object = OvDbObjectAccess::peek(removedId)) OvDbObjectAccess::setOwner(object, OvDbObjectId::kNull);
  mEntries.erase(mEntries.begin() + index);
  return Vorn::eOK;
}

OvDbDictionaryIterator* OvDbDictionary::newIterator() const {
  // The iterator gets its own copy of the entries, so later changes to the dictionary don't
  // disturb a walk in progress. The caller deletes it; null means no read access.
  return assertReadEnabled() == Vorn::eOK ? new OvDbDictionaryIterator(mEntries) : nullptr;
}

// DWG: the count, then each key and the object as hard ownership.
Vorn::ErrorStatus OvDbDictionary::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int32_t count = 0;
  if (filer->readInt32(&count) != Vorn::eOK) return filer->filerStatus();
  if (count < 0) return Vorn::eInvalidInput;
  // Entries collect in a local vector and replace the members only after the last one is read, so
  // a failure midway leaves the old entries in place.
  std::vector<std::pair<std::u16string, OvDbObjectId>> entries;
  for (int32_t i = 0; i < count; ++i) {
    OvString key;
    OvDbHardOwnershipId id;
    filer->readString(key);
    if (filer->readHardOwnershipId(&id) != Vorn::eOK) return filer->filerStatus();
    entries.emplace_back(key.kwszPtr(), id);
  }
  mEntries = std::move(entries);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbDictionary::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt32(static_cast<int32_t>(mEntries.size()));
  for (const auto& [key, id] : mEntries) {
    filer->writeString(key.c_str());
    filer->writeHardOwnershipId(id);
  }
  return filer->filerStatus();
}

// DXF: group 3 with the key, 350 with the object's handle. Reading resolves
// handles in the filer's database; entries it cannot resolve are dropped.
Vorn::ErrorStatus OvDbDictionary::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbDictionary")) return filer->filerStatus();
  std::vector<std::pair<std::u16string, OvDbObjectId>> entries;
  std::u16string key;
  status = standin::host::db::readDxfItems(filer, [&](const ovresbuf& item) {
    if (item.restype == kDxfEntryName) {
      // The name comes before its handle, so it is kept here until the ownership item arrives and
      // completes the pair.
      key = item.resval.rstring;
    } else if (item.restype == OvDb::kDxfSoftOwnershipId && !key.empty() && filer->database() != nullptr) {
      OvDbObjectId id;
      if (standin::host::db::objectIdOfHandleItem(filer, item, id) == Vorn::eOK) entries.emplace_back(key, id);
    }
    return Vorn::eOK;
  });
  if (status != Vorn::eOK) return status;
  mEntries = std::move(entries);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDictionary::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbDictionary");
  for (const auto& [key, id] : mEntries) {
    filer->writeString(static_cast<OvDb::DxfCode>(kDxfEntryName), key.c_str());
    filer->writeObjectId(OvDb::kDxfSoftOwnershipId, id);
  }
  return filer->filerStatus();
}

OvDbDictionaryIterator::OvDbDictionaryIterator(std::vector<std::pair<std::u16string, OvDbObjectId>> entries)
    : mEntries(std::move(entries)) {}

OvDbDictionaryIterator::~OvDbDictionaryIterator() = default;

bool OvDbDictionaryIterator::done() const { return mIndex >= mEntries.size(); }

bool OvDbDictionaryIterator::next() {
  if (done()) return false;
  ++mIndex;
  // Tells whether an entry is current after the step, not whether a step was made: with two
  // entries the first call returns true and the second false.
  return !done();
}

const WCHAR* OvDbDictionaryIterator::name() const { return done() ? nullptr : mEntries[mIndex].first.c_str(); }

OvDbObjectId OvDbDictionaryIterator::objectId() const { return done() ? OvDbObjectId::kNull : mEntries[mIndex].second; }

Vorn::ErrorStatus OvDbDictionaryIterator::getObject(OvDbObject*& object, OvDb::OpenMode mode) const {
  object = nullptr;
  if (done()) return Vorn::eIteratorDone;
  return ovdbOpenOvDbObject(object, mEntries[mIndex].second, mode);
}

Vorn::ErrorStatus OvDbDictionary::nameAt(const OvDbObjectId& id, WCHAR*& key) const {
  key = nullptr;
  OvString name;
  Vorn::ErrorStatus status = nameAt(id, name);
  if (status != Vorn::eOK) return status;
  // Room for the terminator is included: "Beta" needs five characters, 10 bytes. The buffer passes
  // to the caller.
  const size_t size = (static_cast<size_t>(name.length()) + 1) * sizeof(WCHAR);
  key = static_cast<WCHAR*>(ovdbAlloc(size));
  if (key == nullptr) return Vorn::eOutOfMemory;
  std::memcpy(key, name.kwszPtr(), size);
  return Vorn::eOK;
}

// Takes out the first entry with this id and clears the object's owner, as removal by key does;
// the object itself isn't erased.
Vorn::ErrorStatus OvDbDictionary::remove(const OvDbObjectId& id) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
    if (entry->second == id && !id.isNull()) {
      if (OvDbObject* object = OvDbObjectAccess::peek(id)) OvDbObjectAccess::setOwner(object, OvDbObjectId::kNull);
      mEntries.erase(entry);
      return Vorn::eOK;
    }
  }
  return Vorn::eKeyNotFound;
}

Vorn::ErrorStatus ovdbDictionaryGetAt(const OvDbDictionary* dictionary, const WCHAR* key, OvDbObjectId& entryId) {
  entryId = OvDbObjectId::kNull;
  if (dictionary == nullptr) return Vorn::eNullObjectPointer;
  return dictionary->getAt(key, entryId);
}

Vorn::ErrorStatus ovdbDictionaryGetAt(const OvDbObjectId& dictionaryId, const WCHAR* key, OvDbObjectId& entryId) {
  entryId = OvDbObjectId::kNull;
  OvDbDictionary* dictionary = nullptr;
  Vorn::ErrorStatus status = ovdbOpenObject(dictionary, dictionaryId, OvDb::kForRead);
  if (status != Vorn::eOK) return status;
  status = dictionary->getAt(key, entryId);
  // This function opened the dictionary, so it closes it whether or not the key was found.
  dictionary->close();
  return status;
}

// A layout's new name: refused when another entry has it (without case).
std::u16string OvDbObjectAccess::keyOf(const OvDbDictionary* dictionary, const OvDbObjectId& id) {
  // Reads the entries without an access check, so it also works on a closed dictionary; an unknown
  // id gives an empty string.
  for (const auto& [key, entryId] : dictionary->mEntries) {
    if (entryId == id) return key;
  }
  return std::u16string();
}

Vorn::ErrorStatus OvDbObjectAccess::renameEntry(OvDbDictionary* dictionary, const OvDbObjectId& id, const WCHAR* key) {
  int index = -1;
  for (size_t i = 0; i < dictionary->mEntries.size(); ++i) {
    if (dictionary->mEntries[i].second == id) index = static_cast<int>(i);
  }
  // An object without an entry has nothing to rename, which counts as success.
  if (index < 0) return Vorn::eOK;
  const int other = dictionary->find(key);
  // Finding the entry itself is allowed, so a change of case alone, such as "Plan" to "PLAN", goes
  // through.
  if (other >= 0 && other != index) return Vorn::eRenameLayoutAlreadyExists;
  // The entry is taken out and inserted again because the new key may sort elsewhere: in "alpha",
  // "Beta", "gamma", renaming "alpha" to "delta" gives "Beta", "delta", "gamma".
  dictionary->mEntries.erase(dictionary->mEntries.begin() + index);
  auto at = dictionary->mEntries.begin();
  while (at != dictionary->mEntries.end() && standin::compareNoCase(at->first, key) < 0) ++at;
  dictionary->mEntries.insert(at, {std::u16string(key), id});
  return Vorn::eOK;
}
