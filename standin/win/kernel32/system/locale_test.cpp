/*
 * Checks GetLocaleInfoW from the outside, with tables of cases for the three text types it
 * answers. Successful calls are judged by the returned count, which includes the terminator, and
 * by the buffer. Failing calls must return 0 and leave the right error, so the last error is
 * cleared before each call or group whose error is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/winnls.h"

namespace {

// The two default locales must give the same answer as 0x0409, English.
TEST(LocaleInfo, AbbreviatedLanguageNames) {
  struct Case {
    LCID locale;
    std::u16string expected;
  };
  for (const Case& c : {Case{0x0409, u"ENU"}, Case{0x0407, u"DEU"}, Case{0x0411, u"JPN"},
                        Case{LOCALE_USER_DEFAULT, u"ENU"}, Case{LOCALE_SYSTEM_DEFAULT, u"ENU"}}) {
    // Filled with letters so that the terminator has to come from the call; size 4 is an exact fit
    // for three letters.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetLocaleInfoW(c.locale, LOCALE_SABBREVLANGNAME, buffer, 4), 4) << c.locale;
    EXPECT_EQ(std::u16string(buffer), c.expected) << c.locale;
  }
}

TEST(LocaleInfo, IsoLanguageAndCountryNames) {
  struct Case {
    LCID locale;
    std::u16string language, country;
  };
  for (const Case& c : {Case{0x0409, u"en", u"US"}, Case{0x0809, u"en", u"GB"}, Case{0x0407, u"de", u"DE"},
                        Case{0x0804, u"zh", u"CN"}, Case{0x0416, u"pt", u"BR"}, Case{LOCALE_USER_DEFAULT, u"en", u"US"}}) {
    WCHAR language[9] = {}, country[9] = {};
    // Two letters and the terminator make 3, although the buffer has room for 9.
    EXPECT_EQ(GetLocaleInfoW(c.locale, LOCALE_SISO639LANGNAME, language, 9), 3) << c.locale;
    EXPECT_EQ(GetLocaleInfoW(c.locale, LOCALE_SISO3166CTRYNAME, country, 9), 3) << c.locale;
    EXPECT_EQ(std::u16string(language), c.language) << c.locale;
    EXPECT_EQ(std::u16string(country), c.country) << c.locale;
  }
  // Room for both letters of "en" but not for the terminator, so the call must fail.
  WCHAR tooSmall[2] = {};
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SISO639LANGNAME, tooSmall, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The buffer is still too small here, but the unknown locale is noticed first and decides the
  // error.
  EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_SISO3166CTRYNAME, tooSmall, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(LocaleInfo, SizeZeroAnswersTheLengthNeeded) {
  EXPECT_EQ(GetLocaleInfoW(0x040C, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
}

TEST(LocaleInfo, FailuresSetTheirErrors) {
  struct Case {
    LCID locale;
    LCTYPE type;
    int size;
    DWORD error;
  };
  // Each row spoils one argument of an otherwise valid call: the locale, the type, a size one
  // short of 4, and a negative size.
  for (const Case& c :
       {Case{0x1234, LOCALE_SABBREVLANGNAME, 4, ERROR_INVALID_PARAMETER}, Case{0x0409, 0x9999, 4, ERROR_INVALID_FLAGS},
        Case{0x0409, LOCALE_SABBREVLANGNAME, 3, ERROR_INSUFFICIENT_BUFFER},
        Case{0x0409, LOCALE_SABBREVLANGNAME, -1, ERROR_INVALID_PARAMETER}}) {
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, buffer, c.size), 0) << c.locale;
    EXPECT_EQ(GetLastError(), c.error) << c.locale;
  }
}

}  // namespace
