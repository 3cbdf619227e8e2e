// The process-wide state of the run-time class system: the built-in classes,
// the system registry with its dictionaries and the dynamic linker, and the
// list of every live class. Created on first use and kept for the life of
// the process.
#pragma once

#include <vector>

#include "host/rxclass.h"

class OvRxDictionary;
class OvRxDynamicLinker;

namespace standin::host {

enum class BuiltIn {
  kObject,
  kClass,
  kDictionary,
  kDictionaryIterator,
  kService,
  kDynamicLinker,
  kHostApplicationServices,
  kCount
};

struct Runtime {
  Runtime();

  OvRxClass* builtIn[static_cast<int>(BuiltIn::kCount)] = {};
  OvRxDictionary* sysRegistry = nullptr;
  OvRxDictionary* classDictionary = nullptr;
  OvRxDictionary* serviceDictionary = nullptr;
  OvRxDynamicLinker* dynamicLinker = nullptr;
  std::vector<OvRxClass*> classes;  // every live class, registered or not, in creation order
};

Runtime& runtime();
// The names of the host's classes of the hidden family, registered with the
// runtime.
extern const WCHAR* const kHiddenFamilyClasses[3];
inline OvRxClass* builtInClass(BuiltIn which) { return runtime().builtIn[static_cast<int>(which)]; }

}  // namespace standin::host

// The runtime's access to the private parts of OvRxClass.
class OvRxClassAccess {
 public:
  static OvRxClass* make(const WCHAR* name, const WCHAR* parentName, int proxyFlags, OvRxPseudoConstructor constructor,
                         const WCHAR* dxfName, const WCHAR* appName);
  static void markBuiltIn(OvRxClass* aClass) { aClass->mBuiltIn = true; }
  static bool isBuiltIn(const OvRxClass* aClass) { return aClass->mBuiltIn; }
  // Links a class to the class its parent name names in the class dictionary,
  // unless the link would make a cycle.
  static void linkParent(OvRxDictionary* classDictionary, OvRxClass* aClass);
  // Forgets every link to a class that is going away.
  static void forget(std::vector<OvRxClass*>& classes, const OvRxClass* gone);
};

// Run-time class members of a built-in class: its descriptor is created with
// the runtime, so rxInit has nothing to do.
#define STANDIN_HOST_BUILTIN_MEMBERS(Class, which)                                                                \
  OvRxClass* Class::gpDesc = nullptr;                                                                             \
  OvRxClass* Class::desc() { return gpDesc != nullptr ? gpDesc : (gpDesc = standin::host::builtInClass(which)); } \
  Class* Class::cast(const OvRxObject* object) {                                                                  \
    return object != nullptr && object->isKindOf(desc()) ? static_cast<Class*>(const_cast<OvRxObject*>(object))   \
                                                         : nullptr;                                               \
  }                                                                                                               \
  OvRxClass* Class::isA() const { return desc(); }                                                                \
  void Class::rxInit() {}
