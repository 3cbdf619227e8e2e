// The persistence base of every object that lives in a sheet-set data file:
// a named property store, the IOvSmPersist methods, a dirty flag, an object
// id registered in the owning database, an owner, and the typed accessors
// that classes build their properties from.
//
//   class COvSmThing : public IOvSmPersistImpl<IOvSmThing, CLSID_OvSmThing>,
//                      public CComCoClass<COvSmThing, CLSID_OvSmThing> {
//    public:
//     using ComMap = ::ComMap<IOvSmThing, PersistEntry<IOvSmThing>, IOvSmPersistImpl_Internal>;
//     HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override {
//       return getter(title, [&] { return exchangeTitle(false, title); });
//     }
//     HRESULT exchangeTitle(bool write, BSTR* title) {
//       static LONG index = -1;
//       return accessString(u"Title", &index, write, title);
//     }
//   };
//
// The object is single-threaded. Inside its methods a failure is raised and
// caught at the method's boundary (comfailure.h).
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "com/atlcom.h"
#include "com/objbase.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/filerattribute.h"
#include "sheetkit/persistence/persistchildren.h"
#include "sheetkit/persistence/propertymap.h"
#include "sheetkit/server/classids.h"

namespace ovsm {

// The class context in which persisted objects create one another.
constexpr DWORD kCreateContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                 CLSCTX_REMOTE_SERVER;
// The result of an owner change that would make an object its own owner.
constexpr HRESULT E_INVALID_OWNER = HRESULT_FROM_WIN32(1307);

// Creates an object of the class, starts it and gives its IOvSmPersist.
HRESULT createPersistObject(const CLSID& clsid, IOvSmPersist** object);
// The persist object a value holds; null when it holds none.
CComPtr<IOvSmPersist> heldPersistObject(const VARIANT* value);

// A count of the changes to persisted objects in the process: properties,
// child objects, member lists, loads and clears. A look-up index built over
// a tree is valid while the count is what it was when the index was built.
unsigned long long treeRevision();
void noteTreeChange();
// Tells the database of the id that its object's persisted properties
// changed (the refresh of the sheet properties keeps track with it).
void noteContentChange(IOvSmObjectId* id);
// Whether the id has ever been another id's owner.
bool hasOwnedObjects(IOvSmObjectId* id);

}  // namespace ovsm

// Interface-map entries that answer IOvSmPersist (and IOvSmComponent when I
// derives from it) with the class's interface.
template <class I>
using PersistEntry = ComEntryIid<IOvSmPersist::iid(), I>;
template <class I>
using ComponentEntry = ComEntryIid<IOvSmComponent::iid(), I>;

