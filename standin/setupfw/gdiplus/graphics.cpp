// Graphics on a bitmap or a device context: images, fills and text.
#include <cmath>
#include <mutex>
#include <optional>

#include "standin/common/text.h"
#include "standin/setupfw/gdi/device.h"
#include "standin/setupfw/gdiplus/imaging.h"

namespace standin::setupfw::gdiplus {
namespace {

// Guards measureFailure, which is set by failNextMeasureString and used up by MeasureString.
std::mutex faultMutex;
std::optional<Gdiplus::Status> measureFailure;

}  // namespace

// Hands over a pending failure once: it is cleared under the same lock, so two threads cannot both
// take it. With none pending, status is left as it was.
bool takeMeasureFailure(Gdiplus::Status& status) {
  std::lock_guard g(faultMutex);
  if (!measureFailure) return false;
  status = *measureFailure;
  measureFailure.reset();
  return true;
}

}  // namespace standin::setupfw::gdiplus

namespace standin::setupfw::test {

// Arms a single failure. A second call before the next measurement replaces the first instead of
// queueing behind it.
void failNextMeasureString(int status) {
  std::lock_guard g(gdiplus::faultMutex);
  gdiplus::measureFailure = static_cast<Gdiplus::Status>(status);
}

}  // namespace standin::setupfw::test

