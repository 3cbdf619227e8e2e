// COvSmPersistProxy: stands in for an element of a data file whose class
// cannot be created here. It keeps the element's name, the class id it names
// and its whole inner XML, and writes them back on save, so content that only
// an absent component understands survives a load and a save.
#pragma once

#include "sheetkit/persistence/persistimpl.h"

struct IOvSmPersistProxy : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmPersistProxy, "F545DA28-760E-4301-B130-FA2E2DFFE012")
  virtual HRESULT STDMETHODCALLTYPE SetClassID(const GUID* classId) = 0;
  // A null name clears it.
  virtual HRESULT STDMETHODCALLTYPE SetTypeName(const OLECHAR* name) = 0;
  // A null data pointer asks for the size only; S_FALSE with null and 0 when
  // nothing is held. The caller frees the copy with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE GetRawData(BYTE** data, ULONG* size) = 0;
};

class COvSmPersistProxy : public IOvSmPersistImpl<IOvSmPersistProxy, CLSID_OvSmPersistProxy>,
                          public CComCoClass<COvSmPersistProxy, CLSID_OvSmPersistProxy> {
 public:
  using ComMap = ::ComMap<IOvSmPersistProxy, PersistEntry<IOvSmPersistProxy>, IOvSmPersistImpl_Internal>;

  ~COvSmPersistProxy() override;

  // IOvSmPersistProxy.
  HRESULT STDMETHODCALLTYPE SetClassID(const GUID* classId) override;
  HRESULT STDMETHODCALLTYPE SetTypeName(const OLECHAR* name) override;
  HRESULT STDMETHODCALLTYPE GetRawData(BYTE** data, ULONG* size) override;

  // IOvSmPersist, where the proxy differs from the base.
  HRESULT STDMETHODCALLTYPE GetClassID(GUID* classId) override;
  HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) override;
  HRESULT STDMETHODCALLTYPE Clear() override;

  // Virtual operations of the base.
  HRESULT clear() override;
  HRESULT loadProperties(IOvSmFiler* filer) override;

 private:
  void freeRawData();

  BYTE* rawData_ = nullptr;
  ULONG rawSize_ = 0;
  GUID elementClassId_{};
};
