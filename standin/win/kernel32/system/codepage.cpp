// Conversions between code pages and UTF-16 with the Windows rules for
// arguments, buffer sizes and last-error numbers. CP_ACP is 1252 (tests may
// make it 932) and CP_OEMCP 437, the code pages of a Western European Windows
// installation.
#include "standin/win/kernel32/system/codepage.h"

#include <iconv.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "standin/common/text.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/stringapi.h"

namespace {

using standin::win::SingleByteTable;

UINT resolve(UINT codePage) {
  if (codePage == CP_ACP) return GetACP();
  if (codePage == CP_OEMCP) return GetOEMCP();
  return codePage;
}

int failWith(DWORD error) {
  SetLastError(error);
  return 0;
}

// The arguments every conversion checks first.
bool validBuffers(const void* src, int srcCount, const void* dst, int dstCount) {
  return src && srcCount != 0 && dstCount >= 0 && (dst || dstCount == 0) && src != dst;
}

// A size of 0 asks for the size needed; a smaller buffer fails.
template <class Ch>
int deliver(const std::basic_string<Ch>& text, Ch* dst, int dstCount) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return failWith(ERROR_INVALID_PARAMETER);
  int size = static_cast<int>(text.size());
  if (dstCount == 0) return size;
  if (size > dstCount) return failWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, text.data(), text.size() * sizeof(Ch));
  return size;
}

bool hasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

std::string toSingleByte(const SingleByteTable& table, std::u16string_view text, DWORD flags, char fallback,
                         bool& usedDefault) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) {
    int b = standin::win::byteOf(table, c);
    if (b < 0 && !(flags & WC_NO_BEST_FIT_CHARS)) {
      char fit = standin::win::bestFitLetter(c);
      if (fit) b = fit;
    }
    if (b < 0) {
      b = static_cast<unsigned char>(fallback);
      usedDefault = true;
    }
    bytes += static_cast<char>(b);
  }
  return bytes;
}

}  // namespace

namespace {

UINT& ansiCodePage() {
  static UINT codePage = 1252;
  return codePage;
}

constexpr UINT kShiftJis = 932;

bool isShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One character of code page 932 (one or two bytes) through the converter
// `cd`; false when the bytes are no character of the code page.
bool shiftJisChar(iconv_t cd, std::string_view bytes, std::u16string& out) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char input[2] = {};
  std::memcpy(input, bytes.data(), bytes.size());
  char output[8] = {};
  char* in = input;
  char* outp = output;
  size_t inLeft = bytes.size(), outLeft = sizeof output;
  const size_t result = iconv(cd, &in, &inLeft, &outp, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // no shift state kept for the next character
  if (result == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof output - 2) return false;
  char16_t c = 0;
  std::memcpy(&c, output, 2);
  out += c;
  return true;
}

// Code page 932 text: a lead byte takes the byte after it. A byte pair (or
// byte) that is no character fails with invalidChars, else becomes U+30FB
// as Windows makes it.
bool fromShiftJis(std::string_view bytes, bool invalidChars, std::u16string& text) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  bool valid = true;
  for (size_t i = 0; i < bytes.size() && valid;) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const size_t length = isShiftJisLead(b) && i + 1 < bytes.size() ? 2 : 1;
    if (b < 0x80) {
      text += static_cast<char16_t>(b);
    } else if (!shiftJisChar(cd, bytes.substr(i, length), text)) {
      valid = !invalidChars;
      text += u'\u30FB';
    }
    i += length;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return valid;
}

std::string toShiftJis(std::u16string_view text, char fallback, bool& usedDefault) {
  std::string bytes;
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  for (char16_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
      continue;
    }
    char input[2];
    std::memcpy(input, &c, 2);
    char output[4] = {};
    char* in = input;
    char* outp = output;
    size_t inLeft = 2, outLeft = sizeof output;
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) {
      bytes.append(output, sizeof output - outLeft);
    } else {
      bytes += fallback;
      usedDefault = true;
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return bytes;
}

}  // namespace

void standin::win::test::setAnsiCodePage(UINT codePage) {
  if (codePage == kShiftJis || codePage == 1252) ansiCodePage() = codePage;
}

UINT GetACP() { return ansiCodePage(); }
UINT GetOEMCP() { return 437; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  UINT cp = resolve(codePage);
  if (cp == kShiftJis) return isShiftJisLead(testChar) ? TRUE : FALSE;
  if (cp != CP_UTF8 && !standin::win::singleByteTable(cp)) SetLastError(ERROR_INVALID_PARAMETER);
  // The single-byte code pages and UTF-8 have no lead bytes.
  return FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcCount, LPWSTR dst, int dstCount) {
  if (!validBuffers(src, srcCount, dst, dstCount)) return failWith(ERROR_INVALID_PARAMETER);
  UINT cp = resolve(codePage);
  const SingleByteTable* table = standin::win::singleByteTable(cp);
  if (cp != CP_UTF8 && cp != kShiftJis && !table) return failWith(ERROR_INVALID_PARAMETER);
  DWORD allowed = table || cp == kShiftJis ? MB_PRECOMPOSED | MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS;
  if (flags & ~allowed) return failWith(ERROR_INVALID_FLAGS);

  std::string_view bytes(src, srcCount < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcCount));
  std::u16string text;
  if (cp == kShiftJis) {
    if (!fromShiftJis(bytes, (flags & MB_ERR_INVALID_CHARS) != 0, text)) return failWith(ERROR_NO_UNICODE_TRANSLATION);
  } else if (table) {
    text.reserve(bytes.size());
    for (char ch : bytes) {
      auto b = static_cast<unsigned char>(ch);
      text += b < 0x80 ? static_cast<char16_t>(b) : table->high[b - 0x80];
    }
  } else {
    // Invalid sequences become U+FFFD; the text is valid exactly when it
    // converts back to the same bytes.
    text = standin::fromUtf8(bytes);
    if ((flags & MB_ERR_INVALID_CHARS) && standin::toUtf8(text) != bytes) {
      return failWith(ERROR_NO_UNICODE_TRANSLATION);
    }
  }
  return deliver(text, dst, dstCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcCount, LPSTR dst, int dstCount,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!validBuffers(src, srcCount, dst, dstCount)) return failWith(ERROR_INVALID_PARAMETER);
  UINT cp = resolve(codePage);
  const SingleByteTable* table = standin::win::singleByteTable(cp);
  const bool multiByte = cp == kShiftJis;
  if (cp != CP_UTF8 && !multiByte && !table) return failWith(ERROR_INVALID_PARAMETER);
  if (!table && !multiByte && (defaultChar || usedDefaultChar)) return failWith(ERROR_INVALID_PARAMETER);
  DWORD allowed = table || multiByte ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
  if (flags & ~allowed) return failWith(ERROR_INVALID_FLAGS);

  std::u16string_view text(src, srcCount < 0 ? wcslen(src) + 1 : static_cast<size_t>(srcCount));
  std::string bytes;
  if (multiByte) {
    bool used = false;
    bytes = toShiftJis(text, defaultChar ? *defaultChar : '?', used);
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  } else if (table) {
    bool used = false;
    bytes = toSingleByte(*table, text, flags, defaultChar ? *defaultChar : '?', used);
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  } else {
    // A lone surrogate becomes U+FFFD unless the caller asked for an error.
    if ((flags & WC_ERR_INVALID_CHARS) && hasLoneSurrogate(text)) return failWith(ERROR_NO_UNICODE_TRANSLATION);
    bytes = standin::toUtf8(text);
  }
  return deliver(bytes, dst, dstCount);
}
