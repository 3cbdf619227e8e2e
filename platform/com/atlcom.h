// The server side of the COM class library: object bases with interface maps
// and FinalConstruct, the classes that complete them (plain, aggregated and
// cached objects), creators, class factories (standard and singleton), the
// coclass description of a creatable class, and the module object with its
// lock count and object map behind DllGetClassObject and DllCanUnloadNow.
//
//   class CFoo : public CComObjectRootEx<CComSingleThreadModel>,
//                public CComCoClass<CFoo, CLSID_Foo>,
//                public IFoo {
//    public:
//     using ComMap = ::ComMap<IFoo>;       // IUnknown is answered by the first entry
//     HRESULT FinalConstruct();            // optional
//     HRESULT STDMETHODCALLTYPE Bar() override;
//   };
//
//   static CComObjectMap objectMap{objectEntry<CFoo>()};
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, LPVOID* p) { return objectMap.GetClassObject(c, i, p); }
//   STDAPI DllCanUnloadNow() { return AtlModule().DllCanUnloadNow(); }
//
// What holds or touches module state has hidden visibility, so each module
// that uses these templates keeps its own module object, lock count and class
// objects, as each Windows module links its own copy of the class library.
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "com/atlbase.h"
#include "com/oaidl.h"
#include "com/objbase.h"

namespace hf {
namespace atl {

#define HF_ATL_LOCAL __attribute__((visibility("hidden")))

// The count that marks an object being destroyed, so that references taken
// and dropped by FinalRelease cannot delete it a second time.
constexpr LONG kDestroyingCount = -(0x7FFFFFFF / 2);

// The module's lock count: every live object and every LockServer(TRUE)
// holds one lock.
class HF_ATL_LOCAL CComModule {
 public:
  LONG Lock() noexcept { return ++locks_; }
  LONG Unlock() noexcept { return --locks_; }
  LONG GetLockCount() const noexcept { return locks_; }
  HRESULT DllCanUnloadNow() const noexcept { return locks_ == 0 ? S_OK : S_FALSE; }

 private:
  std::atomic<LONG> locks_{0};
};

// This module's module object.
HF_ATL_LOCAL inline CComModule& AtlModule() {
  static CComModule module;
  return module;
}

// Reference counts of objects used by one thread at a time.
struct CComSingleThreadModel {
  static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(++*p); }
  static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(--*p); }
};
// Reference counts changed by interlocked operations.
struct CComMultiThreadModel {
  static ULONG Increment(LONG* p) noexcept { return static_cast<ULONG>(std::atomic_ref<LONG>(*p) += 1); }
  static ULONG Decrement(LONG* p) noexcept { return static_cast<ULONG>(std::atomic_ref<LONG>(*p) -= 1); }
};

// Interface maps. A class lists what QueryInterface answers, in order:
//   using ComMap = ::ComMap<IFoo, ComEntryIid<IID_IOldFoo, IFoo>, ComChain<FooBase>>;
// A plain interface answers its own id; ComEntryIid answers another id with
// the given base; ComChain asks a base class's map. The first entry answers
// IID_IUnknown and gives the object's identity.
struct ComMapEntryTag {};

template <class I>
struct ComEntry : ComMapEntryTag {
  template <class T>
  static IUnknown* find(T* self, REFIID iid) noexcept {
    return IsEqualIID(iid, iid_of<I>()) ? static_cast<I*>(self) : nullptr;
  }
  template <class T>
  static IUnknown* identity(T* self) noexcept {
    return static_cast<I*>(self);
  }
};

template <IID Id, class I>
struct ComEntryIid : ComMapEntryTag {
  template <class T>
  static IUnknown* find(T* self, REFIID iid) noexcept {
    constexpr IID id = Id;
    return IsEqualIID(iid, id) ? static_cast<I*>(self) : nullptr;
  }
  template <class T>
  static IUnknown* identity(T* self) noexcept {
    return static_cast<I*>(self);
  }
};

