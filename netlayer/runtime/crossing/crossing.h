// The boundary between netlayer's native and managed halves. Every crossing
// returns one of these statuses; results come back through out-arguments. No
// exception of either side ever unwinds through the other side's frames: a
// thunk turns a C++ exception into kNativeException (its message kept for the
// managed caller), and a managed trampoline keeps its exception on the managed
// side and returns kManagedException.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "host/ovnotimplemented.h"

namespace netlayer::crossing {

enum Status : int32_t {
  kOk = 0,
  kNativeException = 1,   // a thunk caught a C++ exception
  kManagedException = 2,  // a trampoline kept a managed exception
  kNotRegistered = 3,     // a callback before the managed side registered its trampolines
  kBadRegistration = 4,   // the managed side's table does not match the native one
  kNotImplemented = 5,    // host work out of reach here (OvNotImplementedYet); the message names the member
};

namespace detail {
inline thread_local std::string tLastError;

inline void keep(const char* message) noexcept {
  try {
    tLastError = message != nullptr ? message : "";
  } catch (...) {
    tLastError.clear();  // no memory for the text: the status still says what happened
  }
}
}  // namespace detail

// The message of the last C++ exception caught on this thread, UTF-8.
inline const char* lastError() noexcept { return detail::tLastError.c_str(); }

// Runs a thunk's body; host work out of reach becomes kNotImplemented, any
// other C++ exception kNativeException.
template <class Body>
int32_t guard(Body&& body) noexcept {
  try {
    body();
    return kOk;
  } catch (const OvNotImplementedYet& e) {
    detail::keep(e.member().c_str());
    return kNotImplemented;
  } catch (const std::exception& e) {
    detail::keep(e.what());
  } catch (...) {
    detail::keep("unknown native exception");
  }
  return kNativeException;
}

}  // namespace netlayer::crossing
