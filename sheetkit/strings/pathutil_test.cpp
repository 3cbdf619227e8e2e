/*
 * Checks the path functions against tables of paths and expected results. Small helpers run one
 * function on a buffer prefilled with junk, so an empty result passes only if the function wrote
 * it, and they compare the returned length with the text. The split, join, root string and syntax
 * tests work on text alone. The existence and use tests create files below the host folder behind
 * drive D:, so they need the machine that the test environment sets up first.
 */
#include "sheetkit/strings/pathutil.h"

#include <gtest/gtest.h>

#include <string>

#include "sheetkit/strings/sheet_fixture.h"
#include "win/fileapi.h"

namespace {

// A path buffer of kPathBufferSize code units holding a text.
struct PathBuffer {
  WCHAR text[kPathBufferSize];
  // The text may hold at most 1023 code units, because neither the copy nor the terminator is
  // checked against the array. What lies behind the terminator stays uninitialised.
  explicit PathBuffer(std::u16string_view s = u"") {
    s.copy(text, s.size());
    text[s.size()] = 0;
  }
  // Reads up to the first terminator, so it shows what a callee left in the buffer.
  std::u16string str() const { return text; }
};

// Splits twice, with a destination and with null, and expects the same length, since callers may
// ask for the length alone.
std::u16string folderOf(const std::u16string& path) {
  PathBuffer out(u"junk");
  int length = splitFolder(path.c_str(), out.text);
  EXPECT_EQ(static_cast<size_t>(length), out.str().size());
  EXPECT_EQ(splitFolder(path.c_str(), nullptr), length);
  return out.str();
}

std::u16string fileNameOf(const std::u16string& path) {
  PathBuffer out(u"junk");
  int length = splitFileName(path.c_str(), out.text);
  EXPECT_EQ(static_cast<size_t>(length), out.str().size());
  return out.str();
}

// Also expects makePath to return the destination it was given, including when the join is refused
// and the text is empty.
std::u16string joined(const WCHAR* folder, const WCHAR* name, const WCHAR* extension) {
  PathBuffer out(u"junk");
  EXPECT_EQ(makePath(out.text, folder, name, extension), out.text);
  return out.str();
}

// A separator is dropped from the folder part, except that a bare drive gets one: "C:\b.txt" and
// "C:b.txt" both give "C:\". In "\b.txt" nothing stands before the separator, so the folder is
// empty. In "a\\b" the whole run of separators goes, leaving "a" and "b". Slashes count as
// separators but are not converted.
TEST(SheetPathSplit, FolderAndFileNameParts) {
  struct Case {
    std::u16string path, folder, fileName;
  } cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a", u"b.txt"},
      {u"C:\\b.txt", u"C:\\", u"b.txt"},
      {u"C:b.txt", u"C:\\", u"b.txt"},
      {u"\\\\srv\\share\\f", u"\\\\srv\\share", u"f"},
      {u"b.txt", u"", u"b.txt"},
      {u"\\b.txt", u"", u"b.txt"},
      {u"..", u"..", u""},
      {u".", u".", u""},
      {u"C:\\a\\", u"C:\\a\\", u""},
      {u"x:.", u"x:.", u""},
      {u"C:\\a\\..", u"C:\\a\\..", u""},
      {u"C:", u"C:", u""},
      {u"C:/a/b", u"C:/a", u"b"},
      {u"a\\\\b", u"a", u"b"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(c.path), c.folder) << u8(c.path);
    EXPECT_EQ(fileNameOf(c.path), c.fileName) << u8(c.path);
    EXPECT_EQ(pathFolder(c.path.c_str()).str(), c.folder) << u8(c.path);
  }
}