template <class Base>
struct ComChain : ComMapEntryTag {
  template <class T>
  static IUnknown* find(T* self, REFIID iid) noexcept {
    return Base::ComMap::find(static_cast<Base*>(self), iid);
  }
  template <class T>
  static IUnknown* identity(T* self) noexcept {
    return Base::ComMap::identity(static_cast<Base*>(self));
  }
};

template <class E>
using AsComEntry = std::conditional_t<std::is_base_of_v<ComMapEntryTag, E>, E, ComEntry<E>>;

template <class First, class... Rest>
struct ComMap {
  template <class T>
  static IUnknown* find(T* self, REFIID iid) noexcept {
    IUnknown* found = AsComEntry<First>::find(self, iid);
    ((found = found ? found : AsComEntry<Rest>::find(self, iid)), ...);
    return found;
  }
  template <class T>
  static IUnknown* identity(T* self) noexcept {
    return AsComEntry<First>::identity(self);
  }
};

// The base of every object: the reference count, the outer unknown of an
// aggregated object, the construction hooks and QueryInterface by the map.
template <class ThreadModel>
class CComObjectRootEx {
 public:
  using ThreadModelType = ThreadModel;

  // Run once after construction with the count raised by one; a failure
  // destroys the object. FinalRelease runs before destruction.
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
  void InternalFinalConstructAddRef() noexcept { InternalAddRef(); }
  void InternalFinalConstructRelease() noexcept { InternalRelease(); }
  // The controlling unknown of an aggregated object; null otherwise.
  IUnknown* GetControllingUnknown() const noexcept { return m_pOuterUnknown; }

  template <class T>
  static HRESULT InternalQueryInterface(T* self, REFIID iid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    IUnknown* found = IsEqualIID(iid, IID_IUnknown) ? T::ComMap::identity(self) : T::ComMap::find(self, iid);
    *ppv = found;
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
  }

 protected:
  LONG m_dwRef = 0;
  IUnknown* m_pOuterUnknown = nullptr;
};

// A creatable object on its own: it holds a module lock while it lives.
template <class Base>
class HF_ATL_LOCAL CComObject final : public Base {
 public:
  explicit CComObject(void* = nullptr) { AtlModule().Lock(); }
  ~CComObject() {
    this->m_dwRef = kDestroyingCount;
    this->FinalRelease();
    AtlModule().Unlock();
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    return Base::InternalQueryInterface(static_cast<Base*>(this), iid, ppv);
  }
  // A new object with count 0 after FinalConstruct; the caller AddRefs it.
  static HRESULT CreateInstance(CComObject** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    auto* object = new (std::nothrow) CComObject();
    if (!object) return E_OUTOFMEMORY;
    object->InternalFinalConstructAddRef();
    HRESULT hr = object->FinalConstruct();
    object->InternalFinalConstructRelease();
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    *pp = object;
    return S_OK;
  }
};

// An object whose holder's own reference is no module lock: the module is
// locked while anybody else holds it (count above 1). Class objects and
// singletons are cached this way.
template <class Base>
class HF_ATL_LOCAL CComObjectCached final : public Base {
 public:
  explicit CComObjectCached(void* = nullptr) {}
  ~CComObjectCached() {
    this->m_dwRef = kDestroyingCount;
    this->FinalRelease();
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    ULONG count = this->InternalAddRef();
    if (count == 2) AtlModule().Lock();
    return count;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG count = this->InternalRelease();
    if (count == 0)
      delete this;
    else if (count == 1)
      AtlModule().Unlock();
    return count;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    return Base::InternalQueryInterface(static_cast<Base*>(this), iid, ppv);
  }
};

// The inner object of an aggregate: its IUnknown methods are the outer
// object's.
template <class Base>
class HF_ATL_LOCAL CComContainedObject final : public Base {
 public:
  explicit CComContainedObject(IUnknown* outer) { this->m_pOuterUnknown = outer; }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->m_pOuterUnknown->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return this->m_pOuterUnknown->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    return this->m_pOuterUnknown->QueryInterface(iid, ppv);
  }
  HRESULT InnerQueryInterface(REFIID iid, void** ppv) {
    return Base::InternalQueryInterface(static_cast<Base*>(this), iid, ppv);
  }
};

