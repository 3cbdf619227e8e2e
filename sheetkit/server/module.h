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

// Whether the class is one of this module's own, built into it.
bool isModuleClass(REFCLSID clsid);
// Creates an object of this module's own classes through its class object,
// in-process, without the registry: CLASS_E_CLASSNOTAVAILABLE for any other.
HRESULT createModuleObject(REFCLSID clsid, REFIID riid, void** ppv);
// Whether reading a data file may create objects of the class: this module's
// own classes, and the ones a test allowed. Any other class stays a persist
// proxy and is never instantiated.
bool isReadableClass(REFCLSID clsid);

namespace test {
// Lets data-file reading create the class (through CoCreateInstance).
void allowClassForReading(REFCLSID clsid);
void resetClassesForReading();
// While withheld, the module does not make the class itself (objects of it
// are then asked of COM, where nothing answers unless a test registers it).
void withholdModuleClass(REFCLSID clsid, bool withhold);
}  // namespace test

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
