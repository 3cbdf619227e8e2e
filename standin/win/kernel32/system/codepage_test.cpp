// Code-page conversions against Windows' answers: the tables, the buffer and
// argument rules, invalid input and the default character.
#include <gtest/gtest.h>

#include <string>

#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/stringapi.h"

namespace {

// Converts the whole text with its size asked first, as callers do.
std::u16string toWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  // A null buffer with size 0 only asks for the length. The explicit count leaves out a terminator
  // and lets zero bytes through. Both a failure and an empty input give n = 0 and so an empty
  // string; tests that care which it was read the last error.
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string text(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), n), n);
  }
  return text;
}

std::string toBytes(UINT codePage, const std::u16string& text, DWORD flags = 0, const char* defaultChar = nullptr,
                    BOOL* usedDefault = nullptr) {
  // Both calls get usedDefault, and each one that converts sets it afresh. With CP_UTF8,
  // defaultChar and usedDefault must stay null, or the conversion is refused.
  int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar,
                              usedDefault);
  std::string bytes(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                                  defaultChar, usedDefault),
              n);
  }
  return bytes;
}

std::string allHighBytes(int from, int to) {
  std::string bytes;
  // Both ends are included. The counter is an int because an unsigned char could never pass 0xFF
  // and the loop would not end.
  for (int b = from; b <= to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

}  // namespace

// Needs the process-wide ANSI code page to be 1252 when it starts, which is why the fixture for
// 932 sets it back.
TEST(CodePage, AnsiIsWindows1252AndOemIs437) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  std::string high = allHighBytes(0x80, 0xFF);
  EXPECT_EQ(toWide(CP_ACP, high), toWide(1252, high));
  EXPECT_EQ(toWide(CP_OEMCP, high), toWide(437, high));
  // Shows that the two tables differ; otherwise the comparisons above could not tell which one
  // CP_ACP or CP_OEMCP had picked.
  EXPECT_NE(toWide(1252, high), toWide(437, high));
}

TEST(CodePage, Windows1252MapsTheC1RangeAsWindowsDoes) {
  // Bytes 0x80..0x9F; the five bytes 1252 leaves undefined map to the C1
  // controls of the same value.
  const std::u16string expected =
      u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
      u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";
  EXPECT_EQ(toWide(1252, allHighBytes(0x80, 0x9F)), expected);
  // The flag is accepted for single-byte code pages but changes nothing, since each high byte is
  // simply looked up in the table.
  EXPECT_EQ(toWide(1252, allHighBytes(0x80, 0x9F), MB_ERR_INVALID_CHARS), expected);
  EXPECT_EQ(toWide(1252, "\xA0\xC9\xE9\xFF"), u"\u00A0Éé\u00FF");
}

TEST(CodePage, Code437HasItsLettersAndBoxDrawing) {
  EXPECT_EQ(toWide(437, "\x80\x82\x9B\xB3\xC4\xDB\xE1\xE6\xF8\xFF"), u"Çé¢│─█ßµ°\u00A0");
}

// The way back can only match if no two bytes of a table share a character, as byteOf gives one
// byte for each character.
TEST(CodePage, EverySingleByteRoundTrips) {
  std::string all = allHighBytes(0x00, 0xFF);
  for (UINT cp : {1252u, 437u}) {
    std::u16string text = toWide(cp, all);
    ASSERT_EQ(text.size(), 256u) << cp;
    // Starts as TRUE so that the check below proves the call wrote FALSE.
    BOOL used = TRUE;
    // Best fit is off, so a character missing from the table would show up as the default
    // character and not as a plausible letter.
    EXPECT_EQ(toBytes(cp, text, WC_NO_BEST_FIT_CHARS, nullptr, &used), all) << cp;
    EXPECT_FALSE(used) << cp;
  }
}

