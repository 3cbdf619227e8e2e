/*
 * Creates run-time class descriptors, files them by name in the class dictionary and in the
 * runtime's class list, and links them to their parents. newOvRxClass registers a class first and
 * then tries the link by parent name; when the parent is registered later, ovrxBuildClassHierarchy
 * has to run to make it. isDerivedFrom and getX both climb the resulting mParent chain, so
 * linkParent keeps that chain free of cycles. deleteOvRxClass leads to the destructor, which takes
 * the class out of the dictionary, the list and the other classes' links.
 */
#include "host/rxclass.h"

#include <algorithm>

#include "host/rxdictionary.h"
#include "standin/host/rx/runtime.h"

namespace {

std::u16string text(const WCHAR* value) { return value == nullptr ? std::u16string() : std::u16string(value); }

// Gives null both when the name is absent and when the entry under it is not a class.
OvRxClass* registeredClass(OvRxDictionary* classDictionary, const std::u16string& name) {
  return dynamic_cast<OvRxClass*>(classDictionary->at(name.c_str()));
}

}  // namespace

OvRxClass::OvRxClass(const WCHAR* name, const WCHAR* parentName, int proxyFlags, OvRxPseudoConstructor constructor,
                     const WCHAR* dxfName, const WCHAR* appName)
    : mName(text(name)),
      mParentName(text(parentName)),
      mConstructor(constructor),
      mProxyFlags(proxyFlags),
      mDxfName(text(dxfName)),
      mAppName(text(appName)) {}

OvRxClass::~OvRxClass() {
  standin::host::Runtime& runtime = standin::host::runtime();
  // The name may have passed to another class by now, so the entry is removed only if it still
  // points here.
  if (registeredClass(runtime.classDictionary, mName) == this) runtime.classDictionary->remove(mName.c_str());
  OvRxClassAccess::forget(runtime.classes, this);
}

OvRxClass* OvRxClass::desc() { return standin::host::builtInClass(standin::host::BuiltIn::kClass); }

OvRxClass* OvRxClass::cast(const OvRxObject* object) {
  return object != nullptr && object->isKindOf(desc()) ? static_cast<OvRxClass*>(const_cast<OvRxObject*>(object))
                                                       : nullptr;
}

OvRxClass* OvRxClass::isA() const { return desc(); }

// The walk starts at the class itself, so a class counts as derived from itself.
bool OvRxClass::isDerivedFrom(const OvRxClass* other) const {
  if (other == nullptr) return false;
  for (const OvRxClass* c = this; c != nullptr; c = c->mParent) {
    if (c == other) return true;
  }
  return false;
}

Vorn::ErrorStatus OvRxClass::getClassVersion(int& dwgVersion, int& maintenanceVersion) const {
  dwgVersion = mDwgVersion;
  maintenanceVersion = mMaintenanceVersion;
  return Vorn::eOK;
}

OvRxObject* OvRxClass::create() const { return mConstructor != nullptr ? mConstructor() : nullptr; }

// A null result means either that a new entry was added or that an argument was refused; otherwise
// it is the replaced extension, handed back because the class does not delete it.
OvRxObject* OvRxClass::addX(const OvRxClass* protocolClass, OvRxObject* extension) {
  if (protocolClass == nullptr || extension == nullptr) return nullptr;
  for (auto& [protocol, object] : mExtensions) {
    if (protocol == protocolClass) return std::exchange(object, extension);
  }
  mExtensions.emplace_back(protocolClass, extension);
  return nullptr;
}

OvRxObject* OvRxClass::delX(const OvRxClass* protocolClass) {
  for (auto it = mExtensions.begin(); it != mExtensions.end(); ++it) {
    if (it->first == protocolClass) {
      OvRxObject* removed = it->second;
      mExtensions.erase(it);
      return removed;
    }
  }
  return nullptr;
}

// The nearest class wins: a class's own extension hides one that its parent holds for the same
// protocol.
OvRxObject* OvRxClass::getX(const OvRxClass* protocolClass) const {
  if (protocolClass == nullptr) return nullptr;
  for (const OvRxClass* c = this; c != nullptr; c = c->mParent) {
    for (const auto& [protocol, object] : c->mExtensions) {
      if (protocol == protocolClass) return object;
    }
  }
  return nullptr;
}

