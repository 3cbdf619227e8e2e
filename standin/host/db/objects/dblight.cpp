/*
 * Stores a light's type number and web file name, and files both through one field list.
 */
#include "host/dblight.h"

#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbnameddicts.h"

STANDIN_DB_CONS_MEMBERS(OvDbLight, OvDbEntity, u"LIGHT")

OvDbLight::OvDbLight() = default;
OvDbLight::~OvDbLight() = default;

// Gives each member its group code; a member added here must have a code the others do not use.
template <class Visit>
void OvDbLight::fields(const Visit& visit) {
  visit(90, mType);
  visit(300, mWebFile);
}

Vorn::ErrorStatus OvDbLight::setDrawableType(int type) {
  return standin::host::db::setValue(this, mType, static_cast<int32_t>(type));
}

// On a failed read check the caller's string is left untouched.
Vorn::ErrorStatus OvDbLight::webFile(OvString& name) const {
  Vorn::ErrorStatus status = assertReadEnabled();
  if (status == Vorn::eOK) name = mWebFile;
  return status;
}

Vorn::ErrorStatus OvDbLight::setWebFile(const WCHAR* name) { return standin::host::db::setText(this, mWebFile, name); }

STANDIN_DB_FIELD_FILING(OvDbLight, OvDbEntity, u"OvDbLight")
