// The outside per-drawing check component: a COM class of another vendor,
// created in-process when installed. It answers whether a drawing file is
// flagged, and keeps data per file that a package copy takes over (read for
// the source, written for the target).
#pragma once

#include "com/bstr.h"
#include "com/unknwn.h"

constexpr CLSID CLSID_DrawingCheckComponent = hf::guid("72EC5935-3EC3-4E94-A3F1-D2FC478521C2");

struct IDrawingCheckComponent : IUnknown {
  HF_COM_INTERFACE(IDrawingCheckComponent, "263DFED8-EFB5-48FF-A764-A9E007D7E8AE")
  // Slot 3: whether the file is flagged (flagged not 0).
  virtual HRESULT STDMETHODCALLTYPE IsFlagged(BSTR path, LONG reserved, LONG* flagged) = 0;
  // Slot 4: keeps the values for the file (the component takes its own
  // references and copies).
  virtual HRESULT STDMETHODCALLTYPE WriteData(BSTR path, BSTR text, IUnknown* data) = 0;
  // Slot 5: drops what the component keeps for the file.
  virtual HRESULT STDMETHODCALLTYPE Forget(BSTR path) = 0;
  // Slot 6: the values kept for the file (text allocated for the caller,
  // data AddRef'd or null); the caller releases both.
  virtual HRESULT STDMETHODCALLTYPE ReadData(BSTR path, LONG reserved, BSTR* text, IUnknown** data) = 0;
};
constexpr IID IID_IDrawingCheckComponent = IDrawingCheckComponent::iid();
