// The outside per-drawing check component ({72EC5935-...}): a COM class of
// another vendor, created in-process when installed. It answers whether a
// drawing is flagged, and keeps data per file that a package copy takes over
// (read for the source, written for the target).
#pragma once

#include "com/bstr.h"
#include "com/unknwn.h"

constexpr CLSID CLSID_DrawingCheckComponent = hf::guid("72EC5935-3EC3-4E94-A3F1-D2FC478521C2");

struct IDrawingCheckComponent : IUnknown {
  HF_COM_INTERFACE(IDrawingCheckComponent, "263DFED8-EFB5-48FF-A764-A9E007D7E8AE")
  // 1: result other than 0 when the drawing is flagged.
  virtual HRESULT STDMETHODCALLTYPE IsFlagged(BSTR path, LONG reserved, LONG* result) = 0;
  // 2: writes the values read for another file for this one.
  virtual HRESULT STDMETHODCALLTYPE WriteCheckData(BSTR path, BSTR text, IUnknown* data) = 0;
  // 3: not called by the engine.
  virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
  // 4: reads the values of a file; the caller frees the text and releases
  // the interface.
  virtual HRESULT STDMETHODCALLTYPE ReadCheckData(BSTR path, LONG reserved, BSTR* text, IUnknown** data) = 0;
};
constexpr IID IID_IDrawingCheckComponent = IDrawingCheckComponent::iid();
