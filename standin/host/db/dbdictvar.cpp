/*
 * Stores named text settings in a database, each as an OvDbDictionaryVar holding a schema number
 * and a string. They are entries of a variable dictionary, which is itself an entry of the named
 * objects dictionary. The get function walks these two levels without leaving anything open and
 * hands out a copy; the set function opens them for write and creates the dictionary and the
 * variable when absent. The class itself guards its setters and files its two values.
 */
#include "host/dbdictvar.h"

#include <cstring>

#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbfiler.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/dbinternal.h"

STANDIN_DB_CONS_MEMBERS(OvDbDictionaryVar, OvDbObject, u"DICTIONARYVAR")

namespace {

constexpr int kDxfSchema = 280;

// The entry under key of a dictionary, without opening anything.
OvDbObject* entryOf(OvDbObject* object, const WCHAR* key) {
  auto* dictionary = OvDbDictionary::cast(object);
  if (dictionary == nullptr) return nullptr;
  OvDbObjectId id;
  // A closed dictionary answers getAt only through an open; read its entries
  // through a short read open when nobody writes it.
  bool opened = !dictionary->isReadEnabled();
  // Only a dictionary that wasn't readable is opened here, and only then closed below, so one that
  // a caller already holds open stays open.
  if (opened && OvDbObjectAccess::open(dictionary, OvDb::kForRead) != Vorn::eOK) return nullptr;
  dictionary->getAt(key, id);
  if (opened) dictionary->close();
  // A key that isn't found leaves the id null, and the result is then null too.
  return OvDbObjectAccess::peek(id);
}

}  // namespace

OvDbDictionaryVar::OvDbDictionaryVar() = default;
OvDbDictionaryVar::~OvDbDictionaryVar() = default;

Vorn::ErrorStatus OvDbDictionaryVar::setSchema(int32_t schema) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mSchema = schema;
  return status;
}

Vorn::ErrorStatus OvDbDictionaryVar::setValue(const WCHAR* value) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mValue = value;
  return status;
}

Vorn::ErrorStatus OvDbDictionaryVar::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int32_t schema = 0;
  OvString value;
  filer->readInt32(&schema);
  filer->readString(value);
  // Both values go to locals first and are stored together only if the filer reports no error.
  if (filer->filerStatus() == Vorn::eOK) {
    mSchema = schema;
    mValue = value;
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDictionaryVar::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt32(mSchema);
  filer->writeString(mValue);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDictionaryVar::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbObject::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbDictionaryVar")) return filer->filerStatus();
  for (;;) {
    ovresbuf item;
    status = filer->readItem(&item);
    // The loop has no other exit: it runs until the filer has no further item or fails. The
    // filer's own status, not the one from readItem, is what the caller gets.
    if (status != Vorn::eOK) break;
    if (item.restype == kDxfSchema) {
      mSchema = item.resval.rint;
    } else if (item.restype == OvDb::kDxfText) {
      mValue = item.resval.rstring;
    }
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbDictionaryVar::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbObject::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbDictionaryVar");
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfSchema), static_cast<int16_t>(mSchema));
  filer->writeString(OvDb::kDxfText, mValue);
  return filer->filerStatus();
}

// Returns 1 and a new copy of the value, or 0 with value set to null. The caller releases the copy
// with delete[].
int getDictionaryVariable(OvDbDatabase* database, const WCHAR* name, WCHAR*& value) {
  value = nullptr;
  if (database == nullptr || name == nullptr || name[0] == u'\0') return 0;
  OvDbObject* variables =
      entryOf(OvDbObjectAccess::peek(database->namedObjectsDictionaryId()), OVDB_VARIABLE_DICTIONARY);
  // A missing variable dictionary, a missing entry and an entry of another class all end as null
  // here.
  auto* variable = OvDbDictionaryVar::cast(entryOf(variables, name));
  if (variable == nullptr || variable->isErased()) return 0;
  const WCHAR* text = variable->value();
  size_t length = std::char_traits<WCHAR>::length(text);
  value = new WCHAR[length + 1];
  // The terminator is copied as well: the value "1" takes two characters.
  std::memcpy(value, text, (length + 1) * sizeof(WCHAR));
  return 1;
}

// Returns 1 once the value is stored and 0 otherwise. An empty value is accepted, a null one is
// not.
int setDictionaryVariable(OvDbDatabase* database, const WCHAR* name, const WCHAR* value) {
  if (database == nullptr || name == nullptr || name[0] == u'\0' || value == nullptr) return 0;
  OvDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, OvDb::kForWrite) != Vorn::eOK) return 0;
  OvDbObject* object = nullptr;
  OvDbDictionary* variables = nullptr;
  if (named->getAt(OVDB_VARIABLE_DICTIONARY, object, OvDb::kForWrite) == Vorn::eOK) {
    variables = OvDbDictionary::cast(object);
    if (variables == nullptr) object->close();
  } else if (!named->has(OVDB_VARIABLE_DICTIONARY)) {
    variables = new OvDbDictionary();
    OvDbObjectId id;
    if (named->setAt(OVDB_VARIABLE_DICTIONARY, variables, id) != Vorn::eOK) {
      // A dictionary that setAt refused still belongs to this function.
      delete variables;
      variables = nullptr;
    }
  }
  named->close();
  if (variables == nullptr) return 0;
  // New variables are stored under upper-case names; lookups ignore case, so "PolyDisplay" and
  // "POLYDISPLAY" reach the same entry.
  std::u16string key = standin::upper(name);
  int result = 0;
  if (variables->getAt(key.c_str(), object, OvDb::kForWrite) == Vorn::eOK) {
    auto* variable = OvDbDictionaryVar::cast(object);
    result = variable != nullptr && variable->setValue(value) == Vorn::eOK ? 1 : 0;
    // getAt opened the object, so it is closed even when it is of another class and the result
    // stays 0.
    object->close();
  } else {
    auto* variable = new OvDbDictionaryVar();
    variable->setValue(value);
    OvDbObjectId id;
    if (variables->setAt(key.c_str(), variable, id) == Vorn::eOK) {
      // setAt leaves the added variable open; without this close, later calls would find it still
      // open for write.
      variable->close();
      result = 1;
    } else {
      delete variable;
    }
  }
  // Closes the dictionary on both paths, whether it was opened by getAt or left open after its
  // creation.
  variables->close();
  return result;
}
