/*
 * Holds what an image definition stores, two file names and two flags, and gives the filing one
 * template that pairs each member with a number. The setters hand this object and the member to
 * shared helpers and return their status. The two static functions look up or make, under one
 * fixed key, the named dictionary of a database.
 */
#include "host/dbimage.h"

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbnameddicts.h"

STANDIN_DB_CONS_MEMBERS(OvDbRasterImageDef, OvDbObject, u"IMAGEDEF")

OvDbRasterImageDef::OvDbRasterImageDef() = default;
OvDbRasterImageDef::~OvDbRasterImageDef() = default;

// A member that is not visited here takes no part in the filing, and a number belongs to its
// member for as long as saved drawings are to be read.
template <class Visit>
void OvDbRasterImageDef::fields(const Visit& visit) {
  visit(1, mSource);
  visit(3, mActive);
  visit(70, mEmbedded);
  visit(71, mLoaded);
}

OvDbObjectId OvDbRasterImageDef::imageDictionary(OvDbDatabase* database) {
  return standin::host::db::namedDictionary(database, standin::host::db::kImageDictionaryKey);
}

Vorn::ErrorStatus OvDbRasterImageDef::createImageDictionary(OvDbDatabase* database, OvDbObjectId& dictionaryId) {
  return standin::host::db::makeNamedDictionary(database, standin::host::db::kImageDictionaryKey, dictionaryId);
}

Vorn::ErrorStatus OvDbRasterImageDef::setSourceFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mSource, name);
}
Vorn::ErrorStatus OvDbRasterImageDef::setActiveFileName(const WCHAR* name) {
  return standin::host::db::setText(this, mActive, name);
}
Vorn::ErrorStatus OvDbRasterImageDef::setEmbedded(bool embedded) {
  return standin::host::db::setValue(this, mEmbedded, embedded);
}
Vorn::ErrorStatus OvDbRasterImageDef::setLoaded(bool loaded) {
  return standin::host::db::setValue(this, mLoaded, loaded);
}

STANDIN_DB_FIELD_FILING(OvDbRasterImageDef, OvDbObject, u"OvDbRasterImageDef")
