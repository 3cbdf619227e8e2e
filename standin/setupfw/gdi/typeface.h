// The one typeface every text is drawn and measured with (DejaVu Sans), at a
// size in pixels, regular or bold, upright or italic. Internal.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin::setupfw::gdi {

struct Typeface {
  double pixels = 12;  // em size
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Selects the typeface on a Cairo context, with metrics unhinted so that
// widths are fractional and the same everywhere.
void selectTypeface(cairo_t* cr, const Typeface& face);
// The advance width of the text in pixels.
double textWidth(const Typeface& face, std::u16string_view text);
// Line height (ascent + descent) and ascent in pixels.
double lineHeight(const Typeface& face);
double ascent(const Typeface& face);
// The em size in pixels of a GDI font height: negative is the character
// height, positive the cell height (ascent + descent), 0 the default.
double pixelsOfFontHeight(long height);

// Splits text into lines no wider than `width` at spaces (a word wider than
// the line goes on a line of its own); explicit line breaks always split.
std::vector<std::u16string> wrapLines(const Typeface& face, std::u16string_view text, double width);

}  // namespace standin::setupfw::gdi