TEST(CodePage, Utf8RoundTripsEveryPlane) {
  // U+1D11E takes two UTF-16 units and four UTF-8 bytes. The genuine U+FFFD at the end must pass
  // the strict conversion below: input is judged by converting it back to the same bytes, not by
  // looking for U+FFFD in the result.
  const std::u16string text = u"aé€\U0001D11E\uFFFD";
  std::string bytes = toBytes(CP_UTF8, text);
  EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBF\xBD");
  EXPECT_EQ(toWide(CP_UTF8, bytes, MB_ERR_INVALID_CHARS), text);
}

TEST(CodePage, MultiByteToWideCharBufferAndArgumentRules) {
  // One call per row. Without withBuffer the destination is null, and error 0 means that the last
  // error must be left alone.
  struct Case {
    const char* name;
    UINT codePage;
    DWORD flags;
    const char* src;
    int srcCount;
    bool withBuffer;
    int dstCount;
    int result;
    DWORD error;
  } cases[] = {
      {"size with terminator", CP_ACP, 0, "abc", -1, false, 0, 4, 0},
      {"size without terminator", CP_ACP, 0, "abc", 3, false, 0, 3, 0},
      {"exact buffer", CP_UTF8, 0, "abc", -1, true, 4, 4, 0},
      {"buffer too small", CP_ACP, 0, "abc", -1, true, 3, 0, ERROR_INSUFFICIENT_BUFFER},
      {"empty input", CP_ACP, 0, "abc", 0, true, 8, 0, ERROR_INVALID_PARAMETER},
      {"null input", CP_ACP, 0, nullptr, 3, true, 8, 0, ERROR_INVALID_PARAMETER},
      {"null buffer with size", CP_ACP, 0, "abc", 3, false, 8, 0, ERROR_INVALID_PARAMETER},
      {"negative size", CP_ACP, 0, "abc", 3, true, -1, 0, ERROR_INVALID_PARAMETER},
      {"unknown code page", 12345, 0, "abc", 3, true, 8, 0, ERROR_INVALID_PARAMETER},
      {"precomposed in 1252", 1252, MB_PRECOMPOSED, "abc", 3, true, 8, 3, 0},
      {"precomposed in UTF-8", CP_UTF8, MB_PRECOMPOSED, "abc", 3, true, 8, 0, ERROR_INVALID_FLAGS},
      {"invalid UTF-8 refused", CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, true, 8, 0, ERROR_NO_UNICODE_TRANSLATION},
      {"invalid UTF-8 replaced", CP_UTF8, 0, "a\xFF", 2, true, 8, 2, 0},
  };
  for (const Case& c : cases) {
    WCHAR buffer[8] = u"#######";
    // Success does not reset the last error, so it is cleared before each row.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.src, c.srcCount, c.withBuffer ? buffer : nullptr, c.dstCount),
              c.result)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  WCHAR buffer[4];
  // With a count of -1 the terminator is converted too: 'a', U+FFFD and the zero make 3, and the
  // buffer can be read as a string below.
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", -1, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"a\uFFFD");
}

TEST(CodePage, MalformedUtf8IsRefusedOnRequest) {
  const char* malformed[] = {
      "\xC3\x28",          // a lead byte without its continuation
      "\xE2\x82",          // a sequence cut short
      "\xC0\xAF",          // an overlong '/'
      "\xED\xA0\x80",      // an encoded surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\x80",              // a lone continuation byte
  };
  for (const char* bytes : malformed) {
    SetLastError(0);
    // The return value 0 alone does not name the cause, so the last error is checked with it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, -1, nullptr, 0), 0) << bytes;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << bytes;
    std::u16string replaced = toWide(CP_UTF8, bytes);
    // Only the presence of U+FFFD is required, not how many replace one malformed sequence.
    EXPECT_NE(replaced.find(u'\uFFFD'), std::u16string::npos) << bytes;
  }
}

