// Objects the walkers open: each is closed again on every path (an object
// that has no object id, never added to a database, is deleted instead).
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "host/dbdict.h"
#include "host/dbobject.h"
#include "host/dbsymtb.h"
#include "win/shlwapi.h"

namespace OvDwgDepends {

template <class T>
class OpenedObject {
 public:
  OpenedObject() = default;
  explicit OpenedObject(T* object) : mObject(object) {}
  ~OpenedObject() { reset(); }
  OpenedObject(const OpenedObject&) = delete;
  OpenedObject& operator=(const OpenedObject&) = delete;

  // Opens the object with that id for read as T.
  bool openForRead(const OvDbObjectId& id) {
    reset();
    T* object = nullptr;
    if (ovdbOpenObject(object, id, OvDb::kForRead) != Vorn::eOK) return false;
    mObject = object;
    return true;
  }
  void reset(T* object = nullptr) {
    if (mObject != nullptr) {
      if (mObject->objectId().isNull()) {
        delete mObject;
      } else {
        mObject->close();
      }
    }
    mObject = object;
  }
  T* get() const { return mObject; }
  T* operator->() const { return mObject; }
  explicit operator bool() const { return mObject != nullptr; }

 private:
  T* mObject = nullptr;
};

// The record id of an object: the 64-bit value of its non-forwarded handle.
inline uint64_t handleId(const OvDbObject* object) { return object->objectId().nonForwardedHandle().value(); }

// The file-name part of a path, as PathFindFileNameW finds it.
inline std::u16string fileNamePart(const std::u16string& path) { return PathFindFileNameW(path.c_str()); }

// Walks the entries of an open dictionary, each opened for read.
template <class Visit>
void forEachEntry(const OvDbDictionary* dictionary, Visit visit) {
  std::unique_ptr<OvDbDictionaryIterator> iterator(dictionary->newIterator());
  if (!iterator) return;
  for (; !iterator->done(); iterator->next()) {
    OvDbObject* raw = nullptr;
    if (iterator->getObject(raw, OvDb::kForRead) != Vorn::eOK || raw == nullptr) continue;
    OpenedObject<OvDbObject> entry(raw);
    visit(entry.get());
  }
}

// The walk of each record of an open symbol table (deleted ones skipped).
template <class Record, class Visit>
void forEachRecord(const OvDbSymbolTable* table, Visit visit) {
  OvDbSymbolTableIterator* raw = nullptr;
  if (table->newIterator(raw, true, true) != Vorn::eOK || raw == nullptr) return;
  std::unique_ptr<OvDbSymbolTableIterator> iterator(raw);
  for (; !iterator->done(); iterator->step(true, true)) {
    OvDbObjectId id;
    if (iterator->getRecordId(id) != Vorn::eOK) continue;
    OpenedObject<Record> record;
    if (record.openForRead(id)) visit(record.get());
  }
}

}  // namespace OvDwgDepends
