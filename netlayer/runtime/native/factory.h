// Wrapper factories: attached to a host class as its protocol extension, each
// makes the managed wrapper of an object of that class (or of a class derived
// from it that has no factory of its own).
#pragma once

#include <cstdint>

#include "host/rxobject.h"

class OvRxClass;

class OvMgObjectFactoryBase : public OvRxObject {
 public:
  OVRX_DECLARE_MEMBERS(OvMgObjectFactoryBase);

  // managed: the strong handle of the managed factory; the factory frees it.
  explicit OvMgObjectFactoryBase(void* managed = nullptr);
  ~OvMgObjectFactoryBase() override;

  // A new strong handle to the wrapper of object (the caller frees it).
  virtual void* createRCW(OvRxObject* object, bool autoDelete) const;
  void* managed() const { return mManaged; }

 private:
  void* mManaged;
};

// The factory of a bridge class: its objects already belong to a managed
// owner, which it returns (autoDelete does not apply).
class OvMgBridgeFactory : public OvMgObjectFactoryBase {
 public:
  using OvMgObjectFactoryBase::OvMgObjectFactoryBase;
  void* createRCW(OvRxObject* object, bool autoDelete) const override;
};

// The factory of object's class or of its nearest ancestor that has one; null
// when none does.
const OvMgObjectFactoryBase* netlayerFindFactory(const OvRxObject* object);

// Crossing targets of the runtime's wrappers.
void* netlayerCreateWrapper(OvRxObject* object, bool autoDelete);
Vorn::ErrorStatus netlayerAttachFactory(const char16_t* className, void* managed, bool bridge);
void netlayerDeleteRxObject(OvRxObject* object);
OvRxClass* netlayerFindClass(const char16_t* className);
// (major << 32) | maintenance version of a class.
int64_t netlayerClassVersion(const OvRxClass* aClass);
