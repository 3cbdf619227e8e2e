/*
 * Holds what an underlay definition stores and files it once, in the base class, for the DGN, DWF
 * and PDF classes derived from it. The base is registered without a constructor, the three others
 * with one and with a name of their own. A class descriptor selects the dictionary key that its
 * definitions belong under.
 */
#include "host/dbunderlay.h"

#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/references/referencestate.h"

STANDIN_DB_NO_CONS_MEMBERS(OvDbUnderlayDefinition, OvDbObject)
STANDIN_DB_CONS_MEMBERS(OvDbDgnDefinition, OvDbUnderlayDefinition, u"DGNDEFINITION")
STANDIN_DB_CONS_MEMBERS(OvDbDwfDefinition, OvDbUnderlayDefinition, u"DWFDEFINITION")
STANDIN_DB_CONS_MEMBERS(OvDbPdfDefinition, OvDbUnderlayDefinition, u"PDFDEFINITION")

OvDbUnderlayDefinition::OvDbUnderlayDefinition() = default;
OvDbUnderlayDefinition::~OvDbUnderlayDefinition() = default;
OvDbDgnDefinition::OvDbDgnDefinition() = default;
OvDbDgnDefinition::~OvDbDgnDefinition() = default;
OvDbDwfDefinition::OvDbDwfDefinition() = default;
OvDbDwfDefinition::~OvDbDwfDefinition() = default;
OvDbPdfDefinition::OvDbPdfDefinition() = default;
OvDbPdfDefinition::~OvDbPdfDefinition() = default;

template <class Visit>
void OvDbUnderlayDefinition::fields(const Visit& visit) {
  visit(1, mSource);
  visit(3, mActive);
  visit(70, mLoaded);
}

// Compares class descriptors by identity, so the base class itself, or a class such as OvDbLight,
// gets the empty string. Callers have to treat that as no dictionary.
OvString OvDbUnderlayDefinition::dictionaryKey(const OvRxClass* underlayDefinitionType) {
  if (underlayDefinitionType == OvDbDgnDefinition::desc()) return standin::host::db::kDgnDictionaryKey;
  if (underlayDefinitionType == OvDbDwfDefinition::desc()) return standin::host::db::kDwfDictionaryKey;
  if (underlayDefinitionType == OvDbPdfDefinition::desc()) return standin::host::db::kPdfDictionaryKey;
  return OvString();
}

Vorn::ErrorStatus OvDbUnderlayDefinition::setSourceFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mSource, name);
}
Vorn::ErrorStatus OvDbUnderlayDefinition::setActiveFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mActive, name);
}
Vorn::ErrorStatus OvDbUnderlayDefinition::setLoaded(bool loaded) {
  return standin::host::db::setValue(this, mLoaded, loaded);
}

// The name is set to null first, so a caller never keeps an old pointer after a failure. The read
// check comes before the failure armed by a test, so an object that is not readable does not use
// that failure up. The pointer comes from mActive and should not be kept past a change of it.
Vorn::ErrorStatus OvDbUnderlayDefinition::getActiveFileName(const WCHAR*& name) const {
  name = nullptr;
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) status = standin::host::refs::takeUnderlayActiveNameFailure();
  if (status == Vorn::eOK) name = mActive.kwszPtr();
  return status;
}

// Unlike the pointer overload, this one leaves the caller's string untouched when it fails.
Vorn::ErrorStatus OvDbUnderlayDefinition::getActiveFileName(OvString& name) const {
  const WCHAR* text = nullptr;
  Vorn::ErrorStatus status = getActiveFileName(text);
  if (status == Vorn::eOK) name = text;
  return status;
}

STANDIN_DB_FIELD_FILING(OvDbUnderlayDefinition, OvDbObject, u"OvDbUnderlayDefinition")
