/*
 * Checks OmString by its visible results: tests build strings from literals, call a group of
 * related methods and compare the text, index or sign with expected values. Boundary cases sit in
 * local tables, with the inputs added to the failure message so that a failing row can be told
 * apart. The wildcard tests go further: fixed tables run through expectMatches, random short
 * patterns are compared with the recursive referenceMatch, and very long inputs show that many
 * stars stay affordable.
 */
#include "sheetkit/strings/omstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "sheetkit/strings/sheet_fixture.h"
#include "win/system.h"

namespace {

using ::u8;
// Needed beside the using-declaration: a u8 declared here alone would hide the global one, which
// takes the plain std::u16string fields of the case tables.
std::string u8(const OmString& s) { return standin::toUtf8(s.str()); }

TEST(OmString, ConstructionAndAssignmentFromTextAndNull) {
  EXPECT_TRUE(OmString().isEmpty());
  EXPECT_TRUE(OmString(static_cast<const WCHAR*>(nullptr)).isEmpty());
  OmString s(u"abc");
  EXPECT_EQ(s.str(), u"abc");
  // A bare nullptr would fit both pointer overloads of operator= and not compile; the cast picks
  // the wide one here and the ANSI one further down.
  s = static_cast<const WCHAR*>(nullptr);
  EXPECT_TRUE(s.isEmpty());
  s = u"x";
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.isEmpty());
  OmString source(u"ab"), target(u"old");
  target = source;
  EXPECT_EQ(target.str(), u"ab");
  OmString empty;
  target = empty;
  EXPECT_TRUE(target.isEmpty());
  target = target;  // self-assignment keeps the text
  EXPECT_TRUE(target.isEmpty());
}

// The count is read as unsigned, so {4, -1} asks for far more than remains and gets "ef". Below
// zero the two ends differ: right(-3) is empty, left(-1) is the whole text.
TEST(OmString, SubstringsAtTheBoundaries) {
  const OmString s(u"abcdef");
  struct Case {
    int start, count;
    std::u16string expected;
  } mids[] = {
      {-5, 3, u"abc"}, {6, 1, u""}, {2, 0, u""}, {2, 2, u"cd"}, {4, -1, u"ef"}, {0, 100, u"abcdef"}, {7, -1, u""},
  };
  for (const auto& c : mids) EXPECT_EQ(s.mid(c.start, c.count).str(), c.expected) << c.start << "," << c.count;
  EXPECT_EQ(s.mid(1, 2u).str(), u"bc");
  EXPECT_EQ(OmString(u"abc").right(10).str(), u"abc");
  EXPECT_EQ(s.right(2).str(), u"ef");
  EXPECT_EQ(s.right(0).str(), u"");
  EXPECT_EQ(s.right(-3).str(), u"");
  EXPECT_EQ(s.right(INT32_MIN).str(), u"");
  EXPECT_EQ(s.left(2).str(), u"ab");
  EXPECT_EQ(s.left(-1).str(), u"abcdef");
  EXPECT_EQ(s.length(), 6);
}

TEST(OmString, FindAndReverseFindAtTheBoundaries) {
  const OmString abc(u"abc"), abcb(u"abcb");
  struct Case {
    const OmString& text;
    std::u16string sub;
    // The results expected from find and from reverseFind for the same start. With an empty sub in
    // "abc" and start 4, find is past the end position 3 and gives -1, while reverseFind looks
    // back and gives 3. A negative start counts as 0 for find but leaves reverseFind nothing.
    int start, find, reverse;
  } cases[] = {
      {abc, u"", 2, 2, 2},       {abc, u"", 3, 3, 3},    {abc, u"", 4, -1, 3},    {abcb, u"b", 0, 1, -1},
      {abcb, u"b", 10, -1, 3},   {abcb, u"b", 2, 3, 1},  {abcb, u"cb", 1, 2, -1}, {abcb, u"cb", 3, -1, 2},
      {abc, u"abcd", 0, -1, -1}, {abc, u"a", -4, 0, -1}, {abc, u"", -1, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text.find(OmString(c.sub.c_str()), c.start), c.find)
        << u8(c.text) << " " << u8(c.sub) << " " << c.start;
    EXPECT_EQ(c.text.find(c.sub.c_str(), c.start), c.find);
    EXPECT_EQ(c.text.reverseFind(OmString(c.sub.c_str()), c.start), c.reverse)
        << u8(c.text) << " " << u8(c.sub) << " " << c.start;
    EXPECT_EQ(c.text.reverseFind(c.sub.c_str(), c.start), c.reverse);
  }
}

