/*
 * Holds UTF-16 text and converts, formats, searches, trims and matches it. Positions count 16-bit
 * units from 0, searches give -1 for no match, and a null text pointer is taken as empty text.
 * Wildcard matching works in layers: matchWildcard splits a list at its commas, matchPattern takes
 * off a negation, matchCore walks the text and retries after a star, and matchElement and
 * matchClass consume one element at a time. The ANSI form lives in a separate buffer that ansi()
 * refills at each call.
 */
#include "sheetkit/strings/omstring.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <vector>

#include "win/errors.h"
#include "win/message.h"
#include "win/stringapi.h"
#include "win/system.h"
#include "win/wstring.h"

namespace {

constexpr int kFormatBuffer = 1024;

bool inSet(std::u16string_view set, WCHAR c) { return set.find(c) != std::u16string_view::npos; }

bool sameUnit(WCHAR a, WCHAR b, bool noCase) { return (noCase ? _wcsnicoll(&a, &b, 1) : _wcsncoll(&a, &b, 1)) == 0; }

// Collation of two runs of the same length, which hold no NUL.
bool sameRun(const WCHAR* a, const WCHAR* b, size_t count, bool noCase) {
  return (noCase ? _wcsnicoll(a, b, count) : _wcsncoll(a, b, count)) == 0;
}

// A character class at p ("[...]"): on a match both positions move past it.
bool matchClass(const WCHAR*& t, const WCHAR*& p, const WCHAR* pEnd, bool noCase) {
  // A ']' directly after "[" or "[~" is a member, as the class can close only after one: "[]a]"
  // takes ']' or 'a'. On false, t and p stay where they were.
  const WCHAR* q = p + 1;
  const bool negated = q < pEnd && *q == u'~';
  if (negated) ++q;
  int members = 0;
  WCHAR previous = 0;
  bool matched = false;
  for (;;) {
    if (q >= pEnd) return false;  // no closing bracket: never a match
    if (*q == u']' && members > 0) break;
    // A '-' makes a range only between two members; in "[-a]" and "[a-]" it stands for itself. For
    // "[a-c]" and 'b', the member 'a' fails first, then the range from previous to 'c' matches.
    // Ranges compare unit values, single members collate.
    if (*q == u'-' && members > 0 && q + 1 < pEnd && q[1] != u']') {
      matched = previous <= *t && *t <= q[1];
      previous = q[1];
      q += 2;
    } else {
      matched = sameUnit(*t, *q, noCase);
      previous = *q;
      ++q;
    }
    ++members;
    // One hit settles the class, but the closing bracket is still needed: p has to move past it,
    // and an open class matches nothing, negated or not.
    if (matched) {
      while (q < pEnd && *q != u']') ++q;
      if (q >= pEnd) return false;
      break;
    }
  }
  if (matched == negated) return false;
  ++t;
  p = q + 1;
  return true;
}

// One pattern element other than "*" against the text at t (not at its end).
bool matchElement(const WCHAR*& t, const WCHAR* tEnd, const WCHAR*& p, const WCHAR* pEnd, bool noCase) {
  // On false, p may already have moved past a backquote. matchCore copes with that, as it then
  // either gives up or resets both positions.
  switch (*p) {
    case u'?':
      break;
    case u'#':
      if (!iswdigit(*t)) return false;
      break;
    case u'@':
      if (!iswalpha(*t)) return false;
      break;
    case u'.':
      if (iswalnum(*t)) return false;
      break;
    case u' ': {
      // n spaces in the pattern take a run of at least n spaces.
      const WCHAR* q = p;
      while (q < pEnd && *q == u' ') ++q;
      const WCHAR* u = t;
      while (u < tEnd && *u == u' ') ++u;
      // The text's whole run is taken: one space in the pattern accepts three in the text, while
      // three in the pattern fail against two.
      if (u - t < q - p) return false;
      t = u;
      p = q;
      return true;
    }
    case u'`':
      if (p + 1 < pEnd) ++p;  // the next character, literally; a final backquote is itself
      if (!sameUnit(*t, *p, noCase)) return false;
      break;
    case u'[':
      return matchClass(t, p, pEnd, noCase);
    default:
      if (!sameUnit(*t, *p, noCase)) return false;
      break;
  }
  ++t;
  ++p;
  return true;
}

// The whole text against a pattern without negation. A star lets the rest of
// the pattern start at each later position in turn; only the last star needs
// to be tried again, as every other element consumes text in one way only.
// This gives the answers of trying each start recursively, without the
// recursion's depth or its cost on patterns with many stars.
bool matchCore(const WCHAR* t, const WCHAR* tEnd, const WCHAR* p, const WCHAR* pEnd, bool noCase) {
  // The retry point: "*bc" on "aXbc" starts the rest at 'a', then at 'X', then at 'b', where both
  // ends are reached. A later star overwrites both pointers.
  const WCHAR* restAfterStar = nullptr;
  const WCHAR* restStart = nullptr;
  for (;;) {
    if (p < pEnd && *p == u'*') {
      while (p < pEnd && *p == u'*') ++p;
      if (p == pEnd) return true;
      restAfterStar = p;
      restStart = t;
      continue;
    }
    if (t == tEnd) {
      if (p == pEnd) return true;
    } else if (p < pEnd && matchElement(t, tEnd, p, pEnd, noCase)) {
      continue;
    }
    // What follows a star needs at least one unit of text, so no start is left once the last unit
    // has been tried. Without an earlier star the first mismatch is final.
    if (restAfterStar == nullptr || tEnd - restStart <= 1) return false;
    t = ++restStart;
    p = restAfterStar;
  }
}

bool matchPattern(std::u16string_view text, const WCHAR* p, const WCHAR* pEnd, bool noCase) {
  if (p == pEnd) return text.empty();
  // '~' negates in first place only; a literal one there is written "`~". A lone "~" matches every
  // text but the empty one.
  const bool negated = *p == u'~';
  if (negated) ++p;
  return matchCore(text.data(), text.data() + text.size(), p, pEnd, noCase) != negated;
}

}  // namespace

