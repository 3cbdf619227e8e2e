// The wide C runtime helpers, checked against the Windows C runtime's answers.
// The header comes first on purpose: the C library's wchar_t functions and
// std::'s string conversions must stay usable beside the WCHAR overloads.
#include "win/wstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "win/stringapi.h"

namespace {

// Being non-zero, the marker tells a cell that was zeroed from one that was left alone, which the
// wcsncpy padding checks depend on.
constexpr WCHAR kFill = u'#';

// A buffer pre-filled with a marker, so that writes past the terminator show.
struct Buffer {
  // The start text may hold at most 15 units: the terminator goes to data[start.size()] and data
  // has 16 cells, with no check here.
  explicit Buffer(const std::u16string& start = u"") {
    for (auto& c : data) c = kFill;
    for (size_t i = 0; i < start.size(); ++i) data[i] = start[i];
    data[start.size()] = 0;
  }
  // Reads up to the first zero, so data must still hold a terminator. Cells behind it stay out of
  // the result and have to be compared through data directly.
  std::u16string text() const { return std::u16string(data); }
  WCHAR data[16];
};

}  // namespace

// The literal's type selects the function: L"" text goes to the wchar_t versions and u"" text to
// the WCHAR overloads. The test fails to compile if the header hides either set or makes a call
// ambiguous.
TEST(WStringHeader, CLibraryWideFunctionsStayUsableBesideTheOverloads) {
  EXPECT_EQ(std::wcslen(L"abc"), 3u);
  EXPECT_EQ(wcslen(u"abcd"), 4u);
  EXPECT_EQ(std::stol(std::wstring(L"42")), 42);
  EXPECT_EQ(std::towupper(L'a'), static_cast<wint_t>(L'A'));
  EXPECT_EQ(towupper(u'a'), u'A');
  EXPECT_EQ(std::wcstol(L"-7", nullptr, 10), -7L);
}

// The size counts the terminator: "abc" needs 4 cells, so size 4 succeeds and size 3 gives ERANGE.
// A failed copy leaves an empty string, not the old text or a cut one.
TEST(WStringCopy, SecureCopyFollowsWindowsBufferRules) {
  struct Case {
    size_t size;
    const WCHAR* src;
    errno_t result;
    std::u16string dest;
  } cases[] = {
      {8, u"abc", 0, u"abc"}, {4, u"abc", 0, u"abc"}, {3, u"abc", ERANGE, u""},
      {1, u"", 0, u""},       {1, u"a", ERANGE, u""}, {8, nullptr, EINVAL, u""},
  };
  for (const Case& c : cases) {
    Buffer b(u"old");
    // errno is cleared so that one comparison serves all rows: a success must leave it at 0, and a
    // failure must set it to the code that is returned.
    errno = 0;
    EXPECT_EQ(wcscpy_s(b.data, c.size, c.src), c.result) << c.size;
    EXPECT_EQ(errno, c.result) << c.size;
    EXPECT_EQ(b.text(), c.dest) << c.size;
  }
  // With size 0 not even the first cell may be written, so "old" has to survive, unlike in the
  // failures above.
  Buffer b(u"old");
  EXPECT_EQ(wcscpy_s(b.data, 0, u"x"), EINVAL);
  EXPECT_EQ(b.text(), u"old");
  EXPECT_EQ(wcscpy_s(nullptr, 4, u"x"), EINVAL);
}

