// GetPrivateProfileStringW: names without case, lines ended by CR CR LF,
// blanks and quotes, the default and the size rules.
#include "win/profile.h"

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

class PrivateProfile : public FileTest {
 protected:
  // Returns the count together with what the buffer holds. A size above 64 would promise more room
  // than the buffer has.
  std::pair<DWORD, std::u16string> get(const char16_t* section, const char16_t* key, const char16_t* fallback,
                                       DWORD size = 64, const char16_t* file = u"T:\\p.ini") {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // With size 0 the call writes nothing, so this terminator keeps the string below from being
    // read past the buffer.
    buffer[63] = 0;
    DWORD copied = GetPrivateProfileStringW(section, key, fallback, buffer, size, file);
    return {copied, std::u16string(buffer)};
  }
};

TEST_F(PrivateProfile, ValuesAreFoundWithoutCaseAcrossLineEnds) {
  // [Other] comes first with its own UserName, so a search that ignored sections would return
  // "No". The lines end in both CR LF and CR CR LF.
  put("p.ini",
      "; comment\r\r\n[Other]\r\r\nUserName=No\r\n[userinfo]\r\r\n  username = Ann Lee  \r\r\nMachine=\"PC1\"\r\r\n"
      "Empty=\r\n\r\n");
  struct Case {
    const char16_t *section, *key, *fallback;
    DWORD copied;
    std::u16string value;
  };
  // An empty value that is present wins over the default, while a missing key gives the default
  // without its trailing spaces. The same key under an unknown or null section also falls back.
  const Case cases[] = {
      {u"UserInfo", u"UserName", u"", 7, u"Ann Lee"}, {u"USERINFO", u"machine", u"", 3, u"PC1"},
      {u"UserInfo", u"Empty", u"dflt", 0, u""},       {u"UserInfo", u"Missing", u"dflt  ", 4, u"dflt"},
      {u"UserInfo", u"Missing", nullptr, 0, u""},     {u"Nowhere", u"UserName", u"x", 1, u"x"},
      {nullptr, u"UserName", u"x", 1, u"x"},
  };
  for (const Case& c : cases) {
    auto [copied, value] = get(c.section, c.key, c.fallback);
    EXPECT_EQ(copied, c.copied) << u8(c.key);
    EXPECT_EQ(value, c.value) << u8(c.key);
  }
}

TEST_F(PrivateProfile, TheBufferSizeCutsTheValueAndAMissingFileGivesTheDefault) {
  put("p.ini", "[S]\r\nK=abcdef\r\n");
  // Size 4 leaves three characters beside the terminator; size 1 leaves room for the terminator
  // alone.
  EXPECT_EQ(get(u"S", u"K", u"", 4), (std::pair<DWORD, std::u16string>{3, u"abc"}));
  EXPECT_EQ(get(u"S", u"K", u"", 1), (std::pair<DWORD, std::u16string>{0, u""}));
  EXPECT_EQ(get(u"S", u"K", u"", 0).first, 0u);  // nothing written, not even a terminator
  // A file that cannot be opened is no failure to the caller, who gets the default and its length.
  EXPECT_EQ(get(u"S", u"K", u"none", 64, u"T:\\missing.ini"), (std::pair<DWORD, std::u16string>{4, u"none"}));
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", nullptr, 10, u"T:\\p.ini"), 0u);
}

}  // namespace
