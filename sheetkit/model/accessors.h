// Typed accessors the classes of the object model share, over the
// persistence base's `access`: child objects handed out by interface, 16-bit
// flags and numbers, 32-bit numbers and texts. Each property names its slot
// index with a static of its own (OVSM_INDEX).
#pragma once

#include "sheetkit/persistence/persistimpl.h"

#define OVSM_INDEX() [] { static LONG index = -1; return &index; }()

template <class Base>
class OvSmAccessors : public Base {
 protected:
  // The held child asked for Out; null and S_FALSE when none is held.
  template <class Out>
  HRESULT getChild(const OLECHAR* name, LONG* index, Out** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return this->access(name, index, false, [&](VARIANT* slot) -> HRESULT {
      CComPtr<IUnknown> object;
      HRESULT hr = this->exchangeObject(false, &object.p, slot);
      if (FAILED(hr) || !object) return FAILED(hr) ? hr : S_FALSE;
      return object->QueryInterface(iid_of<Out>(), reinterpret_cast<void**>(out));
    });
  }
  // Stores the object's IUnknown (any kind of object); null empties it.
  HRESULT putChild(const OLECHAR* name, LONG* index, IUnknown* child) {
    return this->access(name, index, true, [&](VARIANT* slot) -> HRESULT {
      CComPtr<IUnknown> object;
      if (child) ovsm::check(child->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object)));
      IUnknown* raw = object.p;
      return this->exchangeObject(true, &raw, slot);
    });
  }
  HRESULT shortValue(const OLECHAR* name, LONG* index, bool write, SHORT* value) {
    if (!value) return E_POINTER;
    return this->access(name, index, write,
                        [&](VARIANT* slot) { return this->exchangeShortProperty(write, value, slot); });
  }
  HRESULT flagValue(const OLECHAR* name, LONG* index, bool write, VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    SHORT held = *value;
    HRESULT hr = shortValue(name, index, write, &held);
    if (!write && SUCCEEDED(hr)) *value = held;
    return hr;
  }
  HRESULT longValue(const OLECHAR* name, LONG* index, bool write, LONG* value) {
    if (!value) return E_POINTER;
    return this->accessLong(name, index, write, value);
  }
  HRESULT textValue(const OLECHAR* name, LONG* index, bool write, BSTR* value) {
    if (!value) return E_POINTER;
    return this->accessString(name, index, write, value);
  }
  // The property's child made when missing or of another class.
  HRESULT ensureChild(const OLECHAR* name, const CLSID& clsid) {
    CComBSTR key(name);
    if (!key) return E_OUTOFMEMORY;
    return this->propertyValue(key, true, &clsid) ? S_OK : E_POINTER;
  }
};
