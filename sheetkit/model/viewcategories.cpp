/*
 * Keeps an ordered list of view categories whose first entry serves as the default. Creating and
 * loading share one append path, but only creating tells the sheet set's handlers, while loading
 * appends just when the list came out empty. Removing first checks membership and use, then
 * unlinks the category, announces it and clears it.
 */
#include "sheetkit/model/viewcategories.h"

namespace {

bool isEmptyText(BSTR text) { return !text || SysStringLen(text) == 0; }

}  // namespace

// Joining the list comes last, so a category that fails to initialise or to take its texts never
// becomes a member.
CComPtr<IOvSmViewCategory> COvSmViewCategories::appendCategory(BSTR name, BSTR description, bool setEmpty) {
  CComPtr<IOvSmPersist> made;
  ovsm::check(ovsm::createPersistObject(CLSID_OvSmViewCategory, &made));
  CComQIPtr<IOvSmViewCategory> category(made);
  ovsm::checkPointer(category.p);
  ovsm::check(category->InitNew(self()));
  if (setEmpty || !isEmptyText(name)) ovsm::check(category->SetName(name));
  if (setEmpty || !isEmptyText(description)) ovsm::check(category->SetDesc(description));
  ovsm::check(addMember(category));
  return CComPtr<IOvSmViewCategory>(category.p);
}

HRESULT STDMETHODCALLTYPE COvSmViewCategories::CreateViewCategory(BSTR name, BSTR description, BSTR,
                                                                  IOvSmViewCategory** category) {
  if (!category) return E_POINTER;
  *category = nullptr;
  return ovsm::guarded([&] {
    CComPtr<IOvSmViewCategory> made = appendCategory(name, description, true);
    // Handed out before the handlers are told: if the notification fails, the caller gets that
    // failure but also holds the category, which stays a member.
    made.CopyTo(category);
    return ovsm::check(ovsm::notifyTree(self(), ovsm::kViewCategoryAdded, made)), S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmViewCategories::RemoveViewCategory(IOvSmViewCategory* category) {
  if (!category) return E_POINTER;
  return ovsm::guarded([&] {
    CComPtr<IOvSmViewCategory> keep(category);
    const OvSmMemberList& list = members();
    bool member = false;
    for (const auto& listed : list) member = member || ovsm::sameObject(listed, category);
    if (!member) return S_FALSE;
    // A category that a sheet view still belongs to stays.
    CComPtr<IOvSmEnumSheetView> views;
    ovsm::check(category->GetSheetViewEnumerator(&views));
    ovsm::checkPointer(views.p);
    CComPtr<IOvSmSheetView> view;
    // A single view is enough to refuse, before anything is unlinked or announced.
    if (views->Next(&view) == S_OK && view) return E_FAIL;
    // Guarded separately so that Clear below still runs when unlinking or notifying fails; that
    // failure is what the caller gets.
    HRESULT hr = ovsm::guarded([&] {
      if (!objectId()) return E_POINTER;
      ovsm::check(removeMember(category));
      return ovsm::check(ovsm::notifyTree(self(), ovsm::kViewCategoryRemoved, category)), S_OK;
    });
    category->Clear();
    return hr;
  });
}

HRESULT STDMETHODCALLTYPE COvSmViewCategories::GetDefaultViewCategory(IOvSmViewCategory** category) {
  if (!category) return E_POINTER;
  *category = nullptr;
  const OvSmMemberList& list = members();
  if (list.empty()) return E_FAIL;
  if (!list.front()) return E_POINTER;
  return list.front()->QueryInterface(IID_PPV_ARGS(category));
}

HRESULT STDMETHODCALLTYPE COvSmViewCategories::Load(IOvSmFiler* filer) {
  HRESULT hr = Collection::Load(filer);
  if (FAILED(hr) || !members().empty()) return hr;
  // Empty texts are not set: the category is the same, and a database read
  // while not locked can still load.
  return ovsm::guarded([&] {
    appendCategory(nullptr, nullptr, false);
    // The category added here must not by itself mark a freshly loaded collection as changed.
    SetDirty(VARIANT_FALSE);
    return hr;
  });
}
