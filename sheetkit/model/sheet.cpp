/*
 * Keeps a sheet's texts, flag and child objects as named properties and composes its name from
 * them on request. Load first settles which filer to read from, lets the base class read, then
 * closes a separate file if one was opened. onLoaded makes sure the layout and the views exist, so
 * the getters have a child to hand out.
 */
#include "sheetkit/model/sheet.h"

#include "sheetkit/model/separatefile.h"
#include "sheetkit/model/sheetshared.h"

HRESULT STDMETHODCALLTYPE COvSmSheet::GetName(BSTR* name) { return ovsm::composedNameOf(*this, name); }
HRESULT STDMETHODCALLTYPE COvSmSheet::SetName(BSTR) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE COvSmSheet::GetNumber(BSTR* number) {
  return textValue(u"Number", OVSM_INDEX(), false, number);
}
// The accessor takes a pointer for both directions; with true it reads the new value from this
// parameter.
HRESULT STDMETHODCALLTYPE COvSmSheet::SetNumber(BSTR number) {
  return textValue(u"Number", OVSM_INDEX(), true, &number);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetTitle(BSTR* title) { return textValue(u"Title", OVSM_INDEX(), false, title); }
HRESULT STDMETHODCALLTYPE COvSmSheet::SetTitle(BSTR title) {
  // Title is the one text checked here; an empty number is accepted.
  if (!title || SysStringLen(title) == 0) return E_INVALIDARG;
  return textValue(u"Title", OVSM_INDEX(), true, &title);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetLayout(IOvSmOvDbLayoutReference** layout) {
  return getChild(u"Layout", OVSM_INDEX(), layout);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetLayout(IOvSmOvDbLayoutReference* layout) {
  // A null would take away the child that onLoaded ensures.
  if (!layout) return E_INVALIDARG;
  return putChild(u"Layout", OVSM_INDEX(), layout);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetDoNotPlot(VARIANT_BOOL* doNotPlot) {
  return flagValue(u"DoNotPlot", OVSM_INDEX(), false, doNotPlot);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetDoNotPlot(VARIANT_BOOL doNotPlot) {
  return flagValue(u"DoNotPlot", OVSM_INDEX(), true, &doNotPlot);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetSheetViews(IOvSmSheetViews** views) {
  return getChild(u"SheetViews", OVSM_INDEX(), views);
}

HRESULT STDMETHODCALLTYPE COvSmSheet::GetRevisionNumber(BSTR* value) {
  return textValue(u"RevisionNumber", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetRevisionNumber(BSTR value) {
  return textValue(u"RevisionNumber", OVSM_INDEX(), true, &value);
}
// Kept as free text and not parsed: "next week" is stored as it is.
HRESULT STDMETHODCALLTYPE COvSmSheet::GetRevisionDate(BSTR* value) {
  return textValue(u"RevisionDate", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetRevisionDate(BSTR value) {
  return textValue(u"RevisionDate", OVSM_INDEX(), true, &value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetIssuePurpose(BSTR* value) {
  return textValue(u"IssuePurpose", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetIssuePurpose(BSTR value) {
  return textValue(u"IssuePurpose", OVSM_INDEX(), true, &value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::GetCategory(BSTR* value) {
  return textValue(u"Category", OVSM_INDEX(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmSheet::SetCategory(BSTR value) {
  return textValue(u"Category", OVSM_INDEX(), true, &value);
}

HRESULT STDMETHODCALLTYPE COvSmSheet::FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) {
  return ovsm::filterNamedReference(name, u"Layout", stored, CLSID_OvSmOvDbLayoutReference, classId);
}

HRESULT STDMETHODCALLTYPE COvSmSheet::Load(IOvSmFiler* filer) {
  // Declared outside the guarded block so that it is still there to be closed after a failure
  // inside.
  ovsm::SeparateFiler separate;
  HRESULT hr = ovsm::guarded([&] {
    IOvSmFiler* reading = nullptr;
    HRESULT opened = ovsm::check(ovsm::readingFilerFor(self(), filer, true, separate, &reading));
    // A listener's S_FALSE gets through check, so anything but S_OK ends the load here with
    // nothing read.
    if (opened != S_OK) return opened;
    ovsm::check(OvSmAccessors::Load(reading));
    // On the good path the result of the flush counts: if it fails, the load fails.
    if (separate.filer) ovsm::check(separate.finish());
    return S_OK;
  });
  // Closes the file when reading broke off. After the finish() above it does nothing, and its
  // result is dropped to keep the first error in hr.
  separate.finish();
  return hr;
}

HRESULT COvSmSheet::onLoaded() {
  HRESULT hr = OvSmAccessors::onLoaded();
  if (FAILED(hr)) return hr;
  // Names the same class that FilterClassId passes for "Layout", so a read and an added layout
  // agree.
  hr = ensureChild(u"Layout", CLSID_OvSmOvDbLayoutReference);
  if (FAILED(hr)) return hr;
  return ensureChild(u"SheetViews", CLSID_OvSmSheetViews);
}
