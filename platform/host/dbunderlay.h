// Underlay definitions (DGN, DWF, PDF): entries of a dictionary of their
// own under the named objects dictionary, the key given by dictionaryKey.
// And the references a DGN file holds.
#pragma once

#include "host/dbobject.h"
#include "host/ovarray.h"
#include "host/ovstring.h"

class OvDbUnderlayDefinition : public OvDbObject {
  OVRX_DECLARE_MEMBERS(OvDbUnderlayDefinition);

  ~OvDbUnderlayDefinition() override;

  // The key in the named objects dictionary under which the definitions of
  // that class (OvDbDgnDefinition::desc() and the others) are kept; "" for
  // another class.
  static OvString dictionaryKey(const OvRxClass* underlayDefinitionType);

  // The file as stored.
  const WCHAR* getSourceFileName() const { return mSource.kwszPtr(); }
  Vorn::ErrorStatus setSourceFileName(const WCHAR* name);
  // The file last found: eOK with the name; the stand-in's test interface
  // can fail the next call.
  Vorn::ErrorStatus getActiveFileName(const WCHAR*& name) const;
  Vorn::ErrorStatus getActiveFileName(OvString& name) const;
  Vorn::ErrorStatus setActiveFileName(const WCHAR* name);
  bool isLoaded() const { return mLoaded; }
  Vorn::ErrorStatus setLoaded(bool loaded);

  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;

  // The filed fields (code and member), for the stand-in's filers.
  template <class Visit>
  void fields(const Visit& visit);

 protected:
  OvDbUnderlayDefinition();

 private:
  OvString mSource;
  OvString mActive;
  bool mLoaded = true;
};

class OvDbDgnDefinition : public OvDbUnderlayDefinition {
  OVRX_DECLARE_MEMBERS(OvDbDgnDefinition);
  OvDbDgnDefinition();
  ~OvDbDgnDefinition() override;
};

class OvDbDwfDefinition : public OvDbUnderlayDefinition {
  OVRX_DECLARE_MEMBERS(OvDbDwfDefinition);
  OvDbDwfDefinition();
  ~OvDbDwfDefinition() override;
};

class OvDbPdfDefinition : public OvDbUnderlayDefinition {
  OVRX_DECLARE_MEMBERS(OvDbPdfDefinition);
  OvDbPdfDefinition();
  ~OvDbPdfDefinition() override;
};

// One reference of a DGN file.
struct OvDbDgnRefFileData {
  // 1 a DGN file, 2 a drawing, 3 a raster image, 4 another file.
  enum FileType { kDgnFile = 1, kDwgFile = 2, kImageFile = 3, kOtherFile = 4 };
  FileType type = kOtherFile;
  // The name as the DGN file stores it.
  OvString savedPath;
  // The file found for it (as stored when absolute, else in the DGN file's
  // folder); "" when it does not exist.
  OvString foundPath;
};
typedef OvArray<OvDbDgnRefFileData*> OvDbDgnRefFileDataArray;

// The references the DGN file holds, in its order, appended to files as new
// records the caller deletes. eFileNotFound for a missing file,
// eFileAccessErr for one that does not open, eBadDwgHeader for a file that
// is no DGN file, eInvalidInput for null. A DGN file of this host is text:
// the line "OVDGN 1", then one line "<type>;<name>" per reference. The
// password is for protected files (none of this host's are).
Vorn::ErrorStatus ovdbGetDgnFileReferences(const WCHAR* fileName, const WCHAR* password,
                                           OvDbDgnRefFileDataArray& files);