// A count of 2 into size 3 fits exactly with its terminator, while a count of 3 would need 4 cells
// and gives ERANGE. _TRUNCATE instead keeps the size - 1 units that fit, here "abc" of "abcdef" in
// 4 cells, and reports STRUNCATE. A count beyond the source's end stops at its terminator, and a
// null source is accepted when the count is 0.
TEST(WStringCopy, CountedSecureCopyTruncatesOnlyWhenAsked) {
  struct Case {
    size_t size;
    const WCHAR* src;
    size_t count;
    errno_t result;
    std::u16string dest;
  } cases[] = {
      {8, u"abcdef", 2, 0, u"ab"},
      {3, u"abcdef", 2, 0, u"ab"},
      {3, u"abcdef", 3, ERANGE, u""},
      {8, u"abc", 10, 0, u"abc"},
      {4, u"abcdef", _TRUNCATE, STRUNCATE, u"abc"},
      {4, u"abc", _TRUNCATE, 0, u"abc"},
      {8, u"abc", 0, 0, u""},
      {8, nullptr, 0, 0, u""},
      {8, nullptr, 2, EINVAL, u""},
  };
  for (const Case& c : cases) {
    Buffer b(u"old");
    EXPECT_EQ(wcsncpy_s(b.data, c.size, c.src, c.count), c.result) << c.size << " " << c.count;
    EXPECT_EQ(b.text(), c.dest) << c.size << " " << c.count;
  }
  // No destination, no size and nothing to copy is a valid no-op; asking for one unit turns the
  // same destination into an error.
  EXPECT_EQ(wcsncpy_s(nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(wcsncpy_s(nullptr, 0, u"a", 1), EINVAL);
}

// The size covers the old text, the new text and one terminator: "ab" and "cd" need 2 + 2 + 1 = 5
// cells, so 4 gives ERANGE. In the row of size 3 the terminator of "abc" lies at index 3, outside
// the size, so the destination counts as unterminated and gives EINVAL although nothing would be
// appended.
TEST(WStringCopy, SecureConcatenationEmptiesTheDestinationWhenItCannotFit) {
  struct Case {
    size_t size;
    std::u16string start;
    const WCHAR* src;
    errno_t result;
    std::u16string dest;
  } cases[] = {
      {8, u"ab", u"cd", 0, u"abcd"}, {5, u"ab", u"cd", 0, u"abcd"},    {4, u"ab", u"cd", ERANGE, u""},
      {3, u"abc", u"", EINVAL, u""}, {8, u"ab", nullptr, EINVAL, u""},
  };
  for (const Case& c : cases) {
    Buffer b(c.start);
    errno = 0;
    EXPECT_EQ(wcscat_s(b.data, c.size, c.src), c.result) << c.size;
    EXPECT_EQ(errno, c.result) << c.size;
    EXPECT_EQ(b.text(), c.dest) << c.size;
  }
}

TEST(WStringCopy, ArrayFormsTakeTheSizeFromTheArray) {
  WCHAR small[4];
  EXPECT_EQ(wcscpy_s(small, u"abc"), 0);
  EXPECT_EQ(std::u16string(small), u"abc");
  // Appending needs 5 cells and the array has 4. The failure empties the array, so the truncating
  // copy below starts from an empty string.
  EXPECT_EQ(wcscat_s(small, u"d"), ERANGE);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(wcsncpy_s(small, u"abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(small), u"abc");
}

TEST(WStringCopy, PlainFunctionsCopyPadAndAppend) {
  Buffer b;
  EXPECT_EQ(wcscpy(b.data, u"ab"), b.data);
  EXPECT_EQ(wcscat(b.data, u"cd"), b.data);
  // The count limits the units taken from the source, here "ef"; the terminator is written in
  // addition to them.
  EXPECT_EQ(wcsncat(b.data, u"efgh", 2), b.data);
  EXPECT_EQ(b.text(), u"abcdef");
  EXPECT_EQ(wcslen(b.data), 6u);
  EXPECT_EQ(wcsnlen(b.data, 3), 3u);
  EXPECT_EQ(wcsnlen(b.data, 10), 6u);

  Buffer padded;
  wcsncpy(padded.data, u"xy", 5);
  // The explicit length of 6 carries the comparison past the zeros: "xy" is padded with three
  // zeros to the count of 5, and the sixth cell must still hold the marker.
  EXPECT_EQ(std::u16string(padded.data, 6), (std::u16string{u'x', u'y', 0, 0, 0, kFill}));
  // A source as long as the count or longer gets no terminator. The zero expected at index 3 is
  // left from the padding call above, so the order of the two calls matters.
  wcsncpy(padded.data, u"abcdef", 3);
  EXPECT_EQ(std::u16string(padded.data, 4), (std::u16string{u'a', u'b', u'c', 0}));
}

TEST(WStringCopy, DuplicatesAreHeapCopies) {
  WCHAR* w = _wcsdup(u"héllo");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::u16string(w), u"héllo");
  // The copy belongs to the caller and is released with the C library's free, not with delete.
  std::free(w);
  char* n = _strdup("text");
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n, "text");
  std::free(n);
  EXPECT_EQ(_wcsdup(nullptr), nullptr);
  EXPECT_EQ(_strdup(nullptr), nullptr);
}

namespace {
// Comparison results are reduced to -1, 0 or 1, because callers may rely on the sign but not on
// the size of the number.
int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

// '_' is 0x5F, between 'A' (0x41) and 'a' (0x61). It therefore sorts after "A" exactly, but before
// it once 'A' is folded to 'a'; folding to upper case would reverse that. 'Ÿ' (0x178) lies outside
// Latin-1 yet folds to 'ÿ' (0xFF). 'ß' is compared as the single unit 0xDF and not expanded to
// "ss", so "Straße" stays greater than "STRASSE".
TEST(WStringCompare, OrdinalAndCaseFoldedOrder) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int exact;
    int noCase;
  } cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abd", -1, -1},
      {u"ABC", u"abc", -1, 0},
      {u"a", u"ab", -1, -1},
      {u"", u"", 0, 0},
      {u"b", u"A", 1, 1},
      {u"é", u"É", 1, 0},
      {u"Ÿ", u"ÿ", 1, 0},
      {u"_", u"a", -1, -1},
      {u"_", u"A", 1, -1},
      {u"Straße", u"STRASSE", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.a, c.a + wcslen(c.a)));
    EXPECT_EQ(sign(wcscmp(c.a, c.b)), c.exact);
    EXPECT_EQ(sign(wcscoll(c.a, c.b)), c.exact);
    EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.noCase);
    EXPECT_EQ(sign(_wcsicoll(c.a, c.b)), c.noCase);
    // Swapping the arguments must flip the sign, or sorting with these functions would be
    // inconsistent.
    EXPECT_EQ(sign(wcscmp(c.b, c.a)), -c.exact);
    EXPECT_EQ(sign(_wcsicmp(c.b, c.a)), -c.noCase);
  }
}

