/*
 * Maps names to run-time objects without owning them, and iterates over the entries in key order.
 * An iterator holds a copy of its current key and not a map position, so entries may be removed
 * during a walk, but the dictionary must outlive it.
 */
#include "host/rxdictionary.h"

#include "standin/host/rx/runtime.h"

STANDIN_HOST_BUILTIN_MEMBERS(OvRxDictionary, standin::host::BuiltIn::kDictionary)
STANDIN_HOST_BUILTIN_MEMBERS(OvRxDictionaryIterator, standin::host::BuiltIn::kDictionaryIterator)

OvRxDictionary::OvRxDictionary() = default;

OvRxDictionary::~OvRxDictionary() = default;

OvRxObject* OvRxDictionary::at(const WCHAR* key) const {
  if (key == nullptr) return nullptr;
  auto it = mEntries.find(key);
  return it != mEntries.end() ? it->second : nullptr;
}

// Null means that the entry is new or the call was refused; a replaced object is returned to the
// caller, who may have to delete it.
OvRxObject* OvRxDictionary::atPut(const WCHAR* key, OvRxObject* object) {
  if (key == nullptr || key[0] == u'\0' || object == nullptr) return nullptr;
  auto [it, inserted] = mEntries.try_emplace(key, object);
  return inserted ? nullptr : std::exchange(it->second, object);
}

OvRxObject* OvRxDictionary::remove(const WCHAR* key) {
  if (key == nullptr) return nullptr;
  auto it = mEntries.find(key);
  if (it == mEntries.end()) return nullptr;
  OvRxObject* removed = it->second;
  mEntries.erase(it);
  return removed;
}

bool OvRxDictionary::has(const WCHAR* key) const { return key != nullptr && mEntries.count(key) != 0; }

UINT OvRxDictionary::numEntries() const { return static_cast<UINT>(mEntries.size()); }

// The caller deletes the iterator.
OvRxDictionaryIterator* OvRxDictionary::newIterator() const { return new OvRxDictionaryIterator(this); }

OvRxDictionaryIterator::OvRxDictionaryIterator(const OvRxDictionary* dictionary)
    : mDictionary(dictionary), mDone(dictionary->mEntries.empty()) {
  if (!mDone) mKey = dictionary->mEntries.begin()->first;
}

OvRxDictionaryIterator::~OvRxDictionaryIterator() = default;

bool OvRxDictionaryIterator::done() const { return mDone; }

bool OvRxDictionaryIterator::next() {
  if (mDone) return false;
  // Finds the first key after the current one, even if the current entry has been removed: from
  // "a" with "b" gone, it moves to "c".
  auto it = mDictionary->mEntries.upper_bound(mKey);
  if (it == mDictionary->mEntries.end()) {
    mDone = true;
    mKey.clear();
    return false;
  }
  mKey = it->first;
  return true;
}

const WCHAR* OvRxDictionaryIterator::key() const { return mDone ? nullptr : mKey.c_str(); }

// Looked up afresh, so it is null if the current entry has been removed.
OvRxObject* OvRxDictionaryIterator::object() const { return mDone ? nullptr : mDictionary->at(mKey.c_str()); }