template <class I, CLSID Clsid>
class IOvSmPersistImpl : public CComObjectRootEx<CComSingleThreadModel>,
                         public I,
                         public IOvSmPersistImpl_Internal,
                         public ovsm::PersistChildren {
 public:
  IOvSmPersistImpl() = default;
  virtual ~IOvSmPersistImpl() = default;

  // Before destruction the object runs `clear`: it leaves its owner and
  // clears its subtree.
  void FinalRelease() { clear(); }

  // IOvSmPersist.
  HRESULT STDMETHODCALLTYPE GetClassID(GUID* classId) override {
    if (!classId) return E_POINTER;
    *classId = Clsid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIsDirty(VARIANT_BOOL* dirty) override {
    if (!dirty) return E_POINTER;
    *dirty = dirty_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override {
    return ovsm::guarded([&] {
      Clear();
      ovsm::checkPointer(filer);
      CComBSTR handle;
      ovsm::check(GetFilerAttribute(filer, CComBSTR(u"ID"), &handle));
      CComPtr<IOvSmDatabase> database;
      ovsm::check(filer->GetDatabase(&database));
      ovsm::checkPointer(database.p);
      registerWith(database, handle);
      ovsm::check(loadProperties(filer));
      ovsm::check(onLoaded());
      ovsm::check(onFiling(false));
      dirty_ = false;
      ovsm::noteTreeChange();
      contentChanged();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) override {
    return ovsm::guarded([&] {
      ovsm::checkPointer(filer);
      ovsm::check(onFiling(true));
      HRESULT hr = ovsm::check(saveProperties(filer));
      dirty_ = false;
      return hr;
    });
  }
  HRESULT STDMETHODCALLTYPE GetTypeName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return ovsm::guarded([&] {
      if (typeName_.Length() > 0) return typeName_.CopyTo(name);
      // The class's own name, found once per class (a save asks it of
      // every object).
      static CComBSTR classTypeName;
      HRESULT hr = ovsm::typeNameFromProgId(classTypeName, Clsid);
      if (FAILED(hr)) return hr;
      return classTypeName.CopyTo(name);
    });
  }
  HRESULT STDMETHODCALLTYPE InitNew(IOvSmPersist* owner) override { return initNewWithHandle(owner, nullptr); }
  HRESULT STDMETHODCALLTYPE GetOwner(IOvSmPersist** owner) override {
    if (!owner) return E_POINTER;
    *owner = nullptr;
    if (!objectId_) return E_POINTER;
    return objectId_->GetOwner(owner);
  }
  HRESULT STDMETHODCALLTYPE SetOwner(IOvSmPersist* owner) override {
    return ovsm::guarded([&] { return changeOwner(owner); });
  }
  HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) override {
    if (!database) return E_POINTER;
    *database = nullptr;
    if (!objectId_) return E_POINTER;
    return objectId_->GetDatabase(database);
  }
  HRESULT STDMETHODCALLTYPE GetObjectId(IOvSmObjectId** id) override {
    if (!id) return E_POINTER;
    *id = nullptr;
    if (!objectId_) return E_POINTER;
    return objectId_->QueryInterface(IID_PPV_ARGS(id));
  }
  HRESULT STDMETHODCALLTYPE Clear() override {
    return ovsm::guarded([&] {
      if (objectId_) {
        contentChanged();
        VARIANT_BOOL valid = VARIANT_FALSE;
        ovsm::check(objectId_->IsValid(&valid));
        if (valid) SetOwner(nullptr);
        objectId_.Release();
      }
      clearPropertyCache();
      for (const auto& [name, value] : properties_)
        if (CComPtr<IOvSmPersist> child = ovsm::heldPersistObject(value)) child->Clear();
      properties_.clear();
      markChanged();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetChildObjects(SAFEARRAY** children) override {
    if (!children) return E_POINTER;
    *children = nullptr;
    return ovsm::guarded([&] { return childObjects(children); });
  }

  // ovsm::PersistChildren.
  HRESULT childList(std::vector<CComPtr<IUnknown>>& children) override {
    return ovsm::guarded([&] {
      collectChildren(children);
      return S_OK;
    });
  }

  // IOvSmPersistImpl_Internal.
  HRESULT STDMETHODCALLTYPE GetFilerAttribute(IOvSmFiler* filer, BSTR name, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!filer) return E_POINTER;
    return ovsm::currentAttribute(filer, name, value);
  }
  HRESULT STDMETHODCALLTYPE SetDirty(VARIANT_BOOL dirty) override {
    dirty_ = dirty == VARIANT_TRUE;
    return S_OK;
  }

  // Virtual operations of the base, in slot order.
  virtual HRESULT clear() { return Clear(); }
  virtual HRESULT initNewWithHandle(IOvSmPersist* owner, BSTR handle) {
    return ovsm::guarded([&] {
      CComBSTR ownHandle(handle ? CComBSTR(static_cast<int>(SysStringLen(handle)), handle) : CComBSTR());
      CComPtr<IOvSmDatabase> database;
      if (owner) {
        ovsm::check(owner->GetDatabase(&database));
        ovsm::checkPointer(database.p);
      } else {
        // Without an owner the object is the database; initialised again it
        // keeps its identity.
        if (FAILED(self()->QueryInterface(IID_PPV_ARGS(&database))) || !database) ovsm::fail(E_POINTER);
        if (objectId_) ovsm::check(objectId_->GetHandle(&ownHandle));
      }
      Clear();
      registerWith(database, ownHandle);
      // An id that never owned anything is on no owner chain, so the owner
      // cannot be below the object: the walk up from it is spared (it costs
      // the depth of the tree).
      bool mayBeBelow = !owner || ovsm::hasOwnedObjects(objectId_);
      if (!mayBeBelow) {
        CComPtr<IOvSmObjectId> ownerId;
        mayBeBelow = FAILED(owner->GetObjectId(&ownerId)) || ovsm::sameObject(ownerId, objectId_);
      }
      ovsm::check(onLoaded());
      ovsm::check(onFiling(false));
      if (mayBeBelow) return SetOwner(owner);
      return ovsm::guarded([&] { return changeOwner(owner, false); });
    });
  }
  virtual LONGLONG propertyCount() const { return static_cast<LONGLONG>(properties_.size()); }
  // Adds the children a class keeps outside its property map.
  virtual void addChildObjects(std::vector<CComPtr<IUnknown>>& /*children*/) {}
  virtual bool isEditable() {
    CComPtr<IOvSmDatabase> database;
    if (FAILED(GetDatabase(&database)) || !database) return true;
    LONG status = 0;
    return SUCCEEDED(database->GetLockStatus(&status)) && status == 1;
  }
  virtual HRESULT onLoaded() { return S_OK; }
  virtual HRESULT onFiling(bool /*saving*/) { return S_OK; }
  virtual HRESULT loadProperties(IOvSmFiler* filer) {
    return ovsm::guarded([&] {
      for (;;) {
        CComBSTR name;
        CComVariant value;
        HRESULT hr = filer->ReadProperty(&name, &value);
        if (hr == S_FALSE) return S_OK;
        if (hr != S_OK) return hr;
        VARIANT* slot = ovsm::checkPointer(propertyValue(name, true, nullptr));
        // The value read is moved into its slot: the same as a copy of it.
        ovsm::check(VariantClear(slot));
        *slot = value;
        value.vt = VT_EMPTY;
      }
    });
  }
  virtual HRESULT saveProperties(IOvSmFiler* filer) {
    bool wrote = false;
    for (const auto& [name, value] : properties_) {
      HRESULT hr = filer->WriteProperty(name, value);
      if (FAILED(hr)) return hr;
      wrote |= hr == S_OK;
    }
    return wrote ? S_OK : S_FALSE;
  }
  virtual VARIANT* cachedPropertyValue(const OLECHAR* name, LONG* index, bool create) {
    LONG i = propertyIndex(index);
    if (!cache_[i]) {
      CComBSTR key(name);
      if (!key) ovsm::fail(E_OUTOFMEMORY);
      cache_[i] = propertyValue(key, create, nullptr);
    }
    return cache_[i];
  }
  virtual VARIANT* propertyValue(BSTR name, bool create, const CLSID* childClass) {
    VARIANT* value = properties_.find(name);
    if (value && checkChildClass(value, childClass)) return value;
    bool made = false;
    if (!value) {
      if (!create) return nullptr;
      value = ovsm::newValue();
      made = true;
    }
    if (childClass && ovsm::isEmptySlot(value)) {
      CComPtr<IOvSmPersist> child;
      if (FAILED(ovsm::createPersistObject(*childClass, &child)) || FAILED(child->InitNew(self()))) {
        if (made) ovsm::freeValue(value);
        return nullptr;
      }
      VariantClear(value);
      value->vt = VT_UNKNOWN;
      child->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&value->punkVal));
    }
    if (made) properties_.insert(name, value);
    if (made || childClass) contentChanged();
    return value;
  }
  virtual bool removeProperty(BSTR name) {
    if (!properties_.find(name)) return false;
    clearPropertyCache();
    bool erased = properties_.erase(name);
    contentChanged();
    return erased;
  }
  virtual void clearPropertyCache() { std::fill(cache_.begin(), cache_.end(), nullptr); }
  virtual LONG propertyIndex(LONG* index) {
    if (*index == -1) *index = ovsm::nextPropertyIndex();
    if (cache_.size() < static_cast<size_t>(*index) + 1) cache_.resize(static_cast<size_t>(*index) + 1, nullptr);
    return *index;
  }
  virtual bool isOwnerOf(IUnknown* object) {
    CComQIPtr<IOvSmPersist> persist(object);
    CComPtr<IOvSmPersist> owner;
    return persist && SUCCEEDED(persist->GetOwner(&owner)) && ovsm::sameObject(owner, self());
  }
  virtual bool ownsChild(IUnknown* object) {
    if (!object) return false;
    for (const auto& [name, value] : properties_) {
      CComPtr<IOvSmPersist> child = ovsm::heldPersistObject(value);
      if (child && ovsm::sameObject(child, object)) return true;
    }
    return false;
  }
  virtual HRESULT exchangeLong(bool write, LONG* value, VARIANT* slot) {
    if (!value || !slot) return E_POINTER;
    if (write) return storeNumber(slot, VT_I4, [&](VARIANT* v) { v->lVal = *value; });
    return readNumber(slot, VT_I4, [&](const VARIANT* v) { *value = v->lVal; });
  }
  virtual HRESULT exchangeString(bool write, BSTR* value, VARIANT* slot) {
    if (!slot) return E_POINTER;
    if (write) {
      if (!value) return E_POINTER;
      CComBSTR copy(*value ? CComBSTR(static_cast<int>(SysStringLen(*value)), *value) : CComBSTR());
      if (*value && !copy) return E_OUTOFMEMORY;
      VariantClear(slot);
      slot->vt = VT_BSTR;
      slot->bstrVal = copy.Detach();
      markChanged();
      return S_OK;
    }
    if (slot->vt == VT_EMPTY) {
      slot->bstrVal = SysAllocString(u"");
      if (!slot->bstrVal) return E_OUTOFMEMORY;
      slot->vt = VT_BSTR;
      contentChanged();
    }
    if (slot->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!slot->bstrVal) return S_OK;
    *value = SysAllocStringLen(slot->bstrVal, SysStringLen(slot->bstrVal));
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  virtual HRESULT exchangeVariant(bool write, VARIANT* value, VARIANT* slot) {
    if (!value || !slot) return E_POINTER;
    if (write) {
      if (IUnknown* object = ovsm::heldObject(value)) return exchangeObject(true, &object, slot);
      if (value == slot) return S_OK;
      HRESULT hr = VariantCopy(slot, value);
      if (SUCCEEDED(hr)) markChanged();
      return hr;
    }
    if (ovsm::heldObject(slot)) {
      IUnknown* object = nullptr;
      HRESULT hr = exchangeObject(false, &object, slot);
      if (FAILED(hr)) return hr;
      VariantClear(value);
      value->vt = VT_UNKNOWN;
      value->punkVal = object;
      return hr;
    }
    VariantClear(value);
    return VariantCopy(value, slot);
  }
  virtual HRESULT exchangeObject(bool write, IUnknown** value, VARIANT* slot) {
    if (!slot) return E_POINTER;
    return write ? ovsm::guarded([&] { return storeObject(value ? *value : nullptr, slot); }) : readObject(value, slot);
  }
  virtual HRESULT removePropertyValue(VARIANT* slot) {
    if (!slot) return E_POINTER;
    if (!properties_.eraseValue(slot)) return E_FAIL;
    for (VARIANT*& cached : cache_)
      if (cached == slot) cached = nullptr;
    contentChanged();
    return S_OK;
  }
  virtual bool checkChildClass(VARIANT* value, const CLSID* expected) {
    if (!value || !expected) return true;
    IUnknown* object = ovsm::heldObject(value);
    if (!object) return true;
    CComQIPtr<IOvSmPersist> persist(object);
    if (!persist) return false;
    CLSID actual;
    if (persist->GetClassID(&actual) == S_OK && IsEqualCLSID(actual, *expected)) return true;
    persist->Clear();
    VariantClear(value);
    contentChanged();
    return false;
  }

 protected:
  IOvSmPersist* self() { return static_cast<IOvSmPersist*>(static_cast<I*>(this)); }
  IOvSmObjectId* objectId() const { return objectId_; }
  LONG registrationSerial() const { return serial_; }
  bool dirty() const { return dirty_; }
  const ovsm::PropertyMap& properties() const { return properties_; }
  // The cached type name (computed from the ProgID when empty).
  CComBSTR& heldTypeName() { return typeName_; }

  // A getter's boundary: E_POINTER for a null out pointer, else the body.
  template <class T, class Body>
  static HRESULT getter(T* out, Body&& body) {
    if (!out) return E_POINTER;
    return ovsm::guarded(body);
  }

  // The typed accessors: the property's slot (created empty when missing),
  // the lock test when writing (0x80040210, nothing changes), the exchange.
  template <class Exchange>
  HRESULT access(const OLECHAR* name, LONG* index, bool write, Exchange exchange) {
    return ovsm::guarded([&] {
      VARIANT* slot = cachedPropertyValue(name, index, true);
      if (!slot) return E_POINTER;
      if (write && !isEditable()) return OvSmHResult::E_NOT_LOCKED;
      return exchange(slot);
    });
  }
  HRESULT accessLong(const OLECHAR* name, LONG* index, bool write, LONG* value) {
    return access(name, index, write, [&](VARIANT* slot) { return exchangeLong(write, value, slot); });
  }
  HRESULT accessString(const OLECHAR* name, LONG* index, bool write, BSTR* value) {
    return access(name, index, write, [&](VARIANT* slot) { return exchangeString(write, value, slot); });
  }
  HRESULT accessVariant(const OLECHAR* name, LONG* index, bool write, VARIANT* value) {
    return access(name, index, write, [&](VARIANT* slot) { return exchangeVariant(write, value, slot); });
  }
  HRESULT accessObject(const OLECHAR* name, LONG* index, bool write, IUnknown** value) {
    return access(name, index, write, [&](VARIANT* slot) { return exchangeObject(write, value, slot); });
  }
  // 32-bit (VT_I4) and 16-bit (VT_I2) numbers; flags are VT_I2 -1 or 0.
  HRESULT exchangeLongProperty(bool write, LONG* value, VARIANT* slot) {
    if (!value || !slot) return E_POINTER;
    if (write) return storeNumber(slot, VT_I4, [&](VARIANT* v) { v->lVal = *value; });
    return readNumber(slot, VT_I4, [&](const VARIANT* v) { *value = v->lVal; });
  }
  HRESULT exchangeShortProperty(bool write, SHORT* value, VARIANT* slot) {
    if (!value || !slot) return E_POINTER;
    if (write) return storeNumber(slot, VT_I2, [&](VARIANT* v) { v->iVal = *value; });
    return readNumber(slot, VT_I2, [&](const VARIANT* v) { *value = v->iVal; });
  }

 private:
  void registerWith(IOvSmDatabase* database, BSTR handle) {
    objectId_.Release();
    ovsm::check(database->CreateObjectId(handle, &serial_, &objectId_));
    ovsm::checkPointer(objectId_.p);
  }

  HRESULT changeOwner(IOvSmPersist* owner, bool checkChain = true) {
    if (ovsm::sameObject(owner, self())) return ovsm::E_INVALID_OWNER;
    if (owner) {
      if (checkChain && chainReaches(owner)) return ovsm::E_INVALID_OWNER;
      CComPtr<IOvSmPersist> current;
      if (SUCCEEDED(GetOwner(&current)) && current && current.p != owner && listsThis(current))
        return E_INVALIDARG;
    }
    CComPtr<IOvSmDatabase> database;
    ovsm::check(GetDatabase(&database));
    return database->SetObjectOwner(serial_, self(), owner);
  }

  // Whether the chain of owners from `owner` upwards reaches this object.
  bool chainReaches(IOvSmPersist* owner) {
    std::set<IOvSmObjectId*> visited;
    CComPtr<IOvSmPersist> current(owner);
    while (current) {
      CComPtr<IOvSmObjectId> id;
      if (FAILED(current->GetObjectId(&id)) || !id) return false;
      if (objectId_ && ovsm::sameObject(id, objectId_)) return true;
      if (!visited.insert(id.p).second) return false;
      CComPtr<IOvSmPersist> next;
      if (FAILED(current->GetOwner(&next))) return false;
      current = next;
    }
    return false;
  }

  // Whether the owner lists this object among its children.
  bool listsThis(IOvSmPersist* owner) {
    SAFEARRAY* children = nullptr;
    ovsm::check(owner->GetChildObjects(&children));
    if (!children) return false;
    bool found = false;
    HRESULT hr = S_OK;
    IUnknown** items = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(children, reinterpret_cast<void**>(&items)))) {
      for (ULONG i = 0; i < children->rgsabound[0].cElements && !found && SUCCEEDED(hr); ++i) {
        if (!items[i])
          hr = E_POINTER;
        else
          found = ovsm::sameObject(items[i], self());
      }
      SafeArrayUnaccessData(children);
    }
    SafeArrayDestroy(children);
    ovsm::check(hr);
    return found;
  }

  // Objects held by properties in property order, then the class's others;
  // none without properties.
  void collectChildren(std::vector<CComPtr<IUnknown>>& children) {
    if (properties_.empty()) return;
    for (const auto& [name, value] : properties_)
      if (ovsm::heldPersistObject(value)) children.emplace_back(ovsm::heldObject(value));
    addChildObjects(children);
  }
  HRESULT childObjects(SAFEARRAY** out) {
    std::vector<CComPtr<IUnknown>> children;
    collectChildren(children);
    if (children.empty()) return S_FALSE;
    ULONG capacity = static_cast<ULONG>(std::max(properties_.size(), children.size()));
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, capacity);
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(children.size()); ++i) {
      HRESULT hr = SafeArrayPutElement(array, &i, children[static_cast<size_t>(i)].p);
      if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
      }
    }
    if (children.size() < capacity) {
      SAFEARRAYBOUND bound{static_cast<ULONG>(children.size()), 0};
      HRESULT hr = SafeArrayRedim(array, &bound);
      if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
      }
    }
    *out = array;
    return S_OK;
  }

  template <class Set>
  HRESULT storeNumber(VARIANT* slot, VARTYPE type, Set set) {
    if (slot->vt != type) {
      HRESULT hr = VariantClear(slot);
      if (FAILED(hr)) return hr;
      slot->vt = type;
    }
    set(slot);
    markChanged();
    return S_OK;
  }

  template <class Get>
  static HRESULT readNumber(const VARIANT* slot, VARTYPE type, Get get) {
    if (slot->vt == type) {
      get(slot);
      return S_OK;
    }
    CComVariant copy;
    if (slot->vt != VT_EMPTY) {
      HRESULT hr = VariantChangeType(&copy, slot, 0, type);
      if (FAILED(hr)) return hr;
    } else {
      copy.vt = type;
      copy.llVal = 0;
    }
    get(&copy);
    return S_OK;
  }

  HRESULT readObject(IUnknown** value, VARIANT* slot) {
    if (slot->vt == VT_EMPTY) {
      slot->vt = VT_UNKNOWN;
      slot->punkVal = nullptr;
      contentChanged();
    }
    if (!value) return E_POINTER;
    *value = nullptr;
    if (slot->vt != VT_UNKNOWN && slot->vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (!slot->punkVal) return S_FALSE;
    return slot->punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(value));
  }

  HRESULT storeObject(IUnknown* object, VARIANT* slot) {
    IUnknown* held = ovsm::heldObject(slot);
    if (held && object && ovsm::sameObject(held, object)) return S_OK;
    if (held && isOwnerOf(held)) {
      if (CComQIPtr<IOvSmPersist> previous{held}) previous->SetOwner(nullptr);
    }
    ovsm::check(VariantClear(slot));
    if (object) {
      if (CComQIPtr<IOvSmPersist> persist{object}) {
        ovsm::check(persist->SetOwner(self()));
      } else if (!CComQIPtr<IOvSmObjectId>(object)) {
        return E_NOINTERFACE;
      }
      slot->vt = VT_UNKNOWN;
      slot->punkVal = object;
      object->AddRef();
    }
    markChanged();
    return S_OK;
  }

  CComBSTR typeName_;
  void markChanged() {
    dirty_ = true;
    ovsm::noteTreeChange();
    contentChanged();
  }
  void contentChanged() {
    if (objectId_) ovsm::noteContentChange(objectId_);
  }

  bool dirty_ = true;
  ovsm::PropertyMap properties_;
  std::vector<VARIANT*> cache_;
  CComPtr<IOvSmObjectId> objectId_;
  LONG serial_ = 0;
};

