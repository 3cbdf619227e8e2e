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
  if (!value || (value->vt != VT_UNKNOWN && value->vt != VT_DISPATCH)) return nullptr;
  return value->punkVal;
}

bool isEmptySlot(const VARIANT* value) {
  return value->vt == VT_EMPTY || ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && !value->punkVal);
}

VARIANT* PropertyMap::find(BSTR name) const {
  auto entry = entries_.find(name);
  return entry == entries_.end() ? nullptr : entry->second;
}

void PropertyMap::insert(BSTR name, VARIANT* value) {
  CComBSTR key(static_cast<int>(SysStringLen(name)), name);
  if (!key && name) {
    freeValue(value);
    fail(E_OUTOFMEMORY);
  }
  auto [entry, inserted] = entries_.emplace(std::move(key), value);
  if (!inserted && entry->second != value) {
    freeValue(entry->second);
    entry->second = value;
  }
}

bool PropertyMap::erase(BSTR name) {
  auto entry = entries_.find(name);
  if (entry == entries_.end()) return false;
  freeValue(entry->second);
  entries_.erase(entry);
  return true;
}

bool PropertyMap::eraseValue(const VARIANT* value) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->second != value) continue;
    freeValue(entry->second);
    entries_.erase(entry);
    return true;
  }
  return false;
}

void PropertyMap::clear() {
  for (auto& [name, value] : entries_) freeValue(value);
  entries_.clear();
}

}  // namespace ovsm
