// The searches that ask the host or the system: fonts, the profile's search
// folders, quiet resolution of external references.
#include "bundler/paths/filesearch.h"
#include "bundler/testing/bundler_fixture.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbxref.h"
#include "win/registry.h"

using namespace OvDwgDepends;

namespace {

// Gives the host one search folder, T:\search, so a font put there can be found through findFile
// while the Windows fonts folder stays separate.
class FontSearch : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    makeFolder("search");
    standin::host::test::addSearchFolder(u"T:\\search");
  }
};

// Covers each result value, with names whose case differs from the file's and with a folder that
// does not exist in front of a TrueType name.
TEST_F(FontSearch, GivesTheKindOfFontFound) {
  put("search/romans.SHX");
  put("search/symbol.pfb");
  put("search/plain");
  put("windows/FONTS/arial.ttf");
  struct Case {
    const char16_t* name;
    FontSearchResult result;
  } cases[] = {
      {u"romans.SHX", kShapeFontFound},  // the extension without regard to case
      {u"symbol.pfb", kOtherFontFound},   {u"plain", kOtherFontFound},
      {u"arial.TTF", kTrueTypeFontFound}, {u"D:\\old\\arial.ttf", kTrueTypeFontFound},  // only the base name counts
      {u"missing.shx", kFontNotFound},    {u"", kFontNotFound}};
  for (const Case& c : cases) {
    // The old text shows that a failed search clears the output instead of leaving it alone.
    std::u16string out = u"stale";
    EXPECT_EQ(findFontFile(c.name, out), c.result) << u8(c.name);
    EXPECT_EQ(out.empty(), c.result == kFontNotFound) << u8(c.name);
  }
  std::u16string out;
  ASSERT_EQ(findFontFile(u"arial.ttf", out), kTrueTypeFontFound);
  // Checks only the tail, since the Windows folder in front of it is the fixture's matter.
  EXPECT_NE(out.find(u"\\FONTS\\arial.ttf"), std::u16string::npos) << u8(out);
}

// The file lies where the host would find it, so a result of not found proves that the .ttf branch
// never falls back to the host.
TEST_F(FontSearch, ATrueTypeNameOutsideTheFontsFolderIsNotFoundEvenWhenTheHostHasIt) {
  put("search/other.ttf");
  std::u16string out;
  EXPECT_EQ(findFontFile(u"other.ttf", out), kFontNotFound);
  EXPECT_TRUE(out.empty());
}

TEST_F(FontSearch, OtherNamesAskTheHostWithoutADatabase) {
  put("search/romans.shx");
  std::u16string out;
  ASSERT_EQ(findFontFile(u"romans.shx", out), kShapeFontFound);
  const auto calls = standin::host::test::findFileCalls();
  // Must stop the test on failure, because calls[0] is read next.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(u8(calls[0].name), "romans.shx");
  EXPECT_EQ(calls[0].hint, 0);
  EXPECT_FALSE(calls[0].withDatabase);
}

using ProfileSearch = BundlerTest;

// Two profiles hold a DAVEZOV value; the one under Other must lose, because the default value of
// Profiles names a different profile.
TEST_F(ProfileSearch, ReadsTheCurrentProfilesValueForTheKind) {
  useProfileFolders(u"T:\\tex;T:\\more", u"T:\\ies");
  setUserValue(u"Software\\Test\\Product\\Profiles\\Other\\General", u"DAVEZOV", u"T:\\wrong");
  std::u16string out;
  EXPECT_TRUE(profileSearchPath(22, out));
  EXPECT_EQ(u8(out), "T:\\tex;T:\\more");
  EXPECT_TRUE(profileSearchPath(23, out));
  EXPECT_EQ(u8(out), "T:\\ies");
  EXPECT_FALSE(profileSearchPath(5, out));  // the default value, not set
  EXPECT_TRUE(out.empty());
}

// The first call finds no Profiles key at all. The second gets the profile name "Mine" but fails
// to open Mine\General, so both steps of the lookup are covered.
TEST_F(ProfileSearch, AMissingKeyOrValueGivesAnEmptyPath) {
  std::u16string out = u"stale";
  EXPECT_FALSE(profileSearchPath(22, out));
  EXPECT_TRUE(out.empty());
  setUserValue(u"Software\\Test\\Product\\Profiles", nullptr, u"Mine");
  EXPECT_FALSE(profileSearchPath(22, out));
}

TEST_F(ProfileSearch, FindsANameItselfElseInTheFirstFolderHoldingIt) {
  makeFolder("tex");
  makeFolder("more");
  put("more/wood.png");
  put("tex/stone.png");
  put("more/stone.png");
  put("here.png");
  // The list mixes an empty entry, a folder with a closing backslash and one without; each must
  // still give a well-formed candidate path.
  useProfileFolders(u";T:\\tex\\;T:\\more", u"");
  EXPECT_EQ(u8(findInProfileSearchPath(u"T:\\here.png", 22)), "T:\\here.png");
  EXPECT_EQ(u8(findInProfileSearchPath(u"wood.png", 22)), "T:\\more\\wood.png");
  // Both folders hold stone.png, so the answer shows that list order decides.
  EXPECT_EQ(u8(findInProfileSearchPath(u"stone.png", 22)), "T:\\tex\\stone.png");
  EXPECT_EQ(u8(findInProfileSearchPath(u"none.png", 22)), "");
  EXPECT_EQ(u8(findInProfileSearchPath(u"wood.png", 23)), "");  // the web-file folders are empty
}

// The quiet resolve comes first and the plain one last as a control: the second produces a notice
// for the same missing drawing, so the empty list before it is due to the setting.
TEST_F(BundlerTest, ResolvingXrefsQuietlyGivesNoNoticeAndRestoresTheSetting) {
  OvDbDatabase database(true, true);
  standin::host::test::addXref(&database, u"gone", u"T:\\gone.dwg");
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  ASSERT_NE(services, nullptr);
  // A starting value other than 0 is needed, or the check after the call could not tell a restored
  // setting from one left off.
  ASSERT_EQ(services->xrefNotification(), 1);
  resolveXrefsQuietly(&database);
  EXPECT_TRUE(standin::host::test::xrefNotices().empty());
  EXPECT_EQ(services->xrefNotification(), 1);
  resolveXrefsQuietly(nullptr);  // nothing to do
  // The same resolve with notices on reports the missing drawing.
  ovdbResolveCurrentXRefs(&database, true, false);
  EXPECT_FALSE(standin::host::test::xrefNotices().empty());
}

}  // namespace
