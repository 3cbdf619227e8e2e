// IUnknown and IClassFactory, the interfaces every COM object and class
// object answers. Slots are in Windows order; methods return HRESULT.
#pragma once

#include "com/guid.h"
#include "com/hresult.h"

// x64 Windows has one calling convention; these keep declarations in the
// platform's form.
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE

struct IUnknown {
  HF_COM_INTERFACE(IUnknown, "00000000-0000-0000-C000-000000000046")
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

  // QueryInterface for the interface of the pointer's type.
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(iid_of<Q>(), reinterpret_cast<void**>(pp));
  }
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
  HF_COM_INTERFACE(IClassFactory, "00000001-0000-0000-C000-000000000046")
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;

constexpr IID IID_IUnknown = IUnknown::iid();
constexpr IID IID_IClassFactory = IClassFactory::iid();

// The interface id and the out pointer of a typed request:
// p->QueryInterface(IID_PPV_ARGS(&q)).
#define IID_PPV_ARGS(pp) \
  iid_of<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), reinterpret_cast<void**>(pp)
