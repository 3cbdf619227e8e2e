// GDI objects, device contexts and the per-window images they draw into.
// Internal to the setup framework stand-in.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "setupfw/gdi/wingdi.h"
#include "setupfw/user/winuser.h"
#include "standin/setupfw/gdi/typeface.h"
#include "standin/setupfw/testing_gdi.h"

namespace standin::setupfw::gdi {

// Counts DIB sections out (a GdiObject holding one goes).
void dibSectionGone();

struct GdiObject {
  DWORD type = 0;  // OBJ_FONT, OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP; 0 for an icon
  bool stock = false;
  LOGFONTW font{};
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF color = 0;
  bool hollow = false;  // the null brush or pen
  cairo_surface_t* image = nullptr;  // icons: the picture, owned
  std::shared_ptr<DIBSECTION> dib;    // DIB sections: the description; bits in dibBits
  std::vector<uint8_t> dibBits;
  ~GdiObject() {
    if (image) cairo_surface_destroy(image);
    if (dib) dibSectionGone();
  }
};

std::shared_ptr<GdiObject> object(HGDIOBJ handle);
HGDIOBJ addObject(std::shared_ptr<GdiObject> object);

struct DeviceContext {
  HWND window = nullptr;  // null for a memory or screen context
  HFONT font = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  COLORREF text = 0;
  COLORREF background = 0x00FFFFFF;
  int bkMode = OPAQUE;
  POINT position{0, 0};
  std::vector<DeviceContext> saved;
};

// GetObjectW of a DIB section: a DIBSECTION or its BITMAP, as the size allows.
int dibSectionObject(const DIBSECTION& dib, int size, LPVOID buffer);

// The context behind a handle, or null.
DeviceContext* context(HDC hdc);
HDC createContext(HWND window);
void deleteContext(HDC hdc);

// A Cairo context on the image of the context's window (a scratch image for
// other contexts); the caller destroys it.
cairo_t* drawingContext(HDC hdc);
// The image of a window, of its client size (created or resized on demand;
// a resize keeps what was drawn).
cairo_surface_t* windowImage(HWND window);

// The typeface of a GDI font (the default GUI font for null).
Typeface typefaceOf(HFONT font);
void setSource(cairo_t* cr, COLORREF color);
void record(test::DrawCall call);

}  // namespace standin::setupfw::gdi