// An object created as part of an outer object: this IUnknown (handed to the
// outer object only) owns the inner object; the inner object's interfaces
// count and query on the outer object.
template <class Contained>
class HF_ATL_LOCAL CComAggObject final : public IUnknown, public CComObjectRootEx<typename Contained::ThreadModelType> {
 public:
  explicit CComAggObject(void* outer) : m_contained(static_cast<IUnknown*>(outer)) { AtlModule().Lock(); }
  ~CComAggObject() {
    this->m_dwRef = kDestroyingCount;
    m_contained.FinalRelease();
    AtlModule().Unlock();
  }
  HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return m_contained.InnerQueryInterface(iid, ppv);
  }

  CComContainedObject<Contained> m_contained;
};

// Makes an object of class T (a CComObject, CComAggObject or
// CComObjectCached), runs FinalConstruct with the count raised by one around
// it and asks for riid; a failure of either destroys the object again.
template <class T>
struct HF_ATL_LOCAL CComCreator {
  static HRESULT CreateInstance(void* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    T* object = new (std::nothrow) T(outer);
    if (!object) return E_OUTOFMEMORY;
    object->InternalFinalConstructAddRef();
    HRESULT hr = object->FinalConstruct();
    object->InternalFinalConstructRelease();
    if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete object;
    return hr;
  }
};

using CreatorFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// The standard class object: each CreateInstance makes a new object; an
// aggregating caller must ask for IID_IUnknown.
class HF_ATL_LOCAL CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
 public:
  using ComMap = hf::atl::ComMap<IClassFactory>;

  void SetCreator(CreatorFunction creator) noexcept { creator_ = creator; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return creator_ ? creator_(outer, riid, ppv) : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      AtlModule().Lock();
    else
      AtlModule().Unlock();
    return S_OK;
  }

 private:
  CreatorFunction creator_ = nullptr;
};

// A class object that makes one object of T on the first CreateInstance and
// hands out that object ever after. It cannot be aggregated. A failed first
// creation is kept and returned by every later call.
template <class T>
class HF_ATL_LOCAL CComClassFactorySingleton : public CComClassFactory {
 public:
  ~CComClassFactorySingleton() {
    if (IUnknown* object = object_.exchange(nullptr)) object->Release();
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (created_ == S_OK && !object_) {
      std::lock_guard<std::mutex> guard(lock_);
      if (created_ == S_OK && !object_) {
        void* object = nullptr;
        HRESULT hr = CComCreator<CComObjectCached<T>>::CreateInstance(nullptr, IID_IUnknown, &object);
        if (SUCCEEDED(hr)) object_ = static_cast<IUnknown*>(object);
        created_ = hr;
      }
    }
    if (created_ != S_OK) return created_;
    return object_.load()->QueryInterface(riid, ppv);
  }

 private:
  std::mutex lock_;
  std::atomic<HRESULT> created_{S_OK};
  std::atomic<IUnknown*> object_{nullptr};
};

// The description of a creatable class: its class id, whether it can be
// aggregated and its class object. A class redeclares `aggregatable` or
// `ClassFactory` to change them.
template <class T, CLSID Clsid>
class CComCoClass {
 public:
  static constexpr bool aggregatable = true;
  using ClassFactory = CComClassFactory;

  static constexpr CLSID GetObjectCLSID() noexcept { return Clsid; }
  // A new object of the class, aggregated in outer when one is given. Hidden,
  // like the objects it makes: a module that creates the class counts the
  // object in its own lock count, whichever other module also uses the class.
  HF_ATL_LOCAL static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) {
      if (!T::aggregatable) {
        if (ppv) *ppv = nullptr;
        return CLASS_E_NOAGGREGATION;
      }
      return CComCreator<CComAggObject<T>>::CreateInstance(outer, riid, ppv);
    }
    return CComCreator<CComObject<T>>::CreateInstance(nullptr, riid, ppv);
  }
  template <class Q>
  HF_ATL_LOCAL static HRESULT CreateInstance(Q** pp) {
    return CreateInstance(nullptr, iid_of<Q>(), reinterpret_cast<void**>(pp));
  }
};

