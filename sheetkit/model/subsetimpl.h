// IOvSmSubsetImpl: the node of the sheet-set tree that the sheet set and
// the subsets are built on. It keeps the ordered list of sheets and subsets
// (each listed once, owned by the node), edits it and tells the sheet set's
// handlers, holds the settings new sheets take (location, template layout,
// prompts), writes the list after its properties (in separate-file mode only
// each child's bare element) and refreshes the drawing links below it.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "sheetkit/database/drawinglinks.h"
#include "sheetkit/model/accessors.h"
#include "sheetkit/model/enumlists.h"
#include "sheetkit/model/newsheet.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/model/separatefile.h"
#include "sheetkit/model/treeevents.h"
#include "sheetkit/persistence/xmlfiler.h"
#include "sheetkit/strings/omstring.h"
#include "sheetkit/strings/pathutil.h"

namespace ovsm {

// Whether the name equals the property name in the string class's
// case-insensitive collation; a null name counts as empty.
inline bool namesProperty(const OLECHAR* name, const WCHAR* property) {
  return OmString(name ? name : u"").collateNoCase(OmString(property)) == 0;
}

// Refreshes the drawing link of one sheet: its layout's resolved file.
// With `honourSuppress`, nothing is done while the database suppresses it.
inline HRESULT refreshSheetLink(IOvSmSheet* sheet, bool honourSuppress) {
  if (honourSuppress) {
    CComPtr<IOvSmDatabase> database;
    VARIANT_BOOL suppress = VARIANT_FALSE;
    if (SUCCEEDED(sheet->GetDatabase(&database)) && database &&
        SUCCEEDED(database->GetSuppressLinkRefresh(&suppress)) && suppress == VARIANT_TRUE)
      return S_OK;
  }
  CComPtr<IOvSmOvDbLayoutReference> layout;
  HRESULT hr = sheet->GetLayout(&layout);
  if (FAILED(hr)) return hr;
  if (!layout) return E_POINTER;
  CComBSTR file;
  hr = layout->ResolveFileName(&file);
  if (FAILED(hr)) return hr;
  updateLinksInOpenDrawings(file.m_str ? file.m_str : u"");
  return S_OK;
}

// How deep subsets nest below the sheet set: the reader's limit on nested
// objects less the levels above the sheet set's subsets and those a subset's
// sheets and properties take, so that every set that saves reads back.
constexpr size_t kMaxSubsetNesting = kMaxObjectDepth - 10;

// How many levels of subsets the subset holds below itself (0 for none),
// walked without recursion.
inline size_t subsetHeight(IOvSmSubset* top) {
  size_t height = 0;
  std::vector<std::pair<CComPtr<IOvSmSubset>, size_t>> pending{{CComPtr<IOvSmSubset>(top), 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    height = std::max(height, depth);
    if (depth > kMaxSubsetNesting) break;
    CComPtr<IOvSmEnumComponent> components;
    if (FAILED(node->GetComponentEnumerator(&components)) || !components) continue;
    for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release())
      if (CComQIPtr<IOvSmSubset> inner{component}) pending.emplace_back(CComPtr<IOvSmSubset>(inner.p), depth + 1);
  }
  return height;
}

}  // namespace ovsm

template <class I, CLSID Clsid>
class IOvSmSubsetImpl : public OvSmAccessors<IOvSmComponentImpl<I, Clsid>>, public IOvSmClassIdFilter {
  using Base = OvSmAccessors<IOvSmComponentImpl<I, Clsid>>;
  using Persist = IOvSmPersistImpl<I, Clsid>;

