// CFileFind over a real folder: every entry once, in the listing's order,
// with its kind and full path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxfile.h"
#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

class FileFind : public FileTest {
 protected:
  struct Seen {
    std::u16string name, path;
    bool folder, dots;
    // Lets EXPECT_EQ compare whole listings, member by member and in order.
    bool operator==(const Seen&) const = default;
  };
  // Records the entry after each step and before testing the step's answer, because FALSE arrives
  // together with the last match. Testing first would drop that entry.
  static std::vector<Seen> walk(const WCHAR* pattern) {
    std::vector<Seen> seen;
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    while (more) {
      more = finder.FindNextFile();
      seen.push_back({finder.GetFileName().GetString(), finder.GetFilePath().GetString(),
                      finder.IsDirectory() != FALSE, finder.IsDots() != FALSE});
    }
    return seen;
  }
};

TEST_F(FileFind, WalksEveryMatchOnceWithKindAndFullPath) {
  // The folder is named like a library so that its kind has to come from the attributes and not
  // from the extension.
  makeFolder("plugins/sub.dll");
  put("plugins/b.dll");
  put("plugins/A.txt");
  const std::vector<Seen> expected = {
      {u".", u"T:\\plugins\\.", true, true},
      {u"..", u"T:\\plugins\\..", true, true},
      {u"A.txt", u"T:\\plugins\\A.txt", false, false},
      {u"b.dll", u"T:\\plugins\\b.dll", false, false},
      {u"sub.dll", u"T:\\plugins\\sub.dll", true, false},
  };
  EXPECT_EQ(walk(u"T:\\plugins\\*.*"), expected);
  // A relative pattern is completed from the current folder.
  EXPECT_EQ(walk(u"plugins\\*.*"), expected);
}

TEST_F(FileFind, NoMatchOrNoFolderFindsNothing) {
  makeFolder("empty");
  for (const WCHAR* pattern : {u"T:\\empty\\*.dll", u"T:\\missing\\*.*"}) {
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(pattern)) << standin::toUtf8(pattern);
    // A failed search has fetched nothing ahead, so stepping is still allowed: it answers FALSE
    // and makes nothing current.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
  }
}

TEST_F(FileFind, TheLastMatchIsCurrentWhenFindNextFileAnswersFalse) {
  put("one.dll");
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile(u"T:\\one.dll"));
  EXPECT_TRUE(finder.GetFileName().IsEmpty());  // nothing current before the first step
  // The only match becomes current here, and the answer is FALSE because no other follows it.
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(std::u16string(finder.GetFilePath()), u"T:\\one.dll");
  // Stepping past the end changes nothing; it is Close that clears the current entry.
  EXPECT_FALSE(finder.FindNextFile());
  finder.Close();
  EXPECT_TRUE(finder.GetFileName().IsEmpty());
}

}  // namespace
