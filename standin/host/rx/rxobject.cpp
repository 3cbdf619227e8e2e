/*
 * Implements the base behaviour of run-time objects: kind tests, cloning and protocol lookup all
 * start from the virtual isA() and work on the class it returns. Constructors and the destructor
 * report to a ledger, and clone and copyFrom first ask whether a test has set a fault for them.
 */
#include "host/rxobject.h"

#include "host/rxclass.h"
#include "standin/host/rx/runtime.h"
#include "standin/host/rx/testing_ledger.h"

namespace standin::host::detail {
void ledgerConstructed(const void* object);
void ledgerDestroyed(const void* object);
}  // namespace standin::host::detail

OvRxClass* OvRxObject::desc() { return standin::host::builtInClass(standin::host::BuiltIn::kObject); }

OvRxObject::OvRxObject() { standin::host::detail::ledgerConstructed(this); }

// A copy is an object of its own and needs its own ledger entry, since its destructor will report
// too.
OvRxObject::OvRxObject(const OvRxObject&) { standin::host::detail::ledgerConstructed(this); }

OvRxObject::~OvRxObject() { standin::host::detail::ledgerDestroyed(this); }

OvRxClass* OvRxObject::isA() const { return desc(); }

OvRxObject* OvRxObject::clone() const {
  if (standin::host::detail::takeCloneFault()) return nullptr;
  const OvRxClass* aClass = isA();
  OvRxObject* copy = aClass != nullptr ? aClass->create() : nullptr;
  // A half-made copy is never returned: any status but eOK deletes it.
  if (copy != nullptr && copy->copyFrom(this) != Vorn::eOK) {
    delete copy;
    copy = nullptr;
  }
  return copy;
}

Vorn::ErrorStatus OvRxObject::copyFrom(const OvRxObject* other) {
  Vorn::ErrorStatus fault = Vorn::eOK;
  if (standin::host::detail::takeCopyFromFault(fault)) return fault;
  // The base has no data to copy, so a derived class must override this for clone() to succeed.
  return other == nullptr ? Vorn::eInvalidInput : Vorn::eNotApplicable;
}

bool OvRxObject::isEqualTo(const OvRxObject* other) const { return other == this; }

OvRx::Ordering OvRxObject::comparedTo(const OvRxObject*) const { return OvRx::eNotOrderable; }

bool OvRxObject::isKindOf(const OvRxClass* aClass) const {
  const OvRxClass* own = isA();
  return own != nullptr && own->isDerivedFrom(aClass);
}

OvRxObject* OvRxObject::queryX(const OvRxClass* protocolClass) const {
  if (protocolClass == nullptr) return nullptr;
  // An object that is itself of the protocol class answers before any extension is consulted.
  if (isKindOf(protocolClass)) return const_cast<OvRxObject*>(this);
  return subQueryX(protocolClass);
}

OvRxObject* OvRxObject::x(const OvRxClass* protocolClass) const { return queryX(protocolClass); }

OvRxObject* OvRxObject::subQueryX(const OvRxClass* protocolClass) const {
  const OvRxClass* own = isA();
  return own != nullptr ? own->getX(protocolClass) : nullptr;
}
