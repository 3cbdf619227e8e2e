// The property store of persisted objects: an ordered map of property names
// (owned BSTRs, in VarBstrCmp order) to heap VARIANTs that the map owns, and
// the process-wide counter of per-class property indexes. Names mostly arrive
// in order (read from a file): a name sorting after the last one is put at
// the end in one compare. A large map is also found through a hash of the
// names' exact texts.
#pragma once

#include <map>
#include <string_view>
#include <unordered_map>

#include "com/atlbase.h"
#include "sheetkit/persistence/bstr_order.h"

namespace ovsm {

class PropertyMap {
 public:
  using Entries = std::map<CComBSTR, VARIANT*, BstrLess>;

  PropertyMap() = default;
  ~PropertyMap() { clear(); }
  PropertyMap(const PropertyMap&) = delete;
  PropertyMap& operator=(const PropertyMap&) = delete;

  VARIANT* find(BSTR name) const;
  // Takes the value over; the name is copied.
  void insert(BSTR name, VARIANT* value);
  // Clears and frees the value of the name: false when there is none.
  bool erase(BSTR name);
  // Clears and frees that very value: false when it is not in the map.
  bool eraseValue(const VARIANT* value);
  // Every value cleared and freed, every name freed.
  void clear();

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }
  const Entries& entries() const { return entries_; }

  // Maps of more entries than this keep the hash index.
  static constexpr size_t kIndexedSize = 16;

 private:
  Entries::const_iterator locate(BSTR name) const;
  void index(Entries::iterator entry);
  Entries::iterator eraseEntry(Entries::iterator entry);

  Entries entries_;
  // Every entry by equalityKey of its name, once the map has grown past
  // kIndexedSize; empty until then.
  std::unordered_map<std::u16string_view, Entries::iterator> index_;
};

// A new VT_EMPTY value on the heap.
VARIANT* newValue();
void freeValue(VARIANT* value);

// The object a VT_UNKNOWN or VT_DISPATCH value holds; null for any other
// value or a null object.
IUnknown* heldObject(const VARIANT* value);
// Whether the value is VT_EMPTY or an object type holding null.
bool isEmptySlot(const VARIANT* value);

// The next property index of the process (0, 1, 2, ...): indexes are handed
// out once and never reused.
LONG nextPropertyIndex();

}  // namespace ovsm
