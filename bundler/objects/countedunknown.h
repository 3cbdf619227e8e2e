// An object answering IUnknown only: an identity with a reference count of
// its own, deleted at its last release. Lock holders and plain records are
// such objects.
#pragma once

#include "com/guid.h"
#include "com/unknwn.h"

namespace bundler {

class CountedUnknown : public IUnknown {
 public:
  virtual ~CountedUnknown() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != iid_of<IUnknown>()) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++mCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --mCount;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG mCount = 0;
};

}  // namespace bundler
