// Objects the walkers open: each is closed again on every path (an object
// that has no object id, never added to a database, is deleted instead).
#pragma once

#include <cstdint>
#include <string>

#include "host/dbobject.h"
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

}  // namespace OvDwgDepends