OmString::OmString(const WCHAR* text) {
  if (text != nullptr) mText = text;
}

// The ANSI buffer is not copied, so each object owns its own and makes it on demand.
OmString::OmString(const OmString& other) : mText(other.mText) {}

OmString::~OmString() = default;

OmString OmString::of(std::u16string_view text) {
  OmString s;
  s.mText.assign(text);
  return s;
}

OmString& OmString::operator=(const WCHAR* text) {
  if (text == nullptr) {
    mText.clear();
  } else {
    // The new string is complete before the old one goes, so text may point into this object's own
    // characters.
    mText = std::u16string(text);
  }
  return *this;
}

OmString& OmString::operator=(const char* ansiText) {
  if (ansiText == nullptr) {
    mText.clear();
    return *this;
  }
  const int needed = MultiByteToWideChar(CP_ACP, 0, ansiText, -1, nullptr, 0);
  // A failed conversion keeps the old text, whereas null clears it. The size includes the
  // terminator, because the length passed is -1.
  if (needed <= 0 || needed == INT_MAX) return *this;
  std::vector<WCHAR> buffer(static_cast<size_t>(needed) + 1, 0);
  if (MultiByteToWideChar(CP_ACP, 0, ansiText, -1, buffer.data(), needed + 1) <= 0) return *this;
  mText = std::u16string(buffer.data());
  return *this;
}

OmString& OmString::operator=(const OmString& other) {
  if (this != &other) mText = std::u16string(other.view());
  return *this;
}

