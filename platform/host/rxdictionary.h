// OvRxDictionary: the host's run-time dictionary, objects under text keys
// (case-sensitive). A dictionary does not own its objects: whoever removes an
// object deletes it. Iteration is in key order and stays valid while entries
// are added or removed.
#pragma once

#include <map>
#include <string>

#include "host/rxobject.h"

class OvRxDictionaryIterator;

class OvRxDictionary : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvRxDictionary);

  OvRxDictionary();
  ~OvRxDictionary() override;

  // The object under key; null when there is none (or key is null).
  OvRxObject* at(const WCHAR* key) const;
  // Stores object under key and returns the object it replaced (null for
  // none). A null or empty key or a null object is refused: null, no change.
  OvRxObject* atPut(const WCHAR* key, OvRxObject* object);
  // Takes the entry out and returns its object; null when there was none.
  OvRxObject* remove(const WCHAR* key);
  bool has(const WCHAR* key) const;
  UINT numEntries() const;
  // A new iterator, positioned on the first entry; the caller deletes it.
  OvRxDictionaryIterator* newIterator() const;

 private:
  friend class OvRxDictionaryIterator;
  std::map<std::u16string, OvRxObject*> mEntries;
};

class OvRxDictionaryIterator : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvRxDictionaryIterator);

  ~OvRxDictionaryIterator() override;

  bool done() const;
  // Moves to the next entry; false when that passes the last.
  bool next();
  // The current entry; null when done.
  const WCHAR* key() const;
  OvRxObject* object() const;

 private:
  friend class OvRxDictionary;
  explicit OvRxDictionaryIterator(const OvRxDictionary* dictionary);

  const OvRxDictionary* mDictionary;
  std::u16string mKey;  // the current key; the position survives changes of the dictionary
  bool mDone;
};
