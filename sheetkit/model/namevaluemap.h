// CNameValueMap: a set of name and value strings with lookup by name and a
// simple enumeration, used to hand mappings (object handle to data-file path)
// between components. Not persisted.
#pragma once

#include <vector>

#include "com/atlcom.h"
#include "sheetkit/server/classids.h"

struct INameValueMap_Internal : IUnknown {
  HF_COM_INTERFACE(INameValueMap_Internal, "26B4D54C-9E5B-4443-BD2B-3CEA6867553F")
  // E_INVALIDARG, *value untouched, when the name is not there.
  virtual HRESULT STDMETHODCALLTYPE GetValue(BSTR name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetValue(BSTR name, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveValue(BSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
  // E_FAIL when the map is empty.
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // E_FAIL at the end or before the first Reset; either output may be null.
  virtual HRESULT STDMETHODCALLTYPE Next(BSTR* name, BSTR* value) = 0;
};

class CNameValueMap : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CNameValueMap, CLSID_NameValueMap>,
                      public INameValueMap_Internal {
 public:
  using ComMap = ::ComMap<INameValueMap_Internal>;

  CNameValueMap();
  ~CNameValueMap();

  HRESULT STDMETHODCALLTYPE GetValue(BSTR name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetValue(BSTR name, BSTR value) override;
  HRESULT STDMETHODCALLTYPE RemoveValue(BSTR name) override;
  HRESULT STDMETHODCALLTYPE RemoveAll() override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Next(BSTR* name, BSTR* value) override;

  // h = h * 33 + unit over every UTF-16 unit of the BSTR (its length, not up
  // to a NUL), in 32-bit unsigned arithmetic; 0 for null and "".
  static ULONG hashName(BSTR name);

 private:
  struct Pair {
    BSTR name;
    BSTR value;
    ULONG hash;
    Pair* next;  // in the bucket, toward older pairs
  };

  Pair** findSlot(BSTR name, ULONG hash);
  // The pair after `pair` in table order.
  Pair* following(const Pair* pair) const;
  // More buckets; throws std::bad_alloc with the table unchanged.
  void grow();
  static void freePair(Pair* pair);

  std::vector<Pair*> buckets_;
  size_t count_ = 0;
  Pair* cursor_ = nullptr;
};
