// Reading the font-map file's lines in the ANSI code page and cutting them
// into entries.
#include <cstdio>

#include "bundler/fonts/fontmap.h"
#include "bundler/paths/filesearch.h"
#include "win/stringapi.h"
#include "win/wstring.h"

namespace OvDwgDepends {

namespace {

constexpr int kLineCharacters = 255;
constexpr int kEndOfInput = -1;

// One character of the ANSI code page from one or two bytes; "?" when the
// bytes do not convert.
WCHAR convertAnsi(const char* bytes, int count) {
  WCHAR converted = 0;
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, count, &converted, 1) != 1) return u'?';
  return converted;
}

// The line reader over any byte source; next() gives a byte or kEndOfInput.
template <class NextByte>
WCHAR* readLine(NextByte next, WCHAR* buffer) {
  int length = 0;
  while (length < kLineCharacters) {
    const int byte = next();
    if (byte == kEndOfInput) break;
    if (byte < 0x80) {
      buffer[length++] = static_cast<WCHAR>(byte);
      if (byte == '\n') break;
      continue;
    }
    char bytes[2] = {static_cast<char>(byte), 0};
    int count = 1;
    if (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(byte))) {
      const int trail = next();
      if (trail != kEndOfInput) bytes[count++] = static_cast<char>(trail);
    }
    buffer[length++] = convertAnsi(bytes, count);
  }
  buffer[length] = 0;
  return length == 0 ? nullptr : buffer;
}

}  // namespace

WCHAR* readTextLine(FILE* reader, WCHAR* buffer) {
  if (reader == nullptr || buffer == nullptr) return nullptr;
  return readLine(
      [reader] {
        const int c = std::fgetc(reader);
        return c == EOF ? kEndOfInput : c;
      },
      buffer);
}

WCHAR* readTextLine(const unsigned char* data, size_t size, size_t* offset, WCHAR* buffer) {
  if (data == nullptr || offset == nullptr || buffer == nullptr) return nullptr;
  return readLine([&] { return *offset < size ? static_cast<int>(data[(*offset)++]) : kEndOfInput; }, buffer);
}

bool parseFontMapLine(const WCHAR* line, std::u16string& fontName, std::u16string& substitute) {
  if (line == nullptr) return false;
  std::u16string text(line);
  trimWhitespace(text);
  if (text.empty()) return false;
  WCHAR* context = nullptr;
  const WCHAR* first = wcstok_s(text.data(), u";", &context);
  if (first == nullptr) return false;
  const WCHAR* second = wcstok_s(nullptr, u" ", &context);
  if (second == nullptr) return false;
  fontName = first;
  substitute = second;
  return true;
}

}  // namespace OvDwgDepends
