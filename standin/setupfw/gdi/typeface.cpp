/*
 * Measures text and breaks it into lines with the same font setup that the drawing code selects,
 * so measured and painted widths agree. Each measurement selects the face anew on a scratch Cairo
 * context that belongs to the calling thread, so no lock is needed and no earlier selection
 * carries over. Line wrapping and the conversion of font heights are built on these measurements.
 */
#include "standin/setupfw/gdi/typeface.h"

#include <cmath>
#include <mutex>

#include "standin/common/text.h"

namespace standin::setupfw::gdi {
namespace {

// A scratch context for measuring, one per thread.
cairo_t* measuringContext() {
  // Created on a thread's first measurement and released when the thread ends. Callers borrow the
  // context and must not destroy it.
  thread_local struct Scratch {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~Scratch() {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
  } scratch;
  return scratch.cr;
}

}  // namespace

void selectTypeface(cairo_t* cr, const Typeface& face) {
  cairo_select_font_face(cr, "DejaVu Sans", face.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         face.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, face.pixels);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  // The context keeps its own copy of the options, so they can go at once.
  cairo_font_options_destroy(options);
}

double textWidth(const Typeface& face, std::u16string_view text) {
  if (text.empty()) return 0;
  cairo_t* cr = measuringContext();
  selectTypeface(cr, face);
  cairo_text_extents_t extents;
  const std::string utf8 = standin::toUtf8(text);
  cairo_text_extents(cr, utf8.c_str(), &extents);
  // The advance, unlike the ink width, counts spaces at the end as well.
  return extents.x_advance;
}

double lineHeight(const Typeface& face) {
  cairo_t* cr = measuringContext();
  selectTypeface(cr, face);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  return extents.ascent + extents.descent;
}

double ascent(const Typeface& face) {
  cairo_t* cr = measuringContext();
  selectTypeface(cr, face);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  return extents.ascent;
}

// Measuring a one-pixel em gives the cell height per em pixel. If that were 1.25, a height of 20
// would give 16 pixels; a height of -16 gives 16 directly.
double pixelsOfFontHeight(long height) {
  if (height < 0) return static_cast<double>(-height);
  if (height == 0) return 12;
  // The cell height includes the internal leading: scale it to an em.
  return static_cast<double>(height) / lineHeight(Typeface{1.0});
}

std::vector<std::u16string> wrapLines(const Typeface& face, std::u16string_view text, double width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The "<=" lets empty text, and text that ends in a line break, yield a final empty line: "a\n"
  // gives "a" and "".
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string_view paragraph = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos
                                                                                          : end - start);
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
    std::u16string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      size_t space = paragraph.find(u' ', pos);
      std::u16string_view word = paragraph.substr(pos, space == std::u16string_view::npos ? std::u16string_view::npos
                                                                                          : space - pos);
      std::u16string candidate = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
      // A word moves down only when the line already holds something, so an overlong word still
      // gets placed and the loop goes on. If five characters fit, "aa bb cc" becomes "aa bb" and
      // "cc".
      if (!line.empty() && textWidth(face, candidate) > width) {
        lines.push_back(line);
        line = std::u16string(word);
      } else {
        line = candidate;
      }
      if (space == std::u16string_view::npos) break;
      pos = space + 1;
    }
    // Stores the last line of the paragraph, which is also how a blank paragraph keeps its empty
    // line.
    lines.push_back(line);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace standin::setupfw::gdi
