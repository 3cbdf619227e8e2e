// OvDbLight: a light of the drawing, an entity. Its drawable type tells
// its kind; a web light (drawable type kWebLight, 10) shines by the
// photometric web file it names.
#pragma once

#include "host/dbentity.h"
#include "host/ovstring.h"

class OvDbLight : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbLight);

  enum DrawableType { kPointLight = 2, kSpotLight = 3, kDistantLight = 4, kWebLight = 10 };

  OvDbLight();
  ~OvDbLight() override;

  // kPointLight until set.
  int drawableType() const { return mType; }
  Vorn::ErrorStatus setDrawableType(int type);
  // eOK with "" when none; eNotOpenForRead.
  Vorn::ErrorStatus webFile(OvString& name) const;
  Vorn::ErrorStatus setWebFile(const WCHAR* name);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  int32_t mType = kPointLight;
  OvString mWebFile;
};
