// Text helpers shared by the stand-ins. UTF-16 is the in-memory form of wide
// text; UTF-8 is used only where text crosses into POSIX or a Debian library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace standin {

// Whether the eight bytes at `bytes` are all ASCII (scans go a word at a time).
inline bool asciiOctet(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Invalid sequences become U+FFFD.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

// Ordinal comparison after the fixed Latin-1 upper-case fold, so that names
// compare as Windows compares them, whatever the machine's locale.
inline char16_t foldUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  return c;
}
char16_t foldLower(char16_t c);
int compareNoCase(std::u16string_view a, std::u16string_view b);
inline bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && compareNoCase(a, b) == 0;
}
std::u16string upper(std::u16string_view text);
std::u16string lower(std::u16string_view text);

}  // namespace standin
