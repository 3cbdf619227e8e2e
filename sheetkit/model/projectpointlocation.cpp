/*
 * Maps each setting of a project location to a named property through the shared text and number
 * accessors, where one flag tells a write from a read.
 */
#include "sheetkit/model/projectpointlocation.h"

// Method also forms the name of the index function, so Folder needs an indexFolder below. The
// getter nulls its output first, so a failed read leaves no stale pointer.
#define OVSM_TEXT_PROPERTY(Method, Name)                                                                \
  HRESULT STDMETHODCALLTYPE COvSmProjectPointLocation::Get##Method(BSTR* value) {                     \
    if (value) *value = nullptr;                                                                      \
    return textValue(Name, index##Method(), false, value);                                            \
  }                                                                                                   \
  HRESULT STDMETHODCALLTYPE COvSmProjectPointLocation::Set##Method(BSTR value) {                      \
    return textValue(Name, index##Method(), true, &value);                                            \
  }

namespace {
// One function for each text property, so that its getter and setter use the same index.
LONG* indexName() { return OVSM_INDEX(); }
LONG* indexURL() { return OVSM_INDEX(); }
LONG* indexFolder() { return OVSM_INDEX(); }
LONG* indexUsername() { return OVSM_INDEX(); }
LONG* indexPassword() { return OVSM_INDEX(); }
}  // namespace

OVSM_TEXT_PROPERTY(Name, u"Name")
OVSM_TEXT_PROPERTY(URL, u"URL")
OVSM_TEXT_PROPERTY(Folder, u"Folder")
OVSM_TEXT_PROPERTY(Username, u"Username")
OVSM_TEXT_PROPERTY(Password, u"Password")
#undef OVSM_TEXT_PROPERTY

HRESULT STDMETHODCALLTYPE COvSmProjectPointLocation::GetResourceType(LONG* type) {
  return longValue(u"ResourceType", OVSM_INDEX(), false, type);
}
// The accessor takes a pointer in both directions; here it points to the parameter, which lives
// only for this call.
HRESULT STDMETHODCALLTYPE COvSmProjectPointLocation::SetResourceType(LONG type) {
  return longValue(u"ResourceType", OVSM_INDEX(), true, &type);
}
