// Drawing dictionary variables: named text values stored with the drawing
// (for example "POLYDISPLAY"), kept as OvDbDictionaryVar objects in the
// variable dictionary of the named objects dictionary.
#pragma once

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbDatabase;

// The key of the variable dictionary in the named objects dictionary.
#define OVDB_VARIABLE_DICTIONARY u"OvDbVariableDictionary"

class OvDbDictionaryVar : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbDictionaryVar);

  OvDbDictionaryVar();
  ~OvDbDictionaryVar() override;

  int32_t schema() const { return mSchema; }
  Vorn::ErrorStatus setSchema(int32_t schema);
  const WCHAR* value() const { return mValue.kwszPtr(); }
  Vorn::ErrorStatus setValue(const WCHAR* value);

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 private:
  int32_t mSchema = 0;
  OvString mValue;
};

// 1 and the variable's text, allocated with new[] (the caller deletes it with
// delete[]); 0 and null when the database or name is null or the variable is
// not set. Names compare without case.
int getDictionaryVariable(OvDbDatabase* database, const WCHAR* name, WCHAR*& value);
// 1 when the variable now holds value (the variable dictionary is created on
// first use); 0 for null arguments, an empty name, or dictionaries that
// others hold open.
int setDictionaryVariable(OvDbDatabase* database, const WCHAR* name, const WCHAR* value);
