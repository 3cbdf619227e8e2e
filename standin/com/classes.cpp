// The process-wide class registry and activation: CoGetClassObject,
// CoCreateInstance, the ProgID lookups, and the modules loaded for classes
// (CoFreeUnusedLibraries, and unloading at the last CoUninitialize).
#include "standin/com/classes.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "standin/com/apartment.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"
#include "win/libloader.h"

namespace {

// A class is served in one of two ways: by classObject when that is set, otherwise by the module
// at modulePath. Copying an entry copies the raw pointer without adding a reference, so the code
// that copies has to account for it.
struct ClassEntry {
  CLSID clsid;
  std::u16string progId;
  IUnknown* classObject = nullptr;  // a held reference, or null for a module's class
  std::u16string modulePath;        // Windows path of the module serving the class
};

// In a stored record getClassObject is never null, because module() rejects a library without that
// export; canUnloadNow may be null.
struct LoadedModule {
  std::u16string path;
  HMODULE module = nullptr;
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  LPFNCANUNLOADNOW canUnloadNow = nullptr;
};

// lock_ guards both lists. It is not held across Release, LoadLibraryW, FreeLibrary or a module's
// DllCanUnloadNow: these can run code that calls back into the registry, and std::mutex must not
// be locked twice by one thread.
class Registry {
 public:
  ~Registry() {
    // Modules are left mapped at process end; class objects are released.
    for (ClassEntry& entry : classes_)
      if (entry.classObject) entry.classObject->Release();
  }

  // Replaces any entry with the same CLSID, so there is at most one per class. The registry takes
  // its own reference, and the caller keeps the one it had.
  void add(ClassEntry entry) {
    IUnknown* replaced = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto it = classes_.begin(); it != classes_.end(); ++it) {
        if (IsEqualCLSID(it->clsid, entry.clsid)) {
          replaced = it->classObject;
          classes_.erase(it);
          break;
        }
      }
      // The new reference is taken before the old one is dropped, so registering the same object
      // again cannot bring its count to zero in between.
      if (entry.classObject) entry.classObject->AddRef();
      classes_.push_back(std::move(entry));
    }
    // Released after the lock is gone, since this may destroy the object and run its destructor.
    if (replaced) replaced->Release();
  }

  // An unknown CLSID is ignored.
  void remove(const CLSID& clsid) {
    IUnknown* removed = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto it = classes_.begin(); it != classes_.end(); ++it) {
        if (IsEqualCLSID(it->clsid, clsid)) {
          removed = it->classObject;
          classes_.erase(it);
          break;
        }
      }
    }
    if (removed) removed->Release();
  }

  // A copy of the entry; its class object comes AddRef'd.
  std::optional<ClassEntry> find(const CLSID& clsid) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ClassEntry& entry : classes_) {
      if (IsEqualCLSID(entry.clsid, clsid)) {
        // Taken under the lock, so a concurrent remove() cannot drop the last reference between
        // the lookup and the caller's use.
        if (entry.classObject) entry.classObject->AddRef();
        return entry;
      }
    }
    return std::nullopt;
  }

  // Entries without a ProgID are skipped, so an empty argument finds nothing. Case is ignored, and
  // if several classes share a ProgID the first in the list wins.
  std::optional<CLSID> findProgId(std::u16string_view progId) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const ClassEntry& entry : classes_)
      if (!entry.progId.empty() && standin::equalNoCase(entry.progId, progId)) return entry.clsid;
    return std::nullopt;
  }

  // The module's exports, loading it on first use.
  HRESULT module(const std::u16string& path, LoadedModule& out) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (const LoadedModule& loaded : modules_) {
        if (standin::equalNoCase(loaded.path, path)) {
          out = loaded;
          return S_OK;
        }
      }
    }
    // Loaded without the lock: the module's entry point may call COM.
    HMODULE handle = LoadLibraryW(path.c_str());
    if (!handle) return HRESULT_FROM_WIN32(GetLastError());
    LoadedModule loaded{path, handle, reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(handle, "DllGetClassObject")),
                        reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(handle, "DllCanUnloadNow"))};
    if (!loaded.getClassObject) {
      FreeLibrary(handle);
      return CO_E_ERRORINDLL;
    }
    // Another thread may have loaded the same module while the lock was free, so the list is
    // searched again. If it did, its record is used and this thread's extra load is undone below,
    // which leaves one library reference per listed module.
    bool already = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (const LoadedModule& other : modules_) {
        if (standin::equalNoCase(other.path, path)) {
          out = other;
          already = true;
        }
      }
      if (!already) {
        modules_.push_back(loaded);
        out = loaded;
      }
    }
    if (already) FreeLibrary(handle);
    return S_OK;
  }

  // Unloads the modules for which keep() is false.
  template <class Keep>
  void unloadModules(Keep keep) {
    // Working on a copy lets keep() and FreeLibrary run without the lock while other threads
    // change the list.
    std::vector<LoadedModule> snapshot;
    {
      std::lock_guard<std::mutex> guard(lock_);
      snapshot = modules_;
    }
    for (const LoadedModule& loaded : snapshot) {
      if (keep(loaded)) continue;
      {
        std::lock_guard<std::mutex> guard(lock_);
        // Searched by handle, because positions may have shifted since the snapshot. The record
        // goes before FreeLibrary, so later lookups load the module afresh instead of finding its
        // old exports.
        for (auto it = modules_.begin(); it != modules_.end(); ++it) {
          if (it->module == loaded.module) {
            modules_.erase(it);
            break;
          }
        }
      }
      FreeLibrary(loaded.module);
    }
  }

  std::vector<std::u16string> modulePaths() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::u16string> paths;
    for (const LoadedModule& loaded : modules_) paths.push_back(loaded.path);
    return paths;
  }

 private:
  std::mutex lock_;
  std::vector<ClassEntry> classes_;
  std::vector<LoadedModule> modules_;
};

