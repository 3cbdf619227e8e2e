// OvDbRasterImageDef: the definition of a raster image, an entry of the
// drawing's image dictionary. It names the image file as the drawing stores
// it (source) and as last found (active), and may carry the image inside
// the drawing (embedded) instead of a file.
#pragma once

#include "host/dbobject.h"
#include "host/ovstring.h"

class OvDbRasterImageDef : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbRasterImageDef);

  OvDbRasterImageDef();
  ~OvDbRasterImageDef() override;

  // The image dictionary of the database (an entry of the named objects
  // dictionary); the null id while the drawing has none, or for null.
  static OvDbObjectId imageDictionary(OvDbDatabase* database);
  // The image dictionary, made when missing. eNullObjectPointer.
  static Vorn::ErrorStatus createImageDictionary(OvDbDatabase* database, OvDbObjectId& dictionaryId);

  // The file names ("" when none); setters need write access.
  const WCHAR* sourceFileName() const { return mSource.kwszPtr(); }
  Vorn::ErrorStatus setSourceFileName(const WCHAR* name);
  const WCHAR* activeFileName() const { return mActive.kwszPtr(); }
  Vorn::ErrorStatus setActiveFileName(const WCHAR* name);
  bool isEmbedded() const { return mEmbedded; }
  Vorn::ErrorStatus setEmbedded(bool embedded);
  bool isLoaded() const { return mLoaded; }
  Vorn::ErrorStatus setLoaded(bool loaded);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 private:
  OvString mSource;
  OvString mActive;
  bool mEmbedded = false;
  bool mLoaded = true;
};
