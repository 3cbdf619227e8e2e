// The collection templates: IOvSmCollectionImpl keeps an ordered list of
// members it owns, writes them after its own properties and reads them back
// in file order; IOvSmObjectReferenceCollectionImpl keeps one object
// reference per target owned elsewhere, and takes and gives the targets.
#pragma once

#include "sheetkit/model/enumlists.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/model/treeevents.h"
#include "sheetkit/persistence/persistimpl.h"

// IEnumItem is what the enumerator hands out (the members, or for the
// object-reference template the targets).
template <class I, CLSID Clsid, class IEnum, class IItem, class IEnumItem = IItem>
class IOvSmCollectionImpl : public IOvSmComponentImpl<I, Clsid> {
  using Base = IOvSmComponentImpl<I, Clsid>;

 public:
  HRESULT STDMETHODCALLTYPE GetEnumerator(IEnum** enumerator) override {
    return ovsm::handOutEnumerator<OvSmEnumStdListImpl<IEnum, IEnumItem>>(members_, enumerator);
  }

  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override {
    return ovsm::guarded([&] {
      Clear();
      ovsm::checkPointer(filer);
      ovsm::check(Base::Load(filer));
      for (;;) {
        CComPtr<IOvSmPersist> child;
        HRESULT hr = ovsm::check(filer->ReadChildObject(&child));
        if (hr != S_OK) break;
        if (isMemberKind(child)) members_.push_back(child);
      }
      this->SetDirty(VARIANT_FALSE);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) override {
    return ovsm::guarded([&] {
      if (!this->objectId() || !filer) return E_POINTER;
      ovsm::check(Base::Save(filer));
      for (const auto& member : members_) {
        if (!member) return E_POINTER;
        if (!isMemberKind(member)) return E_FAIL;
        ovsm::check(filer->WriteChildObject(member));
      }
      this->SetDirty(VARIANT_FALSE);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Clear() override {
    OvSmMemberList members;
    members.swap(members_);
    for (const auto& member : members)
      if (member) member->Clear();
    members.clear();
    return Base::Clear();
  }

  LONGLONG propertyCount() const override {
    return Base::propertyCount() + static_cast<LONGLONG>(members_.size());
  }
  void addChildObjects(std::vector<CComPtr<IUnknown>>& children) override {
    for (const auto& member : members_) children.emplace_back(member.p);
  }
  bool ownsChild(IUnknown* object) override {
    if (!object) return false;
    return Base::ownsChild(object) || ovsm::findMember(members_, object) != members_.end();
  }

  // Appends the member (S_FALSE when that pointer is already listed) and
  // makes the collection its owner; the member stays listed when that fails.
  HRESULT addMember(IUnknown* member) {
    if (!this->objectId() || !member) return E_POINTER;
    for (const auto& listed : members_)
      if (static_cast<IUnknown*>(listed.p) == member) return S_FALSE;
    CComQIPtr<IOvSmPersist> persist(member);
    if (!persist) return E_POINTER;
    members_.push_back(persist);
    return persist->SetOwner(this->self());
  }
  // Unlinks the member found by identity and clears its owner.
  HRESULT removeMember(IUnknown* member) {
    if (!this->objectId() || !member) return E_POINTER;
    CComQIPtr<IOvSmPersist> persist(member);
    if (!persist) return E_POINTER;
    auto found = ovsm::findMember(members_, persist);
    if (found == members_.end()) return S_FALSE;
    CComPtr<IOvSmPersist> removed = *found;
    members_.erase(found);
    removed->SetOwner(nullptr);
    return S_OK;
  }

  // Add and remove of an existing member with the class's event codes: a
  // member that is not of the collection's kind is refused, so no save can
  // fail on it later.
  HRESULT addAndNotify(IUnknown* member, LONG code) {
    return ovsm::guarded([&] {
      if (!this->objectId() || !member) return E_POINTER;
      CComPtr<IUnknown> item;
      if (FAILED(member->QueryInterface(iid_of<IItem>(), reinterpret_cast<void**>(&item))) || !item)
        return E_NOINTERFACE;
      HRESULT hr = addMember(member);
      if (hr != S_OK) return hr;
      return ovsm::check(ovsm::notifyTree(this->self(), code, member)), S_OK;
    });
  }
  HRESULT removeAndNotify(IUnknown* member, LONG code) {
    return ovsm::guarded([&] {
      if (!this->objectId() || !member) return E_POINTER;
      CComPtr<IUnknown> keep(member);
      HRESULT hr = removeMember(member);
      if (hr != S_OK) return hr;
      return ovsm::check(ovsm::notifyTree(this->self(), code, member)), S_OK;
    });
  }

  const OvSmMemberList& members() const { return members_; }

 protected:
  // Whether a listed object may be loaded and saved as a member.
  virtual bool isMemberKind(IOvSmPersist* member) {
    CComPtr<IUnknown> item;
    if (SUCCEEDED(member->QueryInterface(iid_of<IItem>(), reinterpret_cast<void**>(&item))) && item) return true;
    CComQIPtr<IOvSmPersistProxy> proxy(member);
    return proxy != nullptr;
  }

 private:
  OvSmMemberList members_;
};

template <class I, CLSID Clsid, class IEnum, class IItem>
class IOvSmObjectReferenceCollectionImpl : public IOvSmCollectionImpl<I, Clsid, IEnum, IOvSmObjectReference, IItem> {
  using Base = IOvSmCollectionImpl<I, Clsid, IEnum, IOvSmObjectReference, IItem>;

 public:
  HRESULT STDMETHODCALLTYPE Add(IItem* target) override {
    return ovsm::guarded([&] {
      ovsm::checkPointer(target);
      CComPtr<IOvSmObjectReference> existing;
      if (ovsm::check(findReferenceTo(target, &existing)) == S_OK) return E_FAIL;
      CComPtr<IOvSmPersist> made;
      ovsm::check(ovsm::createPersistObject(CLSID_OvSmObjectReference, &made));
      CComQIPtr<IOvSmObjectReference> reference(made);
      ovsm::checkPointer(reference.p);
      ovsm::check(reference->InitNew(this->self()));
      CComQIPtr<IOvSmPersist> persist(target);
      ovsm::check(reference->SetReferencedObject(persist));
      return this->addMember(reference);
    });
  }
  HRESULT STDMETHODCALLTYPE Remove(IItem* target) override {
    return ovsm::guarded([&] {
      ovsm::checkPointer(target);
      CComPtr<IOvSmObjectReference> reference;
      if (ovsm::check(findReferenceTo(target, &reference)) != S_OK) return E_FAIL;
      return this->removeMember(reference);
    });
  }
  HRESULT STDMETHODCALLTYPE GetEnumerator(IEnum** enumerator) override {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    CComPtr<IOvSmDatabase> database;
    HRESULT hr = this->GetDatabase(&database);
    if (FAILED(hr)) return hr;
    return ovsm::handOutEnumerator<OvSmEnumObjectReferenceImpl<IEnum, IItem>>(this->members(), enumerator);
  }

  // The member that references the target (same pointer or identity).
  HRESULT findReferenceTo(IUnknown* target, IOvSmObjectReference** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CComQIPtr<IOvSmPersist> persist(target);
    if (!persist) return E_POINTER;
    for (const auto& member : this->members()) {
      CComQIPtr<IOvSmObjectReference> reference(member);
      CComPtr<IOvSmPersist> referenced;
      if (!reference || reference->GetReferencedObject(&referenced) != S_OK) continue;
      if (ovsm::sameObject(referenced, persist)) return reference.CopyTo(out);
    }
    return S_FALSE;
  }
};