// "abcX" and "abcY" are equal for 3 units and differ at the fourth. A count past the shorter text
// is harmless: "ab" ends at its terminator, and 0 sorts before 'c'. A count of 0 compares nothing
// and gives equality.
TEST(WStringCompare, CountedFormsStopAfterCount) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    size_t count;
    int exact;
    int noCase;
  } cases[] = {
      {u"abcX", u"abcY", 3, 0, 0}, {u"abcX", u"abcY", 4, -1, -1}, {u"ÉCOLE", u"école", 5, -1, 0},
      {u"ab", u"abc", 5, -1, -1},  {u"x", u"y", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(wcsncmp(c.a, c.b, c.count)), c.exact) << c.count;
    EXPECT_EQ(sign(_wcsncoll(c.a, c.b, c.count)), c.exact) << c.count;
    EXPECT_EQ(sign(_wcsnicmp(c.a, c.b, c.count)), c.noCase) << c.count;
    EXPECT_EQ(sign(_wcsnicoll(c.a, c.b, c.count)), c.noCase) << c.count;
  }
}

TEST(WStringSearch, FindsCharactersSubstringsAndSpans) {
  // Positions used below: backslashes at 1 and 3, 'c' at 4, the dot at 5 and the terminator at 9.
  const WCHAR* s = u"a\\b\\c.txt";
  EXPECT_EQ(wcschr(s, u'\\'), s + 1);
  EXPECT_EQ(wcsrchr(s, u'\\'), s + 3);
  EXPECT_EQ(wcschr(s, u'z'), nullptr);
  EXPECT_EQ(wcsrchr(s, u'z'), nullptr);
  // The terminator counts as part of the text here, so searching for 0 yields its address and not
  // null.
  EXPECT_EQ(wcschr(s, 0), s + 9);
  EXPECT_EQ(wcsstr(s, u"c.t"), s + 4);
  EXPECT_EQ(wcsstr(s, u"c.tx!"), nullptr);
  EXPECT_EQ(wcsstr(s, u""), s);
  // The earliest match in the text wins, not the first unit of the set: the dot is listed first,
  // but the backslash at 1 comes before it.
  EXPECT_EQ(wcspbrk(s, u".\\"), s + 1);
  EXPECT_EQ(wcspbrk(s, u"!?"), nullptr);
  EXPECT_EQ(wcscspn(s, u"."), 5u);
  EXPECT_EQ(wcscspn(s, u"!"), 9u);
  EXPECT_EQ(wcsspn(s, u"a\\b"), 4u);
  EXPECT_EQ(wcsspn(s, u""), 0u);

  WCHAR m[] = u"xyz";
  // A writable array gives a writable pointer back, so the match can be changed in place without a
  // cast.
  WCHAR* found = wcschr(m, u'y');
  ASSERT_NE(found, nullptr);
  *found = u'Y';
  EXPECT_EQ(std::u16string(m), u"xYz");
}