TEST(CodePage, UnmappableCharactersUseBestFitOrTheDefaultCharacter) {
  // A character with no byte first tries its best-fit letter, then the default character, which is
  // '?' when defaultChar is null. In "ĀčŽΩ" for 1252, the first two become A and c, Ž has its own
  // byte 8E, and Ω is left with '?'.
  struct Case {
    UINT codePage;
    DWORD flags;
    const char* defaultChar;
    std::u16string text;
    // A literal is split where the next letter would be read as a further digit of a hex escape.
    std::string bytes;
    // Set only when the default character was put in; a best-fit letter does not count, as the row
    // with "Āč" shows.
    bool used;
  } cases[] = {
      {1252, 0, nullptr, u"aé€", "a\xE9\x80", false},
      {1252, 0, nullptr, u"ĀčŽΩ", "Ac\x8E?", true},
      {1252, 0, nullptr, u"Āč", "Ac", false},
      {1252, WC_NO_BEST_FIT_CHARS, nullptr, u"ĀčŽΩ", "??\x8E?", true},
      {1252, WC_NO_BEST_FIT_CHARS, "*", u"a\u4E2D", "a*", true},
      {437, 0, nullptr, u"éÀ│€",
       "\x82"
       "A\xB3?",
       true},
      {437, WC_NO_BEST_FIT_CHARS, nullptr, u"À", "?", true},
  };
  for (const Case& c : cases) {
    // Neither TRUE nor FALSE, so either expected value proves that the call stored one.
    BOOL used = 2;
    EXPECT_EQ(toBytes(c.codePage, c.text, c.flags, c.defaultChar, &used), c.bytes) << c.bytes;
    EXPECT_EQ(used, c.used ? TRUE : FALSE) << c.bytes;
  }
}

TEST(CodePage, WideCharToMultiByteBufferAndArgumentRules) {
  struct Case {
    const char* name;
    UINT codePage;
    DWORD flags;
    const WCHAR* src;
    int srcCount;
    bool withBuffer;
    int dstCount;
    // Passes "?" as the default character, which CP_UTF8 refuses even when nothing needs
    // replacing.
    bool withDefault;
    int result;
    DWORD error;
  } cases[] = {
      {"size with terminator", CP_ACP, 0, u"abc", -1, false, 0, false, 4, 0},
      {"UTF-8 size", CP_UTF8, 0, u"€", 1, false, 0, false, 3, 0},
      {"buffer too small", CP_UTF8, 0, u"€", 1, true, 2, false, 0, ERROR_INSUFFICIENT_BUFFER},
      {"empty input", CP_ACP, 0, u"abc", 0, true, 8, false, 0, ERROR_INVALID_PARAMETER},
      {"null input", CP_ACP, 0, nullptr, 3, true, 8, false, 0, ERROR_INVALID_PARAMETER},
      {"negative size", CP_ACP, 0, u"abc", 3, true, -2, false, 0, ERROR_INVALID_PARAMETER},
      {"unknown code page", 50000, 0, u"abc", 3, true, 8, false, 0, ERROR_INVALID_PARAMETER},
      {"default char with UTF-8", CP_UTF8, 0, u"abc", 3, true, 8, true, 0, ERROR_INVALID_PARAMETER},
      {"no best fit with UTF-8", CP_UTF8, WC_NO_BEST_FIT_CHARS, u"abc", 3, true, 8, false, 0, ERROR_INVALID_FLAGS},
      {"invalid chars flag with 1252", 1252, WC_ERR_INVALID_CHARS, u"abc", 3, true, 8, false, 0, ERROR_INVALID_FLAGS},
      {"lone surrogate refused", CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, true, 8, false, 0,
       ERROR_NO_UNICODE_TRANSLATION},
      {"lone surrogate replaced", CP_UTF8, 0, u"a\xD800", 2, true, 8, false, 4, 0},
  };
  for (const Case& c : cases) {
    char buffer[8] = "#######";
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.codePage, c.flags, c.src, c.srcCount, c.withBuffer ? buffer : nullptr, c.dstCount,
                                  c.withDefault ? "?" : nullptr, nullptr),
              c.result)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  char bytes[8];
  // One byte for 'a', three for the U+FFFD that replaces the lone surrogate, and the terminator
  // make 5.
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\xDC00", -1, bytes, 8, nullptr, nullptr), 5);
  EXPECT_STREQ(bytes, "a\xEF\xBF\xBD");
}

