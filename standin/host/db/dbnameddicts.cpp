#include "standin/host/db/dbnameddicts.h"

#include "host/dbdict.h"

namespace standin::host::db {

OvDbObjectId namedDictionary(const OvDbDatabase* database, const WCHAR* key) {
  if (database == nullptr) return OvDbObjectId();
  OvDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, OvDb::kForRead) != Vorn::eOK) return OvDbObjectId();
  OvDbObjectId id;
  if (named->getAt(key, id) != Vorn::eOK || id.isErased()) id = OvDbObjectId();
  named->close();
  return id;
}

Vorn::ErrorStatus makeNamedDictionary(OvDbDatabase* database, const WCHAR* key, OvDbObjectId& dictionaryId) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  dictionaryId = namedDictionary(database, key);
  if (!dictionaryId.isNull()) return Vorn::eOK;
  OvDbDictionary* named = nullptr;
  Vorn::ErrorStatus status = database->getNamedObjectsDictionary(named, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  auto* dictionary = new OvDbDictionary();
  status = named->setAt(key, dictionary, dictionaryId);
  if (status == Vorn::eOK) {
    dictionary->close();
  } else {
    delete dictionary;
  }
  named->close();
  return status;
}

Vorn::ErrorStatus setText(OvDbObject* object, OvString& member, const WCHAR* text) {
  Vorn::ErrorStatus status = object->assertWriteEnabled();
  if (status == Vorn::eOK) member = text != nullptr ? text : u"";
  return status;
}

}  // namespace standin::host::db