// "aaaa" with "aa" to "a" gives "aa": the matches at 0 and 2 are replaced, and the "aa" this
// produces is not reduced again. A negative maxCount such as -3 behaves like 0 and replaces both
// matches in "abab".
TEST(OmString, ReplaceFromTheLeftWithoutSearchingReplacedText) {
  struct Case {
    std::u16string text, from, to;
    bool noCase;
    int maxCount;
    std::u16string expected;
  } cases[] = {
      {u"banana", u"a", u"xyz", false, 0, u"bxyznxyznxyz"}, {u"banana", u"a", u"xyz", false, 2, u"bxyznxyzna"},
      {u"banana", u"AN", u"-", true, 0, u"b--a"},           {u"banana", u"AN", u"-", false, 0, u"banana"},
      {u"banana", u"", u"-", false, 0, u"banana"},          {u"aaaa", u"aa", u"a", false, 0, u"aa"},
      {u"abab", u"ab", u"abab", false, -3, u"abababab"},    {u"x", u"xyz", u"q", false, 0, u"x"},
  };
  for (const auto& c : cases) {
    OmString s(c.text.c_str());
    s.replace(OmString(c.from.c_str()), OmString(c.to.c_str()), c.noCase, c.maxCount);
    EXPECT_EQ(s.str(), c.expected) << u8(c.text) << " " << u8(c.from) << "->" << u8(c.to);
  }
}

TEST(OmString, TrimmingByTextAndBySet) {
  EXPECT_EQ(OmString(u"C:\\a\\\\\\").trimRight(u"\\", false).str(), u"C:\\a");
  EXPECT_EQ(OmString(u"xABab").trimRight(u"ab", true).str(), u"x");
  EXPECT_EQ(OmString(u"xABab").trimRight(u"ab", false).str(), u"xAB");
  // noCase changes more than case in trimLeft: with it one whole "ab" goes and "ba" stays; without
  // it a and b form a set, so the whole of "abba" goes.
  EXPECT_EQ(OmString(u"abba").trimLeft(u"ab", true).str(), u"ba");
  EXPECT_EQ(OmString(u"abba").trimLeft(u"ab", false).str(), u"");
  EXPECT_EQ(OmString(u"abcab").trimLeft(u"ab", false).str(), u"cab");
  EXPECT_EQ(OmString(u"\\\\\\pc\\x").trimLeft(u"\\", false).str(), u"pc\\x");
  EXPECT_EQ(OmString(u" a b ").trim(u"", false).str(), u" a b ");
  EXPECT_EQ(OmString(u"--a--").trim(u"-", false).str(), u"a");
  EXPECT_EQ(OmString(u"xyaxy").trimChars(u"yx").str(), u"a");
  EXPECT_EQ(OmString(u"xyaxy").trimLeftChars(u"yx").str(), u"axy");
  EXPECT_EQ(OmString(u"xyaxy").trimRightChars(u"yx").str(), u"xya");
  EXPECT_EQ(OmString(u"xxx").trimChars(u"x").str(), u"");
  EXPECT_EQ(OmString(u"abc").trimChars(u"").str(), u"abc");
}

