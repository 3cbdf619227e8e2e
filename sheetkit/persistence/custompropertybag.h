// The custom property bag of a component and its values: named user values
// with a flags word, kept in the bag's property map (so the names of the
// custom properties are the bag's property names, in the map's order), and
// an enumerator over the bag.
#pragma once

#include "sheetkit/persistence/persistimpl.h"

struct IOvSmCustomPropertyValue : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmCustomPropertyValue, "E919715E-DEBA-4CC5-B3F6-4E66F2063C6D")
  virtual HRESULT STDMETHODCALLTYPE GetValue(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetValue(VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFlags(LONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFlags(LONG flags) = 0;
};

struct IOvSmEnumProperty : IUnknown {
  HF_COM_INTERFACE(IOvSmEnumProperty, "BB4903CB-335F-4B51-85D5-F87F6379F368")
  // S_FALSE at the end, outputs untouched.
  virtual HRESULT STDMETHODCALLTYPE Next(BSTR* name, IOvSmCustomPropertyValue** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};

struct IOvSmCustomPropertyBag : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmCustomPropertyBag, "10CEF5B2-F731-49E8-B6FA-A4A1077F6AD2")
  virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, IOvSmCustomPropertyValue** value) = 0;
  // A null value removes the entry (S_FALSE when there was none).
  virtual HRESULT STDMETHODCALLTYPE SetProperty(BSTR name, IOvSmCustomPropertyValue* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyEnumerator(IOvSmEnumProperty** enumerator) = 0;
};

class COvSmCustomPropertyValue : public IOvSmPersistImpl<IOvSmCustomPropertyValue, CLSID_OvSmCustomPropertyValue>,
                                 public CComCoClass<COvSmCustomPropertyValue, CLSID_OvSmCustomPropertyValue> {
 public:
  using ComMap =
      ::ComMap<IOvSmCustomPropertyValue, PersistEntry<IOvSmCustomPropertyValue>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE GetValue(VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE SetValue(VARIANT value) override;
  HRESULT STDMETHODCALLTYPE GetFlags(LONG* flags) override;
  HRESULT STDMETHODCALLTYPE SetFlags(LONG flags) override;

  // A value is kept in the file even when it has nothing to write (an empty
  // value with no flags), so the custom property's name survives a save.
  HRESULT saveProperties(IOvSmFiler* filer) override;
};

class COvSmCustomPropertyBag : public IOvSmPersistImpl<IOvSmCustomPropertyBag, CLSID_OvSmCustomPropertyBag>,
                               public CComCoClass<COvSmCustomPropertyBag, CLSID_OvSmCustomPropertyBag> {
 public:
  using ComMap = ::ComMap<IOvSmCustomPropertyBag, PersistEntry<IOvSmCustomPropertyBag>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, IOvSmCustomPropertyValue** value) override;
  HRESULT STDMETHODCALLTYPE SetProperty(BSTR name, IOvSmCustomPropertyValue* value) override;
  HRESULT STDMETHODCALLTYPE GetPropertyEnumerator(IOvSmEnumProperty** enumerator) override;

  class OvSmEnumProperty;
};