// The base of persisted objects with a name, a description and custom
// properties: after every load and initialisation the object owns a custom
// property bag.
template <class I, CLSID Clsid>
class IOvSmComponentImpl : public IOvSmPersistImpl<I, Clsid> {
  using Base = IOvSmPersistImpl<I, Clsid>;

 public:
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
    if (!name) return E_POINTER;
    return exchangeName(false, name);
  }
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override { return exchangeName(true, &name); }
  HRESULT STDMETHODCALLTYPE GetDesc(BSTR* description) override {
    if (!description) return E_POINTER;
    return exchangeDesc(false, description);
  }
  HRESULT STDMETHODCALLTYPE SetDesc(BSTR description) override { return exchangeDesc(true, &description); }
  HRESULT STDMETHODCALLTYPE GetCustomPropertyBag(IOvSmCustomPropertyBag** bag) override {
    if (!bag) return E_POINTER;
    return exchangeCustomPropertyBag(false, bag);
  }

  virtual HRESULT exchangeName(bool write, BSTR* name) {
    static LONG index = -1;
    return this->accessString(u"Name", &index, write, name);
  }
  virtual HRESULT exchangeDesc(bool write, BSTR* description) {
    static LONG index = -1;
    return this->accessString(u"Desc", &index, write, description);
  }
  virtual HRESULT exchangeCustomPropertyBag(bool write, IOvSmCustomPropertyBag** bag) {
    static LONG index = -1;
    if (!bag) return E_POINTER;
    return this->access(u"CustomPropertyBag", &index, write, [&](VARIANT* slot) -> HRESULT {
      if (write) {
        IUnknown* object = reinterpret_cast<IUnknown*>(*bag);
        return this->exchangeObject(true, &object, slot);
      }
      *bag = nullptr;
      CComPtr<IUnknown> object;
      HRESULT hr = this->exchangeObject(false, &object.p, slot);
      if (FAILED(hr) || !object) return hr;
      return object->QueryInterface(IID_IOvSmCustomPropertyBag, reinterpret_cast<void**>(bag));
    });
  }

  HRESULT onLoaded() override {
    return ovsm::guarded([&] {
      ovsm::check(Base::onLoaded());
      CComBSTR name(u"CustomPropertyBag");
      if (!this->propertyValue(name, true, &CLSID_OvSmCustomPropertyBag)) return E_POINTER;
      return S_OK;
    });
  }
};
