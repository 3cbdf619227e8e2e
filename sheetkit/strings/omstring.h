// OmString: the wide-string value class of the sheet-set components. It holds
// UTF-16 text (WCHAR), counts lengths and indexes in code units as 32-bit
// signed integers (-1: nothing found) and keeps, on demand, a copy of the
// text in the ANSI code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

class OmString {
 public:
  OmString() = default;
  OmString(const WCHAR* text);  // NOLINT: converts like the platform's strings; null gives the empty string
  // Copies the text only; the new string has no ANSI copy.
  OmString(const OmString& other);

  // A null pointer empties the string.
  OmString& operator=(const WCHAR* text);
  // Text in the ANSI code page; null empties the string. When the
  // conversion yields nothing the string keeps its text.
  OmString& operator=(const char* ansiText);
  // The other's text up to its first NUL.
  OmString& operator=(const OmString& other);

  // The text in the ANSI code page, NUL-terminated, owned by this string and
  // valid until the next call or the string's end; null when the conversion
  // fails.
  const char* ansi();

  // The text, always NUL-terminated.
  const WCHAR* c_str() const { return mText.c_str(); }
  const std::u16string& str() const { return mText; }

  virtual ~OmString();

  // Substrings. A negative start counts as 0; the count is taken as an
  // unsigned number, so -1 means: up to the end.
  virtual OmString mid(int start, int count) const;
  virtual OmString mid(int start, unsigned count) const;
  virtual OmString right(int count) const;
  virtual OmString left(int count) const;

  virtual void makeLower();
  virtual void makeUpper();
  // Sets the text to the empty string.
  virtual void empty();
  virtual bool isEmpty() const;

  // printf-style formatting (the platform's wide rules) into 1024 code units;
  // a failure or a result that does not fit empties the string.
  virtual void format(const WCHAR* formatText, ...);
  // FormatMessageW with inserts %1, %2, ... from the arguments.
  virtual void formatMessage(const WCHAR* message, ...);
  // %NAME% replaced by the environment variable's value; an expansion that
  // fails or needs more than 1024 code units leaves the text as it is.
  virtual void expandEnvironment();
  virtual int length() const;

  // Last occurrence that begins at or before start; first at or after start.
  virtual int reverseFind(const WCHAR* substring, int start) const;
  virtual int reverseFind(const OmString& substring, int start) const;
  virtual int find(const OmString& substring, int start) const;
  virtual int find(const WCHAR* substring, int start) const;

  // Comparisons: below, equal to or above zero. Case folding and collation
  // are the platform's fixed, locale-independent ones.
  virtual int compareNoCase(const OmString& other) const;
  virtual int collateNoCase(const OmString& other) const;
  virtual int collate(const OmString& other) const;
  // Ordinal, code unit by code unit: -1, 0 or 1.
  virtual int compare(const OmString& other) const;
  virtual int compare(const WCHAR* other) const;

  // Replaces at most maxCount occurrences (0: all) of from by to, from left to
  // right; replaced text is not searched again. An empty from changes nothing.
  virtual void replace(const OmString& from, const OmString& to, bool noCase, int maxCount);

  // Trimming by a text (repeated occurrences of it at the end or start; see
  // trimLeft for the form without noCase) and by a set of code units.
  virtual OmString trimRight(OmString text, bool noCase) const;
  // With noCase, repeated leading occurrences of the text; without, every
  // leading code unit that occurs anywhere in the text.
  virtual OmString trimLeft(OmString text, bool noCase) const;
  virtual OmString trim(OmString text, bool noCase) const;
  virtual OmString trimRightChars(OmString set) const;
  virtual OmString trimLeftChars(OmString set) const;
  virtual OmString trimChars(OmString set) const;

  // Searching for code units of a set; -1 when there is none.
  virtual int findOneOf(OmString set) const;
  virtual int findLastNotOf(const OmString& set) const;
  virtual int findFirstNotOf(const OmString& set) const;
  virtual int findLastOf(const OmString& set) const;
  virtual int findFirstOf(const OmString& set) const;

  virtual OmString& append(const OmString& other);
  virtual OmString concat(const OmString& other) const;
  virtual OmString& append(const WCHAR* other);

  // Wildcard matching of the whole text: a comma-separated list of patterns
  // (a comma after an odd number of backquotes belongs to the pattern) unless
  // singlePattern; a leading "~" negates a pattern. "?" any character, "#" a
  // digit, "@" a letter, "." a character that is neither, "*" any run, a run
  // of n spaces at least n spaces, "`" takes the next character literally,
  // "[...]" a class with ranges ("[a-c]") and negation ("[~a-c]").
  virtual bool matchWildcard(const OmString& patterns, bool noCase, bool singlePattern) const;

  // The text before the first separator; this string keeps the text after
  // it (all of it is returned, and this string emptied, when there is none).
  virtual OmString splitFirst(const OmString& separator);

  virtual bool startsWith(const OmString& prefix, bool noCase) const;
  virtual bool endsWith(const OmString& suffix, bool noCase) const;

 private:
  static OmString of(std::u16string_view text);
  // The text up to its first NUL.
  std::u16string_view view() const { return std::u16string_view(mText.c_str()); }

  std::u16string mText;
  std::unique_ptr<char[]> mAnsi;  // the ANSI copy, or null
  size_t mAnsiSize = 0;           // its size in bytes
};