// Returns a buffer the object owns, or null on failure. Later changes of the text do not reach it,
// and the next call may overwrite or free it, so a caller must use or copy the result before then.
const char* OmString::ansi() {
  const size_t needed = mText.size() + 1;
  // Drops a buffer more than ten times too large: for 200 units needed is 201, and a buffer above
  // 2010 bytes goes. Texts of up to 127 units keep theirs.
  if (mAnsi && mText.size() > 127 && mAnsiSize > 10 * needed) {
    mAnsi.reset();
    mAnsiSize = 0;
  }
  if (!mAnsi) {
    // A first guess of two and a half bytes per unit: 10 units give 11 * 5 / 2 = 27 bytes. If that
    // is too small, the exact size is asked for below.
    mAnsiSize = needed * 5 / 2;
    mAnsi = std::make_unique<char[]>(mAnsiSize);
  }
  const int size = static_cast<int>(std::min<size_t>(mAnsiSize, INT_MAX));
  if (WideCharToMultiByte(CP_ACP, 0, mText.c_str(), -1, mAnsi.get(), size, nullptr, nullptr) > 0) return mAnsi.get();
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
  mAnsi.reset();
  mAnsiSize = 0;
  const int required = WideCharToMultiByte(CP_ACP, 0, mText.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (required <= 0 || required == INT_MAX) return nullptr;
  mAnsiSize = static_cast<size_t>(required) + 1;
  mAnsi = std::make_unique<char[]>(mAnsiSize);
  if (WideCharToMultiByte(CP_ACP, 0, mText.c_str(), -1, mAnsi.get(), required + 1, nullptr, nullptr) > 0)
    return mAnsi.get();
  return nullptr;
}

// The cast turns -1 into the largest unsigned value, which substr cuts to the end of the text;
// right and others pass -1 for "the rest".
OmString OmString::mid(int start, int count) const { return mid(start, static_cast<unsigned>(count)); }

OmString OmString::mid(int start, unsigned count) const {
  const std::u16string_view text = view();
  // A negative start counts as 0 and does not shorten count: mid(-2, 3) gives the first three
  // units.
  const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  if (count == 0 || from >= text.size()) return OmString();
  return of(text.substr(from, count));
}

OmString OmString::right(int count) const {
  // Taken in 64 bits so that a negative count cannot overflow; it puts start past the end, which
  // gives empty text. On 5 units, right(3) starts at 2 and right(9) at 0.
  const long long start = static_cast<long long>(view().size()) - count;
  if (start > INT_MAX) return OmString();
  return mid(static_cast<int>(std::max<long long>(start, 0)), -1);
}

OmString OmString::left(int count) const { return mid(0, count); }

void OmString::makeLower() {
  mText.resize(view().size());
  // The size passed has to include the terminator behind the last unit.
  _wcslwr_s(mText.data(), mText.size() + 1);
}

void OmString::makeUpper() {
  mText.resize(view().size());
  _wcsupr_s(mText.data(), mText.size() + 1);
}

void OmString::empty() { mText.clear(); }

bool OmString::isEmpty() const { return mText.empty(); }

void OmString::format(const WCHAR* formatText, ...) {
  WCHAR buffer[kFormatBuffer];
  int written = -1;
  if (formatText != nullptr) {
    va_list args;
    va_start(args, formatText);
    written = vswprintf_s(buffer, kFormatBuffer, formatText, args);
    va_end(args);
  }
  // A null format, a failure and an empty result all end as empty text. The old text is replaced
  // after formatting, so an argument may point into it.
  if (written >= 1) {
    mText.assign(buffer, static_cast<size_t>(written));
  } else {
    mText.clear();
  }
}

void OmString::formatMessage(const WCHAR* message, ...) {
  WCHAR* produced = nullptr;
  DWORD length = 0;
  if (message != nullptr) {
    va_list args;
    va_start(args, message);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system makes the buffer and writes its address into
    // produced, hence the cast; LocalFree must release it after the copy.
    length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, message, 0, 0,
                            reinterpret_cast<LPWSTR>(&produced), 0, &args);
    va_end(args);
  }
  if (length > 0 && produced != nullptr) {
    mText.assign(produced, length);
  } else {
    mText.clear();
  }
  if (produced != nullptr) LocalFree(produced);
}

void OmString::expandEnvironment() {
  WCHAR buffer[kFormatBuffer];
  const DWORD needed = ExpandEnvironmentStringsW(mText.c_str(), buffer, kFormatBuffer);
  // The call returns the size needed, terminator included. If that exceeds the buffer, or is 0 for
  // a failure, the text stays unexpanded.
  if (needed >= 1 && needed <= kFormatBuffer) mText = std::u16string(buffer);
}

