// The boundary between netlayer's native and managed halves. Every crossing
// returns one of these statuses; results come back through out-arguments. No
// exception of either side ever unwinds through the other side's frames: a
// thunk turns a C++ exception into kNativeException (its message kept for the
// managed caller), and a managed trampoline keeps its exception on the managed
// side and returns kManagedException.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "host/dballoc.h"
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

// A copy of host text in a buffer of the host's allocator: the managed caller
// copies it and frees it with ovutDelBuffer.
inline char16_t* hostTextCopy(const char16_t* text) {
  size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
  auto* copy = static_cast<char16_t*>(ovdbAlloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) throw std::bad_alloc();
  if (length > 0) std::memcpy(copy, text, length * sizeof(char16_t));
  copy[length] = u'\0';
  return copy;
}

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
