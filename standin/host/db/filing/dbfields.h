// Filing of objects whose data is a flat list of texts, flags and numbers:
// each class lists its fields once (a group code and a member) through a
// member template fields(visit), and these helpers write and read that list
// in both filers. Flags and 16-bit numbers go as 16-bit DXF groups (70-79),
// 32-bit numbers as 90-99, texts as 1-9 or 300-309, doubles as 40-49.
#pragma once

#include <cstdint>

#include "host/dbdwgfiler.h"
#include "host/dbdxffiler.h"
#include "host/ovstring.h"
#include "standin/host/db/filing/dxfitems.h"

namespace standin::host::db {

struct DxfFieldWriter {
  OvDbDxfFiler* filer;
  void operator()(int code, OvString& value) const { filer->writeString(static_cast<OvDb::DxfCode>(code), value); }
  void operator()(int code, bool& value) const {
    filer->writeInt16(static_cast<OvDb::DxfCode>(code), static_cast<int16_t>(value ? 1 : 0));
  }
  void operator()(int code, int16_t& value) const { filer->writeInt16(static_cast<OvDb::DxfCode>(code), value); }
  void operator()(int code, int32_t& value) const { filer->writeInt32(static_cast<OvDb::DxfCode>(code), value); }
  void operator()(int code, double& value) const { filer->writeDouble(static_cast<OvDb::DxfCode>(code), value); }
};

struct DxfFieldReader {
  const ovresbuf& item;
  void operator()(int code, OvString& value) const {
    if (item.restype == code) value = item.resval.rstring;
  }
  void operator()(int code, bool& value) const {
    if (item.restype == code) value = item.resval.rint != 0;
  }
  void operator()(int code, int16_t& value) const {
    if (item.restype == code) value = item.resval.rint;
  }
  void operator()(int code, int32_t& value) const {
    if (item.restype == code) value = item.resval.rlong;
  }
  void operator()(int code, double& value) const {
    if (item.restype == code) value = item.resval.rreal;
  }
};

struct DwgFieldWriter {
  OvDbDwgFiler* filer;
  void operator()(int, OvString& value) const { filer->writeString(value); }
  void operator()(int, bool& value) const { filer->writeBool(value); }
  void operator()(int, int16_t& value) const { filer->writeInt16(value); }
  void operator()(int, int32_t& value) const { filer->writeInt32(value); }
  void operator()(int, double& value) const { filer->writeDouble(value); }
};

struct DwgFieldReader {
  OvDbDwgFiler* filer;
  void operator()(int, OvString& value) const { filer->readString(value); }
  void operator()(int, bool& value) const { filer->readBool(&value); }
  void operator()(int, int16_t& value) const { filer->readInt16(&value); }
  void operator()(int, int32_t& value) const { filer->readInt32(&value); }
  void operator()(int, double& value) const { filer->readDouble(&value); }
};

// The subclass marker and the fields.
template <class Object>
Vorn::ErrorStatus dxfOutFieldList(const Object* object, OvDbDxfFiler* filer, const WCHAR* subclass) {
  filer->writeString(OvDb::kDxfSubclass, subclass);
  const_cast<Object*>(object)->fields(DxfFieldWriter{filer});
  return filer->filerStatus();
}

// Fields of the subclass's data; other groups are passed over. Fields the
// file does not hold keep their values.
template <class Object>
Vorn::ErrorStatus dxfInFieldList(Object* object, OvDbDxfFiler* filer, const WCHAR* subclass) {
  if (!filer->atSubclassData(subclass)) return filer->filerStatus();
  Vorn::ErrorStatus status = readDxfItems(filer, [&](const ovresbuf& item) {
    object->fields(DxfFieldReader{item});
    return Vorn::eOK;
  });
  return status != Vorn::eOK ? status : filer->filerStatus();
}

template <class Object>
Vorn::ErrorStatus dwgOutFieldList(const Object* object, OvDbDwgFiler* filer) {
  const_cast<Object*>(object)->fields(DwgFieldWriter{filer});
  return filer->filerStatus();
}

// Read in the order written (copies and clones go through these).
template <class Object>
Vorn::ErrorStatus dwgInFieldList(Object* object, OvDbDwgFiler* filer) {
  object->fields(DwgFieldReader{filer});
  return filer->filerStatus();
}

}  // namespace standin::host::db

// The four filing overrides of a class whose own data is its field list,
// after its base's.
#define STANDIN_DB_FIELD_FILING(Class, Base, subclass)                                               \
  Vorn::ErrorStatus Class::dxfInFields(OvDbDxfFiler* filer) {                                        \
    Vorn::ErrorStatus status = Base::dxfInFields(filer);                                             \
    return status != Vorn::eOK ? status : standin::host::db::dxfInFieldList(this, filer, subclass);  \
  }                                                                                                  \
  Vorn::ErrorStatus Class::dxfOutFields(OvDbDxfFiler* filer) const {                                 \
    Vorn::ErrorStatus status = Base::dxfOutFields(filer);                                            \
    return status != Vorn::eOK ? status : standin::host::db::dxfOutFieldList(this, filer, subclass); \
  }                                                                                                  \
  Vorn::ErrorStatus Class::dwgInFields(OvDbDwgFiler* filer) {                                        \
    Vorn::ErrorStatus status = Base::dwgInFields(filer);                                             \
    return status != Vorn::eOK ? status : standin::host::db::dwgInFieldList(this, filer);            \
  }                                                                                                  \
  Vorn::ErrorStatus Class::dwgOutFields(OvDbDwgFiler* filer) const {                                 \
    Vorn::ErrorStatus status = Base::dwgOutFields(filer);                                            \
    return status != Vorn::eOK ? status : standin::host::db::dwgOutFieldList(this, filer);           \
  }
