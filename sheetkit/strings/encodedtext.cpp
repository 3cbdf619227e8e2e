/*
 * Writes UTF-16 text to an open file handle as ANSI, UTF-8 or UTF-16 of either byte order. A line
 * goes out character by character, each encoded into a small buffer and written at once, and ends
 * with a newline. Nothing is buffered or undone, so a failure midway leaves the earlier characters
 * in the file.
 */
#include "sheetkit/strings/encodedtext.h"

#include <cstdio>

#include "win/fileapi.h"
#include "win/stringapi.h"
#include "win/wstring.h"

namespace {

// The range test relies on the encoding constants being consecutive from kAnsiText to
// kUtf16BeText.
bool writable(const EncodedTextFile& file) {
  return file.file != INVALID_HANDLE_VALUE && file.file != nullptr && (file.mode == 2 || file.mode == 3) &&
         file.encoding >= kAnsiText && file.encoding <= kUtf16BeText;
}

bool writeBytes(const EncodedTextFile& file, const BYTE* bytes, int count) {
  DWORD written = 0;
  // A short write counts as a failure.
  return WriteFile(file.file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
         written == static_cast<DWORD>(count);
}

// The euro sign 0x20AC becomes AC 20, or 20 AC when big-endian. A newline with crlf takes four
// bytes.
int utf16Bytes(WCHAR c, BYTE* buffer, bool bigEndian, bool crlf) {
  int count = 0;
  auto unit = [&](WCHAR u) {
    buffer[count++] = static_cast<BYTE>(bigEndian ? u >> 8 : u & 0xFF);
    buffer[count++] = static_cast<BYTE>(bigEndian ? u & 0xFF : u >> 8);
  };
  if (c == u'\n' && crlf) unit(u'\r');
  unit(c);
  return count;
}

bool isHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// The buffer needs room for seven bytes, the length of an escape such as \U+20AC.
int encodeTextChar(WCHAR c, BYTE* buffer, bool ansi, bool escapeUnmappable, bool crlf) {
  if (c < 128) {
    if (c == u'\n' && crlf) {
      buffer[0] = 0x0D;
      buffer[1] = 0x0A;
      return 2;
    }
    buffer[0] = static_cast<BYTE>(c);
    return 1;
  }
  auto* out = reinterpret_cast<char*>(buffer);
  if (!ansi) return WideCharToMultiByte(CP_UTF8, 0, &c, 1, out, 4, nullptr, nullptr);
  BOOL usedDefault = FALSE;
  const int count =
      WideCharToMultiByte(CP_ACP, escapeUnmappable ? WC_NO_BEST_FIT_CHARS : 0, &c, 1, out, 2, nullptr, &usedDefault);
  if (escapeUnmappable && usedDefault) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c));
    for (int i = 0; i < 7; ++i) buffer[i] = static_cast<BYTE>(escape[i]);
    return 7;
  }
  return count;
}

bool writeEncodedChar(EncodedTextFile& file, WCHAR c) {
  if (!writable(file)) return false;
  BYTE bytes[8];
  int count = 0;
  switch (file.encoding) {
    case kAnsiText:
    case kUtf8Text:
      count = encodeTextChar(c, bytes, file.encoding == kAnsiText, file.escapeUnmappable, file.crlf);
      break;
    default:
      count = utf16Bytes(c, bytes, file.encoding == kUtf16BeText, file.crlf);
      break;
  }
  return count > 0 && writeBytes(file, bytes, count);
}

int writeEncodedText(EncodedTextFile& file, const WCHAR* text) {
  if (!writable(file)) return -1;
  const size_t length = text != nullptr ? wcslen(text) : 0;
  for (size_t i = 0; i < length; ++i) {
    // Neither half of a surrogate pair has a UTF-8 form alone, so both are converted together into
    // four bytes.
    if (file.encoding == kUtf8Text && isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1])) {
      char bytes[4];
      const int count = WideCharToMultiByte(CP_UTF8, 0, text + i, 2, bytes, 4, nullptr, nullptr);
      if (count <= 0 || !writeBytes(file, reinterpret_cast<BYTE*>(bytes), count)) return -1;
      ++i;
      continue;
    }
    if (!writeEncodedChar(file, text[i])) return -1;
  }
  if (!writeEncodedChar(file, u'\n')) return -1;
  // Counts UTF-16 units without the newline: null or empty text writes a bare line end and returns
  // 0.
  return static_cast<int>(length);
}
