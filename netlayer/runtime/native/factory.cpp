/*
 * Finds or makes the managed wrapper for a host object. A managed factory's handle is attached to
 * a host class under the factory class's descriptor; a later request climbs from the object's
 * class through its parents to the first factory and lets it create the wrapper. Bridge objects
 * lead back to the owner they already have. Failures in managed code come back as statuses and are
 * thrown on as C++ exceptions.
 */
#include "netlayer/runtime/native/factory.h"

#include <mutex>

#include "RuntimeAbi_abi.h"
#include "host/rxclass.h"
#include "netlayer/runtime/crossing/crossing.h"
#include "netlayer/runtime/native/rxbridge.h"

OVRX_NO_CONS_DEFINE_MEMBERS(OvMgObjectFactoryBase, OvRxObject)

namespace {

void registerFactoryClass() {
  // The factory class must be registered before its desc() serves as a key, and attaching and
  // finding may each come first, on any thread.
  static std::once_flag once;
  std::call_once(once, [] {
    OvMgObjectFactoryBase::rxInit();
    ovrxBuildClassHierarchy();
  });
}

// A status of the managed side that a native caller cannot pass on.
void check(int32_t status, const char* what) {
  if (status != netlayer::crossing::kOk) throw std::runtime_error(std::string(what) + " failed in managed code");
}

}  // namespace

OvMgObjectFactoryBase::OvMgObjectFactoryBase(void* managed) : mManaged(managed) {}

OvMgObjectFactoryBase::~OvMgObjectFactoryBase() {
  // A factory built with the default argument holds no handle to free.
  if (mManaged != nullptr) abi::RuntimeAbi::FreeHandle(mManaged);
}

void* OvMgObjectFactoryBase::createRCW(OvRxObject* object, bool autoDelete) const {
  void* wrapper = nullptr;
  check(abi::RuntimeAbi::WrapperFactory_Create(mManaged, object, autoDelete ? 1 : 0, &wrapper), "a wrapper factory");
  return wrapper;
}

void* OvMgBridgeFactory::createRCW(OvRxObject* object, bool) const {
  // OvMgBridge is no host class, so only a dynamic_cast can reach it from OvRxObject. An object
  // that is no bridge gets an ordinary wrapper that does not delete it.
  auto* bridge = dynamic_cast<OvMgBridge*>(object);
  if (bridge == nullptr) return OvMgObjectFactoryBase::createRCW(object, false);
  void* handle = nullptr;
  // The caller frees what it receives, so it gets a new handle; the bridge's own must last as long
  // as the bridge.
  check(abi::RuntimeAbi::DisposableWrapper_NewHandle(bridge->ownerHandle(), &handle), "the bridge's owner");
  return handle;
}

const OvMgObjectFactoryBase* netlayerFindFactory(const OvRxObject* object) {
  registerFactoryClass();
  for (const OvRxClass* c = object != nullptr ? object->isA() : nullptr; c != nullptr; c = c->myParent()) {
    if (auto* factory = OvMgObjectFactoryBase::cast(c->queryX(OvMgObjectFactoryBase::desc()))) return factory;
  }
  return nullptr;
}

void* netlayerCreateWrapper(OvRxObject* object, bool autoDelete) {
  if (object == nullptr) return nullptr;
  const OvMgObjectFactoryBase* factory = netlayerFindFactory(object);
  if (factory == nullptr) throw std::runtime_error("no wrapper factory for the object's class or its parents");
  return factory->createRCW(object, autoDelete);
}

Vorn::ErrorStatus netlayerAttachFactory(const char16_t* className, void* managed, bool bridge) {
  registerFactoryClass();
  OvRxClass* aClass = netlayerFindClass(className);
  // Returns before a factory exists to take the managed handle, so nothing here frees it.
  if (aClass == nullptr) return Vorn::eKeyNotFound;
  OvMgObjectFactoryBase* factory =
      bridge ? new OvMgBridgeFactory(managed) : new OvMgObjectFactoryBase(managed);
  delete aClass->addX(OvMgObjectFactoryBase::desc(), factory);  // a factory attached again replaces the old one
  return Vorn::eOK;
}

void netlayerDeleteRxObject(OvRxObject* object) { delete object; }

OvRxClass* netlayerFindClass(const char16_t* className) {
  return className != nullptr ? OvRxClass::cast(ovrxClassDictionary()->at(className)) : nullptr;
}

int64_t netlayerClassVersion(const OvRxClass* aClass) {
  int major = 0;
  int minor = 0;
  Vorn::ErrorStatus status = aClass->getClassVersion(major, minor);
  if (status != Vorn::eOK) throw std::runtime_error("the class has no version");
  // Version 2, maintenance 5 gives (2 << 32) | 5 = 8589934597. The unsigned cast keeps a negative
  // minor from spreading its sign over the major half.
  return (static_cast<int64_t>(major) << 32) | static_cast<uint32_t>(minor);
}

extern "C" {

// Exported with C linkage so that bridges in other modules free their handles through this
// module's callback table.
__attribute__((visibility("default"))) int32_t netlayer_free_owner(void* owner) noexcept {
  return abi::RuntimeAbi::FreeHandle(owner);
}

__attribute__((visibility("default"))) int32_t netlayer_end_owner(void* owner) noexcept {
  return abi::RuntimeAbi::DisposableWrapper_EndFromNative(owner);
}

}  // extern "C"
