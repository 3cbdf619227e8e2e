// OvRxClass: the descriptor of a run-time class, registered by name in the
// class dictionary. A class knows its parent by name and is linked to it when
// the parent is registered (at once, or by ovrxBuildClassHierarchy()).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/rxdictionary.h"
#include "host/rxobject.h"
#include "host/rxregistry.h"

class OvString;

typedef OvRxObject* (*OvRxPseudoConstructor)();
// Called when the host saves objects of a class: may change the application
// name that goes with the class's proxy information for that save version.
typedef void (*AppNameChangeFuncPtr)(const OvRxClass* aClass, OvString& newAppName, int saveVersion);

class OvRxClass : public OvRxObject {
 public:
  static OvRxClass* desc();
  static OvRxClass* cast(const OvRxObject* object);
  OvRxClass* isA() const override;

  // Use deleteOvRxClass; deleting a class unlinks its children and drops the
  // extensions attached under it as a protocol.
  ~OvRxClass() override;

  const WCHAR* name() const { return mName.c_str(); }
  const WCHAR* parentName() const { return mParentName.c_str(); }
  OvRxClass* myParent() const { return mParent; }
  // True for the class itself and for every ancestor; false for null.
  bool isDerivedFrom(const OvRxClass* other) const;

  // A new object made by the pseudo-constructor; null when the class has none.
  OvRxObject* create() const;
  int proxyFlags() const { return mProxyFlags; }
  const WCHAR* dxfName() const { return mDxfName.c_str(); }
  const WCHAR* appName() const { return mAppName.c_str(); }
  // Drawing version and maintenance release the class was introduced with
  // (0 and 0 for classes registered without them).
  Vorn::ErrorStatus getClassVersion(int& dwgVersion, int& maintenanceVersion) const;
  AppNameChangeFuncPtr appNameCallbackPtr() const { return mAppNameCallback; }

  // Protocol extensions: objects attached to this class under a protocol
  // class. The class does not own them. addX returns the object it replaced
  // (null for none) and refuses a null protocol or object (returns null,
  // changes nothing); delX returns the object it detached. getX and queryX
  // look at this class, then up the parent chain.
  OvRxObject* addX(const OvRxClass* protocolClass, OvRxObject* extension);
  OvRxObject* delX(const OvRxClass* protocolClass);
  OvRxObject* getX(const OvRxClass* protocolClass) const;
  OvRxObject* queryX(const OvRxClass* protocolClass) const { return getX(protocolClass); }

 private:
  friend class OvRxClassAccess;  // the runtime's registration and linking
  friend OvRxClass* newOvRxClass(const WCHAR*, const WCHAR*, int, int, int, OvRxPseudoConstructor, const WCHAR*,
                                 const WCHAR*, AppNameChangeFuncPtr);

  OvRxClass(const WCHAR* name, const WCHAR* parentName, int proxyFlags, OvRxPseudoConstructor constructor,
            const WCHAR* dxfName, const WCHAR* appName);

  std::u16string mName;
  std::u16string mParentName;
  OvRxClass* mParent = nullptr;
  OvRxPseudoConstructor mConstructor = nullptr;
  int mProxyFlags = 0;
  std::u16string mDxfName;
  std::u16string mAppName;
  int mDwgVersion = 0;
  int mMaintenanceVersion = 0;
  AppNameChangeFuncPtr mAppNameCallback = nullptr;
  bool mBuiltIn = false;
  std::vector<std::pair<const OvRxClass*, OvRxObject*>> mExtensions;
};

// Creates and registers a class under its name and links it to its parent
// when the parent is registered. Null for a missing or empty name or a name
// that is already registered (the registered class stays).
OvRxClass* newOvRxClass(const WCHAR* className, const WCHAR* parentClassName, int proxyFlags = 0,
                        OvRxPseudoConstructor pseudoConstructor = nullptr, const WCHAR* dxfName = nullptr,
                        const WCHAR* appName = nullptr);
// The same for a class that files itself: with the drawing version and
// maintenance release that introduced it and the application-name callback.
OvRxClass* newOvRxClass(const WCHAR* className, const WCHAR* parentClassName, int dwgVersion, int maintenanceVersion,
                        int proxyFlags, OvRxPseudoConstructor pseudoConstructor, const WCHAR* dxfName,
                        const WCHAR* appName, AppNameChangeFuncPtr appNameCallback = nullptr);
// Unregisters and deletes a class. Null and the runtime's own classes are
// left alone.
void deleteOvRxClass(OvRxClass* aClass);
// Links every registered class to the registered class its parent name names.
// A class whose parent is not registered stays unlinked; a link that would
// make a cycle is not made.
void ovrxBuildClassHierarchy();

namespace ovrx_detail {

// rxInit of the member macros: registers the class once; a different class
// already registered under the cached class's name is fatal.
inline OvRxClass* initClass(OvRxClass* cached, const WCHAR* name, const WCHAR* parentName,
                            OvRxPseudoConstructor constructor) {
  OvRxClass* registered = OvRxClass::cast(ovrxClassDictionary()->at(name));
  if (cached != nullptr && registered != nullptr) {
    if (registered != cached) ovrx_abort(u"Class mismatch");
    return cached;
  }
  OvRxClass* created = newOvRxClass(name, parentName, 0, constructor);
  return created != nullptr ? created : registered;
}

inline OvRxClass* findClass(const WCHAR* name) { return OvRxClass::cast(ovrxClassDictionary()->at(name)); }

}  // namespace ovrx_detail

#define OVRX_DEFINE_MEMBERS_(Class, Parent, constructor)                                                        \
  OvRxClass* Class::gpDesc = nullptr;                                                                           \
  OvRxClass* Class::desc() {                                                                                    \
    if (gpDesc == nullptr) gpDesc = ovrx_detail::findClass(OVRX_WIDEN(#Class));                                 \
    return gpDesc;                                                                                              \
  }                                                                                                             \
  Class* Class::cast(const OvRxObject* object) {                                                                \
    return object != nullptr && object->isKindOf(desc()) ? static_cast<Class*>(const_cast<OvRxObject*>(object)) \
                                                         : nullptr;                                             \
  }                                                                                                             \
  OvRxClass* Class::isA() const { return desc(); }                                                              \
  void Class::rxInit() {                                                                                        \
    gpDesc = ovrx_detail::initClass(gpDesc, OVRX_WIDEN(#Class), OVRX_WIDEN(#Parent), constructor);              \
  }

// Members of an abstract class, or of one that is not made through its class.
#define OVRX_NO_CONS_DEFINE_MEMBERS(Class, Parent) OVRX_DEFINE_MEMBERS_(Class, Parent, nullptr)

// Members of a concrete class whose pseudo-constructor makes a default object.
#define OVRX_CONS_DEFINE_MEMBERS(Class, Parent)                           \
  static OvRxObject* Class##_pseudoConstructor_() { return new Class(); } \
  OVRX_DEFINE_MEMBERS_(Class, Parent, Class##_pseudoConstructor_)
