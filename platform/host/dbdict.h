// OvDbDictionary: objects under text keys (compared without case), owned by
// the dictionary. The named objects dictionary of a database is the root of
// the application data that is not drawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbDictionaryIterator;

class OvDbDictionary : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbDictionary);

  OvDbDictionary();
  ~OvDbDictionary() override;

  bool has(const WCHAR* key) const;
  bool has(const OvDbObjectId& id) const;
  uint32_t numEntries() const { return static_cast<uint32_t>(mEntries.size()); }
  // eKeyNotFound for a missing key, eInvalidKey for a null or empty one.
  Vorn::ErrorStatus getAt(const WCHAR* key, OvDbObjectId& id) const;
  Vorn::ErrorStatus getAt(const WCHAR* key, OvDbObject*& object, OvDb::OpenMode mode) const;
  // The key of the entry holding id; eKeyNotFound when none.
  Vorn::ErrorStatus nameAt(const OvDbObjectId& id, OvString& key) const;
  // The same into a new buffer (ovdbAlloc) that the caller frees with
  // ovutDelBuffer; null on failure.
  Vorn::ErrorStatus nameAt(const OvDbObjectId& id, WCHAR*& key) const;
  // Stores an object under key: an object in no database is added to the
  // dictionary's database. The object's owner becomes the dictionary. A key
  // already present is given the new object (the old one is erased).
  // eInvalidKey, eNullObjectPointer, eNoDatabase, eNotOpenForWrite,
  // eWrongDatabase, eDuplicateKey for an object the dictionary holds under
  // another key.
  Vorn::ErrorStatus setAt(const WCHAR* key, OvDbObject* object, OvDbObjectId& id);
  // Takes the entry out (the object stays, without owner); eKeyNotFound.
  Vorn::ErrorStatus remove(const WCHAR* key);
  Vorn::ErrorStatus remove(const WCHAR* key, OvDbObjectId& removedId);
  // Takes out the entry holding id; eKeyNotFound.
  Vorn::ErrorStatus remove(const OvDbObjectId& id);
  // A new iterator in key order (the caller deletes it).
  OvDbDictionaryIterator* newIterator() const;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 private:
  friend class OvDbDictionaryIterator;
  friend class OvDbObjectAccess;  // renames the entry of a renamed layout
  int find(const WCHAR* key) const;

  std::vector<std::pair<std::u16string, OvDbObjectId>> mEntries;  // sorted by folded key
};

// The entry under key of an open dictionary (or of the dictionary with that
// id, opened and closed for the look-up): eNullObjectPointer, eInvalidKey,
// eKeyNotFound, and the open's status.
Vorn::ErrorStatus ovdbDictionaryGetAt(const OvDbDictionary* dictionary, const WCHAR* key, OvDbObjectId& entryId);
Vorn::ErrorStatus ovdbDictionaryGetAt(const OvDbObjectId& dictionaryId, const WCHAR* key, OvDbObjectId& entryId);

class OvDbDictionaryIterator {
 public:
  ~OvDbDictionaryIterator();
  bool done() const;
  bool next();
  const WCHAR* name() const;
  OvDbObjectId objectId() const;
  Vorn::ErrorStatus getObject(OvDbObject*& object, OvDb::OpenMode mode) const;

 private:
  friend class OvDbDictionary;
  explicit OvDbDictionaryIterator(std::vector<std::pair<std::u16string, OvDbObjectId>> entries);

  std::vector<std::pair<std::u16string, OvDbObjectId>> mEntries;  // a snapshot
  size_t mIndex = 0;
};
