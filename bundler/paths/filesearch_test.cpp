// Searching folder lists, splitting and composing paths, trimming, splitting
// delimited text, bounded and growable formatting.
#include "bundler/paths/filesearch.h"

#include <gtest/gtest.h>

#include "standin/win/kernel32/files/filetest_fixture.h"

using namespace OvDwgDepends;

namespace {

// Makes results comparable with plain literals and readable in failure messages.
std::string u8(const std::u16string& text) { return standin::toUtf8(text); }

// The folder tests work on files made through the file fixture, which appear under T:\.
class FolderSearch : public FileTest {};

// The file lies in the second folder only, so the search has to get past the first without a hit.
TEST_F(FolderSearch, FindsTheFileInTheFirstListedFolderHoldingIt) {
  makeFolder("one");
  makeFolder("two");
  put("two/a.ctb");
  put("three.ctb");
  EXPECT_EQ(u8(findFileInFolders(u"T:\\one;T:\\two", u"a.ctb")), "T:\\two\\a.ctb");
  // An empty entry in the list is skipped, and a folder that ends in a backslash does not get a
  // second one.
  EXPECT_EQ(u8(findFileInFolders(u"T:\\one;;T:\\two\\", u"a.ctb")), "T:\\two\\a.ctb");
  EXPECT_EQ(u8(findFileInFolders(u"T:\\one", u"a.ctb")), "");
  // An empty list finds nothing; the search does not fall back on some current folder.
  EXPECT_EQ(u8(findFileInFolders(u"", u"a.ctb")), "");
}

// Two sub-folders and a dot folder all hold the file; the dot folder must never supply the hit.
TEST_F(FolderSearch, SearchesSubFoldersDepthFirstSkippingDotNames) {
  makeFolder("cfg/b/deep");
  makeFolder("cfg/c");
  makeFolder("cfg/.hidden");
  put("cfg/.hidden/p.pc3");
  put("cfg/c/p.pc3");
  put("cfg/b/deep/p.pc3");
  const std::u16string found = findFileInFolders(u"T:\\cfg", u"p.pc3");
  // Either sub-folder may be listed first; the hit is a whole branch's.
  EXPECT_TRUE(found == u"T:\\cfg\\b\\deep\\p.pc3" || found == u"T:\\cfg\\c\\p.pc3") << u8(found);
  // A file in the folder itself wins over every sub-folder.
  put("cfg/p.pc3");
  EXPECT_EQ(u8(findFileInFolders(u"T:\\cfg", u"p.pc3")), "T:\\cfg\\p.pc3");
  // Only the hidden folder holds it: not found.
  EXPECT_EQ(u8(findFileInFolders(u"T:\\cfg", u"q.pc3")), "");
  put("cfg/.hidden/q.pc3");
  // The file now exists, but below a folder whose name starts with a dot, so the answer is the
  // same as before.
  EXPECT_EQ(u8(findFileInFolders(u"T:\\cfg", u"q.pc3")), "");
}

TEST_F(FolderSearch, DepthFirstMeansABranchIsFinishedBeforeTheNext) {
  // "a" holds the file only two levels down, "b" one level down; when "a" is
  // listed first its deep hit wins over the shallower one in "b".
  makeFolder("r/a/x");
  makeFolder("r/b");
  put("r/a/x/f.pc3");
  put("r/b/f.pc3");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"T:\\r\\*.*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::u16string first;
  do {
    // Keeps the first name that does not start with a dot, which is the sub-folder the search
    // enters first.
    if (data.cFileName[0] != u'.') first = first.empty() ? std::u16string(data.cFileName) : first;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // The expected path follows from the listing order just read, so the test holds whichever folder
  // comes first.
  const std::u16string expected = first == u"a" ? u"T:\\r\\a\\x\\f.pc3" : u"T:\\r\\b\\f.pc3";
  EXPECT_EQ(u8(findFileInFolders(u"T:\\r", u"f.pc3")), u8(expected));
}

// The folder given in the list plays no part for an absolute name, and a missing file is not
// looked for elsewhere.
TEST_F(FolderSearch, AnAbsoluteNameIsItselfWhenItExists) {
  put("abs.ctb");
  EXPECT_EQ(u8(findFileInFolders(u"T:\\nowhere", u"T:\\abs.ctb")), "T:\\abs.ctb");
  EXPECT_EQ(u8(findFileInFolders(u"T:\\", u"T:\\missing.ctb")), "");
  // A null name is refused before the list is looked at.
  EXPECT_EQ(u8(findFileInFolders(u"T:\\", nullptr)), "");
}

// Folders count as existing too, because find-first-file reports them like files.
TEST_F(FolderSearch, PathExistsAsksFindFirstFile) {
  put("here.txt");
  makeFolder("dir");
  EXPECT_TRUE(pathExists(u"T:\\here.txt"));
  EXPECT_TRUE(pathExists(u"T:\\dir"));
  EXPECT_FALSE(pathExists(u"T:\\gone.txt"));
  EXPECT_FALSE(pathExists(u""));
  EXPECT_FALSE(pathExists(nullptr));
}

// The folder part keeps both its backslashes and the extension keeps its dot, so the four parts
// joined give the path again.
TEST(SplitPathParts, GivesTheFourPartsOrFailsOnOverlongOnes) {
  std::u16string drive, folder, name, extension;
  ASSERT_TRUE(splitPathParts(u"C:\\a\\b\\c.dwg", drive, folder, name, extension));
  EXPECT_EQ(u8(drive), "C:");
  EXPECT_EQ(u8(folder), "\\a\\b\\");
  EXPECT_EQ(u8(name), "c");
  EXPECT_EQ(u8(extension), ".dwg");
  // 256 characters of name need 257 with the terminator, one more than the buffer holds.
  const std::u16string longName = u"C:\\" + std::u16string(256, u'n') + u".dwg";
  EXPECT_FALSE(splitPathParts(longName.c_str(), drive, folder, name, extension));
  EXPECT_FALSE(splitPathParts(nullptr, drive, folder, name, extension));
}

// The old drive and folder of the name are dropped; only a.ctb is carried over.
TEST(ComposePathInFolder, JoinsTheFolderWithTheBaseNameAndExtension) {
  std::u16string out;
  composePathInFolder(u"C:\\old\\place\\a.ctb", u"D:\\new", out);
  EXPECT_EQ(u8(out), "D:\\new\\a.ctb");
  // A bare name works as well, and the trailing backslash of the folder is not doubled.
  composePathInFolder(u"a.ctb", u"D:\\new\\", out);
  EXPECT_EQ(u8(out), "D:\\new\\a.ctb");
}

// White space between the letters stays in each case.
TEST(Trim, RemovesWhiteSpaceAtBothEndsOrOnlyTheStart) {
  std::u16string a = u" \t a b \r\n";
  trimWhitespace(a);
  EXPECT_EQ(u8(a), "a b");
  std::u16string b = u"  a b  ";
  trimLeadingWhitespace(b);
  EXPECT_EQ(u8(b), "a b  ");
  // With nothing but white space the result is an empty string.
  std::u16string c = u" \t ";
  trimWhitespace(c);
  EXPECT_TRUE(c.empty());
}

// One row of the split table: the input, the expected return value and the segments expected to be
// added.
struct SplitCase {
  const char16_t* text;
  const char16_t* delimiter;
  int count;
  std::vector<std::u16string> segments;
};

class SplitDelimited : public ::testing::TestWithParam<SplitCase> {};

// Runs once for each row of the table below.
TEST_P(SplitDelimited, AppendsTheNonEmptySegments) {
  const SplitCase& c = GetParam();
  // The list starts with an entry, which shows that segments are appended and that a refused call
  // leaves the list alone.
  std::vector<std::u16string> out{u"kept"};
  EXPECT_EQ(splitDelimited(c.text, c.delimiter, out), c.count);
  std::vector<std::u16string> expected{u"kept"};
  expected.insert(expected.end(), c.segments.begin(), c.segments.end());
  EXPECT_EQ(out, expected);
}

// The rows with "::" show that a delimiter of two characters is matched as a whole. An empty or
// null text counts 0 segments, while an empty or null delimiter gives -1.
INSTANTIATE_TEST_SUITE_P(Table, SplitDelimited,
                         ::testing::Values(SplitCase{u"a;b;c", u";", 3, {u"a", u"b", u"c"}},
                                           SplitCase{u";;a;;b;", u";", 2, {u"a", u"b"}},
                                           SplitCase{u"abc", u";", 1, {u"abc"}},
                                           SplitCase{u"a::b", u"::", 2, {u"a", u"b"}}, SplitCase{u";", u";", 0, {}},
                                           SplitCase{u"", u";", 0, {}}, SplitCase{nullptr, u";", 0, {}},
                                           SplitCase{u"a;b", u"", -1, {}}, SplitCase{u"a;b", nullptr, -1, {}}));

TEST(Formatting, BoundedFormatIsEmptyWhenTheResultDoesNotFit) {
  EXPECT_EQ(u8(formatBounded(260, u"%c:\\", u'D')), "D:\\");
  const std::u16string path(300, u'p');
  // "open " and 300 letters make 305 characters, too many for 256, so the bounded form gives
  // nothing at all and not a cut text.
  EXPECT_EQ(formatBounded(256, u"open %s", path.c_str()), u"");
  // The growable form measures first, so the same text comes out complete.
  EXPECT_EQ(formatText(u"open %s", path.c_str()), u"open " + path);
  EXPECT_EQ(formatText(u""), u"");
}

}  // namespace