// One entry of a module's object map: a class id, how to make its class
// object, and the class object once made.
struct CComObjectEntry {
  CLSID clsid;
  HRESULT (*createClassObject)(IUnknown** classObject);
};

template <class T>
HF_ATL_LOCAL HRESULT CreateClassObject(IUnknown** classObject) {
  auto* factory = new (std::nothrow) CComObjectCached<typename T::ClassFactory>();
  if (!factory) return E_OUTOFMEMORY;
  factory->SetCreator(static_cast<CreatorFunction>(&T::CreateInstance));
  factory->InternalFinalConstructAddRef();
  HRESULT hr = factory->FinalConstruct();
  factory->InternalFinalConstructRelease();
  if (SUCCEEDED(hr)) hr = factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(classObject));
  if (FAILED(hr)) delete factory;
  return hr;
}

template <class T>
HF_ATL_LOCAL CComObjectEntry objectEntry() {
  constexpr CLSID clsid = T::GetObjectCLSID();
  return {clsid, &CreateClassObject<T>};
}

// The classes of a module. Class objects are made on first request (once,
// under a lock) and kept until the map goes with the module; the map's own
// reference is no module lock.
class HF_ATL_LOCAL CComObjectMap {
 public:
  CComObjectMap(std::initializer_list<CComObjectEntry> entries) : entries_(entries), cached_(entries_.size()) {}
  ~CComObjectMap() { Term(); }
  CComObjectMap(const CComObjectMap&) = delete;
  CComObjectMap& operator=(const CComObjectMap&) = delete;

  // Releases the class objects made so far (the module's end); a later
  // request makes them anew.
  void Term() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& object : cached_)
      if (IUnknown* classObject = object.exchange(nullptr)) classObject->Release();
  }

  // CLASS_E_CLASSNOTAVAILABLE for a class id that is not in the map.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!IsEqualCLSID(entries_[i].clsid, clsid)) continue;
      if (!cached_[i]) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!cached_[i]) {
          IUnknown* classObject = nullptr;
          HRESULT hr = entries_[i].createClassObject(&classObject);
          if (FAILED(hr)) return hr;
          cached_[i] = classObject;
        }
      }
      HRESULT hr = cached_[i].load()->QueryInterface(riid, ppv);
      return (SUCCEEDED(hr) && !*ppv) ? CLASS_E_CLASSNOTAVAILABLE : hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  }

 private:
  std::vector<CComObjectEntry> entries_;
  std::vector<std::atomic<IUnknown*>> cached_;
  std::mutex lock_;
};

// IDispatch of a dual interface I. No type library is registered on this
// platform, so type information and late-bound calls give
// TYPE_E_LIBNOTREGISTERED, as they do where the library is missing.
template <class I>
class IDispatchImpl : public I {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    return iTInfo != 0 ? DISP_E_BADINDEX : TYPE_E_LIBNOTREGISTERED;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return TYPE_E_LIBNOTREGISTERED;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANTARG*, EXCEPINFO*, UINT*) override {
    return TYPE_E_LIBNOTREGISTERED;
  }
};

}  // namespace atl
}  // namespace hf

using hf::atl::AtlModule;
using hf::atl::CComAggObject;
using hf::atl::CComClassFactory;
using hf::atl::CComClassFactorySingleton;
using hf::atl::CComCoClass;
using hf::atl::CComContainedObject;
using hf::atl::CComCreator;
using hf::atl::CComModule;
using hf::atl::CComMultiThreadModel;
using hf::atl::CComObject;
using hf::atl::CComObjectCached;
using hf::atl::CComObjectMap;
using hf::atl::CComObjectRootEx;
using hf::atl::CComSingleThreadModel;
using hf::atl::ComChain;
using hf::atl::ComEntryIid;
using hf::atl::ComMap;
using hf::atl::IDispatchImpl;
using hf::atl::objectEntry;
