/*
 * Keeps named VARIANTs in an ordered map and, once that map is large, a second hash index of
 * iterators into it. Lookups by name go through locate, and erasing by name or by value ends in
 * eraseEntry, so entries and index change together. The index keys are views that own no text, so
 * an entry has to leave the index before its name is freed.
 */
#include "sheetkit/persistence/propertymap.h"

#include <new>

#include "sheetkit/persistence/comfailure.h"

namespace ovsm {
namespace {
LONG propertyIndexCounter = 0;
}

LONG nextPropertyIndex() { return propertyIndexCounter++; }

VARIANT* newValue() {
  auto* value = new VARIANT;
  VariantInit(value);
  return value;
}

void freeValue(VARIANT* value) {
  if (!value) return;
  VariantClear(value);
  delete value;
}

IUnknown* heldObject(const VARIANT* value) {
  // Both object types are read through punkVal, because the union members share storage and
  // IDispatch derives from IUnknown. The pointer is borrowed: no reference is added.
  if (!value || (value->vt != VT_UNKNOWN && value->vt != VT_DISPATCH)) return nullptr;
  return value->punkVal;
}

bool isEmptySlot(const VARIANT* value) {
  return value->vt == VT_EMPTY || ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && !value->punkVal);
}

// Two names are the same key exactly when their equalityKeys are equal: a
// small map is scanned by that, a large one looked up in its index.
PropertyMap::Entries::const_iterator PropertyMap::locate(BSTR name) const {
  std::u16string_view key = equalityKey(name);
  if (!index_.empty()) {
    auto found = index_.find(key);
    return found == index_.end() ? entries_.end() : Entries::const_iterator(found->second);
  }
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
    if (equalityKey(entry->first.m_str) == key) return entry;
  return entries_.end();
}

VARIANT* PropertyMap::find(BSTR name) const {
  auto entry = locate(name);
  return entry == entries_.end() ? nullptr : entry->second;
}

void PropertyMap::index(Entries::iterator entry) {
  // Sixteen entries are still scanned; the insert that makes seventeen indexes them all, the new
  // one included. The index then stays in use while the map shrinks, until its last entry leaves.
  if (!index_.empty()) {
    index_.emplace(equalityKey(entry->first.m_str), entry);
  } else if (entries_.size() > kIndexedSize) {
    index_.reserve(entries_.size() * 2);
    for (auto each = entries_.begin(); each != entries_.end(); ++each)
      index_.emplace(equalityKey(each->first.m_str), each);
  }
}

void PropertyMap::insert(BSTR name, VARIANT* value) {
  CComBSTR key(static_cast<int>(SysStringLen(name)), name);
  if (!key && name) {
    // The map has already taken the value over, so it must be freed before failing.
    freeValue(value);
    fail(E_OUTOFMEMORY);
  }
  size_t before = entries_.size();
  auto entry = entries_.emplace_hint(entries_.end(), std::move(key), value);
  // An unchanged size means the name was there: its stored spelling stays and its value is
  // replaced.
  if (entries_.size() != before) {
    index(entry);
  } else if (entry->second != value) {
    freeValue(entry->second);
    entry->second = value;
  }
}

PropertyMap::Entries::iterator PropertyMap::eraseEntry(Entries::iterator entry) {
  if (!index_.empty()) index_.erase(equalityKey(entry->first.m_str));
  freeValue(entry->second);
  return entries_.erase(entry);
}

bool PropertyMap::erase(BSTR name) {
  auto entry = locate(name);
  if (entry == entries_.end()) return false;
  // Erasing the empty range turns the found position into a mutable one.
  eraseEntry(entries_.erase(entry, entry));
  return true;
}

bool PropertyMap::eraseValue(const VARIANT* value) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->second != value) continue;
    eraseEntry(entry);
    return true;
  }
  return false;
}

void PropertyMap::clear() {
  index_.clear();
  for (auto& [name, value] : entries_) freeValue(value);
  entries_.clear();
}

}  // namespace ovsm