TEST(CodePage, RetryAfterInsufficientBufferConvertsEverything) {
  // The pattern of a caller that tries a guessed size first.
  const std::u16string text = u"Größe 10 €";
  char small[4];
  SetLastError(0);
  // The size is compared before anything is copied, so a short buffer gives 0 and never a partial
  // count.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, small, sizeof small, nullptr, nullptr), 0);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  int needed = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // Ten characters of one byte each in 1252, plus the terminator that the count of -1 includes.
  ASSERT_EQ(needed, 11);
  std::string bytes(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes.data(), needed, nullptr, nullptr), needed);
  // The length 11 is given so that the terminator is part of the comparison. The literal is split
  // after DF because the following 'e' is a hex digit.
  EXPECT_EQ(bytes, std::string("Gr\xF6\xDF"
                               "e 10 \x80",
                               11));
}

TEST(CodePage, SupportedCodePagesHaveNoLeadBytes) {
  // 0 and 1 are CP_ACP and CP_OEMCP, which are resolved to real code pages first; 65001 is
  // CP_UTF8.
  for (UINT cp : {0u, 1u, 1252u, 437u, 65001u}) {
    SetLastError(0);
    for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) << cp << " " << b;
    EXPECT_EQ(GetLastError(), 0u) << cp;
  }
  SetLastError(0);
  // FALSE is also the answer for an unknown code page; only the last error tells the two apart.
  EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

namespace {

// The ANSI code page set to 932 for one test, then back to 1252.
class ShiftJisCodePage : public ::testing::Test {
 protected:
  void SetUp() override { standin::win::test::setAnsiCodePage(932); }
  // The code page is shared by the whole process, so leaving 932 in place would break later tests
  // that expect 1252 behind CP_ACP.
  void TearDown() override { standin::win::test::setAnsiCodePage(1252); }
};

TEST_F(ShiftJisCodePage, LeadBytesTakeTheirTrailByteAndBadPairsFail) {
  EXPECT_EQ(GetACP(), 932u);
  // Lead bytes are 81 to 9F and E0 to FC. A0 lies in the gap between the ranges, and 41 is ASCII.
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x82));
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xE0));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0x41));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0xA0));
  // "A", HIRAGANA A (82 A0), a half-width katakana (B1).
  EXPECT_EQ(toWide(CP_ACP, "A\x82\xA0\xB1"), u"A\u3042\uFF71");
  // 81 7F is no character: an error with MB_ERR_INVALID_CHARS, else U+30FB.
  const std::string bad = "\x81\x7F";
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bad.data(), 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // The bad pair is consumed as a unit, so two bytes leave one replacement character.
  EXPECT_EQ(toWide(CP_ACP, bad), u"\u30FB");
  BOOL used = FALSE;
  // The path for 932 has no best-fit step: é becomes '?' and not 'e', although the flags would
  // allow best fit in a single-byte code page.
  EXPECT_EQ(toBytes(CP_ACP, u"A\u3042\u00E9", 0, nullptr, &used), "A\x82\xA0?");
  EXPECT_TRUE(used);
}

TEST(SingleByteCodePage, OnlyTheKnownAnsiCodePagesAreTaken) {
  // 437 has a table but may not become the ANSI code page. The setter ignores it, and the earlier
  // 1252 stays.
  standin::win::test::setAnsiCodePage(437);
  EXPECT_EQ(GetACP(), 1252u);
  // 0x82 is a lead byte in 932, so FALSE here confirms that CP_ACP still resolves to a single-byte
  // code page.
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0x82));
}

}  // namespace
