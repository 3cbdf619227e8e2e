/*
 * Keeps custom properties as objects in the bag's property map and walks them by name. SetProperty
 * stores a value object under its name or removes the entry, GetProperty hands it back through
 * QueryInterface, and the enumerator looks up its place in the live map on each Next instead of
 * holding an iterator. A value object keeps its content and flags as properties of its own,
 * "Value" and "Flags".
 */
#include "sheetkit/persistence/custompropertybag.h"

#include <atomic>
#include <new>

// The enumerator keeps the bag alive and remembers its position by name, so
// it stays valid while the bag changes.
class COvSmCustomPropertyBag::OvSmEnumProperty final : public IOvSmEnumProperty {
 public:
  // The count starts at 1, the reference handed to the caller; the module lock lasts until the
  // destructor.
  explicit OvSmEnumProperty(COvSmCustomPropertyBag* bag) : bag_(bag), held_(bag) { AtlModule().Lock(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IOvSmEnumProperty::iid())) return E_NOINTERFACE;
    *ppv = static_cast<IOvSmEnumProperty*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Next(BSTR* name, IOvSmCustomPropertyValue** value) override {
    if (!name || !value) return E_POINTER;
    const auto& entries = bag_->properties().entries();
    // After "A" was returned, upper_bound finds "B" even if "A" has since been removed.
    // lower_bound serves after a failure, to come back to the same name.
    auto it = atStart_     ? entries.begin()
              : inclusive_ ? entries.lower_bound(position_.m_str)
                           : entries.upper_bound(position_.m_str);
    for (; it != entries.end(); ++it) {
      const VARIANT* slot = it->second;
      if (!slot || (slot->vt != VT_UNKNOWN && slot->vt != VT_DISPATCH)) {
        // Stays on the entry that failed, so a further Next reports it again until it is changed
        // or removed.
        moveTo(it->first, true);
        return slot ? E_FAIL : E_POINTER;
      }
      CComQIPtr<IOvSmCustomPropertyValue> found(slot->punkVal);
      if (!found) continue;
      // The name is copied before the position moves, so a failed allocation leaves the entry for
      // the next call.
      CComBSTR copy;
      copy.Attach(it->first.Copy());
      if (!copy) return E_OUTOFMEMORY;
      moveTo(it->first, false);
      *name = copy.Detach();
      *value = found.Detach();
      return S_OK;
    }
    // From behind the last name, a later Next still finds a name added after it; one added before
    // it is missed until Reset.
    if (!entries.empty()) moveTo(entries.rbegin()->first, false);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    atStart_ = true;
    position_.Empty();
    return S_OK;
  }

 private:
  ~OvSmEnumProperty() { AtlModule().Unlock(); }
  // The next call examines the entry of this name (inclusive) or the ones
  // after it.
  void moveTo(const CComBSTR& name, bool inclusive) {
    atStart_ = false;
    inclusive_ = inclusive;
    position_ = name;
  }

  std::atomic<ULONG> refs_{1};
  COvSmCustomPropertyBag* bag_;
  CComPtr<IOvSmCustomPropertyBag> held_;  // keeps the bag alive
  bool atStart_ = true;
  bool inclusive_ = false;
  CComBSTR position_;
};

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyBag::GetProperty(BSTR name, IOvSmCustomPropertyValue** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return ovsm::guarded([&]() -> HRESULT {
    // No entry, an empty one and a null object all count as absent and give S_FALSE; a plain value
    // in the slot is an error.
    VARIANT* slot = propertyValue(name, false, nullptr);
    if (!slot) return S_FALSE;
    if (slot->vt == VT_EMPTY) return S_FALSE;
    if (slot->vt != VT_UNKNOWN && slot->vt != VT_DISPATCH) return E_FAIL;
    if (!slot->punkVal) return S_FALSE;
    return slot->punkVal->QueryInterface(IID_PPV_ARGS(value));
  });
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyBag::SetProperty(BSTR name, IOvSmCustomPropertyValue* value) {
  if (!name || SysStringLen(name) == 0) return E_FAIL;
  return ovsm::guarded([&]() -> HRESULT {
    if (!value) return removeProperty(name) ? S_OK : S_FALSE;
    // Looked up first because the next call may create the entry: only one made here is taken back
    // when the value is refused, an older one stays.
    bool existed = propertyValue(name, false, nullptr) != nullptr;
    VARIANT* slot = propertyValue(name, true, nullptr);
    if (!slot) return E_FAIL;
    IUnknown* object = value;
    HRESULT hr = exchangeObject(true, &object, slot);
    // A refused value leaves no empty entry behind.
    if (FAILED(hr) && !existed) removeProperty(name);
    return hr;
  });
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyBag::GetPropertyEnumerator(IOvSmEnumProperty** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = new (std::nothrow) OvSmEnumProperty(this);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyValue::GetValue(VARIANT* value) {
  static LONG index = -1;
  return getter(value, [&] { return accessVariant(u"Value", &index, false, value); });
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyValue::SetValue(VARIANT value) {
  static LONG index = -1;
  return accessVariant(u"Value", &index, true, &value);
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyValue::GetFlags(LONG* flags) {
  static LONG index = -1;
  return getter(flags, [&] { return accessLong(u"Flags", &index, false, flags); });
}

HRESULT STDMETHODCALLTYPE COvSmCustomPropertyValue::SetFlags(LONG flags) {
  static LONG index = -1;
  return accessLong(u"Flags", &index, true, &flags);
}

HRESULT COvSmCustomPropertyValue::saveProperties(IOvSmFiler* filer) {
  HRESULT hr = IOvSmPersistImpl::saveProperties(filer);
  // S_FALSE is a success code, so it is compared by value; failures pass through unchanged.
  return hr == S_FALSE ? S_OK : hr;
}
