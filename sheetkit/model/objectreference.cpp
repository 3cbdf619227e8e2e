/*
 * Keeps the target's object id in the ReferencedObject property and asks that id for the object on
 * each read, so a read can find no object although an id is held.
 */
#include "sheetkit/model/objectreference.h"

namespace {
LONG* referencedIndex() { return OVSM_INDEX(); }
}  // namespace

HRESULT STDMETHODCALLTYPE COvSmObjectReference::SetReferencedObject(IOvSmPersist* target) {
  return ovsm::guarded([&] {
    CComPtr<IOvSmObjectId> id;
    // The id is fetched before the property is touched, so a failure here keeps the old reference.
    // A null target leaves the id null, which clears the property.
    if (target) {
      ovsm::check(target->GetObjectId(&id));
      ovsm::checkPointer(id.p);
    }
    return access(u"ReferencedObject", referencedIndex(), true, [&](VARIANT* slot) -> HRESULT {
      IUnknown* held = ovsm::heldObject(slot);
      if (!(held && id && held == static_cast<IUnknown*>(id.p))) {
        ovsm::check(VariantClear(slot));
        if (id) {
          slot->vt = VT_UNKNOWN;
          // Detach passes the id's reference count to the variant, whose VariantClear later
          // releases it.
          slot->punkVal = id.Detach();
        }
      }
      SetDirty(VARIANT_TRUE);
      return S_OK;
    });
  });
}

HRESULT STDMETHODCALLTYPE COvSmObjectReference::GetReferencedObject(IOvSmPersist** target) {
  if (!target) return E_POINTER;
  *target = nullptr;
  return access(u"ReferencedObject", referencedIndex(), false, [&](VARIANT* slot) -> HRESULT {
    IUnknown* held = ovsm::heldObject(slot);
    if (!held) return S_FALSE;
    CComPtr<IOvSmObjectId> id;
    HRESULT hr = held->QueryInterface(IID_PPV_ARGS(&id));
    if (FAILED(hr)) return hr;
    hr = id->GetPersistObject(target);
    // The caller gets an object only together with S_OK.
    if (hr != S_OK && *target) {
      (*target)->Release();
      *target = nullptr;
    }
    return hr;
  });
}

HRESULT STDMETHODCALLTYPE COvSmObjectReference::GetReferenceFlags(LONG* flags) {
  return longValue(u"ReferenceFlags", OVSM_INDEX(), false, flags);
}
HRESULT STDMETHODCALLTYPE COvSmObjectReference::SetReferenceFlags(LONG flags) {
  return longValue(u"ReferenceFlags", OVSM_INDEX(), true, &flags);
}
