// The dictionaries of the named objects dictionary that hold the drawing's
// references to outside files, by their keys, and the setters every filed
// reference object shares.
#pragma once

#include "host/dbdatabase.h"
#include "host/dbobject.h"
#include "host/ovstring.h"

namespace standin::host::db {

inline constexpr const WCHAR* kImageDictionaryKey = u"OVDB_IMAGE_DICT";
inline constexpr const WCHAR* kMaterialDictionaryKey = u"OVDB_MATERIAL";
inline constexpr const WCHAR* kDgnDictionaryKey = u"OVDB_DGNDEFINITIONS";
inline constexpr const WCHAR* kDwfDictionaryKey = u"OVDB_DWFDEFINITIONS";
inline constexpr const WCHAR* kPdfDictionaryKey = u"OVDB_PDFDEFINITIONS";

// The dictionary under key in the named objects dictionary; null when none.
OvDbObjectId namedDictionary(const OvDbDatabase* database, const WCHAR* key);
// The same, made when missing. eNullObjectPointer for a null database.
Vorn::ErrorStatus makeNamedDictionary(OvDbDatabase* database, const WCHAR* key, OvDbObjectId& dictionaryId);

// A text or value member set on an object open for write (null text: "").
Vorn::ErrorStatus setText(OvDbObject* object, OvString& member, const WCHAR* text);
template <class T>
Vorn::ErrorStatus setValue(OvDbObject* object, T& member, T value) {
  Vorn::ErrorStatus status = object->assertWriteEnabled();
  if (status == Vorn::eOK) member = value;
  return status;
}

}  // namespace standin::host::db