// No code unit belongs to an empty set, so the Of searches find nothing in "a.b-c" and the NotOf
// searches give its first and last index, 0 and 4. An empty text has no index to give and yields
// -1.
TEST(OmString, SearchingForCodeUnitsOfASet) {
  const OmString s(u"a.b-c");
  EXPECT_EQ(s.findOneOf(u".-"), 1);
  EXPECT_EQ(s.findFirstOf(u"-."), 1);
  EXPECT_EQ(s.findLastOf(u".-"), 3);
  EXPECT_EQ(s.findFirstNotOf(u"a."), 2);
  EXPECT_EQ(s.findLastNotOf(u"c-"), 2);
  EXPECT_EQ(s.findOneOf(u"xyz"), -1);
  EXPECT_EQ(s.findFirstOf(u""), -1);
  EXPECT_EQ(s.findLastOf(u""), -1);
  EXPECT_EQ(s.findFirstNotOf(u""), 0);
  EXPECT_EQ(s.findLastNotOf(u""), 4);
  EXPECT_EQ(s.findFirstNotOf(u"abc.-"), -1);
  EXPECT_EQ(OmString().findFirstNotOf(u""), -1);
}

TEST(OmString, ComparisonsFoldLatin1CaseWithoutTheLocale) {
  const OmString lower(u"\u00e9t\u00e9"), upper(u"\u00c9T\u00c9");
  EXPECT_EQ(lower.compareNoCase(upper), 0);
  EXPECT_EQ(lower.collateNoCase(upper), 0);
  EXPECT_NE(lower.collate(upper), 0);
  EXPECT_EQ(OmString(u"a").compare(OmString(u"b")), -1);
  EXPECT_EQ(OmString(u"b").compare(u"a"), 1);
  EXPECT_EQ(OmString(u"b").compare(u"b"), 0);
  EXPECT_EQ(OmString(u"").compare(static_cast<const WCHAR*>(nullptr)), 0);
  // Ordinal after the fold: "B" (0x42) sorts before "a" (0x61) with case, after without.
  EXPECT_LT(OmString(u"B").collate(u"a"), 0);
  EXPECT_GT(OmString(u"B").collateNoCase(u"a"), 0);
  EXPECT_TRUE(OmString(u"D:\\Proj\\x").startsWith(u"d:\\PROJ", true));
  EXPECT_FALSE(OmString(u"D:\\Proj\\x").startsWith(u"d:\\PROJ", false));
  EXPECT_TRUE(OmString(u"a.DWG").endsWith(u".dwg", true));
  EXPECT_FALSE(OmString(u"dwg").endsWith(u"x.dwg", true));
  EXPECT_TRUE(OmString(u"abc").startsWith(u"", false));
}

TEST(OmString, CaseChangesStopAtTheFirstNul) {
  OmString s(u"Ab\u00c9z");
  s.makeUpper();
  EXPECT_EQ(s.str(), u"AB\u00c9Z");
  s.makeLower();
  EXPECT_EQ(s.str(), u"ab\u00e9z");
}

TEST(OmString, SplitFirstWalksASeparatedList) {
  OmString list(u"a;b;;c");
  // The list shrinks to "b;;c", ";c", "c" and then nothing, which ends the loop. The empty part
  // between two separators is kept, but a trailing separator would add no last empty part, as the
  // list is already empty after it.
  std::vector<std::u16string> parts;
  while (!list.isEmpty()) parts.push_back(list.splitFirst(u";").str());
  EXPECT_EQ(parts, (std::vector<std::u16string>{u"a", u"b", u"", u"c"}));
  OmString single(u"abc");
  EXPECT_EQ(single.splitFirst(u";").str(), u"abc");
  EXPECT_TRUE(single.isEmpty());
  OmString empty;
  EXPECT_TRUE(empty.splitFirst(u";").isEmpty());
  // An empty separator ends the walk instead of looping for ever.
  OmString text(u"x;y");
  EXPECT_EQ(text.splitFirst(u"").str(), u"x;y");
  EXPECT_TRUE(text.isEmpty());
  OmString pair(u"NAME=D:\\a=b");
  EXPECT_EQ(pair.splitFirst(u"=").str(), u"NAME");
  EXPECT_EQ(pair.str(), u"D:\\a=b");
}