// Built on first use, with the language guaranteeing a single construction even when threads race
// for it.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

namespace standin::com {

void registerClassObject(const CLSID& clsid, std::u16string_view progId, IUnknown* classObject) {
  // An entry without a class object would be taken for a module's class, here with an empty path.
  if (!classObject) return;
  registry().add({clsid, std::u16string(progId), classObject, {}});
}

void unregisterClass(const CLSID& clsid) { registry().remove(clsid); }

void unloadClassModules() {
  // Nothing is kept, so DllCanUnloadNow is not asked.
  registry().unloadModules([](const LoadedModule&) { return false; });
}

}  // namespace standin::com

namespace standin::com::test {

void registerModuleClass(const CLSID& clsid, std::u16string_view progId, std::u16string_view modulePath) {
  // The null class object is what sends CoGetClassObject to the module path.
  registry().add({clsid, std::u16string(progId), nullptr, std::u16string(modulePath)});
}

void registerClassObject(const CLSID& clsid, std::u16string_view progId, IUnknown* classObject) {
  standin::com::registerClassObject(clsid, progId, classObject);
}

void unregisterClass(const CLSID& clsid) { standin::com::unregisterClass(clsid); }

std::vector<std::u16string> loadedClassModules() { return registry().modulePaths(); }

}  // namespace standin::com::test

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO*, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  // Tested before the lookup, so an uninitialised thread gets this error even for a class that is
  // not registered.
  if (!standin::com::apartmentReady()) return CO_E_NOTINITIALIZED;
  // Every class here is an in-process server.
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  std::optional<ClassEntry> entry = registry().find(rclsid);
  if (!entry) return REGDB_E_CLASSNOTREG;
  if (entry->classObject) {
    HRESULT hr = entry->classObject->QueryInterface(riid, ppv);
    // Gives back the reference from find(); the one QueryInterface added on success belongs to the
    // caller.
    entry->classObject->Release();
    return hr;
  }
  LoadedModule loaded;
  HRESULT hr = registry().module(entry->modulePath, loaded);
  if (FAILED(hr)) return hr;
  // The class object is requested from the module on each call and not stored in the registry.
  return loaded.getClassObject(rclsid, riid, ppv);
}

// Creates through the class factory. The output is cleared first, so the caller sees null when the
// factory cannot be obtained.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory is needed for this one call only and is released whether or not creation
  // succeeded.
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() {
  registry().unloadModules([](const LoadedModule& loaded) {
    // A module without DllCanUnloadNow stays until COM is uninitialised.
    return !loaded.canUnloadNow || loaded.canUnloadNow() != S_OK;
  });
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  // Cleared before the lookup, so an unknown ProgID leaves an all-zero CLSID rather than the
  // caller's old value.
  std::memset(lpclsid, 0, sizeof(CLSID));
  std::optional<CLSID> found = registry().findProgId(lpszProgID);
  if (!found) return CO_E_CLASSSTRING;
  *lpclsid = *found;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  std::optional<ClassEntry> entry = registry().find(clsid);
  if (!entry) return REGDB_E_CLASSNOTREG;
  // Only the ProgID is needed, so the reference from find() is returned here, ahead of the early
  // exits below.
  if (entry->classObject) entry->classObject->Release();
  if (entry->progId.empty()) return REGDB_E_CLASSNOTREG;
  // Includes the terminator: a ProgID of 3 characters takes (3 + 1) * 2 = 8 bytes.
  size_t bytes = (entry->progId.size() + 1) * sizeof(WCHAR);
  // The caller owns this block and frees it with CoTaskMemFree.
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!text) return E_OUTOFMEMORY;
  std::memcpy(text, entry->progId.c_str(), bytes);
  *lplpszProgID = text;
  return S_OK;
}
