// COvSmObjectReference: points at another object of the same database
// through the target's object id, without owning it. Saved as the target's
// handle while the target is in the database.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/interfaces.h"

class COvSmObjectReference : public OvSmAccessors<IOvSmPersistImpl<IOvSmObjectReference, CLSID_OvSmObjectReference>>,
                             public CComCoClass<COvSmObjectReference, CLSID_OvSmObjectReference> {
 public:
  using ComMap = ::ComMap<IOvSmObjectReference, PersistEntry<IOvSmObjectReference>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE SetReferencedObject(IOvSmPersist* target) override;
  HRESULT STDMETHODCALLTYPE GetReferencedObject(IOvSmPersist** target) override;
  HRESULT STDMETHODCALLTYPE GetReferenceFlags(LONG* flags) override;
  HRESULT STDMETHODCALLTYPE SetReferenceFlags(LONG flags) override;
};