TEST(OmString, FormatIntoATextOf1023CodeUnits) {
  OmString s(u"old");
  s.format(u"%s-%d-%04X", u"set", 42, 0xBEEF);
  EXPECT_EQ(s.str(), u"set-42-BEEF");
  s.format(u"%%%s%%", u"PROJ");
  EXPECT_EQ(s.str(), u"%PROJ%");
  // The 1024 code units of the format buffer include the terminator, so 1023 is the longest result
  // that fits and 1024 empties the string.
  const std::u16string fits(1023, u'x'), tooLong(1024, u'x');
  s.format(u"%s", fits.c_str());
  EXPECT_EQ(s.length(), 1023);
  s.format(u"%s", tooLong.c_str());
  EXPECT_TRUE(s.isEmpty());
  s = u"old";
  s.format(u"");
  EXPECT_TRUE(s.isEmpty());
  s = u"old";
  s.format(nullptr);
  EXPECT_TRUE(s.isEmpty());
}

TEST(OmString, FormatMessageInsertsArgumentsByNumber) {
  OmString s;
  // Inserts are taken by number, not by their place in the message. %3!d! gives the third argument
  // a printf format; an insert without one is read as a string pointer.
  s.formatMessage(u"%2 in %1 (%3!d!)", u"D:\\set.dst", u"Sheet", 7);
  EXPECT_EQ(s.str(), u"Sheet in D:\\set.dst (7)");
  s.formatMessage(u"%0");
  EXPECT_TRUE(s.isEmpty());
  s = u"old";
  s.formatMessage(nullptr);
  EXPECT_TRUE(s.isEmpty());
}

TEST(OmString, ExpandEnvironmentKeepsTheTextWhenTheExpansionDoesNotFit) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"OM_SHORT", u"D:\\Short"));
  // 1020 code units plus "abc" make 1023, which with the terminator fills the limit of 1024
  // exactly; with "abcd" the text must stay unexpanded.
  ASSERT_TRUE(SetEnvironmentVariableW(u"OM_LONG", std::u16string(1020, u'y').c_str()));
  OmString s(u"%OM_SHORT%\\x;%OM_UNKNOWN%");
  s.expandEnvironment();
  EXPECT_EQ(s.str(), u"D:\\Short\\x;%OM_UNKNOWN%");
  OmString fits(u"%OM_LONG%abc");  // 1023 code units and the terminator
  fits.expandEnvironment();
  EXPECT_EQ(fits.length(), 1023);
  OmString tooLong(u"%OM_LONG%abcd");
  tooLong.expandEnvironment();
  EXPECT_EQ(tooLong.str(), u"%OM_LONG%abcd");
  // A null value deletes the variable, so later tests in the process don't see it.
  SetEnvironmentVariableW(u"OM_SHORT", nullptr);
  SetEnvironmentVariableW(u"OM_LONG", nullptr);
}

TEST(OmString, AppendAndConcat) {
  OmString s(u"a");
  EXPECT_EQ(&s.append(OmString(u"b")), &s);
  s.append(u"c").append(static_cast<const WCHAR*>(nullptr));
  EXPECT_EQ(s.str(), u"abc");
  EXPECT_EQ(s.concat(u"d").str(), u"abcd");
  EXPECT_EQ(s.str(), u"abc");
}

TEST(OmStringAnsi, ConvertsToAndFromTheAnsiCodePage) {
  // The expected bytes 0xE9 and 0x80, and 0xEF below, are those of Windows-1252, so the test
  // depends on an ANSI code page that places these characters there.
  OmString s(u"caf\u00e9 \u20ac");
  const char* ansi = s.ansi();
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi, "caf\xE9 \x80");
  OmString back;
  back = "na\xEFve \x80";
  EXPECT_EQ(back.str(), u"na\u00efve \u20ac");
  // A character the code page lacks becomes its default character.
  OmString chinese(u"\u4e2d");
  EXPECT_STREQ(chinese.ansi(), "?");
  OmString empty;
  EXPECT_STREQ(empty.ansi(), "");
}