TEST(WStringSearch, TokensSkipRunsOfDelimiters) {
  // The tokenizer writes terminators into the text, so it needs a writable array. The leading ";;"
  // and the two spaces count as one separator each, and the final ';' yields no empty token.
  WCHAR text[] = u";;Arial; Bold  Italic;";
  WCHAR* context = nullptr;
  std::u16string tokens;
  for (WCHAR* t = wcstok_s(text, u"; ", &context); t; t = wcstok_s(nullptr, u"; ", &context))
    tokens += std::u16string(t) + u"|";
  EXPECT_EQ(tokens, u"Arial|Bold|Italic|");

  WCHAR two[] = u"Tahoma;8";
  context = nullptr;
  EXPECT_EQ(std::u16string(wcstok_s(two, u";", &context)), u"Tahoma");
  // The delimiters may change between calls. The position is kept in context, so the second call
  // resumes after the ';' and reads "8" up to the end of the text.
  EXPECT_EQ(std::u16string(wcstok_s(nullptr, u" ", &context)), u"8");
  EXPECT_EQ(wcstok_s(nullptr, u" ", &context), nullptr);

  errno = 0;
  // A null text means "continue", and a null context leaves nothing to continue from, so the call
  // is an error and not just the end of the tokens.
  context = nullptr;
  EXPECT_EQ(wcstok_s(nullptr, u";", &context), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(wcstok_s(two, nullptr, &context), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(wcstok_s(two, u";", nullptr), nullptr);
}

TEST(WStringCase, InPlaceCaseUsesLatin1Rules) {
  WCHAR text[] = u"Größe ÿ €1";
  // The text has 10 units and its terminator makes 11, the smallest size accepted. 'ß' has no
  // single-unit upper case within these rules and stays, while 'ÿ' becomes 'Ÿ', outside Latin-1;
  // the text keeps its length either way.
  EXPECT_EQ(_wcsupr_s(text, 11), 0);
  EXPECT_EQ(std::u16string(text), u"GRÖßE Ÿ €1");
  EXPECT_EQ(_wcslwr_s(text), 0);
  EXPECT_EQ(std::u16string(text), u"größe ÿ €1");

  // wcsnlen finds no terminator and returns the size itself, which mapInPlace takes as an error:
  // it empties the text before mapping a single unit.
  WCHAR unterminated[3] = {u'a', u'b', u'c'};
  errno = 0;
  EXPECT_EQ(_wcsupr_s(unterminated, 3), EINVAL);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(unterminated[0], 0);
  EXPECT_EQ(_wcslwr_s(nullptr, 4), EINVAL);
}

// '×' (0xD7) sits in the middle of the accented letters and has to be excluded from them. '²' is
// not a digit, since iswdigit accepts '0' to '9' alone, and 0xA0, the no-break space, counts as
// white space.
TEST(WStringCase, CharacterClassesAndCaseOfSingleCodeUnits) {
  struct Case {
    WCHAR c;
    WCHAR upper;
    WCHAR lower;
    bool space;
    bool digit;
    bool alpha;
  } cases[] = {
      {u'a', u'A', u'a', false, false, true},    {u'Z', u'Z', u'z', false, false, true},
      {u'5', u'5', u'5', false, true, false},    {u' ', u' ', u' ', true, false, false},
      {u'\t', u'\t', u'\t', true, false, false}, {u'\r', u'\r', u'\r', true, false, false},
      {0xA0, 0xA0, 0xA0, true, false, false},    {u'é', u'É', u'é', false, false, true},
      {u'Ø', u'Ø', u'ø', false, false, true},    {u'ÿ', u'Ÿ', u'ÿ', false, false, true},
      {u'ß', u'ß', u'ß', false, false, true},    {u'×', u'×', u'×', false, false, false},
      {u'_', u'_', u'_', false, false, false},   {u'.', u'.', u'.', false, false, false},
      {u'²', u'²', u'²', false, false, false},   {0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(towupper(c.c), c.upper);
    EXPECT_EQ(towlower(c.c), c.lower);
    // The class functions promise zero or non-zero, so their results are turned into bool before
    // they are compared.
    EXPECT_EQ(iswspace(c.c) != 0, c.space);
    EXPECT_EQ(iswdigit(c.c) != 0, c.digit);
    EXPECT_EQ(iswalpha(c.c) != 0, c.alpha);
    EXPECT_EQ(iswalnum(c.c) != 0, c.alpha || c.digit);
  }
}

// A "0x" prefix counts only if a hex digit follows, so "0x" in base 16 reads the "0" and ends at
// 1. In base 0 "019" is octal and stops at the 9, giving 1. "zz" in base 36 is 35 * 36 + 35 =
// 1295. "  -" has no digits, so the end goes back to the start of the text, before the spaces.
// Digits are consumed even after an overflow, hence the end of 23 for the longest row.
TEST(WStringNumber, IntegersParseWithSignsBasesAndClamping) {
  struct Case {
    const WCHAR* text;
    int base;
    LONG value;
    ptrdiff_t end;
    int error;
  } cases[] = {
      {u"42", 10, 42, 2, 0},
      {u"  -17xyz", 10, -17, 5, 0},
      {u"+8", 10, 8, 2, 0},
      {u"0x1A", 16, 26, 4, 0},
      {u"0x1A", 0, 26, 4, 0},
      {u"0X1a", 0, 26, 4, 0},
      {u"012", 0, 10, 3, 0},
      {u"019", 0, 1, 2, 0},
      {u"0x", 16, 0, 1, 0},
      {u"zz", 36, 1295, 2, 0},
      {u"1010", 2, 10, 4, 0},
      {u"2147483647", 10, INT32_MAX, 10, 0},
      {u"2147483648", 10, INT32_MAX, 10, ERANGE},
      {u"-2147483648", 10, INT32_MIN, 11, 0},
      {u"-2147483649", 10, INT32_MIN, 11, ERANGE},
      {u"99999999999999999999999", 10, INT32_MAX, 23, ERANGE},
      {u"abc", 10, 0, 0, 0},
      {u"  -", 10, 0, 0, 0},
      {u"", 10, 0, 0, 0},
      {u"12", 1, 0, 0, EINVAL},
      {u"12", 37, 0, 0, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.text, c.text + wcslen(c.text)) + L" base " + std::to_wstring(c.base));
    WCHAR* end = nullptr;
    errno = 0;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
    EXPECT_EQ(end - c.text, c.end);
    EXPECT_EQ(errno, c.error);
  }
}

TEST(WStringNumber, UnsignedAndSixtyFourBitParsing) {
  WCHAR* end = nullptr;
  errno = 0;
  // The magnitude 1 is negated in 32 bits, which gives 0xFFFFFFFF without ERANGE; only a magnitude
  // above 32 bits is out of range.
  EXPECT_EQ(wcstoul(u"-1", &end, 10), 0xFFFFFFFFu);
  EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(errno, ERANGE);
  // Successful calls do not clear errno, so it is reset here, and the check for 0 further down
  // then covers the three calls in between.
  errno = 0;
  EXPECT_EQ(wcstoul(u"ffffffff", nullptr, 16), 0xFFFFFFFFu);
  // The negative limit is one larger than the positive one: 9223372036854775808 is accepted after
  // a '-' and clamped without it.
  EXPECT_EQ(wcstoll(u"-9223372036854775808", nullptr, 10), INT64_MIN);
  EXPECT_EQ(wcstoll(u"9223372036854775807", nullptr, 10), INT64_MAX);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(wcstoll(u"9223372036854775808", nullptr, 10), INT64_MAX);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(wcstoll(u"-0x7fffffffffffffff", &end, 0), -INT64_MAX);
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(errno, 0);
}

// The base is fixed at 10, so "0x10" reads as 0 and stops at the 'x'. 3000000000 is clamped for
// the 32-bit forms but fits the 64-bit one.
TEST(WStringNumber, ShortFormsReadDecimalAndClampToTheirType) {
  struct Case {
    const WCHAR* text;
    int i;
    LONGLONG i64;
  } cases[] = {
      {u"123abc", 123, 123},
      {u" -45", -45, -45},
      {u"x1", 0, 0},
      {u"0x10", 0, 0},
      {u"3000000000", INT_MAX, 3000000000LL},
      {u"-3000000000", INT_MIN, -3000000000LL},
      {u"99999999999999999999", INT_MAX, INT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_wtoi(c.text), c.i) << c.i;
    EXPECT_EQ(_wtol(c.text), c.i) << c.i;
    EXPECT_EQ(_wtoi64(c.text), c.i64) << c.i64;
  }
  errno = 0;
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(errno, EINVAL);
}

// The end counts from the start of the text, skipped spaces included: "  -0.25" ends at 2 + 5 = 7.
// "1,5" stops at the comma, and "+7é" at the 'é', where the narrow ASCII copy ends. "0x1p4" is 1 *
// 2^4 = 16. The values are exactly representable in binary, so plain equality is enough.
TEST(WStringNumber, FloatingPointUsesTheDotWhateverTheLocale) {
  struct Case {
    const WCHAR* text;
    double value;
    ptrdiff_t end;
  } cases[] = {
      {u"1.5e3x", 1500.0, 5}, {u"  -0.25", -0.25, 7}, {u"1,5", 1.0, 1}, {u".5", 0.5, 2},
      {u"0x1p4", 16.0, 5},    {u"abc", 0.0, 0},       {u"+7é", 7.0, 2}, {u"", 0.0, 0},
  };
  for (const Case& c : cases) {
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstod(c.text, &end), c.value) << c.value;
    EXPECT_EQ(end - c.text, c.end) << c.value;
    EXPECT_EQ(_wtof(c.text), c.value) << c.value;
  }
  EXPECT_TRUE(std::isinf(wcstod(u"inf", nullptr)));
  errno = 0;
  EXPECT_EQ(wcstod(u"1e999", nullptr), HUGE_VAL);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(_wtof(nullptr), 0.0);
  EXPECT_EQ(errno, EINVAL);
}

// The minus sign belongs to radix 10 alone; in radix 16, -1 is written as its 32 bits, "ffffffff".
// The size includes sign and terminator: 12345 needs 6 cells and -5 needs 3. INT_MIN has no
// positive int, so its magnitude is formed in unsigned arithmetic.
TEST(WStringNumber, IntegersToTextFollowSizeAndRadixRules) {
  struct Case {
    int value;
    size_t size;
    int radix;
    errno_t result;
    std::u16string text;
  } cases[] = {
      {-123, 16, 10, 0, u"-123"},
      {0, 16, 10, 0, u"0"},
      {255, 16, 2, 0, u"11111111"},
      {-1, 16, 16, 0, u"ffffffff"},
      {35, 16, 36, 0, u"z"},
      {12345, 6, 10, 0, u"12345"},
      {12345, 5, 10, ERANGE, u""},
      {-5, 2, 10, ERANGE, u""},
      {-5, 3, 10, 0, u"-5"},
      {5, 1, 10, ERANGE, u""},
      {5, 8, 1, EINVAL, u""},
      {5, 8, 37, EINVAL, u""},
      {INT_MIN, 16, 10, 0, u"-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " size " + std::to_string(c.size) + " radix " + std::to_string(c.radix));
    // The old text makes it visible that a failed conversion empties the buffer and does not leave
    // it untouched.
    Buffer b(u"old");
    errno = 0;
    EXPECT_EQ(_itow_s(c.value, b.data, c.size, c.radix), c.result);
    EXPECT_EQ(errno, c.result);
    EXPECT_EQ(b.text(), c.text);
    EXPECT_EQ(_ltow_s(c.value, b.data, c.size, c.radix), c.result);
    EXPECT_EQ(b.text(), c.text);
    char narrow[16] = "old";
    EXPECT_EQ(_itoa_s(c.value, narrow, c.size, c.radix), c.result);
    EXPECT_EQ(std::u16string(narrow, narrow + std::strlen(narrow)), c.text);
  }
  EXPECT_EQ(_itow_s(1, nullptr, 4, 10), EINVAL);
}

TEST(WStringNumber, WideIntegersToText) {
  WCHAR b[24];
  EXPECT_EQ(_i64tow_s(INT64_MIN, b, 24, 10), 0);
  EXPECT_EQ(std::u16string(b), u"-9223372036854775808");
  EXPECT_EQ(_i64tow_s(-1, b, 24, 16), 0);
  EXPECT_EQ(std::u16string(b), u"ffffffffffffffff");
  // INT64_MIN takes a sign and 19 digits, so with the terminator it needs 21 cells and 20 are too
  // few.
  EXPECT_EQ(_i64tow_s(INT64_MIN, b, 20, 10), ERANGE);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(_ultow_s(0xFFFFFFFFu, b, 24, 10), 0);
  EXPECT_EQ(std::u16string(b), u"4294967295");
  // The size comes from the array in this form, so the 10 is the radix.
  EXPECT_EQ(_itow_s(-42, b, 10), 0);
  EXPECT_EQ(std::u16string(b), u"-42");
}

// The extension starts at the last dot, and only if that dot comes after the last slash:
// "f.tar.gz" splits before ".gz", while the dot in "a.b\c" stays in the folder. ".profile" is all
// extension with an empty name. A share path has no drive, so its server and share go to the
// folder.
TEST(WStringSplitPath, FieldsAreDriveFolderNameAndExtension) {
  struct Case {
    const WCHAR* path;
    std::u16string drive, dir, name, ext;
  } cases[] = {
      {u"C:\\a\\b\\file.txt", u"C:", u"\\a\\b\\", u"file", u".txt"},
      {u"\\\\srv\\shr\\f.tar.gz", u"", u"\\\\srv\\shr\\", u"f.tar", u".gz"},
      {u"name", u"", u"", u"name", u""},
      {u"a.b\\c", u"", u"a.b\\", u"c", u""},
      {u"C:rel.x", u"C:", u"", u"rel", u".x"},
      {u"/x/y/", u"", u"/x/y/", u"", u""},
      {u".profile", u"", u"", u"", u".profile"},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.path, c.path + wcslen(c.path)));
    WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    ASSERT_EQ(_wsplitpath_s(c.path, drive, dir, name, ext), 0);
    EXPECT_EQ(std::u16string(drive), c.drive);
    EXPECT_EQ(std::u16string(dir), c.dir);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(std::u16string(ext), c.ext);
    WCHAR extOnly[_MAX_EXT];
    // Each null buffer is passed on with size 0, the pairing _wsplitpath_s takes as "field not
    // wanted".
    _wsplitpath(c.path, nullptr, nullptr, nullptr, extOnly);
    EXPECT_EQ(std::u16string(extOnly), c.ext);
  }
}

