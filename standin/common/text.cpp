#include "standin/common/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace standin {

namespace {

// Whether four UTF-16 units are all ASCII.
inline bool asciiQuad(const char16_t* units) {
  uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return (word & 0xFF80FF80FF80FF80ull) == 0;
}

}  // namespace

std::string toUtf8(std::u16string_view text) {
  // One byte for each unit, grown when a character needs more. Writing goes
  // through a local pointer: stores of char may alias the string itself.
  std::string out;
  out.resize(text.size());
  char* dst = out.data();
  size_t at = 0;
  const char16_t* src = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // ASCII four units at a time, then one at a time.
    while (i + 4 <= n && asciiQuad(src + i)) {
      dst[at] = static_cast<char>(src[i]);
      dst[at + 1] = static_cast<char>(src[i + 1]);
      dst[at + 2] = static_cast<char>(src[i + 2]);
      dst[at + 3] = static_cast<char>(src[i + 3]);
      at += 4;
      i += 4;
    }
    if (i == n) break;
    uint32_t cp = src[i];
    if (cp < 0x80) {
      dst[at++] = static_cast<char>(cp);
      ++i;
      continue;
    }
    const size_t needed = at + 4 + (n - i - 1);
    if (out.size() < needed) {
      out.resize(std::max(needed, out.size() + out.size() / 2));
      dst = out.data();
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    ++i;
    if (cp < 0x800) {
      dst[at++] = static_cast<char>(0xC0 | (cp >> 6));
      dst[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      dst[at++] = static_cast<char>(0xE0 | (cp >> 12));
      dst[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      dst[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      dst[at++] = static_cast<char>(0xF0 | (cp >> 18));
      dst[at++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      dst[at++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      dst[at++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(at);
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  const auto* src = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // ASCII alone (the common case) is widened in one pass.
  size_t i = 0;
  while (i + 8 <= n && asciiOctet(src + i)) i += 8;
  while (i < n && src[i] < 0x80) ++i;
  if (i == n) return std::u16string(src, src + n);
  // No character takes more UTF-16 units than it had bytes (an invalid byte
  // becomes one U+FFFD), so the result fits in one unit per byte.
  std::u16string out;
  out.resize(n);
  char16_t* dst = out.data();
  for (size_t k = 0; k < i; ++k) dst[k] = src[k];
  size_t at = i;
  while (i < n) {
    // ASCII eight bytes at a time, then one at a time.
    while (i + 8 <= n && asciiOctet(src + i)) {
      for (int k = 0; k < 8; ++k) dst[at + k] = src[i + k];
      at += 8;
      i += 8;
    }
    if (i == n) break;
    unsigned char c = src[i];
    if (c < 0x80) {
      dst[at++] = c;
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t extra = 0;
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; min = 0x10000; }
    else { dst[at++] = u'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= n || (src[i + k] & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (src[i + k] & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      dst[at++] = u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      dst[at++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      dst[at++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      dst[at++] = static_cast<char16_t>(cp);
    }
  }
  out.resize(at);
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