OvRxClass* OvRxClassAccess::make(const WCHAR* name, const WCHAR* parentName, int proxyFlags,
                                 OvRxPseudoConstructor constructor, const WCHAR* dxfName, const WCHAR* appName) {
  return new OvRxClass(name, parentName, proxyFlags, constructor, dxfName, appName);
}

void OvRxClassAccess::linkParent(OvRxDictionary* classDictionary, OvRxClass* aClass) {
  // A link once made is kept, and a class with an empty parent name stays a root.
  if (aClass->mParent != nullptr || aClass->mParentName.empty()) return;
  OvRxClass* parent = registeredClass(classDictionary, aClass->mParentName);
  // Refuses a link that would close a loop. If B already has parent A, then A naming B is turned
  // down, since B is derived from A; a class naming itself fails the same test.
  if (parent == nullptr || parent->isDerivedFrom(aClass)) return;
  aClass->mParent = parent;
}

// Clears what other classes hold of the departing class: parent links become null and extensions
// keyed by it are dropped, though the extension objects are not deleted.
void OvRxClassAccess::forget(std::vector<OvRxClass*>& classes, const OvRxClass* gone) {
  std::erase(classes, gone);
  for (OvRxClass* aClass : classes) {
    if (aClass->mParent == gone) aClass->mParent = nullptr;
    std::erase_if(aClass->mExtensions, [gone](const auto& entry) { return entry.first == gone; });
  }
}

OvRxClass* newOvRxClass(const WCHAR* className, const WCHAR* parentClassName, int proxyFlags,
                        OvRxPseudoConstructor pseudoConstructor, const WCHAR* dxfName, const WCHAR* appName) {
  if (className == nullptr || className[0] == u'\0') return nullptr;
  standin::host::Runtime& runtime = standin::host::runtime();
  // Checked before anything is allocated, because atPut would otherwise replace the class already
  // registered under this name.
  if (runtime.classDictionary->has(className)) return nullptr;
  OvRxClass* aClass =
      OvRxClassAccess::make(className, parentClassName, proxyFlags, pseudoConstructor, dxfName, appName);
  runtime.classes.push_back(aClass);
  runtime.classDictionary->atPut(className, aClass);
  OvRxClassAccess::linkParent(runtime.classDictionary, aClass);
  return aClass;
}

OvRxClass* newOvRxClass(const WCHAR* className, const WCHAR* parentClassName, int dwgVersion, int maintenanceVersion,
                        int proxyFlags, OvRxPseudoConstructor pseudoConstructor, const WCHAR* dxfName,
                        const WCHAR* appName, AppNameChangeFuncPtr appNameCallback) {
  OvRxClass* aClass = newOvRxClass(className, parentClassName, proxyFlags, pseudoConstructor, dxfName, appName);
  if (aClass == nullptr) return nullptr;
  aClass->mDwgVersion = dwgVersion;
  aClass->mMaintenanceVersion = maintenanceVersion;
  aClass->mAppNameCallback = appNameCallback;
  return aClass;
}

void deleteOvRxClass(OvRxClass* aClass) {
  if (aClass == nullptr) return;
  const auto& classes = standin::host::runtime().classes;
  // A pointer that is not a live class (deleted already) is ignored.
  if (std::find(classes.begin(), classes.end(), aClass) == classes.end()) return;
  // Built-in classes are in the live list too, so they need their own check to survive.
  if (OvRxClassAccess::isBuiltIn(aClass)) return;
  delete aClass;
}

void ovrxBuildClassHierarchy() {
  standin::host::Runtime& runtime = standin::host::runtime();
  for (OvRxClass* aClass : runtime.classes) {
    // A class whose name was removed from the dictionary or taken over by another class is left
    // unlinked.
    if (registeredClass(runtime.classDictionary, aClass->name()) == aClass) {
      OvRxClassAccess::linkParent(runtime.classDictionary, aClass);
    }
  }
}
