/*
 * Keeps a sheet view's data as named properties: number and title as text, the named view and the
 * category as child objects. The category is held indirectly, by a reference child whose target is
 * the category, so reading or setting it takes two steps. Loading fills in missing children, and
 * GetCategory falls back to the sheet set's default when the reference leads to no category.
 */
#include "sheetkit/model/sheetview.h"

#include "sheetkit/model/sheetshared.h"
#include "sheetkit/model/treeevents.h"

namespace {
// GetCategory and SetCategory both take the "Category" index from here, so their calls share one
// expansion of the macro.
LONG* categoryIndex() { return OVSM_INDEX(); }
}  // namespace

HRESULT STDMETHODCALLTYPE COvSmSheetView::GetName(BSTR* name) { return ovsm::composedNameOf(*this, name); }
HRESULT STDMETHODCALLTYPE COvSmSheetView::SetName(BSTR) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE COvSmSheetView::GetNamedView(IOvSmOvDbViewReference** view) {
  return getChild(u"NamedView", OVSM_INDEX(), view);
}
HRESULT STDMETHODCALLTYPE COvSmSheetView::SetNamedView(IOvSmOvDbViewReference* view) {
  // Null is refused before the put, so this method cannot empty the property.
  if (!view) return E_INVALIDARG;
  return putChild(u"NamedView", OVSM_INDEX(), view);
}

HRESULT STDMETHODCALLTYPE COvSmSheetView::GetCategory(IOvSmViewCategory** category) {
  if (!category) return E_POINTER;
  *category = nullptr;
  return ovsm::guarded([&] {
    CComPtr<IOvSmObjectReference> reference;
    ovsm::check(getChild(u"Category", categoryIndex(), &reference.p));
    if (reference) {
      CComPtr<IOvSmPersist> target;
      // An empty reference answers S_FALSE with a null target. That passes the check and leads to
      // the default below.
      ovsm::check(reference->GetReferencedObject(&target));
      // A target that is not a view category counts as no category.
      if (target && SUCCEEDED(target->QueryInterface(IID_PPV_ARGS(category))) && *category) return S_OK;
      if (*category) (*category)->Release();
      *category = nullptr;
    }
    // No category of its own: the sheet set's first one, not stored.
    CComPtr<IOvSmSheetSet> sheetSet;
    ovsm::check(ovsm::sheetSetOf(self(), &sheetSet));
    CComPtr<IOvSmViewCategories> categories;
    ovsm::check(sheetSet->GetViewCategories(&categories));
    ovsm::checkPointer(categories.p);
    return ovsm::check(categories->GetDefaultViewCategory(category)), S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmSheetView::SetCategory(IOvSmViewCategory* category) {
  return ovsm::guarded([&] {
    // This adds the property when it is missing, but leaves one that holds null as it is; the
    // branch below handles that case.
    ovsm::check(ensureChild(u"Category", CLSID_OvSmObjectReference));
    CComPtr<IOvSmObjectReference> reference;
    ovsm::check(getChild(u"Category", categoryIndex(), &reference.p));
    if (!reference) {
      // The property is there but holds nothing: it gets a new reference.
      CComPtr<IOvSmPersist> made;
      ovsm::check(ovsm::createPersistObject(CLSID_OvSmObjectReference, &made));
      ovsm::check(made->InitNew(self()));
      ovsm::check(putChild(u"Category", categoryIndex(), made));
      // Read back, so that the target is set on the reference the property now holds.
      ovsm::check(getChild(u"Category", categoryIndex(), &reference.p));
    }
    ovsm::checkPointer(reference.p);
    // A null category gives a null target, which empties the reference, and GetCategory reports
    // the default again.
    CComQIPtr<IOvSmPersist> target(category);
    return ovsm::check(reference->SetReferencedObject(target)), S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmSheetView::GetNumber(BSTR* number) {
  return textValue(u"Number", OVSM_INDEX(), false, number);
}
HRESULT STDMETHODCALLTYPE COvSmSheetView::SetNumber(BSTR number) {
  return textValue(u"Number", OVSM_INDEX(), true, &number);
}
HRESULT STDMETHODCALLTYPE COvSmSheetView::GetTitle(BSTR* title) {
  return textValue(u"Title", OVSM_INDEX(), false, title);
}
HRESULT STDMETHODCALLTYPE COvSmSheetView::SetTitle(BSTR title) {
  return textValue(u"Title", OVSM_INDEX(), true, &title);
}

HRESULT STDMETHODCALLTYPE COvSmSheetView::InitNewWithId(IOvSmPersist* owner, BSTR id) {
  return initNewWithHandle(owner, id && SysStringLen(id) > 0 ? id : nullptr);
}

HRESULT STDMETHODCALLTYPE COvSmSheetView::FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) {
  return ovsm::filterNamedReference(name, u"NamedView", stored, CLSID_OvSmOvDbViewReference, classId);
}

HRESULT COvSmSheetView::onLoaded() {
  return ovsm::guarded([&] {
    // The base class finishes its own loading before children are added.
    ovsm::check(OvSmAccessors::onLoaded());
    ovsm::check(ensureChild(u"NamedView", CLSID_OvSmOvDbViewReference));
    // A view without a "Category" property gets an empty reference; one that
    // holds no object is left so.
    CComBSTR category(u"Category");
    if (!propertyValue(category, false, nullptr)) ovsm::check(ensureChild(u"Category", CLSID_OvSmObjectReference));
    return S_OK;
  });
}
