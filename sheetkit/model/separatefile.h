// Reading a sheet or subset from its own data file when the database keeps
// them in separate files: the file recorded for the object's handle, or the
// one a host listener names, opened in a filer of its own positioned on the
// object's element.
#pragma once

#include "com/atlbase.h"
#include "sheetkit/model/interfaces.h"

namespace ovsm {

struct SeparateFiler {
  CComPtr<IOvSmFiler> filer;
  CComPtr<IUnknown> stream;
  // Ends reading the object and flushes; the result of the flush.
  HRESULT finish();
};

// Whether the filer's database keeps sheets and subsets in files of their
// own: E_POINTER when it has none or answers no internal interface.
HRESULT usesSeparateDataFiles(IOvSmFiler* filer, bool* separate);

// Opens the object's own data file and a filer on it, positioned on the
// object. S_OK with `out` ready; the listeners' E_FAIL or S_FALSE when they
// knew no file; E_FAIL with no file recorded or when it cannot be opened;
// 0x80070002 for a malformed, missing or folder path.
HRESULT openSeparateFiler(IOvSmPersist* object, IOvSmFiler* filer, bool isSheet, SeparateFiler& out);

// The filer the object's content is read from: the given one, or, when the
// database keeps separate files and the object is not the sheet set, one on
// the object's own file. S_OK with `reading` set, else what stopped it.
HRESULT readingFilerFor(IOvSmPersist* object, IOvSmFiler* filer, bool isSheet, SeparateFiler& separate,
                        IOvSmFiler** reading);

}  // namespace ovsm
