// Failures inside the component's COM methods travel as an exception that
// carries an HRESULT and are turned back into that HRESULT at the method's
// boundary, so nothing throws out of a COM method.
#pragma once

#include <new>

#include "com/hresult.h"

namespace ovsm {

struct ComFailure {
  HRESULT hr;
};

[[noreturn]] inline void fail(HRESULT hr) { throw ComFailure{hr}; }

// Raises a failure; gives back a success code unchanged.
inline HRESULT check(HRESULT hr) {
  if (FAILED(hr)) throw ComFailure{hr};
  return hr;
}

// Raises E_POINTER for a null pointer.
template <class T>
T* checkPointer(T* p) {
  if (!p) throw ComFailure{E_POINTER};
  return p;
}

// The boundary of a COM method: the body's result, or the HRESULT of what it
// raised.
template <class Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const ComFailure& failure) {
    return failure.hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace ovsm
