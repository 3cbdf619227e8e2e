// OvXrecRoundTrip: named binary sections kept with an object for the data
// that an older drawing format has no field for. An object writes them
// before an older save (decomposeForSave) and takes them back when it reads
// that drawing again. The stand-in keeps the sections with the object in
// memory (it has no extension dictionaries); they go away with the object.
#pragma once

#include "host/errorstatus.h"
#include "win/types.h"

class OvDbObject;

class OvXrecRoundTrip {
 public:
  // Stores a copy of size bytes under name (replacing a section of that
  // name). eInvalidInput for a null owner or name, a negative size, or null
  // data with a size above 0.
  static Vorn::ErrorStatus putSectionBinary(OvDbObject* owner, const WCHAR* name, const void* data, int size);
  // Takes the section out: data (allocated with ovdbAlloc, freed by the
  // caller with ovutDelBuffer or ovdbFree; null for an empty section) and its
  // size. eKeyNotFound, with null data and size 0, when there is none.
  static Vorn::ErrorStatus yankSectionBinary(OvDbObject* owner, const WCHAR* name, void*& data, int& size);
};
