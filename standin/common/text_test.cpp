// UTF-8 and UTF-16 conversion: characters of every length both ways, and
// what invalid input becomes.
#include "standin/common/text.h"

#include <gtest/gtest.h>

namespace {

template <class String>
String repeated(const String& piece, int times) {
  String out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
std::u16string repeated(const char16_t* piece, int times) { return repeated(std::u16string(piece), times); }
std::string repeated(const char* piece, int times) { return repeated(std::string(piece), times); }

TEST(TextConversion, CharactersOfEveryLengthConvertBothWays) {
  const struct {
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"plain <ascii> text\r\n", "plain <ascii> text\r\n"},
      {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
      {u"\u20AC 5", "\xE2\x82\xAC 5"},
      {u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {std::u16string(5000, u'x') + u"\u00FC", std::string(5000, 'x') + "\xC3\xBC"},
      {u"abcde" + repeated(u"\u20AC", 3000) + u"xyz\u00E9", "abcde" + repeated("\xE2\x82\xAC", 3000) + "xyz\xC3\xA9"},
      {repeated(u"ab\u00E9", 7), repeated("ab\xC3\xA9", 7)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standin::toUtf8(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(standin::fromUtf8(c.utf8), c.utf16) << c.utf8;
  }
}

TEST(TextConversion, InvalidInputBecomesReplacementCharacters) {
  // Lone surrogates of UTF-16.
  EXPECT_EQ(standin::toUtf8(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(standin::toUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(standin::toUtf8(std::u16string(u"x\xD83D", 2)), "x\xEF\xBF\xBD");
  // UTF-8: a stray continuation, a truncated sequence, an overlong form, an
  // encoded surrogate, a code point past U+10FFFF, a byte that starts nothing.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF" "z", u"\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(standin::fromUtf8(c.utf8), c.utf16) << c.utf8.size();
}

}  // namespace
