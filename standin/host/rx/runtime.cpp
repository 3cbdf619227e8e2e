#include "standin/host/rx/runtime.h"

#include "host/appservices.h"
#include "host/rxdictionary.h"
#include "host/rxdlinker.h"
#include "host/rxregistry.h"

namespace standin::host {
namespace {

struct BuiltInSpec {
  BuiltIn which;
  const WCHAR* name;
  const WCHAR* parentName;
};

constexpr BuiltInSpec kBuiltIns[] = {
    {BuiltIn::kObject, u"OvRxObject", nullptr},
    {BuiltIn::kClass, u"OvRxClass", u"OvRxObject"},
    {BuiltIn::kDictionary, u"OvRxDictionary", u"OvRxObject"},
    {BuiltIn::kDictionaryIterator, u"OvRxDictionaryIterator", u"OvRxObject"},
    {BuiltIn::kService, u"OvRxService", u"OvRxObject"},
    {BuiltIn::kDynamicLinker, u"OvRxDynamicLinker", u"OvRxObject"},
    {BuiltIn::kHostApplicationServices, u"OvDbHostApplicationServices", u"OvRxObject"},
};

}  // namespace

// The host's own classes of the family that the transmittal writer hides
// while it packages a drawing (names starting with "BVQ" or "OVBVQ" without
// regard to case).
const WCHAR* const kHiddenFamilyClasses[3] = {u"BvqRegenContext", u"BVQSectionCache", u"OvBvqViewportRecord"};

// Nothing here may call runtime(): it runs inside its first call.
Runtime::Runtime() {
  sysRegistry = new OvRxDictionary();
  classDictionary = new OvRxDictionary();
  serviceDictionary = new OvRxDictionary();
  dynamicLinker = new OvRxDynamicLinker();
  for (const BuiltInSpec& spec : kBuiltIns) {
    OvRxClass* aClass = OvRxClassAccess::make(spec.name, spec.parentName, 0, nullptr, nullptr, nullptr);
    OvRxClassAccess::markBuiltIn(aClass);
    builtIn[static_cast<int>(spec.which)] = aClass;
    classes.push_back(aClass);
    classDictionary->atPut(spec.name, aClass);
  }
  for (const WCHAR* name : kHiddenFamilyClasses) {
    OvRxClass* aClass = OvRxClassAccess::make(name, u"OvRxObject", 0, nullptr, nullptr, nullptr);
    OvRxClassAccess::markBuiltIn(aClass);
    classes.push_back(aClass);
    classDictionary->atPut(name, aClass);
  }
  for (OvRxClass* aClass : classes) OvRxClassAccess::linkParent(classDictionary, aClass);
  sysRegistry->atPut(OVRX_CLASS_DICTIONARY, classDictionary);
  sysRegistry->atPut(OVRX_SERVICE_DICTIONARY, serviceDictionary);
  sysRegistry->atPut(OVRX_DYNAMIC_LINKER, dynamicLinker);
}

// Kept for the life of the process: modules may still unregister their
// classes while the process ends.
Runtime& runtime() {
  static Runtime* const instance = new Runtime();
  return *instance;
}

}  // namespace standin::host

OvRxDictionary* ovrxSysRegistry() { return standin::host::runtime().sysRegistry; }
OvRxDictionary* ovrxClassDictionary() { return standin::host::runtime().classDictionary; }
OvRxDictionary* ovrxServiceDictionary() { return standin::host::runtime().serviceDictionary; }
OvRxDynamicLinker* ovrxDynamicLinker() { return standin::host::runtime().dynamicLinker; }
