// OvString: the host's wide-string class. It holds UTF-16 text (WCHAR); a null
// pointer given where text is expected counts as the empty string. Positions
// and lengths count UTF-16 units; a search that finds nothing gives -1.
#pragma once

#include <string>

#include "win/types.h"

class OvDbHandle;

class OvString {
 public:
  OvString() = default;
  OvString(const WCHAR* text);  // NOLINT: converts like the host's class
  OvString(const char* utf8);   // NOLINT: UTF-8 text
  explicit OvString(WCHAR ch);
  // The text form of a handle (upper-case hexadecimal).
  explicit OvString(const OvDbHandle& handle);
  OvString(const OvString&) = default;
  OvString(OvString&&) noexcept = default;
  ~OvString() = default;

  OvString& operator=(const OvString&) = default;
  OvString& operator=(OvString&&) noexcept = default;
  OvString& operator=(const WCHAR* text);

  // The text, always terminated; valid until the string changes.
  const WCHAR* kwszPtr() const { return mText.c_str(); }
  const WCHAR* constPtr() const { return mText.c_str(); }
  int length() const { return static_cast<int>(mText.size()); }
  bool isEmpty() const { return mText.empty(); }

  // -1, 0 or 1. compareNoCase folds case as the host's file names do (fixed
  // Latin-1 fold, independent of the locale).
  int compare(const WCHAR* other) const;
  int compare(const OvString& other) const { return compare(other.kwszPtr()); }
  int compareNoCase(const WCHAR* other) const;
  int compareNoCase(const OvString& other) const { return compareNoCase(other.kwszPtr()); }
  bool operator==(const OvString& other) const { return mText == other.mText; }
  bool operator==(const WCHAR* other) const { return compare(other) == 0; }
  bool operator<(const OvString& other) const { return mText < other.mText; }

  OvString& operator+=(const OvString& other);
  OvString& operator+=(const WCHAR* text);
  OvString& operator+=(WCHAR ch);
  friend OvString operator+(OvString left, const OvString& right) { return left += right; }
  friend OvString operator+(OvString left, const WCHAR* right) { return left += right; }
  friend OvString operator+(OvString left, WCHAR right) { return left += right; }

  // First position of a character or text at or after start; last position of
  // a character; first position of any of the given characters.
  int find(WCHAR ch, int start = 0) const;
  int find(const WCHAR* text, int start = 0) const;
  int find(const OvString& text, int start = 0) const { return find(text.kwszPtr(), start); }
  int findRev(WCHAR ch) const;
  int findOneOf(const WCHAR* chars) const;

  // count characters from start (-1: to the end); a start outside the text
  // gives the empty string, a count past the end stops at the end.
  OvString substr(int start, int count = -1) const;
  OvString mid(int start, int count = -1) const { return substr(start, count); }

  // printf-style formatting with the Windows rules (%s and %c wide, %hs, %S
  // and %hc narrow, %ld 32-bit, %lld and %I64d 64-bit). Replaces the
  // contents; a format that cannot be applied (null, malformed, %n) leaves
  // them unchanged.
  OvString& format(const WCHAR* format, ...);

  // UTF-8 copy, for diagnostics.
  std::string utf8() const;

 private:
  std::u16string mText;
};