// The extension is sought in the file name only: the dot in "d.x\f" belongs to the folder, so
// there is no extension. Only the last dot counts, and a leading one does too, which leaves
// ".hidden" with an empty base name.
TEST(SheetPathSplit, ExtensionAndBaseName) {
  struct Case {
    std::u16string path, extension, baseName;
  } cases[] = {
      {u"a.tar.gz", u"gz", u"a.tar"},  {u".hidden", u"hidden", u""}, {u"d.x\\f", u"", u"f"},
      {u"C:\\a\\b.dwg", u"dwg", u"b"}, {u"C:\\a\\", u"", u""},       {u"noext", u"", u"noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathExtension(c.path.c_str()).str(), c.extension) << u8(c.path);
    EXPECT_EQ(pathBaseName(c.path.c_str()).str(), c.baseName) << u8(c.path);
  }
}

TEST(SheetPathJoin, MakePathJoinsNormalisesAndDropsOneTrailingBackslash) {
  EXPECT_EQ(joined(u"C:\\a\\", u"b", u"dwg"), u"C:\\a\\b.dwg");
  EXPECT_EQ(joined(u"C:/a", u"b", nullptr), u"C:\\a\\b");
  EXPECT_EQ(joined(u"C:\\", nullptr, nullptr), u"C:\\");
  EXPECT_EQ(joined(u"C:\\a\\", nullptr, nullptr), u"C:\\a");
  // Only one of the two trailing backslashes goes.
  EXPECT_EQ(joined(u"C:\\a\\\\", nullptr, nullptr), u"C:\\a\\");
  EXPECT_EQ(joined(u"C:\\a", u"b", u".dwg"), u"C:\\a\\b.dwg");
  EXPECT_EQ(joined(nullptr, u"b", u"dwg"), u"b.dwg");
  EXPECT_EQ(joined(nullptr, nullptr, nullptr), u"");
  EXPECT_EQ(joined(u"file:///C:/a", u"b", nullptr), u"C:\\a\\b");
  // The slashes of a URL stay, yet the separator added by the join is still a backslash.
  EXPECT_EQ(joined(u"http://host/a", u"b", nullptr), u"http://host/a\\b");
}

TEST(SheetPathJoin, ReplacingTheExtensionOrTheBaseName) {
  PathBuffer path(u"C:\\a\\b.dwg");
  replaceExtension(path.text, u"bak");
  EXPECT_EQ(path.str(), u"C:\\a\\b.bak");
  // The base name is replaced in the path the previous step left, so the new extension "bak" has
  // to survive.
  replaceFileName(path.text, u"c");
  EXPECT_EQ(path.str(), u"C:\\a\\c.bak");
  PathBuffer bare(u"set");
  // An extension that brings its own dot does not get a second one.
  replaceExtension(bare.text, u".dst");
  EXPECT_EQ(bare.str(), u"set.dst");
}

TEST(SheetPathJoin, SlashesAndFileUrls) {
  PathBuffer slashes(u"C:/a/b");
  normalizeSlashes(slashes.text);
  EXPECT_EQ(slashes.str(), u"C:\\a\\b");
  for (std::u16string url : {u"http://host/a/b", u"FILE:///C:/a"}) {
    PathBuffer keep(url);
    normalizeSlashes(keep.text);
    EXPECT_EQ(keep.str(), url);
  }
  PathBuffer out;
  EXPECT_EQ(stripFileUrl(u"file:///C:/a/b", out.text), 6);
  EXPECT_EQ(out.str(), u"C:\\a\\b");
  EXPECT_EQ(stripFileUrl(u"FILE:///C:/a", out.text), 12);
  EXPECT_EQ(out.str(), u"FILE:///C:/a");
  // The prefix is removed from the middle of the text too, with source and destination being the
  // same buffer.
  PathBuffer inPlace(u"x file:///y/z");
  stripFileUrl(inPlace.text, inPlace.text);
  EXPECT_EQ(inPlace.str(), u"x y\\z");
  EXPECT_EQ(stripFileUrl(u"file:///a", nullptr), 1);
}

TEST(SheetPathJoin, EndsWithTextIsOrdinal) {
  EXPECT_TRUE(endsWithText(u"a.dwg", u".dwg"));
  EXPECT_FALSE(endsWithText(u"a.DWG", u".dwg"));
  EXPECT_FALSE(endsWithText(u"a.dwg", u""));
  EXPECT_FALSE(endsWithText(u"g", u"dwg"));
  EXPECT_FALSE(endsWithText(nullptr, u"g"));
  EXPECT_FALSE(endsWithText(u"g", nullptr));
}

// A UNC root ends before the second backslash after the server, or at the end of the text. Two
// backslashes without a server give no root, and neither does a digit in place of the drive
// letter.
TEST(SheetPathRoot, RootsOfDriveAndUncPaths) {
  struct Case {
    std::u16string path, root;
  } cases[] = {
      {u"\\\\srv\\share\\d", u"\\\\srv\\share"},
      {u"\\\\srv", u"\\\\srv"},
      {u"\\\\srv\\share", u"\\\\srv\\share"},
      {u"C:\\x", u"C:"},
      {u"c:", u"c:"},
      {u"x", u""},
      {u"\\\\", u""},
      {u"\\x", u""},
      {u"1:\\x", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    PathBuffer out(u"junk");
    EXPECT_EQ(pathRoot(c.path.c_str(), out.text), static_cast<int>(c.root.size())) << u8(c.path);
    EXPECT_EQ(out.str(), c.root) << u8(c.path);
    EXPECT_EQ(pathRootString(c.path.c_str()).str(), c.root);
  }
}

TEST(SheetPathRoot, RootTestUsesTheAbsoluteForm) {
  EXPECT_TRUE(pathIsRoot(u"D:\\"));
  // A bare drive stands for the current directory on it, which the test environment sets to "D:\".
  EXPECT_TRUE(pathIsRoot(u"d:"));
  EXPECT_TRUE(pathIsRoot(u"\\\\PC\\Data\\"));
  EXPECT_FALSE(pathIsRoot(u"D:\\Data"));
  EXPECT_FALSE(pathIsRoot(u""));
  EXPECT_FALSE(pathIsRoot(nullptr));
}

TEST(SheetPathExists, ExistenceAndFindData) {
  putHostFile(SheetMachine::driveD() + "/Data/exists.txt", "12345");
  EXPECT_TRUE(pathExists(u"D:\\Data\\exists.txt"));
  EXPECT_TRUE(pathExists(u"D:\\Data"));
  EXPECT_FALSE(pathExists(u"D:\\Data\\missing.txt"));
  EXPECT_FALSE(pathExists(u""));
  EXPECT_FALSE(pathExists(nullptr));
  WIN32_FIND_DATAW data;
  ASSERT_TRUE(findFileData(u"D:\\Data\\exists.txt", data));
  EXPECT_EQ(std::u16string(data.cFileName), u"exists.txt");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  ASSERT_TRUE(findFileData(u"D:\\", data));
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  // The record still held "exists.txt" from the call before, so this shows that the name is
  // cleared for a root.
  EXPECT_EQ(data.cFileName[0], 0);
  EXPECT_FALSE(findFileData(u"D:\\Data\\missing.txt", data));
}

TEST(SheetPathValidate, SyntaxCodes) {
  // Three code units and 257 more make 260, the shortest length refused; the 259-unit prefix in
  // the table is accepted.
  const std::u16string longPath = u"C:\\" + std::u16string(257, u'a');
  struct Case {
    std::u16string path;
    int code;
  } cases[] = {
      {u"C:\\a?b", 2},
      {u"C:\\a*b", 2},
      {u"C:\\a<b", 2},
      {u"C:\\a|b", 2},
      {u"C:\\a\"b", 2},
      {u"C:\\a:b", 3},
      {u"ab:c", 3},
      {u"a:b", 0},
      {u"C:\\a\\\\b", 3},
      {u"\\\\\\srv", 3},
      {u"\\\\srv\\share\\f", 0},
      {longPath, 4},
      {longPath.substr(0, 259), 0},
      {u"", 0},
      {u"C:\\a?b:\\\\", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(validatePath(c.path.c_str(), 0), c.code) << u8(c.path);
  EXPECT_EQ(validatePath(nullptr, 0), 0);
}

// The flags are sums: 10 is 2 + 8, an existing path that is not a folder, and 22 is 2 + 4 + 16, a
// new path in an existing folder. With 22 a missing parent gives 5, and an existing file gives 7
// rather than 8 because flag 1 is not set. Syntax is checked whatever the flags, as the last case
// shows.
TEST(SheetPathValidate, UseCodes) {
  putHostFile(SheetMachine::driveD() + "/Data/existing.dwg");
  struct Case {
    std::u16string path;
    unsigned flags;
    int code;
  } cases[] = {
      {u"\\\\srv\\share\\f", 32, 10},
      {u"D:\\Data\\missing.dwg", 10, 6},
      {u"D:\\Data", 10, 9},
      {u"D:\\Data\\existing.dwg", 10, 0},
      {u"D:\\Data\\existing.dwg", 22, 7},
      {u"D:\\Nope\\new.dwg", 22, 5},
      {u"D:\\Data\\new.dwg", 22, 0},
      {u"D:\\Data\\existing.dwg", 1, 8},
      {u"D:\\Data", 2, 9},
      {u"D:\\Data\\missing.dwg", 8, 6},
      {u"", 8, 6},
      {u"D:\\Data?", 32, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(validatePath(c.path.c_str(), c.flags), c.code) << u8(c.path) << " " << c.flags;
}

TEST(SheetPathValidate, CopyIfValidCopiesOnlyValidPathsThatFit) {
  PathBuffer out(u"unchanged");
  // The size counts the terminator: 8 code units and 1.
  copyIfValidPath(out.text, u"D:\\a.dwg", 9);
  EXPECT_EQ(out.str(), u"D:\\a.dwg");
  for (int size : {0, -1, kPathBufferSize + 1}) {
    PathBuffer keep(u"unchanged");
    copyIfValidPath(keep.text, u"D:\\a.dwg", size);
    EXPECT_EQ(keep.str(), u"unchanged") << size;
  }
  // The empty path is refused here although validatePath with flags 0 accepts it.
  for (std::u16string bad : {u"D:\\a?.dwg", u"", u"D:\\a\\\\b"}) {
    PathBuffer keep(u"unchanged");
    copyIfValidPath(keep.text, bad.c_str(), static_cast<int>(bad.size() + 1));
    EXPECT_EQ(keep.str(), u"unchanged") << u8(bad);
  }
}

TEST(SheetPathLimits, OverLongInputsAreRefusedWithoutWritingPastABuffer) {
  // With its terminator this text would need 1025 code units, while the next one fills a buffer
  // exactly.
  const std::u16string tooLong(1024, u'a');
  const std::u16string longest(1023, u'a');
  EXPECT_EQ(joined(tooLong.c_str(), nullptr, nullptr), u"");
  EXPECT_EQ(joined(longest.c_str(), nullptr, nullptr), longest);
  EXPECT_EQ(joined(longest.c_str(), u"b", nullptr), u"");  // the join would need 1025
  EXPECT_EQ(joined(u"C:\\x", longest.c_str(), nullptr), u"");
  EXPECT_EQ(folderOf(tooLong + u"\\x"), u"");
  EXPECT_EQ(fileNameOf(tooLong), u"");
  EXPECT_EQ(pathExtension(tooLong.c_str()).str(), u"");
  PathBuffer out;
  // The input is refused for its length even though its root would be just "C:".
  EXPECT_EQ(pathRoot((u"C:" + tooLong).c_str(), out.text), 0);
  EXPECT_EQ(stripFileUrl(tooLong.c_str(), out.text), 0);
  // A buffer whose text fills it without room for more keeps its text.
  PathBuffer full(longest);
  // The new extension would make 1027 code units, so the path stays whole instead of being cut.
  replaceExtension(full.text, u"dwg");
  EXPECT_EQ(full.str(), longest);
  // The length is checked before the parent and existence checks that 22 asks for.
  EXPECT_EQ(validatePath(tooLong.c_str(), 22), 4);
}

}  // namespace
