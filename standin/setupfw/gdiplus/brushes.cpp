// Solid and texture brushes, and fonts.
#include <cmath>
#include <cstdlib>

#include "standin/setupfw/gdi/device.h"
#include "standin/setupfw/gdiplus/imaging.h"

namespace Gdiplus {

// The brush owns its native data, which the derived constructors allocate.
Brush::~Brush() { delete nativeBrush; }

// Reading the status resets it to Ok, so a second call no longer reports the same failure.
Status Brush::GetLastStatus() const {
  const Status s = lastResult;
  lastResult = Ok;
  return s;
}

SolidBrush::SolidBrush(const Color& color) {
  nativeBrush = new BrushData;
  nativeBrush->color = color.GetValue();
}

Status SolidBrush::GetColor(Color* color) const {
  if (!color) return InvalidParameter;
  *color = Color(nativeBrush->color);
  return Ok;
}

// Covers the whole image. Null is tested before the size is asked for; it then passes as a 0x0
// part and fails in the last constructor.
TextureBrush::TextureBrush(Image* image, WrapMode wrapMode)
    : TextureBrush(image, wrapMode, 0, 0, image ? static_cast<INT>(image->GetWidth()) : 0,
                   image ? static_cast<INT>(image->GetHeight()) : 0) {}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, const Rect& rect)
    : TextureBrush(image, wrapMode, rect.X, rect.Y, rect.Width, rect.Height) {}

TextureBrush::TextureBrush(Image* image, WrapMode wrapMode, const RectF& rect)
    : TextureBrush(image, wrapMode, static_cast<INT>(std::lround(rect.X)), static_cast<INT>(std::lround(rect.Y)),
                   static_cast<INT>(std::lround(rect.Width)), static_cast<INT>(std::lround(rect.Height))) {}

TextureBrush::TextureBrush(Image* image, WrapMode, INT x, INT y, INT width, INT height) {
  nativeBrush = new BrushData;
  nativeBrush->texture = true;
  if (image && image->nativeImage)
    nativeBrush->tile = standin::setupfw::gdiplus::copyPart(image->nativeImage->surface, x, y, width, height);
  // Without a tile the brush still exists, but FillRectangle refuses it.
  if (!nativeBrush->tile) lastResult = InvalidParameter;
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const void*)
    : size_(emSize), style_(style), unit_(unit) {
  // The values are stored even when they are rejected, so the status has to be checked before the
  // font is used.
  if (!familyName || !*familyName || emSize <= 0) status_ = InvalidParameter;
}

Font::Font(HDC hdc, const LOGFONTW* logfont) : unit_(UnitPixel) {
  // The context only has to be valid; nothing is read from it.
  if (!logfont || !standin::setupfw::gdi::context(hdc)) {
    status_ = InvalidParameter;
    return;
  }
  size_ = static_cast<REAL>(standin::setupfw::gdi::pixelsOfFontHeight(logfont->lfHeight));
  // Weights from 600 up count as bold, so 600 is bold and 500 is not.
  style_ = (logfont->lfWeight >= 600 ? FontStyleBold : 0) | (logfont->lfItalic ? FontStyleItalic : 0) |
           (logfont->lfUnderline ? FontStyleUnderline : 0);
}

namespace {

LOGFONTW logfontOf(HFONT hfont, bool& ok) {
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it stored, so only a full LOGFONTW counts as a font.
  ok = GetObjectW(hfont, sizeof lf, &lf) == static_cast<int>(sizeof lf);
  return lf;
}

}  // namespace

Font::Font(HDC hdc, HFONT hfont) : unit_(UnitPixel) {
  bool ok = false;
  const LOGFONTW lf = logfontOf(hfont, ok);
  if (!ok) {
    status_ = InvalidParameter;
    return;
  }
  *this = Font(hdc, &lf);
}

// Converts the size to pixels at 96 per inch: 12 points give 16, half an inch gives 48 and 300
// document units give 96. Other units, UnitPixel among them, pass through unchanged.
REAL Font::pixels() const {
  switch (unit_) {
    case UnitPoint:
      return size_ * 96.0f / 72.0f;
    case UnitInch:
      return size_ * 96.0f;
    case UnitMillimeter:
      return size_ * 96.0f / 25.4f;
    case UnitDocument:
      return size_ * 96.0f / 300.0f;
    default:
      return size_;
  }
}

}  // namespace Gdiplus
