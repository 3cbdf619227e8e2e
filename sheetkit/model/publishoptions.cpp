/*
 * Carries the publish settings as named properties, reached through shared accessors that take a
 * name, an index pointer and, for plain values, a read-or-write flag. Two macros produce the short
 * and the bag accessors; the folder and QuilletFormat are written out by hand. InitNew gives a new
 * object its starting switches, while onLoaded fills in what a loaded one lacks. FilterClassId and
 * onLoaded both settle on the simple file reference for the output folder.
 */
#include "sheetkit/model/publishoptions.h"

#include "sheetkit/model/subsetimpl.h"
#include "sheetkit/persistence/custompropertybag.h"

// Getter and setter share one call to shortValue: false reads into the caller's pointer, true
// writes from the address of the setter's own parameter. Name must be the stored property name,
// since it is passed on as it stands.
#define OVSM_SHORT_PROPERTY(Method, Name)                                        \
  HRESULT STDMETHODCALLTYPE COvSmPublishOptions::Get##Method(SHORT* value) {   \
    return shortValue(Name, index##Method(), false, value);                    \
  }                                                                            \
  HRESULT STDMETHODCALLTYPE COvSmPublishOptions::Set##Method(SHORT value) {    \
    return shortValue(Name, index##Method(), true, &value);                    \
  }
#define OVSM_BAG_PROPERTY(Method, Name)                                                            \
  HRESULT STDMETHODCALLTYPE COvSmPublishOptions::Get##Method(IOvSmCustomPropertyBag** bag) {     \
    return getChild(Name, index##Method(), bag);                                                 \
  }                                                                                              \
  HRESULT STDMETHODCALLTYPE COvSmPublishOptions::Set##Method(IOvSmCustomPropertyBag* bag) {      \
    return putChild(Name, index##Method(), bag);                                                 \
  }

namespace {
// One function for each property, so that its getter and setter pass the pointer from the same
// OVSM_INDEX() expansion. Two properties must not share a function.
LONG* indexDwfType() { return OVSM_INDEX(); }
LONG* indexPromptForName() { return OVSM_INDEX(); }
LONG* indexUsePassword() { return OVSM_INDEX(); }
LONG* indexPromptForPassword() { return OVSM_INDEX(); }
LONG* indexLayerInfo() { return OVSM_INDEX(); }
LONG* indexIncludeSheetSetData() { return OVSM_INDEX(); }
LONG* indexIncludeSheetData() { return OVSM_INDEX(); }
LONG* indexUnrecognizedData() { return OVSM_INDEX(); }
LONG* indexUnrecognizedSections() { return OVSM_INDEX(); }
LONG* indexDefaultOutputdir() { return OVSM_INDEX(); }
LONG* indexQuilletFormat() { return OVSM_INDEX(); }
// Used by onLoaded when the property is absent; InitNew below does not write it.
constexpr LONG kDefaultQuilletFormat = 2;
}  // namespace

OVSM_SHORT_PROPERTY(DwfType, u"DwfType")
OVSM_SHORT_PROPERTY(PromptForName, u"PromptForName")
OVSM_SHORT_PROPERTY(UsePassword, u"UsePassword")
OVSM_SHORT_PROPERTY(PromptForPassword, u"PromptForPassword")
OVSM_SHORT_PROPERTY(LayerInfo, u"LayerInfo")
OVSM_SHORT_PROPERTY(IncludeSheetSetData, u"IncludeSheetSetData")
OVSM_SHORT_PROPERTY(IncludeSheetData, u"IncludeSheetData")
OVSM_BAG_PROPERTY(UnrecognizedData, u"UnrecognizedData")
OVSM_BAG_PROPERTY(UnrecognizedSections, u"UnrecognizedSections")
#undef OVSM_SHORT_PROPERTY
#undef OVSM_BAG_PROPERTY

HRESULT STDMETHODCALLTYPE COvSmPublishOptions::GetDefaultOutputdir(IOvSmFileReference** folder) {
  return getChild(u"DefaultOutputdir", indexDefaultOutputdir(), folder);
}
HRESULT STDMETHODCALLTYPE COvSmPublishOptions::SetDefaultOutputdir(IOvSmFileReference* folder) {
  return putChild(u"DefaultOutputdir", indexDefaultOutputdir(), folder);
}
HRESULT STDMETHODCALLTYPE COvSmPublishOptions::GetQuilletFormat(LONG* value) {
  return longValue(u"QuilletFormat", indexQuilletFormat(), false, value);
}
HRESULT STDMETHODCALLTYPE COvSmPublishOptions::SetQuilletFormat(LONG value) {
  return longValue(u"QuilletFormat", indexQuilletFormat(), true, &value);
}

HRESULT STDMETHODCALLTYPE COvSmPublishOptions::FilterClassId(const OLECHAR* name, const GUID* stored,
                                                              GUID* classId) {
  if (!classId) return E_POINTER;
  *classId = GUID{};
  // All three must hold: a stored class, that class being the full file reference, and the
  // folder's property name. Otherwise classId stays zeroed and the result is E_FAIL.
  if (!stored || !IsEqualCLSID(*stored, CLSID_OvSmFileReference) || !ovsm::namesProperty(name, u"DefaultOutputdir"))
    return E_FAIL;
  *classId = CLSID_OvSmSimpleFileReference;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPublishOptions::InitNew(IOvSmPersist* owner) {
  return ovsm::guarded([&] {
    // The owner is passed on before the first setter runs.
    ovsm::check(initNewWithHandle(owner, nullptr));
    ovsm::check(SetDwfType(-1));
    ovsm::check(SetPromptForName(-1));
    ovsm::check(SetIncludeSheetSetData(0));
    ovsm::check(SetIncludeSheetData(0));
    ovsm::check(SetLayerInfo(-1));
    return S_OK;
  });
}

HRESULT COvSmPublishOptions::onLoaded() {
  return ovsm::guarded([&] {
    // The base class finishes its own loading step before children and defaults are looked at.
    ovsm::check(OvSmAccessors::onLoaded());
    ovsm::check(ensureChild(u"DefaultOutputdir", CLSID_OvSmSimpleFileReference));
    ovsm::check(ensureChild(u"UnrecognizedData", CLSID_OvSmCustomPropertyBag));
    ovsm::check(ensureChild(u"UnrecognizedSections", CLSID_OvSmCustomPropertyBag));
    CComBSTR quillet(u"QuilletFormat");
    // Written only when absent, so a stored value survives: a file holding 1 keeps 1, a file
    // without the property gets 2.
    if (!properties().find(quillet)) ovsm::check(SetQuilletFormat(kDefaultQuilletFormat));
    return S_OK;
  });
}
