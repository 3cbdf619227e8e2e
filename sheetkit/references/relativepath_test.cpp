/*
 * Checks the path functions mostly through tables of inputs and expected results, and the long
 * form against a real file on the test machine's drive D. The rows without a root or base folder
 * depend on the current directory, and their results hold only while that is the root of D:.
 */
#include "sheetkit/references/relativepath.h"

#include <gtest/gtest.h>

#include <string>

#include "sheetkit/strings/pathutil.h"
#include "sheetkit/strings/sheet_fixture.h"

namespace {

// Relates a copy, because makeRelativePath rewrites its buffer, and checks that the same pointer
// comes back. The path must be shorter than kPathBufferSize, as the copy does not test its length.
std::u16string related(const std::u16string& path, const WCHAR* base) {
  WCHAR buffer[kPathBufferSize];
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  EXPECT_EQ(makeRelativePath(buffer, base), buffer);
  return buffer;
}

TEST(SheetPathRelative, PathsRelatedToABaseFolder) {
  struct Case {
    std::u16string path;
    const WCHAR* base;
    std::u16string relative;
  } cases[] = {
      {u"D:\\Proj\\Sheets\\A1.dwg", u"D:\\Proj\\", u".\\Sheets\\A1.dwg"},
      {u"\\Proj\\A1.dwg", u"D:\\Proj", u".\\A1.dwg"},
      {u"A1.dwg", u"D:\\Proj", u".\\A1.dwg"},
      {u".\\A1.dwg", u"D:\\Proj", u".\\A1.dwg"},
      {u"..\\x.dwg", u"D:\\Proj\\Sub", u"..\\x.dwg"},
      {u"D:\\Common\\title.dwg", u"D:\\Proj", u"..\\Common\\title.dwg"},
      {u"D:\\Proj", u"D:\\Proj", u"."},
      {u"\\\\srv\\share\\Proj\\A1.dwg", u"\\\\srv\\share\\Proj", u".\\A1.dwg"},
      {u"E:\\Other\\x.dwg", u"D:\\Proj", u"E:\\Other\\x.dwg"},  // another drive: no relative form
      {u"D:\\Data\\x.dwg", u"", u".\\Data\\x.dwg"},             // against the current directory
      {u"D:\\Data\\x.dwg", nullptr, u".\\Data\\x.dwg"},
      {u"", u"D:\\Proj", u""},
  };
  // Each row gets a fresh buffer, and a failure prints the path and its base, with a null base
  // shown as (null).
  for (const auto& c : cases) {
    EXPECT_EQ(related(c.path, c.base), c.relative)
        << u8(c.path) << " from " << u8(c.base != nullptr ? c.base : u"(null)");
  }
  EXPECT_EQ(makeRelativePath(nullptr, u"D:\\"), nullptr);
}

// The rows with D: show that a drive letter does not settle the matter: D:a.dwg has no backslash
// and D:\a\.. ends in a .. step, so both are relative, while D:\a is not.
TEST(SheetPathRelative, RelativeTest) {
  struct Case {
    std::u16string path;
    bool relative;
  } cases[] = {
      {u".", true},
      {u"..", true},
      {u"a.dwg", true},
      {u"D:a.dwg", true},
      {u"D:\\a\\..\\b", true},
      {u"D:\\a\\..", true},
      {u".\\a", true},
      {u"..\\a", true},
      {u"\\a", true},
      {u"D:\\a", false},
      {u"\\\\srv\\share\\a", false},
      {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isRelativePath(c.path.c_str()), c.relative) << u8(c.path);
  EXPECT_FALSE(isRelativePath(nullptr));
}

// In the UNC row the share belongs to the root, so a is the only folder to climb out of and the
// second .. fails. The row with .. alone fails because the current directory has no folder above
// it.
TEST(SheetPathRelative, DotDotStepsMustStayInsideTheRoot) {
  struct Case {
    std::u16string path;
    bool inside;
  } cases[] = {
      {u"D:\\Proj\\..\\x.dwg", true},
      {u"D:\\Proj\\..\\..\\x.dwg", false},
      {u"D:\\x.dwg", true},
      {u"D:\\.\\x", true},
      {u"D:\\a\\..\\..\\..\\x.dwg", false},
      {u"\\\\srv\\share\\a\\..\\..\\x", false},
      {u"a\\..\\x", true},  // against the current directory
      {u"a\\..\\..\\x", false},
      {u"..", false},
      {u"\\a\\..\\b", true},
      {u"D:\\a\\.\\..\\B\\..", true},
      {u"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(relativePathStaysInRoot(c.path.c_str()), c.inside) << u8(c.path);
}

TEST(SheetPathRelative, PrefixTestIsCaseSensitive) {
  EXPECT_TRUE(startsWithText(u".\\a", u".\\"));
  EXPECT_FALSE(startsWithText(u"abc", u""));
  EXPECT_FALSE(startsWithText(u"ab", u"abc"));
  EXPECT_FALSE(startsWithText(u"Abc", u"ab"));
  EXPECT_FALSE(startsWithText(nullptr, u"a"));
  EXPECT_FALSE(startsWithText(u"a", nullptr));
}

TEST(SheetPathRelative, LongFormOfExistingPaths) {
  // The file must exist first, since the long form takes its spelling from the names on disk.
  putHostFile(SheetMachine::driveD() + "/Data/Sets/Real Name.dwg");
  WCHAR path[kPathBufferSize] = u"d:\\DATA\\sets\\real name.DWG";
  EXPECT_EQ(std::u16string(makeLongPath(path)), u"d:\\Data\\Sets\\Real Name.dwg");  // the root as given
  // The lookup fails as a whole for a missing file, so even the existing folder DATA keeps its
  // spelling.
  WCHAR missing[kPathBufferSize] = u"D:\\DATA\\missing.dwg";
  EXPECT_EQ(std::u16string(makeLongPath(missing)), u"D:\\DATA\\missing.dwg");
  WCHAR empty[kPathBufferSize] = u"";
  EXPECT_EQ(std::u16string(makeLongPath(empty)), u"");
}

// The path has 1008 units, more than MAX_PATH but within the buffer. makeRelativePath therefore
// skips PathRelativePathToW and stores the text back with its .. step, while the depth count still
// works: one folder down, one up, then x.
TEST(SheetPathRelative, OverLongPathsStayAsTheyAre) {
  const std::u16string longPath = u"D:\\" + std::u16string(1000, u'a') + u"\\..\\x";
  EXPECT_EQ(related(longPath, u"D:\\"), longPath);
  EXPECT_TRUE(isRelativePath(longPath.c_str()));
  EXPECT_TRUE(relativePathStaysInRoot(longPath.c_str()));
}

}  // namespace
