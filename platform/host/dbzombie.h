// OvDbZombieObject: an object of a class this host does not know, kept as
// it was read (its original class name) so that it is written back.
#pragma once

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbZombieObject : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbZombieObject);

  OvDbZombieObject();
  ~OvDbZombieObject() override;

  // The DXF name of the class it stands for ("" until set).
  const WCHAR* originalClassName() const { return mClassName.kwszPtr(); }
  Vorn::ErrorStatus setOriginalClassName(const WCHAR* name);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  OvString mClassName;
};