int OmString::length() const { return static_cast<int>(mText.size()); }

int OmString::reverseFind(const WCHAR* substring, int start) const { return reverseFind(OmString(substring), start); }

int OmString::reverseFind(const OmString& substring, int start) const {
  const std::u16string_view text = view(), sub = substring.view();
  const int length = static_cast<int>(text.size());
  if (start < 0) return -1;
  if (sub.empty()) return std::min(start, length);
  if (sub.size() > text.size()) return -1;
  // This unsigned difference would wrap if the sizes had not been compared above. In "abcabc", a
  // search for "abc" from 10 begins at 3 and goes down.
  const size_t last = std::min(static_cast<size_t>(start), text.size() - sub.size());
  const size_t found = text.rfind(sub, last);
  return found == std::u16string_view::npos ? -1 : static_cast<int>(found);
}

int OmString::find(const OmString& substring, int start) const {
  const std::u16string_view text = view(), sub = substring.view();
  const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  // An empty substring is found at start itself; past the end the result is -1, whereas
  // reverseFind moves such a start back to the end.
  if (sub.empty()) return from <= text.size() ? static_cast<int>(from) : -1;
  if (from >= text.size()) return -1;
  const size_t found = text.find(sub, from);
  return found == std::u16string_view::npos ? -1 : static_cast<int>(found);
}

int OmString::find(const WCHAR* substring, int start) const { return find(OmString(substring), start); }

int OmString::compareNoCase(const OmString& other) const { return _wcsicmp(mText.c_str(), other.mText.c_str()); }

int OmString::collateNoCase(const OmString& other) const { return _wcsicoll(mText.c_str(), other.mText.c_str()); }

int OmString::collate(const OmString& other) const { return wcscoll(mText.c_str(), other.mText.c_str()); }

int OmString::compare(const OmString& other) const { return compare(other.mText.c_str()); }

