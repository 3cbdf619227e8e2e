// The module of the in-process COM server: the class-object registry over
// the class table and the module's lock count behind DllGetClassObject and
// DllCanUnloadNow. The server registers nothing itself.
#pragma once

#include <atomic>
#include <mutex>

#include "com/atlcom.h"
#include "sheetkit/server/classtable.h"

namespace ovsm {

// One entry of the class table: a class without a creator (not built into
// this module) is not available.
struct ClassEntry {
  CLSID clsid;
  HRESULT (*createClassObject)(IUnknown** classObject);
  std::atomic<IUnknown*> classObject{nullptr};
};

class ClassObjectRegistry {
 public:
  ClassObjectRegistry();
  ~ClassObjectRegistry();
  ClassObjectRegistry(const ClassObjectRegistry&) = delete;
  ClassObjectRegistry& operator=(const ClassObjectRegistry&) = delete;

  // The class object of the class, made on the first request (once, under
  // the registry's lock) and kept; CLASS_E_CLASSNOTAVAILABLE for a class id
  // that no entry with a creator has.
  HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** ppv);
  bool started() const { return started_; }

 private:
  ClassEntry entries_[32];
  std::mutex lock_;
  bool started_ = false;
};

ClassObjectRegistry& classObjects();

}  // namespace ovsm

// The module object: the lock count that every living object of the module's
// classes and every LockServer(TRUE) holds (the class library's count).
class CComponentsModule {
 public:
  LONG lock() { return AtlModule().Lock(); }
  LONG unlock() { return AtlModule().Unlock(); }
  // S_OK when no lock is held, S_FALSE otherwise.
  HRESULT canUnloadNow() const { return AtlModule().DllCanUnloadNow(); }
  // Whether the module and its class-object registry started.
  bool started() const { return ovsm::classObjects().started(); }
};

CComponentsModule& componentsModule();

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
STDAPI DllCanUnloadNow();
