// The work of file references on their six stored forms ("FileName",
// "Unc_FileName", "Local_FileName", "Relative_FileName",
// "SpecialFolder_FileName", "Environ_FileName"): setting them from a path,
// reading the path the sheet set sees, the resolution over the forms with the
// host's listeners, and re-anchoring after a load from another data file.
// The reference template (filereference.h) supplies the forms' accessors.
#pragma once

#include "sheetkit/references/interfaces.h"
#include "sheetkit/strings/omstring.h"

namespace ovsm {

enum class FileForm { Full, Unc, Local, Relative, SpecialFolder, Environ };

// What the operations need of a reference.
class FileReferenceForms {
 public:
  // Gets or puts one stored form through its property accessor (a put is
  // refused with 0x80040210 while the owning database is not locked).
  virtual HRESULT exchangeForm(FileForm form, bool put, BSTR* value) = 0;
  // The reference as a persisted object (for its database).
  virtual IOvSmPersist* referenceObject() = 0;
  // Whether web addresses are kept as they are.
  virtual bool keepsUrls() = 0;
  // The class's own SetFileName.
  virtual HRESULT setFileNameOfClass(BSTR path) = 0;

 protected:
  ~FileReferenceForms() = default;
};

// The number of times the listeners may send one search back to its start.
constexpr int kMaxResolveRestarts = 100;

// Every form from a path (the relative form only when computeRelative is
// set, else kept); an empty path clears all six. E_INVALIDARG for a path that
// is malformed or too long, nothing stored.
HRESULT setFileNameForms(FileReferenceForms& reference, const WCHAR* path, bool computeRelative);
// SetFileName: web addresses as they are where the class keeps them.
HRESULT setFileName(FileReferenceForms& reference, BSTR path);
HRESULT getFileName(FileReferenceForms& reference, BSTR* path);
HRESULT resolveFileName(FileReferenceForms& reference, BSTR* path);
HRESULT setRelativeFileName(FileReferenceForms& reference, BSTR relative);
// After the base loaded the reference (result `loaded`): when the filer reads
// another data file than the database's own, the reference is moved to its
// target beside that file, or to the form resolution finds.
HRESULT reanchorAfterLoad(FileReferenceForms& reference, IOvSmFiler* filer, HRESULT loaded);
// A found path in the form handed out: absolute and long, and in its local
// form unless the reference was set with a network path.
OmString preferLocalForm(FileReferenceForms& reference, const OmString& found);

}  // namespace ovsm
