// Failures inside the sheet-set code travel as thrown HRESULTs and are
// returned at a COM slot's boundary; nothing else leaves a slot.
#pragma once

#include <new>

#include "com/hresult.h"

namespace bundler::sheets {

inline void check(HRESULT hr) {
  if (FAILED(hr)) throw hr;
}

template <class Body>
HRESULT guarded(Body body) noexcept {
  try {
    return body();
  } catch (HRESULT hr) {
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace bundler::sheets
