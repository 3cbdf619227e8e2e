// One attribute of the filer's current element, for the persistence base:
// the answer that GetCurrentAttributes followed by a search of its names
// gives, without building the two arrays where the filer is ours.
#pragma once

#include "com/atlbase.h"
#include "sheetkit/persistence/interfaces.h"

struct IOvSmFilerAttribute : IUnknown {
  HF_COM_INTERFACE(IOvSmFilerAttribute, "0B106207-0534-49AF-96C8-2DD7E463BD85")
  // The value of the first attribute whose name VarBstrCmp finds equal to
  // `name`; null and S_OK when there is none; the failures of
  // GetCurrentAttributes otherwise.
  virtual HRESULT STDMETHODCALLTYPE FindCurrentAttribute(BSTR name, BSTR* value) = 0;
};

namespace ovsm {

// Through GetCurrentAttributes, over any filer.
HRESULT currentAttributeFromArrays(IOvSmFiler* filer, BSTR name, BSTR* value);
// Through IOvSmFilerAttribute where the filer answers it, else as above.
HRESULT currentAttribute(IOvSmFiler* filer, BSTR name, BSTR* value);

}  // namespace ovsm
