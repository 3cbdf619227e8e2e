// Reading an object's DXF groups: the loop every dxfInFields runs over the
// items of its subclass data, and the look-up of an item naming an object by
// handle.
#pragma once

#include "host/dbdatabase.h"
#include "host/dbdxffiler.h"

namespace standin::host::db {

// Reads items until the object's or the file's end, handing each to take.
// take answers eOK to go on, eEndOfObject to stop (the item left to a
// push-back of its own) or another status, which ends the read with it. A
// read failure ends it with the filer's status.
template <class Take>
Vorn::ErrorStatus readDxfItems(OvDbDxfFiler* filer, Take take) {
  for (;;) {
    ovresbuf item{};
    Vorn::ErrorStatus status = filer->readItem(&item);
    if (status == Vorn::eEndOfObject || status == Vorn::eEndOfFile) return Vorn::eOK;
    if (status != Vorn::eOK) return status;
    status = take(item);
    if (status == Vorn::eEndOfObject) return Vorn::eOK;
    if (status != Vorn::eOK) return status;
  }
}

// The object whose handle the item's text gives, in the filer's database.
inline Vorn::ErrorStatus objectIdOfHandleItem(OvDbDxfFiler* filer, const ovresbuf& item, OvDbObjectId& id) {
  OvDbDatabase* database = filer->database();
  if (database == nullptr) return Vorn::eNoDatabase;
  return database->getOvDbObjectId(id, false, OvDbHandle(item.resval.rstring));
}

}  // namespace standin::host::db
