/*
 * Exercises the host string type through construction, UTF-16 length, comparison, joining,
 * searching, slicing and printf-style formatting. Most results pass through text(), so that gtest
 * compares characters rather than pointers. The comparison, substring and format tests run over
 * tables of cases, and a failing row prints its inputs or its expected text. The format tests rely
 * on format() both changing the string and handing back something that text() can read at once.
 */
#include "host/ovstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result is a copy with its own storage, so it stays valid while the string it came from is
// formatted again.
std::u16string text(const OvString& s) { return s.kwszPtr(); }

TEST(HostString, ConstructsFromWideNarrowAndCharacterText) {
  EXPECT_EQ(text(OvString(u"abc")), u"abc");
  // The literal is split before the "e" because a hex escape takes every hex digit that follows
  // it, and "\x9Fe" would be read as one escape.
  EXPECT_EQ(text(OvString("Gr\xC3\xBC\xC3\x9F"
                          "e")),
            u"Grüße");
  EXPECT_EQ(text(OvString(u'x')), u"x");
  EXPECT_TRUE(OvString(static_cast<const WCHAR*>(nullptr)).isEmpty());
  EXPECT_TRUE(OvString(static_cast<const char*>(nullptr)).isEmpty());
  OvString s;
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(s.constPtr()[0], u'\0');
}

TEST(HostString, LengthCountsUtf16Units) {
  // The emoji lies above U+FFFF and takes a surrogate pair, so the length is 2 + 1 = 3.
  EXPECT_EQ(OvString(u"\U0001F600a").length(), 3);
  EXPECT_EQ(OvString("\xF0\x9F\x98\x80").utf8(), "\xF0\x9F\x98\x80");
}

TEST(HostString, CompareWithAndWithoutCase) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    int exact;
    int noCase;
  };
  // Results are exactly -1, 0 or 1. "abc" ranks above "ABC" because 'a' is 0x61 and 'A' is 0x41.
  // The "Äb" row shows that ignoring case must also cover letters outside ASCII.
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},  {u"abc", u"ABC", 1, 0}, {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1}, {u"Äb", u"äB", -1, 0},  {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    OvString left(c.left);
    EXPECT_EQ(left.compare(c.right), c.exact) << OvString(c.left).utf8() << " " << OvString(c.right).utf8();
    EXPECT_EQ(left.compareNoCase(OvString(c.right)), c.noCase) << OvString(c.left).utf8();
  }
  EXPECT_EQ(OvString(u"x").compare(static_cast<const WCHAR*>(nullptr)), 1);
  EXPECT_TRUE(OvString(u"a") == u"a");
  EXPECT_TRUE(OvString(u"a") < OvString(u"b"));
  EXPECT_FALSE(OvString(u"a") == OvString(u"A"));
}

TEST(HostString, ConcatenatesStringsTextAndCharacters) {
  OvString path(u"C:\\dir");
  OvString full = path + u'\\' + u"file" + OvString(u".dwg");
  EXPECT_EQ(text(full), u"C:\\dir\\file.dwg");
  path += u"\\sub";
  // Appending null leaves the string as it was.
  path += static_cast<const WCHAR*>(nullptr);
  EXPECT_EQ(text(path), u"C:\\dir\\sub");
}

TEST(HostString, FindsCharactersAndText) {
  const OvString s(u"a\\b\\c.d");
  EXPECT_EQ(s.find(u'\\'), 1);
  // The start index is inclusive: searching from 2 skips the backslash at 1 and finds the one at
  // 3.
  EXPECT_EQ(s.find(u'\\', 2), 3);
  EXPECT_EQ(s.find(u"c."), 4);
  EXPECT_EQ(s.find(u'z'), -1);
  EXPECT_EQ(s.find(u'a', 99), -1);
  EXPECT_EQ(s.findRev(u'\\'), 3);
  EXPECT_EQ(s.findRev(u'z'), -1);
  // The earliest position in the string wins, not the first character in the set: the backslash at
  // 1 comes before the dot at 5.
  EXPECT_EQ(s.findOneOf(u".\\"), 1);
  EXPECT_EQ(s.findOneOf(u"xy"), -1);
  EXPECT_EQ(s.findOneOf(nullptr), -1);
}

TEST(HostString, SubstringsStopAtTheEnds) {
  const OvString s(u"abcdef");
  struct Case {
    int start;
    int count;
    const char16_t* expected;
  };
  // A count of -1 takes the rest, and a count past the end is cut short. A start at the length or
  // below zero gives an empty string.
  const Case cases[] = {{0, 3, u"abc"}, {2, -1, u"cdef"}, {4, 10, u"ef"}, {6, 1, u""}, {-1, 2, u""}, {1, 0, u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(text(s.substr(c.start, c.count)), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(text(s.mid(c.start, c.count)), c.expected);
  }
}

TEST(HostStringFormat, ConversionsFollowTheWideRules) {
  struct Case {
    std::u16string produced;
    const char16_t* expected;
  };
  OvString s;
  // All rows format into the same string, which works because each result is copied before the
  // next row runs. 3.25 with one decimal gives 3.2, since the exact tie goes to the even digit.
  const Case cases[] = {
      {text(s.format(u"%d|%5d|%-4d|%03d", -7, 42, 1, 5)), u"-7|   42|1   |005"},
      {text(s.format(u"%u %x %X %#x", 4000000000u, 255u, 255u, 16u)), u"4000000000 ff FF 0x10"},
      {text(s.format(u"%ld %lld %I64d %zu", -1, -5000000000LL, 6000000000LL, static_cast<size_t>(9))),
       u"-1 -5000000000 6000000000 9"},
      {text(s.format(u"%s|%ls|%hs|%S", u"wide", u"also", "narrow \xE9", "too")), u"wide|also|narrow é|too"},
      {text(s.format(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef")), u"[    ab][ab    ][ab]"},
      {text(s.format(u"%c%hc%C", u'Ω', 'a', 'b')), u"Ωab"},
      {text(s.format(u"%f %.2f %g %e", 1.5, 2.346, 0.0001, 12345.0)), u"1.500000 2.35 0.0001 1.234500e+04"},
      {text(s.format(u"%*d|%.*f", 4, 7, 1, 3.25)), u"   7|3.2"},
      {text(s.format(u"100%% %s", static_cast<const WCHAR*>(nullptr))), u"100% (null)"},
      {text(s.format(u"%04d/%02d/%02d %02d:%02d:%02d.%03d", 2024, 3, 7, 9, 5, 1, 42)), u"2024/03/07 09:05:01.042"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.produced, c.expected) << OvString(c.expected).utf8();
}

TEST(HostStringFormat, ReplacesTheContentsUnlessTheFormatFails) {
  OvString s(u"old text");
  EXPECT_EQ(text(s.format(u"%d", 1)), u"1");
  // A null format and the refused %n both keep the "1" from the last successful call.
  EXPECT_EQ(text(s.format(nullptr)), u"1");
  EXPECT_EQ(text(s.format(u"%n", nullptr)), u"1");
}

}  // namespace