TEST(WStringSplitPath, BadBuffersFailAndEmptyEveryField) {
  Buffer drive(u"x"), dir(u"x"), name(u"x"), ext(u"x");
  errno = 0;
  // "name" needs 5 cells and gets 4. All lengths are checked before anything is copied, and the
  // failure also empties the fields that would have fitted.
  EXPECT_EQ(_wsplitpath_s(u"C:\\dir\\name.ext", drive.data, 3, dir.data, 16, name.data, 4, ext.data, 16), ERANGE);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(drive.text() + dir.text() + name.text() + ext.text(), u"");

  // The folder is filled again so that its emptying shows. This time the drive is too small: "C:"
  // needs 3 cells.
  dir = Buffer(u"x");
  EXPECT_EQ(_wsplitpath_s(u"C:\\d\\n.e", drive.data, 2, dir.data, 16, nullptr, 0, nullptr, 0), ERANGE);
  EXPECT_EQ(dir.text(), u"");
  // A buffer and its size must be given or omitted together: null with size 5 is refused, as is a
  // buffer with size 0 in the next call.
  EXPECT_EQ(_wsplitpath_s(u"C:\\d\\n.e", drive.data, 3, dir.data, 16, nullptr, 5, nullptr, 0), EINVAL);
  EXPECT_EQ(_wsplitpath_s(u"C:\\d\\n.e", drive.data, 0, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
  EXPECT_EQ(_wsplitpath_s(nullptr, drive.data, 3, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
  EXPECT_EQ(_wsplitpath_s(u"C:\\d\\n.e", drive.data, 3, dir.data, 16, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(drive.text() + u"|" + dir.text(), u"C:|\\d\\");
}

// The value wraps in 32 bits instead of being clamped: 4294967319 is 2^32 + 23 and gives 23.
// Unlike with _wtoi, white space and '+' are not skipped and give 0, and a leading zero does not
// mean octal.
TEST(WStringWinApi, StrToIntReadsALeadingDecimalNumber) {
  struct Case {
    const WCHAR* text;
    int value;
  } cases[] = {
      {u"1099", 1099}, {u"4294967319", 23}, {u"+88987", 0}, {u"012", 12}, {u"-55", -55}, {u"-0", 0},
      {u"0x44ff", 0},  {u"- 55", 0},        {u" 1999", 0},  {u"8pt", 8},  {u"", 0},      {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntW(c.text), c.value) << c.value;
}

// Null sorts before every string, the empty one included, and two nulls are equal.
TEST(WStringWinApi, LstrComparisonsAcceptNullPointers) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int result;
  } exact[] =
      {
          {u"abc", u"abc", 0},   {u"abc", u"abd", -1}, {u"ab", u"abc", -1},
          {nullptr, nullptr, 0}, {nullptr, u"", -1},   {u"", nullptr, 1},
      },
    noCase[] = {
        {u"Font", u"font", 0}, {u"é", u"É", 0},    {u"a", u"B", -1},  {u"ARIAL", u"arial narrow", -1},
        {nullptr, nullptr, 0}, {nullptr, u"", -1}, {u"", nullptr, 1},
    };
  for (const Case& c : exact) EXPECT_EQ(sign(lstrcmpW(c.a, c.b)), c.result) << c.result;
  for (const Case& c : noCase) EXPECT_EQ(sign(lstrcmpiW(c.a, c.b)), c.result) << c.result;
}

TEST(WStringWinApi, LstrLengthAndCopy) {
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"four"), 4);
  Buffer b;
  EXPECT_EQ(lstrcpyW(b.data, u"copy"), b.data);
  EXPECT_EQ(b.text(), u"copy");
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
  // A null source fails before anything is written, so the destination keeps its text.
  EXPECT_EQ(lstrcpyW(b.data, nullptr), nullptr);
}

TEST(WStringWinApi, CharLowerBuffLowersExactlyTheGivenLength) {
  // The length alone decides where lowering stops: the zero at index 2 does not end it, so 'B' is
  // lowered, while 'C' at index 4 lies past the length and is kept.
  WCHAR text[] = {u'A', u'É', 0, u'B', u'C'};
  EXPECT_EQ(CharLowerBuffW(text, 4), 4u);
  EXPECT_EQ(std::u16string(text, 5), (std::u16string{u'a', u'é', 0, u'b', u'C'}));
  EXPECT_EQ(CharLowerBuffW(nullptr, 3), 0u);
}