TEST(OmStringAnsi, TheCopyGrowsAndShrinksAndIsNotCopied) {
  OmString s(u"ab");
  const char* small = s.ansi();
  ASSERT_NE(small, nullptr);
  s = std::u16string(100, u'x').c_str();
  const char* grown = s.ansi();
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::strlen(grown), 100u);
  s = std::u16string(2000, u'y').c_str();
  ASSERT_NE(s.ansi(), nullptr);
  s = std::u16string(150, u'z').c_str();  // the 2002-byte copy is more than ten times what 150 need
  const char* shrunk = s.ansi();
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::string(shrunk), std::string(150, 'z'));
  OmString copied(s);
  ASSERT_NE(copied.ansi(), nullptr);
  EXPECT_EQ(std::string(copied.ansi()), std::string(150, 'z'));
}

// ---------------------------------------------------------------------------
// Wildcards

struct WildcardCase {
  std::u16string pattern;
  std::u16string text;
  bool noCase;
  bool matches;
};

void expectMatches(const std::vector<WildcardCase>& cases, bool singlePattern) {
  for (const auto& c : cases) {
    EXPECT_EQ(OmString(c.text.c_str()).matchWildcard(OmString(c.pattern.c_str()), c.noCase, singlePattern), c.matches)
        << "pattern '" << u8(c.pattern) << "' text '" << u8(c.text) << "'";
  }
}

// The dot is no literal: it matches "_" in "plan_dwg" but not the digit in "plan1dwg". A backquote
// at the end has nothing to escape and stands for itself. The text "~x" passes the pattern "~x"
// because it isn't "x".
TEST(OmStringWildcard, SpecialCharactersOfAPattern) {
  expectMatches(
      {
          {u"*.dwg", u"plan.dwg", false, true},
          {u"*.dwg", u"plan_dwg", false, true},
          {u"*.dwg", u"plan1dwg", false, false},
          {u"*.dwg", u"plan.DWG", false, false},
          {u"*.dwg", u"plan.DWG", true, true},
          {u"a?c", u"abc", false, true},
          {u"a?c", u"ac", false, false},
          {u"##-@@", u"12-ab", false, true},
          {u"##-@@", u"1a-ab", false, false},
          {u"@", u"\u00e9", false, true},
          {u".", u"a", false, false},
          {u".", u" ", false, true},
          {u"a`*", u"a*", false, true},
          {u"a`*", u"ab", false, false},
          {u"a`", u"a`", false, true},
          {u"~x", u"~x", false, true},
          {u"~x", u"x", false, false},
          {u"a~b", u"a~b", false, true},
          {u"", u"", false, true},
          {u"", u"a", false, false},
          {u"***", u"", false, true},
          {u"a**b", u"ab", false, true},
          {u"*", u"anything at all", false, true},
      },
      true);
}

TEST(OmStringWildcard, RunsOfSpaces) {
  expectMatches(
      {
          {u"a  b", u"a   b", false, true},
          {u"a  b", u"a  b", false, true},
          {u"a  b", u"a b", false, false},
          {u"a b", u"ab", false, false},
          {u"a *", u"a    x", false, true},
          {u" ", u"", false, false},
      },
      true);
}

// A ] directly after [ or [~ belongs to the class, a - before the closing ] is literal, and the
// unclosed "[ab" doesn't match "a". Ranges keep their case even with noCase: [A-C] refuses "b"
// while [ABC] accepts it.
TEST(OmStringWildcard, ClassesRangesAndNegatedClasses) {
  expectMatches(
      {
          {u"[a-c]x", u"bx", false, true},
          {u"[a-c]x", u"dx", false, false},
          {u"[~a-c]x", u"dx", false, true},
          {u"[~a-c]x", u"bx", false, false},
          {u"[]]", u"]", false, true},
          {u"[]a]", u"a", false, true},
          {u"[ab", u"a", false, false},
          {u"[a-]", u"-", false, true},
          {u"[xa-cz]", u"z", false, true},
          {u"[A-C]", u"b", true, false},
          {u"[ABC]", u"b", true, true},
          {u"[~]]", u"x", false, true},
          {u"[0-9][0-9]", u"42", false, true},
      },
      true);
}

