// The module entry: registration of OvDbMPolygon, its service and its
// match-properties extension at load, their removal at unload.
#include <string>

#include "host/ml_applocale.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxdlinker.h"
#include "host/rxregistry.h"
#include "multiloop/matchprop.h"
#include "multiloop/module.h"
#include "multiloop/mpolygon.h"
#include "multiloop/resoverride.h"
#include "win/libloader.h"
#include "win/winnls.h"

namespace {

constexpr WCHAR kModuleFile[] = u"multiloop.dbx";
constexpr WCHAR kServiceName[] = u"multiloop15";

enum Message { kLoad = 1, kUnload = 2 };

OvRxDynamicLinker* dynamicLinker() {
  OvRxObject* found = ovrxSysRegistry()->at(OVRX_DYNAMIC_LINKER);
  return found != nullptr && found->isA() != nullptr && found->isA()->isDerivedFrom(OvRxDynamicLinker::desc())
             ? static_cast<OvRxDynamicLinker*>(found)
             : nullptr;
}

OvRxDictionary* serviceDictionary() {
  OvRxObject* found = ovrxSysRegistry()->at(OVRX_SERVICE_DICTIONARY);
  return found != nullptr && found->isA() != nullptr && found->isA()->isDerivedFrom(OvRxDictionary::desc())
             ? static_cast<OvRxDictionary*>(found)
             : nullptr;
}

// The folder of `module`, with its trailing separator; empty when unknown.
std::u16string moduleFolder(HMODULE module) {
  WCHAR path[1024] = {};
  DWORD length = GetModuleFileNameW(module, path, 1024);
  if (length == 0 || length >= 1024) return {};
  std::u16string folder(path, length);
  size_t slash = folder.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
}

// "multiloop" + the saved locale's three-letter language + "Res.dll", loaded
// as a data file by full path from the module's own folder, so that no other
// folder can supply a library of that name. Null when there is none.
HINSTANCE loadResourceLibrary(HMODULE module) {
  WCHAR language[4] = {};
  if (GetLocaleInfoW(getSavedAppLcid(), LOCALE_SABBREVLANGNAME, language, 4) == 0) return nullptr;
  std::u16string folder = moduleFolder(module);
  if (folder.empty()) return nullptr;
  std::u16string path = folder + u"multiloop" + language + u"Res.dll";
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

void startUp() {
  multiloop::ModuleGlobals& globals = multiloop::moduleGlobals();
  globals.module = GetModuleHandleW(kModuleFile);
  if (globals.module == nullptr) {
    // Loaded under another file name: the module is still the one holding this code.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&startUp), &globals.module);
  }
  // A second load keeps the library loaded by the first.
  if (globals.resources == nullptr) globals.resources = loadResourceLibrary(globals.module);

  OvDbMPolygon::rxInit();

  CTemporaryResourceOverride resources(globals.module);
  ovrxBuildClassHierarchy();
  ovrxRegisterService(kServiceName);
  // A second load keeps the extension attached by the first.
  if (globals.matchProperties == nullptr && OvDbMPolygon::desc() != nullptr) {
    globals.matchProperties = new MPolygonMatchProp();
    OvDbMPolygon::desc()->addX(OvDbMatchProperties::desc(), globals.matchProperties);
  }
}

void shutDown() {
  multiloop::ModuleGlobals& globals = multiloop::moduleGlobals();
  if (globals.matchProperties != nullptr) {
    if (OvRxClass* polygonClass = OvDbMPolygon::desc(); polygonClass != nullptr) {
      polygonClass->delX(OvDbMatchProperties::desc());
    }
    delete globals.matchProperties;
    globals.matchProperties = nullptr;
  }
  if (OvRxDictionary* services = serviceDictionary(); services != nullptr) delete services->remove(kServiceName);
  deleteOvRxClass(OvDbMPolygon::desc());
  // The class is gone: the next load registers it anew.
  OvDbMPolygon::gpDesc = nullptr;
}

}  // namespace

extern "C" int ovrxEntryPoint(int message, void* application) {
  switch (message) {
    case kLoad:
      if (OvRxDynamicLinker* linker = dynamicLinker(); linker != nullptr) linker->unlockApplication(application);
      ovrxRegisterAppMDIAware(application);
      startUp();
      break;
    case kUnload:
      shutDown();
      break;
    default:
      break;
  }
  return 0;
}
