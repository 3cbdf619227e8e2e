// The path and text helpers: joining, folders, separators, file URLs.
#include "bundler/paths/pathtext.h"

#include <gtest/gtest.h>

#include "bundler/depends/fileimp.h"
#include "standin/common/text.h"

using namespace OvDwgDepends;

namespace {

// Compares as UTF-8 so that a failing test prints readable text.
std::string u8(const std::u16string& text) { return standin::toUtf8(text); }

// One call of makeFilePath with its expected result; null and empty parts are separate cases that
// must give the same path.
struct JoinCase {
  const char16_t* folder;
  const char16_t* name;
  const char16_t* extension;
  const char16_t* expected;
};

class MakeFilePath : public ::testing::TestWithParam<JoinCase> {};

TEST_P(MakeFilePath, JoinsFolderNameAndExtension) {
  const JoinCase& c = GetParam();
  // Old content shows that the result replaces out instead of being appended to it.
  std::u16string out = u"stale";
  makeFilePath(out, c.folder, c.name, c.extension);
  EXPECT_EQ(u8(out), u8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakeFilePath,
    ::testing::Values(JoinCase{u"C:\\", u"", nullptr, u"C:\\"},             // a drive root stays
                      JoinCase{u"C:\\", nullptr, nullptr, u"C:\\"},         //
                      JoinCase{u"C:\\a\\", u"b", nullptr, u"C:\\a\\b"},     // one backslash
                      JoinCase{u"C:\\a", u"b", nullptr, u"C:\\a\\b"},       //
                      JoinCase{u"C:/a", nullptr, nullptr, u"C:\\a"},        // forward slashes turn
                      JoinCase{u"C:/a/", u"b/c", nullptr, u"C:\\a\\b\\c"},  //
                      JoinCase{u"C:\\a", u"b", u"dwg", u"C:\\a\\b.dwg"},    // extension without its dot
                      JoinCase{u"C:\\a", u"b", u".dwg", u"C:\\a\\b.dwg"},   // and with it
                      JoinCase{u"", u"b", u"dwg", u"b.dwg"},                // no folder
                      JoinCase{nullptr, nullptr, nullptr, u""},             // nothing at all
                      JoinCase{u"C:\\a\\", nullptr, nullptr, u"C:\\a"},     // one trailing backslash dropped
                      JoinCase{u"file:///C:/a/b.dwg", nullptr, nullptr, u"C:\\a\\b.dwg"},
                      JoinCase{u"file:///C:/a", u"b.dwg", nullptr, u"C:\\a\\b.dwg"},
                      JoinCase{u"http://srv/a/b.dwg", nullptr, nullptr, u"http://srv/a/b.dwg"},
                      JoinCase{u"HTTP://srv/a", u"b.dwg", nullptr, u"HTTP://srv/a\\b.dwg"}));

struct FolderCase {
  const char16_t* path;
  const char16_t* folder;
};

class FolderOfPath : public ::testing::TestWithParam<FolderCase> {};

// Runs one path through the three ways of asking, with an output, with null and as a returned
// string, which must agree on folder and length.
TEST_P(FolderOfPath, GivesTheFolderPartAndItsLength) {
  const FolderCase& c = GetParam();
  std::u16string out = u"stale";
  const int length = folderOfPath(c.path, &out);
  EXPECT_EQ(u8(out), u8(c.folder));
  EXPECT_EQ(length, static_cast<int>(std::u16string(c.folder).size()));
  // Null asks for the length alone, which must not depend on the text being handed out.
  EXPECT_EQ(folderOfPath(c.path, nullptr), length);
  EXPECT_EQ(u8(folderOfPathString(c.path)), u8(c.folder));
}

// Rows ending in a separator, a colon or dots are folders themselves and come back whole.
// "C:a.dwg" and "C:\a.dwg" both give "C:\", as the cut leaves "C:" and the backslash is added
// again. "C:/a/b.dwg" keeps its forward slash, since this helper does not normalise.
INSTANTIATE_TEST_SUITE_P(Table, FolderOfPath,
                         ::testing::Values(FolderCase{u"C:a.dwg", u"C:\\"},                    //
                                           FolderCase{u"\\\\srv\\sh\\a.dwg", u"\\\\srv\\sh"},  //
                                           FolderCase{u"a.dwg", u""},                          //
                                           FolderCase{u"..", u".."},                           //
                                           FolderCase{u".", u"."},                             //
                                           FolderCase{u"", u""},                               //
                                           FolderCase{u"C:\\a\\b.dwg", u"C:\\a"},              //
                                           FolderCase{u"C:\\a.dwg", u"C:\\"},                  // "C:" + backslash
                                           FolderCase{u"C:/a/b.dwg", u"C:/a"},                 // either separator
                                           FolderCase{u"C:\\a\\", u"C:\\a\\"},                 // its own folder
                                           FolderCase{u"C:\\a\\..", u"C:\\a\\.."},             //
                                           FolderCase{u"C:", u"C:"},                           //
                                           FolderCase{u"C:..", u"C:.."}));

// Null must clear old output as well as return 0.
TEST(FolderOfPathNull, IsEmpty) {
  std::u16string out = u"stale";
  EXPECT_EQ(folderOfPath(nullptr, &out), 0);
  EXPECT_TRUE(out.empty());
}

TEST(NormalizeSeparators, LeavesUrlsAndTurnsEverythingElse) {
  std::u16string a = u"C:/x/y";
  normalizeSeparators(a);
  EXPECT_EQ(u8(a), "C:\\x\\y");
  // The URL stands in the middle of the text and still protects all of it.
  std::u16string b = u"see FILE:///c:/x";  // the test ignores case
  normalizeSeparators(b);
  EXPECT_EQ(u8(b), "see FILE:///c:/x");
  std::u16string c = u"";
  normalizeSeparators(c);
  EXPECT_TRUE(c.empty());
  // Only the first 1024 characters are looked at.
  std::u16string d = std::u16string(1024, u'a') + u"/http://";
  // The first "/" sits at index 1024, just past the scanned part, so the URL goes unseen and its
  // three slashes turn.
  normalizeSeparators(d);
  EXPECT_EQ(d.substr(1024), u"\\http:\\\\");
}

TEST(StripFileUrl, RemovesThePrefixCaseSensitively) {
  std::u16string out;
  stripFileUrl(u"file:///C:/a/b", &out);
  EXPECT_EQ(u8(out), "C:\\a\\b");
  // The prefix in capitals is not found, and the slashes after it stay too, since they turn only
  // along with a removal.
  stripFileUrl(u"FILE:///C:/a", &out);
  EXPECT_EQ(u8(out), "FILE:///C:/a");
  stripFileUrl(u"C:/a", nullptr);  // nothing to hand out, nothing happens
}

TEST(EndsWith, ComparesTheLastCharactersExactly) {
  EXPECT_TRUE(endsWith(u"a.dwg", u".dwg"));
  EXPECT_FALSE(endsWith(u"a.DWG", u".dwg"));
  EXPECT_FALSE(endsWith(u"a", u""));
  // The suffix is longer than the text, which must be refused before any position is worked out.
  EXPECT_FALSE(endsWith(u"a", u"ba"));
  EXPECT_FALSE(endsWith(nullptr, u"a"));
  EXPECT_FALSE(endsWith(u"a", nullptr));
  // A suffix equal to the whole text counts as a match.
  EXPECT_TRUE(endsWith(u"ab", u"ab"));
}

TEST(ExtensionOf, GivesTheExtensionWithItsDot) {
  EXPECT_EQ(u8(extensionOf(u"C:\\a\\b.Dwg")), ".Dwg");
  // The dot belongs to the folder "a.b", so the file has no extension.
  EXPECT_EQ(u8(extensionOf(u"C:\\a.b\\c")), "");
  // With several dots the last one decides.
  EXPECT_EQ(u8(extensionOf(u"x.tar.gz")), ".gz");
  EXPECT_EQ(u8(extensionOf(nullptr)), "");
}

// "ab" is 97 * 33 + 98 = 3299, and the empty text gives the start value 0.
TEST(FileNameHash, IsTimesThirtyThreePlusEachUnit) {
  EXPECT_EQ(fileNameHash(u"a"), 97u);
  EXPECT_EQ(fileNameHash(u"ab"), 3299u);
  EXPECT_EQ(fileNameHash(u""), 0u);
  EXPECT_NE(fileNameHash(u"C:\\A.dwg"), fileNameHash(u"C:\\a.dwg"));  // case counts
  // 32-bit arithmetic: a long path wraps and stays below 2^32.
  const std::u16string longPath(100, u'z');
  // The same sum in 32 bits, wrapping on overflow; a hash summed in 64 bits would give another
  // value for 100 characters.
  uint32_t h = 0;
  for (char16_t c : longPath) h = h * 33u + c;
  EXPECT_EQ(fileNameHash(longPath), static_cast<uint64_t>(h));
}

}  // namespace