int OmString::compare(const WCHAR* other) const {
  const int result = wcscmp(mText.c_str(), other != nullptr ? other : u"");
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void OmString::replace(const OmString& from, const OmString& to, bool noCase, int maxCount) {
  const std::u16string_view text = view(), f = from.view(), r = to.view();
  if (f.empty()) return;
  std::u16string result;
  int replaced = 0;
  size_t i = 0;
  // Builds a new string from the old one, so inserted text is not searched again: "a" to "aa" in
  // "ab" gives "aab". from or to may be this object, since mText is replaced last.
  while (i + f.size() <= text.size()) {
    const bool hit =
        (noCase ? _wcsnicmp(text.data() + i, f.data(), f.size()) : wcsncmp(text.data() + i, f.data(), f.size())) == 0;
    if (!hit) {
      result += text[i++];
      continue;
    }
    result += r;
    i += f.size();
    // A maxCount of zero or less sets no limit.
    if (maxCount > 0 && ++replaced >= maxCount) break;
  }
  result += text.substr(i);
  mText = std::move(result);
}

OmString OmString::trimRight(OmString text, bool noCase) const {
  const std::u16string_view t = text.view();
  std::u16string_view rest = view();
  // Removing an empty text would not shorten rest, and the loop would not end.
  if (t.empty()) return *this;
  while (rest.size() >= t.size() && sameRun(rest.data() + rest.size() - t.size(), t.data(), t.size(), noCase))
    rest.remove_suffix(t.size());
  return of(rest);
}

OmString OmString::trimLeft(OmString text, bool noCase) const {
  const std::u16string_view t = text.view();
  if (t.empty()) return *this;
  if (!noCase) {
    const int first = findFirstNotOf(text);
    return first < 0 ? OmString() : mid(first, -1);
  }
  std::u16string_view rest = view();
  while (rest.size() >= t.size() && sameRun(rest.data(), t.data(), t.size(), true)) rest.remove_prefix(t.size());
  return of(rest);
}

OmString OmString::trim(OmString text, bool noCase) const { return trimLeft(text, noCase).trimRight(text, noCase); }

OmString OmString::trimRightChars(OmString set) const {
  std::u16string_view rest = view();
  while (!rest.empty() && inSet(set.view(), rest.back())) rest.remove_suffix(1);
  return of(rest);
}

OmString OmString::trimLeftChars(OmString set) const {
  std::u16string_view rest = view();
  while (!rest.empty() && inSet(set.view(), rest.front())) rest.remove_prefix(1);
  return of(rest);
}

OmString OmString::trimChars(OmString set) const { return trimLeftChars(set).trimRightChars(set); }

int OmString::findOneOf(OmString set) const { return findFirstOf(set); }

int OmString::findLastNotOf(const OmString& set) const {
  const std::u16string_view text = view();
  // The index is tested before it is decremented, so the unsigned value ends the loop at 0 and
  // does not wrap into an access.
  for (size_t i = text.size(); i-- > 0;) {
    if (!inSet(set.view(), text[i])) return static_cast<int>(i);
  }
  return -1;
}

int OmString::findFirstNotOf(const OmString& set) const {
  const std::u16string_view text = view();
  for (size_t i = 0; i < text.size(); ++i) {
    if (!inSet(set.view(), text[i])) return static_cast<int>(i);
  }
  return -1;
}

int OmString::findLastOf(const OmString& set) const {
  const std::u16string_view text = view();
  for (size_t i = text.size(); i-- > 0;) {
    if (inSet(set.view(), text[i])) return static_cast<int>(i);
  }
  return -1;
}

int OmString::findFirstOf(const OmString& set) const {
  const std::u16string_view text = view();
  for (size_t i = 0; i < text.size(); ++i) {
    if (inSet(set.view(), text[i])) return static_cast<int>(i);
  }
  return -1;
}

OmString& OmString::append(const OmString& other) {
  mText += other.mText;
  return *this;
}

OmString OmString::concat(const OmString& other) const {
  OmString result(*this);
  result.append(other);
  return result;
}

OmString& OmString::append(const WCHAR* other) {
  if (other != nullptr) mText += other;
  return *this;
}

bool OmString::matchWildcard(const OmString& patterns, bool noCase, bool singlePattern) const {
  const std::u16string_view text = view(), all = patterns.view();
  const WCHAR* p = all.data();
  const WCHAR* end = p + all.size();
  if (singlePattern) return matchPattern(text, p, end, noCase);
  // A comma after an odd number of backquotes belongs to the pattern.
  const WCHAR* start = p;
  int backquotes = 0;
  for (const WCHAR* q = p;; ++q) {
    // q also visits end, so the last pattern is tried too. "a`,b,c" splits into "a`,b" and "c",
    // while after two backquotes a comma splits again. Brackets do not protect a comma. An empty
    // entry, as in "a,", matches only empty text.
    if (q == end || (*q == u',' && backquotes % 2 == 0)) {
      if (matchPattern(text, start, q, noCase)) return true;
      if (q == end) return false;
      start = q + 1;
      backquotes = 0;
      continue;
    }
    backquotes = *q == u'`' ? backquotes + 1 : 0;
  }
}

OmString OmString::splitFirst(const OmString& separator) {
  if (mText.empty()) return OmString();
  const int at = separator.isEmpty() ? -1 : find(separator, 0);
  if (at < 0) {
    // An empty separator is found nowhere, so a walk over a list ends.
    OmString all = of(view());
    mText.clear();
    return all;
  }
  OmString before = left(at);
  // From "a;b;c" with ";" this keeps "b;c" and returns "a", which was copied before the text is
  // replaced here.
  mText = mid(at + separator.length(), -1).mText;
  return before;
}

bool OmString::startsWith(const OmString& prefix, bool noCase) const {
  const OmString head = left(prefix.length());
  // Equality is by the locale's collation, not unit by unit; an empty prefix fits every text.
  return (noCase ? head.collateNoCase(prefix) : head.collate(prefix)) == 0;
}

bool OmString::endsWith(const OmString& suffix, bool noCase) const {
  // If the suffix is longer than the text, right gives the whole text for the comparison.
  const OmString tail = right(suffix.length());
  return (noCase ? tail.collateNoCase(suffix) : tail.collate(suffix)) == 0;
}
