// Text on a device context: drawn, wrapped and measured in DejaVu Sans.
#include <cmath>

#include "standin/common/text.h"
#include "standin/setupfw/gdi/device.h"
#include "win/errors.h"

using namespace standin::setupfw::gdi;
using standin::setupfw::test::DrawCall;
using standin::setupfw::test::DrawKind;

namespace {

// A negative count means the text ends at its null character. The result is a view into the
// caller's buffer, not a copy, and null text gives an empty view whatever the count.
std::u16string_view textOf(LPCWSTR text, int count) {
  if (!text) return {};
  return count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(count));
}

// "&&" stands for "&"; a single "&" marks the next character and is dropped.
std::u16string withoutPrefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skipping the first "&" lets the character after it through untested, so "&&" yields one "&":
    // "Save && E&xit" becomes "Save & Exit". An "&" at the very end has nothing to mark and is
    // dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

// Builds the record of a text call from the context's current state. An unknown context or font
// leaves the matching fields at their defaults.
DrawCall textCall(HDC hdc, const RECT& rect, std::u16string_view text) {
  DrawCall call;
  call.kind = DrawKind::Text;
  call.rect = rect;
  call.text = std::u16string(text);
  if (DeviceContext* dc = context(hdc)) {
    call.window = dc->window;
    call.color = dc->text;
    call.background = dc->background;
    call.bkMode = dc->bkMode;
    if (auto font = object(dc->font)) {
      call.fontHeight = font->font.lfHeight;
      call.fontWeight = font->font.lfWeight;
      call.underline = font->font.lfUnderline != 0;
    }
  }
  return call;
}

// Paints one line with its top left corner at (x, y). The background goes first, or it would cover
// the glyphs.
void paintLine(cairo_t* cr, const DeviceContext& dc, const Typeface& face, double x, double y,
               std::u16string_view line) {
  const double width = textWidth(face, line);
  if (dc.bkMode == OPAQUE) {
    setSource(cr, dc.background);
    cairo_rectangle(cr, x, y, width, lineHeight(face));
    cairo_fill(cr);
  }
  setSource(cr, dc.text);
  selectTypeface(cr, face);
  // Cairo places text by its baseline, so the ascent is added to the top.
  cairo_move_to(cr, x, y + ascent(face));
  const std::string utf8 = standin::toUtf8(line);
  cairo_show_text(cr, utf8.c_str());
  if (face.underline) {
    cairo_set_line_width(cr, 1);
    // The half pixel centres the one-pixel stroke on a single row: y 10 with ascent 11.1 gives
    // 22.5, which covers row 22 alone.
    cairo_move_to(cr, x, std::floor(y + ascent(face)) + 1.5);
    cairo_rel_line_to(cr, width, 0);
    cairo_stroke(cr);
  }
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  DeviceContext* dc = context(hdc);
  if (!dc || !text || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string content =
      (format & DT_NOPREFIX) ? std::u16string(textOf(text, count)) : withoutPrefixes(textOf(text, count));
  const Typeface face = typefaceOf(dc->font);
  const double width = rect->right - rect->left;
  // Only DT_SINGLELINE keeps line breaks inside the text. Without DT_WORDBREAK the huge width
  // leaves explicit breaks as the only splits.
  std::vector<std::u16string> lines = (format & DT_SINGLELINE) ? std::vector<std::u16string>{content}
                                      : (format & DT_WORDBREAK) ? wrapLines(face, content, width)
                                                                : wrapLines(face, content, 1e9);
  const double line = lineHeight(face);
  const int height = static_cast<int>(std::ceil(line * static_cast<double>(lines.size())));
  // Measuring only: left and top stay, right and bottom are moved, and nothing is recorded or
  // drawn. Both sizes round up so that the text fits.
  if (format & DT_CALCRECT) {
    double widest = 0;
    for (const auto& l : lines) widest = std::max(widest, textWidth(face, l));
    rect->right = rect->left + static_cast<LONG>(std::ceil(widest));
    rect->bottom = rect->top + height;
    return height;
  }
  DrawCall call = textCall(hdc, *rect, content);
  record(call);
  cairo_t* cr = drawingContext(hdc);
  cairo_rectangle(cr, rect->left, rect->top, width, rect->bottom - rect->top);
  if (!(format & DT_NOCLIP)) cairo_clip(cr);
  double y = rect->top;
  // Vertical alignment applies to single lines only. For top 10, bottom 50 and a line of 14,
  // centring gives 23 and DT_BOTTOM gives 36; with both flags the bottom wins.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - line) / 2;
  if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect->bottom - line;
  for (const auto& l : lines) {
    const double w = textWidth(face, l);
    // Each line is aligned by its own width: 50 wide in a rectangle from 0 to 200, it starts at 75
    // centred or 150 at the right.
    const double x = (format & DT_CENTER) ? rect->left + (width - w) / 2
                     : (format & DT_RIGHT) ? rect->right - w
                                           : rect->left;
    paintLine(cr, *dc, face, x, y, l);
    y += line;
  }
  cairo_destroy(cr);
  return height;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  DeviceContext* dc = context(hdc);
  // Null text is accepted only with a count of 0. Unlike DrawTextW, "&" is drawn as it stands.
  if (!dc || (!text && count != 0)) return FALSE;
  const std::u16string_view content = textOf(text, count);
  const Typeface face = typefaceOf(dc->font);
  RECT r{x, y, x + static_cast<LONG>(std::ceil(textWidth(face, content))),
         y + static_cast<LONG>(std::ceil(lineHeight(face)))};
  record(textCall(hdc, r, content));
  cairo_t* cr = drawingContext(hdc);
  paintLine(cr, *dc, face, x, y, content);
  cairo_destroy(cr);
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  DeviceContext* dc = context(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Typeface face = typefaceOf(dc->font);
  // The width rounds to the nearest pixel, whereas DT_CALCRECT rounds up, so the two can differ by
  // one: 41.3 gives 41 here and 42 there.
  size->cx = static_cast<LONG>(std::lround(textWidth(face, textOf(text, count))));
  size->cy = static_cast<LONG>(std::ceil(lineHeight(face)));
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  DeviceContext* dc = context(hdc);
  if (!dc || !metrics) return FALSE;
  const Typeface face = typefaceOf(dc->font);
  *metrics = TEXTMETRICW{};
  metrics->tmAscent = static_cast<LONG>(std::ceil(ascent(face)));
  metrics->tmHeight = static_cast<LONG>(std::ceil(lineHeight(face)));
  // Taken from the rounded values so that ascent and descent add up to the height exactly: 11.1
  // and 13.9 give 12, 14 and a descent of 2.
  metrics->tmDescent = metrics->tmHeight - metrics->tmAscent;
  metrics->tmAveCharWidth = static_cast<LONG>(std::lround(textWidth(face, u"x")));
  metrics->tmMaxCharWidth = static_cast<LONG>(std::lround(textWidth(face, u"W")));
  if (auto font = object(dc->font)) metrics->tmWeight = font->font.lfWeight;
  return TRUE;
}