namespace Gdiplus {
namespace {

using standin::setupfw::gdi::Typeface;
using standin::setupfw::test::DrawCall;
using standin::setupfw::test::DrawKind;

// The size is converted to pixels here, because the text functions know no other unit.
Typeface typefaceOf(const Font& font) {
  Typeface face;
  face.pixels = font.pixels();
  face.bold = (font.GetStyle() & FontStyleBold) != 0;
  face.italic = (font.GetStyle() & FontStyleItalic) != 0;
  face.underline = (font.GetStyle() & FontStyleUnderline) != 0;
  return face;
}

void setColor(cairo_t* cr, ARGB argb) {
  const Color c(argb);
  // Cairo takes channels from 0 to 1 with colour not multiplied by alpha, so 0x80FF0000 becomes
  // red 1.0 at alpha of about 0.5.
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

bool hasPixels(Image* image) { return image && image->nativeImage && image->nativeImage->surface; }

}  // namespace

Graphics::Graphics(Image* image) {
  // Allocated before the checks, because the destructor and the drawing methods read it even after
  // a failed construction.
  nativeGraphics = new GraphicsData;
  if (!hasPixels(image)) {
    lastResult = InvalidParameter;
    return;
  }
  // The added reference keeps the pixels alive if the image is destroyed first. Drawing goes
  // straight into the image's own surface.
  nativeGraphics->target = cairo_surface_reference(image->nativeImage->surface);
}

Graphics::Graphics(HDC hdc) {
  nativeGraphics = new GraphicsData;
  auto* dc = standin::setupfw::gdi::context(hdc);
  if (!dc) {
    lastResult = InvalidParameter;
    return;
  }
  nativeGraphics->window = dc->window;
  // Either branch leaves exactly one reference for the destructor to drop: an added one on the
  // window's image, or the only one on a new 1x1 surface. That small surface gives contexts
  // without a live window something to draw on, while calls are still recorded.
  nativeGraphics->target = dc->window && IsWindow(dc->window)
                               ? cairo_surface_reference(standin::setupfw::gdi::windowImage(dc->window))
                               : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
}

Graphics::~Graphics() {
  if (nativeGraphics->target) cairo_surface_destroy(nativeGraphics->target);
  delete nativeGraphics;
}

Status Graphics::GetLastStatus() const {
  const Status s = lastResult;
  lastResult = Ok;
  return s;
}

// Both settings are accepted without effect; DrawImage always uses the same filter.
Status Graphics::SetSmoothingMode(SmoothingMode) { return Ok; }
Status Graphics::SetInterpolationMode(InterpolationMode) { return Ok; }

// The other DrawImage overloads end up here. The source rectangle is taken in pixels whatever the
// unit.
Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit,
                           const void*) {
  if (!nativeGraphics->target || !hasPixels(image) || srcWidth <= 0 || srcHeight <= 0) {
    lastResult = InvalidParameter;
    return InvalidParameter;
  }
  DrawCall call;
  call.kind = DrawKind::GdiplusImage;
  call.window = nativeGraphics->window;
  call.rect = {dest.X, dest.Y, dest.X + dest.Width, dest.Y + dest.Height};
  // Recorded before the test for an empty destination, so such a call is still logged and succeeds
  // without painting.
  standin::setupfw::gdi::record(call);
  if (dest.Width <= 0 || dest.Height <= 0) return Ok;
  cairo_t* cr = cairo_create(nativeGraphics->target);
  cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
  // Clipping comes before the scaling, while coordinates are still those of the target. The paint
  // below has no bounds of its own and would otherwise spill over the whole surface.
  cairo_clip(cr);
  cairo_translate(cr, dest.X, dest.Y);
  // Maps the source part onto the destination: a width of 100 drawn 200 wide scales by 2. With
  // srcX 10 the image is shifted by -10, so source column 10 lands on the left edge.
  cairo_scale(cr, static_cast<double>(dest.Width) / srcWidth, static_cast<double>(dest.Height) / srcHeight);
  cairo_set_source_surface(cr, image->nativeImage->surface, -srcX, -srcY);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Repeats the border pixels outward, so that smoothing at the image's edge does not blend in
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest) {
  // Checked here as well, since the image's size is read before the full overload can test it.
  if (!hasPixels(image)) return lastResult = InvalidParameter;
  return DrawImage(image, dest, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                   UnitPixel);
}

Status Graphics::DrawImage(Image* image, const RectF& dest) {
  // Position and size are rounded separately, so X 0.5 with width 10.4 becomes 1 and 10.
  return DrawImage(image, Rect(static_cast<INT>(std::lround(dest.X)), static_cast<INT>(std::lround(dest.Y)),
                               static_cast<INT>(std::lround(dest.Width)), static_cast<INT>(std::lround(dest.Height))));
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!hasPixels(image)) return lastResult = InvalidParameter;
  return DrawImage(image, Rect(x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight())));
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  // The other overloads lead here. A texture brush whose tile could not be made is rejected, and
  // so is a negative size; a size of zero passes and is recorded.
  if (!nativeGraphics->target || !brush || !brush->nativeBrush ||
      (brush->nativeBrush->texture && !brush->nativeBrush->tile) || rect.Width < 0 || rect.Height < 0) {
    lastResult = InvalidParameter;
    return InvalidParameter;
  }
  DrawCall call;
  call.kind = DrawKind::GdiplusFill;
  call.window = nativeGraphics->window;
  // The record holds whole pixels, widened to enclose the area: X 1.2 with width 2.5 is logged as
  // 1 to 4. The fill itself keeps the fractions.
  call.rect = {static_cast<LONG>(std::floor(rect.X)), static_cast<LONG>(std::floor(rect.Y)),
               static_cast<LONG>(std::ceil(rect.X + rect.Width)), static_cast<LONG>(std::ceil(rect.Y + rect.Height))};
  // A texture has no single colour, so 0 is logged for it.
  call.argb = brush->nativeBrush->texture ? 0 : brush->nativeBrush->color;
  standin::setupfw::gdi::record(call);
  cairo_t* cr = cairo_create(nativeGraphics->target);
  if (brush->nativeBrush->texture) {
    // The tile starts at the drawing's origin, whatever the rectangle.
    cairo_set_source_surface(cr, brush->nativeBrush->tile, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  } else {
    setColor(cr, brush->nativeBrush->color);
  }
  cairo_rectangle(cr, rect.X, rect.Y, rect.Width, rect.Height);
  cairo_fill(cr);
  cairo_destroy(cr);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  return FillRectangle(brush, RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y),
                                    static_cast<REAL>(rect.Width), static_cast<REAL>(rect.Height)));
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return FillRectangle(brush, Rect(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::Clear(const Color& color) {
  if (!nativeGraphics->target) return lastResult = InvalidParameter;
  cairo_t* cr = cairo_create(nativeGraphics->target);
  // Replaces the pixels, alpha included. With the default operator, clearing to a transparent
  // colour would change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setColor(cr, color.GetValue());
  cairo_paint(cr);
  cairo_destroy(cr);
  return Ok;
}

// Wraps the text, takes the widest line and the summed line heights, then places that block in the
// layout by the format's alignment. DrawString relies on the resulting bounds for its position.
Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds, INT* codepointsFitted,
                               INT* linesFilled) const {
  Status injected = Ok;
  // Comes before the argument checks, so an armed failure is used up even by a call with bad
  // arguments.
  if (standin::setupfw::gdiplus::takeMeasureFailure(injected)) return lastResult = injected;
  if (!text || !font || !bounds || font->GetLastStatus() != Ok) return lastResult = InvalidParameter;
  const std::u16string_view content =
      length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
  const Typeface face = typefaceOf(*font);
  // A layout without a positive width sets no limit, so only explicit line breaks split the text.
  const bool wrap = layout.Width > 0 && !(format && (format->GetFormatFlags() & StringFormatFlagsNoWrap));
  const std::vector<std::u16string> lines =
      standin::setupfw::gdi::wrapLines(face, content, wrap ? layout.Width : 1e9);
  double widest = 0;
  for (const auto& l : lines) widest = std::max(widest, standin::setupfw::gdi::textWidth(face, l));
  // wrapLines returns one empty line for empty text; that line must not count, so height and line
  // count are 0.
  const double height = standin::setupfw::gdi::lineHeight(face) * static_cast<double>(content.empty() ? 0 : lines.size());
  double x = layout.X;
  if (format && layout.Width > 0) {
    // With X 10, width 200 and a widest line of 80, the block starts at 70 when centred and at 130
    // when far. A block wider than the layout sticks out to the left.
    if (format->GetAlignment() == StringAlignmentCenter) x += (layout.Width - widest) / 2;
    if (format->GetAlignment() == StringAlignmentFar) x += layout.Width - widest;
  }
  double y = layout.Y;
  if (format && layout.Height > 0) {
    if (format->GetLineAlignment() == StringAlignmentCenter) y += (layout.Height - height) / 2;
    if (format->GetLineAlignment() == StringAlignmentFar) y += layout.Height - height;
  }
  *bounds = RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(widest), static_cast<REAL>(height));
  // The count is in UTF-16 units and covers the whole text, since nothing is cut at the layout's
  // height.
  if (codepointsFitted) *codepointsFitted = static_cast<INT>(content.size());
  if (linesFilled) *linesFilled = static_cast<INT>(content.empty() ? 0 : lines.size());
  return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush) {
  RectF bounds;
  const Status s = MeasureString(text, length, font, layout, format, &bounds);
  // A measuring failure, armed ones included, ends the call before anything is recorded or drawn.
  if (s != Ok) return s;
  // Text is drawn in a plain colour only, so texture brushes are refused.
  if (!brush || !brush->nativeBrush || brush->nativeBrush->texture || !nativeGraphics->target)
    return lastResult = InvalidParameter;
  const std::u16string_view content =
      length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
  const Typeface face = typefaceOf(*font);
  DrawCall call;
  call.kind = DrawKind::Text;
  call.window = nativeGraphics->window;
  call.text = std::u16string(content);
  call.argb = brush->nativeBrush->color;
  call.rect = {static_cast<LONG>(bounds.X), static_cast<LONG>(bounds.Y), static_cast<LONG>(bounds.X + bounds.Width),
               static_cast<LONG>(bounds.Y + bounds.Height)};
  standin::setupfw::gdi::record(call);
  cairo_t* cr = cairo_create(nativeGraphics->target);
  setColor(cr, brush->nativeBrush->color);
  standin::setupfw::gdi::selectTypeface(cr, face);
  // The bounds give the top of the block, but Cairo wants the baseline: top 20 with ascent 11 puts
  // the first line at 31.
  double y = bounds.Y + standin::setupfw::gdi::ascent(face);
  for (const auto& line : standin::setupfw::gdi::wrapLines(face, content, layout.Width > 0 ? layout.Width : 1e9)) {
    cairo_move_to(cr, bounds.X, y);
    const std::string utf8 = standin::toUtf8(line);
    cairo_show_text(cr, utf8.c_str());
    y += standin::setupfw::gdi::lineHeight(face);
  }
  cairo_destroy(cr);
  return Ok;
}

}  // namespace Gdiplus
