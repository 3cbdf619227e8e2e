/*
 * Implements the host's string as a wrapper around a UTF-16 std::u16string. Raw pointers pass
 * through one helper that reads null as empty, and UTF-8 is converted on the way in and out.
 * Positions and lengths are int and count 16-bit units, with -1 for not found.
 */
#include "host/ovstring.h"

#include <cstdarg>
#include <string_view>

#include "host/dbhandle.h"
#include "standin/common/text.h"
#include "standin/win/crt/wformat.h"

namespace {

std::u16string_view view(const WCHAR* text) { return text == nullptr ? std::u16string_view() : text; }

// Reduces the comparison results to -1, 0 or 1, since the library promises only a sign.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

OvString::OvString(const WCHAR* text) : mText(view(text)) {}

OvString::OvString(const char* utf8) : mText(utf8 == nullptr ? std::u16string() : standin::fromUtf8(utf8)) {}

// Parentheses matter here: braces would build a string of two characters, 1 and ch.
OvString::OvString(WCHAR ch) : mText(1, ch) {}

OvString::OvString(const OvDbHandle& handle) {
  // The buffer starts zeroed, and its size is passed along with it.
  WCHAR text[20] = {};
  handle.getIntoAsciiBuffer(text, 20);
  mText = text;
}

OvString& OvString::operator=(const WCHAR* text) {
  mText = view(text);
  return *this;
}

int OvString::compare(const WCHAR* other) const { return sign(std::u16string_view(mText).compare(view(other))); }

int OvString::compareNoCase(const WCHAR* other) const { return sign(standin::compareNoCase(mText, view(other))); }

OvString& OvString::operator+=(const OvString& other) {
  mText += other.mText;
  return *this;
}

OvString& OvString::operator+=(const WCHAR* text) {
  mText += view(text);
  return *this;
}

OvString& OvString::operator+=(WCHAR ch) {
  mText += ch;
  return *this;
}

int OvString::find(WCHAR ch, int start) const {
  // A start equal to the length is allowed; an empty text is found there, while a character is
  // not.
  if (start < 0 || start > length()) return -1;
  const size_t at = mText.find(ch, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int OvString::find(const WCHAR* text, int start) const {
  if (start < 0 || start > length()) return -1;
  const size_t at = mText.find(view(text), static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int OvString::findRev(WCHAR ch) const {
  const size_t at = mText.rfind(ch);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int OvString::findOneOf(const WCHAR* chars) const {
  const std::u16string_view set = view(chars);
  if (set.empty()) return -1;
  const size_t at = mText.find_first_of(set);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

OvString OvString::substr(int start, int count) const {
  OvString part;
  if (start < 0 || start >= length()) return part;
  // A negative count means the rest of the string, and one that is too large is cut at the end.
  part.mText = mText.substr(static_cast<size_t>(start), count < 0 ? std::u16string::npos : static_cast<size_t>(count));
  return part;
}

OvString& OvString::format(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting goes into a separate string, so arguments may point into this string's own text. On
  // failure the old text stays.
  std::u16string formatted;
  if (standin::win::formatWide(format, args, formatted)) mText = std::move(formatted);
  va_end(args);
  return *this;
}

std::string OvString::utf8() const { return standin::toUtf8(mText); }
