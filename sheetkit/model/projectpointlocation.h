// COvSmProjectPointLocation: a named place of the project (address, folder,
// account name and password, resource type), kept for the callers.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/interfaces.h"

class COvSmProjectPointLocation
    : public OvSmAccessors<IOvSmPersistImpl<IOvSmProjectPointLocation, CLSID_OvSmProjectPointLocation>>,
      public IOvSmProjectPointLocation2,
      public CComCoClass<COvSmProjectPointLocation, CLSID_OvSmProjectPointLocation> {
 public:
  using ComMap = ::ComMap<IOvSmProjectPointLocation, IOvSmProjectPointLocation2,
                          PersistEntry<IOvSmProjectPointLocation>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE GetName(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetName(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetURL(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetURL(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetFolder(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetFolder(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetUsername(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetUsername(BSTR value) override;
  // The password is kept as text and handed back as given.
  HRESULT STDMETHODCALLTYPE GetPassword(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetPassword(BSTR value) override;

  HRESULT STDMETHODCALLTYPE GetResourceType(LONG* type) override;
  HRESULT STDMETHODCALLTYPE SetResourceType(LONG type) override;
};
