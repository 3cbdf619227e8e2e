// Images and bitmaps over Cairo image surfaces.
#include <cmath>
#include <cstring>

#include "standin/setupfw/gdi/png.h"
#include "standin/setupfw/gdiplus/imaging.h"

namespace standin::setupfw::gdiplus {

// The whole part must lie inside the source: on a surface 200 wide, x = 190 with width 20 reaches
// 210 and is refused, not cut down. The caller owns the returned surface and destroys it or hands
// it to an ImageData, whose destructor does so.
cairo_surface_t* copyPart(cairo_surface_t* source, int x, int y, int width, int height) {
  if (!source || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > cairo_image_surface_get_width(source) ||
      y + height > cairo_image_surface_get_height(source))
    return nullptr;
  cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(part);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The negative offset brings source point (x, y) to the part's origin: with x = 30 and y = 40,
  // the part's pixel (0, 0) is the source's (30, 40).
  cairo_set_source_surface(cr, source, -x, -y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return part;
}

Gdiplus::Bitmap* bitmapFromPng(const std::vector<unsigned char>& bytes) {
  auto* data = new Gdiplus::ImageData;
  data->surface = gdi::decodePng(bytes.data(), bytes.size());
  // The result is an object even when decoding failed; only its status and its null surface tell,
  // so callers check GetLastStatus and not the pointer.
  return new Gdiplus::Bitmap(data, data->surface ? Gdiplus::Ok : Gdiplus::UnknownImageFormat);
}

}  // namespace standin::setupfw::gdiplus

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
  // A refused call leaves the token unwritten.
  if (!token || !input || input->GdiplusVersion != 1) return InvalidParameter;
  *token = 1;
  return Ok;
}

// Startup allocates nothing, so there is nothing to release here.
void GdiplusShutdown(ULONG_PTR) {}

// Takes ownership of data: the destructor deletes it and its surface with it, so two images must
// not share one ImageData.
Image::Image(ImageData* data, Status status) : nativeImage(data), lastResult(status) {}

Image::~Image() { delete nativeImage; }

UINT Image::GetWidth() {
  if (!nativeImage || !nativeImage->surface) {
    // Asking a failed image for its size replaces the load error with InvalidParameter, so read
    // the load status first.
    SetStatus(InvalidParameter);
    return 0;
  }
  return static_cast<UINT>(cairo_image_surface_get_width(nativeImage->surface));
}

UINT Image::GetHeight() {
  if (!nativeImage || !nativeImage->surface) {
    SetStatus(InvalidParameter);
    return 0;
  }
  return static_cast<UINT>(cairo_image_surface_get_height(nativeImage->surface));
}

Status Image::GetLastStatus() {
  const Status s = lastResult;
  lastResult = Ok;
  return s;
}

Status Image::SetStatus(Status status) const {
  // Ok never overwrites a recorded failure: an error outlasts later successes until GetLastStatus
  // hands it out and clears it.
  if (status != Ok) lastResult = status;
  return status;
}

Image* Image::Clone() {
  if (!nativeImage || !nativeImage->surface) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  // The copy has a surface of its own and so can outlive this image; the caller deletes it.
  auto* data = new ImageData;
  data->surface = standin::setupfw::gdiplus::copyPart(nativeImage->surface, 0, 0, static_cast<int>(GetWidth()),
                                                      static_cast<int>(GetHeight()));
  return new Bitmap(data);
}

Bitmap::Bitmap(ImageData* data, Status status) : Image(data, status) {}

Bitmap::Bitmap(INT width, INT height, PixelFormat) : Image(new ImageData) {
  if (width <= 0 || height <= 0) {
    // The surface stays null, and the other methods take that as the mark of an unusable image.
    lastResult = InvalidParameter;
    return;
  }
  // Cairo clears a new image surface, so the bitmap starts fully transparent. The requested pixel
  // format is ignored: the storage is ARGB32 whatever is asked for.
  nativeImage->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

Bitmap::Bitmap(const WCHAR* filename, BOOL) : Image(new ImageData) {
  std::vector<unsigned char> bytes;
  if (!standin::setupfw::gdi::readWholeFile(filename, bytes)) {
    lastResult = FileNotFound;
    return;
  }
  nativeImage->surface = standin::setupfw::gdi::decodePng(bytes.data(), bytes.size());
  if (!nativeImage->surface) lastResult = UnknownImageFormat;
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat) {
  cairo_surface_t* part =
      nativeImage ? standin::setupfw::gdiplus::copyPart(nativeImage->surface, x, y, width, height) : nullptr;
  // An empty or outlying rectangle and a missing surface all end here. The error is recorded on
  // this image, as there is no clone to carry it.
  if (!part) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  auto* data = new ImageData;
  data->surface = part;
  return new Bitmap(data);
}

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) {
  return Clone(rect.X, rect.Y, rect.Width, rect.Height, format);
}

Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) {
  // Each value is rounded to the nearest integer by itself, halves away from zero: X = 10.5
  // becomes 11 and Width = 20.4 becomes 20.
  return Clone(static_cast<INT>(std::lround(rect.X)), static_cast<INT>(std::lround(rect.Y)),
               static_cast<INT>(std::lround(rect.Width)), static_cast<INT>(std::lround(rect.Height)), format);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
  if (!color || !nativeImage || !nativeImage->surface || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
      y >= static_cast<INT>(GetHeight()))
    return SetStatus(InvalidParameter);
  // Pending Cairo drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(nativeImage->surface);
  const unsigned char* row =
      cairo_image_surface_get_data(nativeImage->surface) + y * cairo_image_surface_get_stride(nativeImage->surface);
  uint32_t p;
  // Cairo keeps an ARGB32 pixel as a native-endian 32-bit value with alpha in the top byte, so it
  // is read whole and split by shifts.
  std::memcpy(&p, row + 4 * x, 4);
  // Un-premultiply.
  const unsigned a = p >> 24;
  // Adding a / 2 rounds to nearest: alpha 128 with a stored 64 gives (16320 + 64) / 128 = 128.
  // Alpha 0 gives 0 and avoids a division by zero.
  auto channel = [a](unsigned v) { return static_cast<BYTE>(a ? std::min(255u, (v * 255 + a / 2) / a) : 0); };
  *color = Color(static_cast<BYTE>(a), channel((p >> 16) & 0xFF), channel((p >> 8) & 0xFF), channel(p & 0xFF));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!nativeImage || !nativeImage->surface || x < 0 || y < 0 || x >= static_cast<INT>(GetWidth()) ||
      y >= static_cast<INT>(GetHeight()))
    return SetStatus(InvalidParameter);
  cairo_t* cr = cairo_create(nativeImage->surface);
  // SOURCE replaces the old pixel, alpha included; under the default OVER operator a transparent
  // colour would change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // Cairo takes plain colour and stores it premultiplied, so low alpha loses detail: red 100 at
  // alpha 1 reads back as 0.
  cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
  cairo_rectangle(cr, x, y, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  return Ok;
}

}  // namespace Gdiplus
