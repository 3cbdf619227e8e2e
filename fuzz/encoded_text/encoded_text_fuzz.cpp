// The encoded text writer over any text: the first byte picks the encoding
// (1 to 4, or one it does not know) and the flags, the rest is the text as
// UTF-16 units. Every encoding it knows writes the whole text; in UTF-16 the
// bytes are the units themselves.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sheetkit/strings/encodedtext.h"
#include "win/fileapi.h"

namespace {
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string utf16(const std::u16string& text, bool bigEndian, bool crlf) {
  std::string bytes;
  auto unit = [&](char16_t u) {
    bytes += static_cast<char>(bigEndian ? u >> 8 : u & 0xFF);
    bytes += static_cast<char>(bigEndian ? u & 0xFF : u >> 8);
  };
  for (char16_t c : text + u"\n") {
    if (c == u'\n' && crlf) unit(u'\r');
    unit(c);
  }
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::u16string text = fuzz::units(data + 1, size - 1);
  text = text.substr(0, text.find(u'\0'));
  const std::string path = fuzz::writeScratch("text.txt", nullptr, 0);
  EncodedTextFile file;
  file.file = CreateFileW(fuzz::wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
  if (file.file == INVALID_HANDLE_VALUE) __builtin_trap();
  file.mode = 2 + ((flags >> 3) & 1);
  file.encoding = flags & 7;
  file.escapeUnmappable = (flags & 0x10) != 0;
  file.crlf = (flags & 0x20) != 0;
  const int result = writeEncodedText(file, text.c_str());
  CloseHandle(file.file);
  const bool known = file.encoding >= kAnsiText && file.encoding <= kUtf16BeText;
  if (result != (known ? static_cast<int>(text.size()) : -1)) __builtin_trap();
  if (file.encoding == kUtf16LeText || file.encoding == kUtf16BeText) {
    if (contents(path) != utf16(text, file.encoding == kUtf16BeText, file.crlf)) __builtin_trap();
  }
  return 0;
}
