// OvSmEnumBaseImpl: the enumerator of every collection of the object model.
// It holds a snapshot of object ids taken when it was made and hands out
// the objects those ids still stand for, in snapshot order: items added
// later are never given, items whose objects went are skipped. Made with
// new by its creator, which hands its one reference to the caller.
#pragma once

#include <atomic>
#include <list>
#include <utility>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/database/interfaces.h"

template <class IEnum, class IItem>
class OvSmEnumBaseImpl : public IEnum {
 public:
  explicit OvSmEnumBaseImpl(std::vector<CComPtr<IOvSmObjectId>> ids = {}) {
    for (auto& id : ids)
      if (id) snapshot_.push_back(std::move(id));
    cursor_ = snapshot_.begin();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid_of<IEnum>())) return E_NOINTERFACE;
    *ppv = static_cast<IEnum*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE Next(IItem** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    while (cursor_ != snapshot_.end()) {
      CComPtr<IOvSmPersist> object;
      HRESULT hr = (*cursor_)->GetPersistObject(&object);
      ++cursor_;
      if (hr != S_OK || !object) continue;
      if (SUCCEEDED(object->QueryInterface(iid_of<IItem>(), reinterpret_cast<void**>(item))) && *item) return S_OK;
      *item = nullptr;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    cursor_ = snapshot_.begin();
    return S_OK;
  }

 protected:
  virtual ~OvSmEnumBaseImpl() = default;

 private:
  std::atomic<LONG> references_{1};
  std::list<CComPtr<IOvSmObjectId>> snapshot_;
  typename std::list<CComPtr<IOvSmObjectId>>::iterator cursor_;
};
