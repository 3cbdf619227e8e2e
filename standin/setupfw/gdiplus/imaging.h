// What stands behind the imaging classes: Cairo surfaces. Internal.
#pragma once

#include <cairo.h>

#include <vector>

#include "setupfw/gdiplus/gdiplus.h"

namespace Gdiplus {

struct ImageData {
  cairo_surface_t* surface = nullptr;  // ARGB32; null for an image that failed to load
  ~ImageData() {
    if (surface) cairo_surface_destroy(surface);
  }
};

struct BrushData {
  bool texture = false;
  ARGB color = 0;
  cairo_surface_t* tile = nullptr;  // a texture brush's part of its image
  ~BrushData() {
    if (tile) cairo_surface_destroy(tile);
  }
};

struct GraphicsData {
  cairo_surface_t* target = nullptr;  // referenced while the graphics lives
  HWND window = nullptr;              // drawing on a window's device context
};

}  // namespace Gdiplus

namespace standin::setupfw::gdiplus {

// A bitmap over a decoded PNG image; a bitmap with UnknownImageFormat when
// the bytes are not one.
Gdiplus::Bitmap* bitmapFromPng(const std::vector<unsigned char>& bytes);
// A copy of a surface's part, or null when the part leaves it or is empty.
cairo_surface_t* copyPart(cairo_surface_t* source, int x, int y, int width, int height);
// The test's injected failure of the next MeasureString, if any.
bool takeMeasureFailure(Gdiplus::Status& status);

}  // namespace standin::setupfw::gdiplus
