// OvRxObject: the root of the host's run-time class system. Every object of a
// registered class answers isA() with its class descriptor (OvRxClass), which
// tells its name, its parent and the protocol extensions attached to it.
#pragma once

#include "host/errorstatus.h"
#include "win/types.h"

class OvRxClass;

namespace OvRx {

enum Ordering { eLessThan = -1, eEqual = 0, eGreaterThan = 1, eNotOrderable = 2 };

}  // namespace OvRx

// Widens a narrow string literal made by the preprocessor (#Class) to u"...".
#define OVRX_WIDEN_(text) u##text
#define OVRX_WIDEN(text) OVRX_WIDEN_(text)

// Declares the run-time class members of a class derived from OvRxObject:
// desc() (the class descriptor, looked up by name once it is registered),
// cast() (the object when it is of this class or a derived one, else null),
// isA() and rxInit() (registers the class). The definitions come from
// OVRX_NO_CONS_DEFINE_MEMBERS or OVRX_CONS_DEFINE_MEMBERS (host/rxclass.h).
#define OVRX_DECLARE_MEMBERS(Class)             \
 private:                                       \
  static OvRxClass* gpDesc;                     \
                                                \
 public:                                        \
  static OvRxClass* desc();                     \
  static Class* cast(const OvRxObject* object); \
  OvRxClass* isA() const override;              \
  static void rxInit()

class OvRxObject {
 public:
  static OvRxClass* desc();
  static OvRxObject* cast(const OvRxObject* object) { return const_cast<OvRxObject*>(object); }

  virtual ~OvRxObject();
  virtual OvRxClass* isA() const;
  // A new object of the same class made by the class's pseudo-constructor and
  // filled by copyFrom; null when the class has no constructor or the copy fails.
  virtual OvRxObject* clone() const;
  // The base holds no data: eInvalidInput for null, else eNotApplicable.
  // Classes with data override it.
  virtual Vorn::ErrorStatus copyFrom(const OvRxObject* other);
  // The base compares identity.
  virtual bool isEqualTo(const OvRxObject* other) const;
  virtual OvRx::Ordering comparedTo(const OvRxObject* other) const;

  bool isKindOf(const OvRxClass* aClass) const;
  // The protocol object for protocolClass: the object itself when it is of
  // that class, else the extension attached to its class or the nearest
  // ancestor; null when there is none. x() answers the same.
  OvRxObject* queryX(const OvRxClass* protocolClass) const;
  OvRxObject* x(const OvRxClass* protocolClass) const;

 protected:
  OvRxObject();
  OvRxObject(const OvRxObject& other);
  OvRxObject& operator=(const OvRxObject&) = default;
  virtual OvRxObject* subQueryX(const OvRxClass* protocolClass) const;
};

// Ends the host after a fatal inconsistency; the message is printf-formatted.
// The stand-in records the message and throws standin::host::FatalError.
[[noreturn]] void ovrx_abort(const WCHAR* format, ...);