// "a`,b,c" holds two patterns, "a`,b" and "c", while in "a``,b" the backquotes pair up and the
// comma separates. One matching pattern is enough, so "a.txt" passes "*.bak,~*.dwg" through the
// second. The gap in "x,,y" is an empty pattern, which matches the empty text.
TEST(OmStringWildcard, ListsEscapedCommasAndNegation) {
  expectMatches(
      {
          {u"a`,b,c", u"a,b", false, true},
          {u"a`,b,c", u"c", false, true},
          {u"a`,b,c", u"a", false, false},
          {u"a``,b", u"a`", false, true},
          {u"a``,b", u"b", false, true},
          {u"~*.bak", u"a.dwg", false, true},
          {u"~*.bak", u"a.bak", false, false},
          {u"*.bak,~*.dwg", u"a.txt", false, true},
          {u"x,,y", u"", false, true},
          {u"[a-z]:*,[A-Z]:*", u"c:x", false, true},
          {u"[a-z]:*,[A-Z]:*", u"C:\\", false, true},
          {u"[a-z]:*,[A-Z]:*", u"1:\\", false, false},
          {u"[a-z]:*,[A-Z]:*", u"\\\\s\\x", false, false},
      },
      false);
  // As one pattern the comma is a literal character.
  EXPECT_TRUE(OmString(u"a,b").matchWildcard(u"a,b", false, true));
  EXPECT_FALSE(OmString(u"a").matchWildcard(u"a,b", false, true));
}

// A direct recursive matcher: each star tries every later start in turn.
bool referenceMatch(std::u16string_view t, std::u16string_view p) {
  // Handles just *, ?, # and literals, which is what the random patterns below contain. A used-up
  // pattern matches only a used-up text.
  if (p.empty()) return t.empty();
  if (p[0] == u'*') {
    // i may equal t.size(), where substr gives an empty view, so that a star can also take the
    // whole rest.
    for (size_t i = 0; i <= t.size(); ++i)
      if (referenceMatch(t.substr(i), p.substr(1))) return true;
    return false;
  }
  if (t.empty()) return false;
  if (p[0] == u'?' || p[0] == t[0]) return referenceMatch(t.substr(1), p.substr(1));
  if (p[0] == u'#' && t[0] >= u'0' && t[0] <= u'9') return referenceMatch(t.substr(1), p.substr(1));
  return false;
}

TEST(OmStringWildcard, StarsBacktrackAsTryingEveryStartWould) {
  // A fixed seed makes each run try the same cases. Patterns have at most 6 code units and texts
  // at most 7, which keeps the exponential reference cheap.
  std::mt19937 random(12345);
  const std::u16string patternUnits = u"ab*?#", textUnits = u"ab1";
  for (int round = 0; round < 3000; ++round) {
    std::u16string pattern, text;
    for (int i = random() % 7; i > 0; --i) pattern += patternUnits[random() % patternUnits.size()];
    for (int i = random() % 8; i > 0; --i) text += textUnits[random() % textUnits.size()];
    EXPECT_EQ(OmString(text.c_str()).matchWildcard(OmString(pattern.c_str()), false, true),
              referenceMatch(text, pattern))
        << "pattern '" << u8(pattern) << "' text '" << u8(text) << "'";
  }
}

TEST(OmStringWildcard, ManyStarsNeitherRecurseDeeplyNorBacktrackForEver) {
  std::u16string deep;
  // A match exists with each star taking nothing, but a matcher that recursed once per star would
  // nest 20000 deep and could exhaust the stack.
  for (int i = 0; i < 20000; ++i) deep += u"*a";
  EXPECT_TRUE(OmString(std::u16string(20000, u'a').c_str()).matchWildcard(OmString(deep.c_str()), false, true));
  // Trying every split of 50 stars over 500 characters would never end.
  std::u16string wide;
  for (int i = 0; i < 50; ++i) wide += u"*a";
  // The closing b is missing from the 500 letters, so no split can succeed and a naive matcher
  // would try them all; with "b" appended the same pattern matches.
  wide += u"b";
  const std::u16string text(500, u'a');
  EXPECT_FALSE(OmString(text.c_str()).matchWildcard(OmString(wide.c_str()), false, true));
  EXPECT_TRUE(OmString((text + u"b").c_str()).matchWildcard(OmString(wide.c_str()), false, true));
}

}  // namespace
