#include "standin/common/text.h"

#include <algorithm>
#include <cstdint>

namespace standin {

std::string toUtf8(std::u16string_view text) {
  // One byte for each unit, grown when a character needs more.
  std::string out(text.size(), '\0');
  size_t at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp < 0x80) {
      out[at++] = static_cast<char>(cp);
      continue;
    }
    const size_t needed = at + 4 + (text.size() - i - 1);
    if (out.size() < needed) out.resize(std::max(needed, out.size() + out.size() / 2));
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      out[at++] = static_cast<char>(0xC0 | (cp >> 6));
      out[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out[at++] = static_cast<char>(0xE0 | (cp >> 12));
      out[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out[at++] = static_cast<char>(0xF0 | (cp >> 18));
      out[at++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(at);
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A run of ASCII is copied in one step.
    size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    if (run > i) {
      size_t at = out.size();
      out.resize(at + (run - i));
      for (size_t k = i; k < run; ++k) out[at + (k - i)] = static_cast<char16_t>(text[k]);
      i = run;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    uint32_t min = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; min = 0x10000; }
    else { out += u'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size()) { ok = false; break; }
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

char16_t foldLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  return c;
}

int compareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = foldUpper(a[i]);
    char16_t y = foldUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::u16string upper(std::u16string_view text) {
  std::u16string r(text);
  for (auto& c : r) c = foldUpper(c);
  return r;
}

std::u16string lower(std::u16string_view text) {
  std::u16string r(text);
  for (auto& c : r) c = foldLower(c);
  return r;
}

}  // namespace standin