 public:
  // IOvSmClassIdFilter: the general named reference is read as the layout
  // reference under "DefDwtLayout" and the block-record one under
  // "DefLabelBlk".
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) override {
    if (!classId) return E_POINTER;
    *classId = GUID{};
    if (!stored || !IsEqualCLSID(*stored, CLSID_OvSmNamedOvDbObjectReference)) return E_FAIL;
    if (ovsm::namesProperty(name, u"DefDwtLayout")) {
      *classId = CLSID_OvSmOvDbLayoutReference;
      return S_OK;
    }
    if (ovsm::namesProperty(name, u"DefLabelBlk")) {
      *classId = CLSID_OvSmOvDbBlockRecordReference;
      return S_OK;
    }
    return E_FAIL;
  }

  // IOvSmSubset.
  HRESULT STDMETHODCALLTYPE GetNewSheetLocation(IOvSmFileReference** location) override {
    return this->getChild(u"NewSheetLocation", OVSM_INDEX(), location);
  }
  HRESULT STDMETHODCALLTYPE SetNewSheetLocation(IOvSmFileReference* location) override {
    return ovsm::guarded([&] {
      if (!this->objectId()) return E_POINTER;
      if (location) return this->putChild(u"NewSheetLocation", OVSM_INDEX(), location);
      CComPtr<IOvSmFileReference> held;
      HRESULT hr = ovsm::check(GetNewSheetLocation(&held));
      if (hr != S_OK || !held) return E_POINTER;
      CComPtr<IOvSmDatabase> database;
      ovsm::check(this->GetDatabase(&database));
      ovsm::checkPointer(database.p);
      CComBSTR file;
      ovsm::check(database->GetFileName(&file));
      WCHAR path[kPathBufferSize];
      makePath(path, nullptr, file.m_str ? file.m_str : u"", nullptr);
      OmString folder = pathFolder(path);
      return held->SetFileName(CComBSTR(folder.c_str()));
    });
  }
  HRESULT STDMETHODCALLTYPE GetDefDwtLayout(IOvSmOvDbLayoutReference** layout) override {
    return this->getChild(u"DefDwtLayout", OVSM_INDEX(), layout);
  }
  HRESULT STDMETHODCALLTYPE SetDefDwtLayout(IOvSmOvDbLayoutReference* layout) override {
    if (!layout) return E_INVALIDARG;
    return this->putChild(u"DefDwtLayout", OVSM_INDEX(), layout);
  }
  HRESULT STDMETHODCALLTYPE GetPromptForDwt(VARIANT_BOOL* prompt) override {
    return this->flagValue(u"PromptForDwt", OVSM_INDEX(), false, prompt);
  }
  HRESULT STDMETHODCALLTYPE SetPromptForDwt(VARIANT_BOOL prompt) override {
    return this->flagValue(u"PromptForDwt", OVSM_INDEX(), true, &prompt);
  }
  HRESULT STDMETHODCALLTYPE GetComponentEnumerator(IOvSmEnumComponent** enumerator) override {
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    if (!this->objectId()) return E_POINTER;
    if (!CComQIPtr<IOvSmSubset>(this->self())) return E_UNEXPECTED;
    return ovsm::handOutEnumerator<OvSmEnumStdListImpl<IOvSmEnumComponent, IOvSmComponent>>(components_, enumerator);
  }
  // A sheet with a new drawing from the template layout, or one for an
  // existing layout; owned by the node, not listed in it.
  HRESULT STDMETHODCALLTYPE AddNewSheet(BSTR name, BSTR description, IOvSmSheet** sheet) override {
    if (sheet) *sheet = nullptr;
    if (!this->objectId()) return E_POINTER;
    return ovsm::addNewSheet(static_cast<I*>(this), name, description, sheet);
  }
  HRESULT STDMETHODCALLTYPE ImportSheet(IOvSmOvDbLayoutReference* layout, IOvSmSheet** sheet) override {
    if (sheet) *sheet = nullptr;
    if (!this->objectId()) return E_POINTER;
    return ovsm::importSheet(static_cast<I*>(this), layout, sheet);
  }
  HRESULT STDMETHODCALLTYPE InsertComponent(IOvSmComponent* component, IOvSmComponent* before) override {
    return insert(component, before, false);
  }
  HRESULT STDMETHODCALLTYPE InsertComponentAfter(IOvSmComponent* component, IOvSmComponent* after) override {
    return insert(component, after, true);
  }
  HRESULT STDMETHODCALLTYPE RemoveSheet(IOvSmSheet* sheet) override {
    return ovsm::guarded([&] {
      if (!sheet || !this->objectId()) return E_POINTER;
      CComQIPtr<IOvSmPersist> persist(sheet);
      auto found = ovsm::findMember(components_, persist);
      if (!persist || found == components_.end()) return S_FALSE;
      CComPtr<IOvSmPersist> removed = *found;
      components_.erase(found);
      ovsm::noteTreeChange();
      NotifyRegisteredEventHandlers(ovsm::kSheetRemoved, sheet);
      ovsm::refreshSheetLink(sheet, true);
      removed->SetOwner(nullptr);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE CreateSubset(BSTR name, BSTR description, IOvSmSubset** subset) override {
    if (!CComQIPtr<IOvSmSubset>(this->self())) return E_UNEXPECTED;
    if (!this->objectId() || !subset) return E_POINTER;
    *subset = nullptr;
    return ovsm::guarded([&] {
      if (nestingLevel() + 1 > ovsm::kMaxSubsetNesting) return E_INVALIDARG;
      CComPtr<IOvSmPersist> made;
      ovsm::check(ovsm::createPersistObject(CLSID_OvSmSubset, &made));
      CComQIPtr<IOvSmSubset> created(made);
      ovsm::checkPointer(created.p);
      ovsm::check(created->InitNew(this->self()));
      ovsm::check(created->SetName(name));
      ovsm::check(created->SetDesc(description));
      components_.push_back(made);
      ovsm::noteTreeChange();
      *subset = created.Detach();
      NotifyRegisteredEventHandlers(ovsm::kSubsetAdded, *subset);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE RemoveSubset(IOvSmSubset* subset) override {
    if (!CComQIPtr<IOvSmSubset>(this->self())) return E_UNEXPECTED;
    if (!subset || !this->objectId()) return E_POINTER;
    return ovsm::guarded([&] {
      // The very pointer the list holds; no identity test.
      for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (static_cast<IUnknown*>(it->p) != static_cast<IUnknown*>(subset)) continue;
        CComPtr<IOvSmPersist> removed = *it;
        components_.erase(it);
        ovsm::noteTreeChange();
        NotifyRegisteredEventHandlers(ovsm::kSubsetRemoved, subset);
        removed->SetOwner(nullptr);
        return S_OK;
      }
      return S_FALSE;
    });
  }
  // In a subset the event goes to the sheet set's handlers.
  HRESULT STDMETHODCALLTYPE NotifyRegisteredEventHandlers(LONG code, IUnknown* component) override {
    if (!component) return E_POINTER;
    return ovsm::guarded([&] { return ovsm::notifyTree(this->self(), code, component); });
  }
  HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() override {
    if (!this->objectId()) return E_POINTER;
    return ovsm::guarded([&] {
      CComPtr<IOvSmEnumComponent> components;
      ovsm::check(GetComponentEnumerator(&components));
      HRESULT result = S_OK;
      for (;;) {
        CComPtr<IOvSmComponent> component;
        HRESULT hr = components->Next(&component);
        if (hr != S_OK) return FAILED(hr) ? hr : result;
        if (CComQIPtr<IOvSmSubset> subset{component}) {
          subset->UpdateDrawingLinks();
        } else if (CComQIPtr<IOvSmSheet> sheet{component}) {
          result = ovsm::refreshSheetLink(sheet, false);
          if (FAILED(result)) return result;
        }
      }
    });
  }

  // IOvSmPersist.
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override {
    ovsm::SeparateFiler separate;
    HRESULT hr = ovsm::guarded([&] {
      IOvSmFiler* reading = nullptr;
      HRESULT opened = ovsm::check(ovsm::readingFilerFor(this->self(), filer, false, separate, &reading));
      if (opened != S_OK) return opened;
      Clear();
      ovsm::check(Base::Load(reading));
      for (;;) {
        CComPtr<IOvSmPersist> child;
        HRESULT read = ovsm::check(reading->ReadChildObject(&child));
        if (read != S_OK) break;
        if (CComQIPtr<IOvSmSheet>(child) || CComQIPtr<IOvSmSubset>(child) || CComQIPtr<IOvSmPersistProxy>(child)) {
          components_.push_back(child);
          ovsm::noteTreeChange();
        }
      }
      if (separate.filer) ovsm::check(separate.finish());
      this->SetDirty(VARIANT_FALSE);
      return S_OK;
    });
    separate.finish();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) override {
    return ovsm::guarded([&] {
      ovsm::checkPointer(filer);
      ovsm::check(Base::Save(filer));
      bool separateFiles = false;
      ovsm::check(ovsm::usesSeparateDataFiles(filer, &separateFiles));
      for (const auto& component : components_) {
        if (separateFiles && (CComQIPtr<IOvSmSheet>(component) || CComQIPtr<IOvSmSubset>(component))) {
          ovsm::check(filer->WriteObject(component));
          ovsm::check(filer->EndWriteObject(VARIANT_TRUE));
        } else {
          ovsm::check(filer->WriteChildObject(component));
        }
      }
      this->SetDirty(VARIANT_FALSE);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE Clear() override {
    OvSmMemberList components;
    components.swap(components_);
    for (const auto& component : components)
      if (component) component->Clear();
    components.clear();
    return Base::Clear();
  }

  // Virtual operations of the persistence base.
  HRESULT onLoaded() override {
    HRESULT hr = Base::onLoaded();
    if (FAILED(hr)) return hr;
    this->ensureChild(u"NewSheetLocation", CLSID_OvSmFileReference);
    this->ensureChild(u"DefDwtLayout", CLSID_OvSmOvDbLayoutReference);
    return S_OK;
  }
  LONGLONG propertyCount() const override {
    return Base::propertyCount() + static_cast<LONGLONG>(components_.size());
  }
  void addChildObjects(std::vector<CComPtr<IUnknown>>& children) override {
    for (const auto& component : components_) children.emplace_back(component.p);
  }
  bool ownsChild(IUnknown* object) override {
    if (!object) return false;
    return Base::ownsChild(object) || ovsm::findMember(components_, object) != components_.end();
  }

  // "PromptForDwgName": offered to callers by the sheet set only.
  HRESULT exchangePromptForDwgName(bool write, VARIANT_BOOL* prompt) {
    return this->flagValue(u"PromptForDwgName", OVSM_INDEX(), write, prompt);
  }
  const OvSmMemberList& components() const { return components_; }

 private:
  HRESULT insert(IOvSmComponent* component, IOvSmComponent* reference, bool after) {
    return ovsm::guarded([&] {
      if (!component || !this->objectId()) return E_POINTER;
      if (ovsm::sameObject(component, this->self()) || ownerChainHolds(component)) return ovsm::E_INVALID_OWNER;
      CComQIPtr<IOvSmSheet> sheet(component);
      CComQIPtr<IOvSmSubset> subset(component);
      if (!sheet && !subset) return E_UNEXPECTED;
      CComPtr<IOvSmPersist> previousOwner;
      component->GetOwner(&previousOwner);
      ovsm::check(component->SetOwner(this->self()));
      // A subset's own subsets are listed once it has an owner again.
      if (subset && nestingLevel() + 1 + ovsm::subsetHeight(subset) > ovsm::kMaxSubsetNesting) {
        component->SetOwner(previousOwner);
        return E_INVALIDARG;
      }
      auto place = after ? components_.end() : components_.begin();
      if (reference) {
        auto found = ovsm::findMember(components_, reference);
        if (found == components_.end()) return E_INVALIDARG;
        place = after ? std::next(found) : found;
      }
      CComQIPtr<IOvSmPersist> persist(component);
      components_.insert(place, CComPtr<IOvSmPersist>(persist.p));
      ovsm::noteTreeChange();
      if (sheet) {
        CComPtr<IOvSmSheetSet> sheetSet;
        if (SUCCEEDED(ovsm::sheetSetOf(this->self(), &sheetSet))) sheetSet->UpdateSheetCustomProperties();
      }
      NotifyRegisteredEventHandlers(sheet ? ovsm::kSheetAdded : ovsm::kSubsetAdded, component);
      if (sheet) ovsm::refreshSheetLink(sheet, true);
      return S_OK;
    });
  }

  // How many subsets this node lies below the sheet set: 0 for the sheet
  // set, 1 for its own subsets.
  size_t nestingLevel() {
    size_t level = 0;
    CComPtr<IOvSmPersist> current(static_cast<IOvSmPersist*>(this->self()));
    while (current && !CComQIPtr<IOvSmSheetSet>(current) && CComQIPtr<IOvSmSubset>(current) &&
           level <= ovsm::kMaxSubsetNesting) {
      ++level;
      CComPtr<IOvSmPersist> next;
      if (FAILED(current->GetOwner(&next))) break;
      current = next;
    }
    return level;
  }

  // Whether the object is this node's owner or an owner further up.
  bool ownerChainHolds(IUnknown* object) {
    CComPtr<IOvSmPersist> current;
    if (FAILED(this->GetOwner(&current))) return false;
    for (int depth = 0; current && depth < 10000; ++depth) {
      if (ovsm::sameObject(current, object)) return true;
      CComPtr<IOvSmPersist> next;
      if (FAILED(current->GetOwner(&next))) return false;
      current = next;
    }
    return false;
  }

  OvSmMemberList components_;
};
