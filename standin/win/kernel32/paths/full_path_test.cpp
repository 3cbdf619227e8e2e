// GetFullPathNameW against the platform's answers, as tables: each input with
// the full path and the file part Windows gives for it.
#include <cstring>
#include <vector>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

// Inputs are UTF-16 as the call takes them; expected texts are UTF-8 and are compared after
// conversion.
struct Case {
  const char16_t* in;
  const char* full;
  const char* filePart;  // null: the file part is NULL
};

// Makes T:\work the current directory, so the expected results of relative inputs are fixed. The
// folder has to exist before it can be made current.
class FullPath : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    makeFolder("work");
    ASSERT_TRUE(SetCurrentDirectoryW(u"T:\\work"));
  }

  static void check(const Case& c) {
    WCHAR buffer[MAX_PATH];
    // Starts non-null, so a NULL file part passes only if the call really stores it.
    LPWSTR part = buffer;
    DWORD length = GetFullPathNameW(c.in, MAX_PATH, buffer, &part);
    // The length counts UTF-16 units without the NUL, hence the conversion: "\\.\COM¹" has 8 units
    // but 9 UTF-8 bytes. A failed ASSERT leaves only this check, and the remaining cases still
    // run.
    ASSERT_EQ(length, standin::fromUtf8(c.full).size()) << "input " << u8(c.in);
    EXPECT_EQ(u8(buffer), c.full) << "input " << u8(c.in);
    if (c.filePart == nullptr)
      EXPECT_EQ(part, nullptr) << "input " << u8(c.in) << ": file part " << (part ? u8(part) : "");
    else if (part == nullptr)
      ADD_FAILURE() << "input " << u8(c.in) << ": no file part, expected " << c.filePart;
    else
      EXPECT_EQ(u8(part), c.filePart) << "input " << u8(c.in);
  }
};

}  // namespace

TEST_F(FullPath, DrivePathsKeepTheirSpellingAndTrimTheLastSegment) {
  // Only an exact ".." climbs. In "c:/test/.. " the last segment is "..", then a space, so it is
  // not resolved; trimming empties it and leaves "c:\test\", whereas "c:/test/.." gives "c:\".
  // Before a separator just a single trailing dot goes: "test./file" loses it, "test../file" keeps
  // both.
  const Case cases[] = {
      {u"c:/test", "c:\\test", "test"},
      {u"C:\\test", "C:\\test", "test"},
      {u"c:/TEST", "c:\\TEST", "TEST"},
      {u"c:/test     ", "c:\\test", "test"},
      {u"c:/test.", "c:\\test", "test"},
      {u"c:/test  ....   ..   ", "c:\\test", "test"},
      {u"c:/test/  ....   ..   ", "c:\\test\\", nullptr},
      {u"c:/test/..", "c:\\", nullptr},
      {u"c:/test/.. ", "c:\\test\\", nullptr},
      {u"c:/test/...", "c:\\test\\", nullptr},
      {u"c:/test/. ... ..", "c:\\test\\", nullptr},
      {u"c:/test.. /file", "c:\\test.. \\file", "file"},
      {u"c:/test./file", "c:\\test\\file", "file"},
      {u"c:/test../file", "c:\\test..\\file", "file"},
      {u"c:/test/.../file", "c:\\test\\...\\file", "file"},
      {u"c:/test /", "c:\\test \\", nullptr},
      {u"c:/test./", "c:\\test\\", nullptr},
      {u"c:/test\\test1\\..\\.\\file", "c:\\test\\file", "file"},
      {u"c:///test\\.\\.\\file//", "c:\\test\\file\\", nullptr},
      {u"c:///test\\..\\file\\..\\//", "c:\\", nullptr},
      {u"c:/..\\..\\x", "c:\\x", "x"},
      {u"c:/", "c:\\", nullptr},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FullPath, RelativePathsStartFromTheCurrentDirectory) {
  // "T:" appends nothing to "T:\work\" and so keeps the separator, while "t:." has a segment that
  // resolves away and ends as "T:\work". On the current drive the letter is spelled as in the
  // current directory; for another drive it is upper-cased, so "e:foo" gives "E:\foo".
  const Case cases[] = {
      {u"T:", "T:\\work\\", nullptr},
      {u"t:.", "T:\\work", "work"},
      {u"t:foo/bar", "T:\\work\\foo\\bar", "bar"},
      {u"e:foo", "E:\\foo", "foo"},  // another drive: its root
      {u"e:", "E:\\", nullptr},
      {u"\\foo", "T:\\foo", "foo"},
      {u"/foo/", "T:\\foo\\", nullptr},
      {u"foo", "T:\\work\\foo", "foo"},
      {u"./foo", "T:\\work\\foo", "foo"},
      {u".", "T:\\work", "work"},
      {u"..", "T:\\", nullptr},
      {u"...", "T:\\work\\", nullptr},
      {u"foo/..", "T:\\work", "work"},
      {u"a*b?<>|", "T:\\work\\a*b?<>|", "a*b?<>|"},  // names are not checked here
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FullPath, ReservedDeviceNamesGiveDevicePaths) {
  // The last segment is cut at its first dot or colon and then loses trailing spaces, so "prn
  // .log" gives "prn". The folder is dropped and the spelling kept: "c:\dir\Nul.txt" becomes
  // "\\.\Nul". With a separator at the end, as in "c:\con\", the last segment is empty and names
  // no device.
  const Case cases[] = {
      {u"AUX", "\\\\.\\AUX", nullptr},
      {u"con", "\\\\.\\con", nullptr},
      {u"CoM1", "\\\\.\\CoM1", nullptr},
      {u"lpt9.txt", "\\\\.\\lpt9", nullptr},
      {u"COM\u00B9", "\\\\.\\COM\u00B9", nullptr},
      {u"lpt\u00B3.txt", "\\\\.\\lpt\u00B3", nullptr},
      {u"prn  .log", "\\\\.\\prn", nullptr},
      {u"NUL:", "\\\\.\\NUL", nullptr},
      {u"c:\\dir\\Nul.txt", "\\\\.\\Nul", nullptr},
      {u"c:nul", "\\\\.\\nul", nullptr},
      {u"sub/aux", "\\\\.\\aux", nullptr},
      // Not device names.
      {u"COM0", "T:\\work\\COM0", "COM0"},
      {u"CONSOLE", "T:\\work\\CONSOLE", "CONSOLE"},
      {u"c:\\con\\file", "c:\\con\\file", "file"},
      {u"c:\\con\\", "c:\\con\\", nullptr},
      {u"\\\\server\\share\\con", "\\\\server\\share\\con", "con"},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FullPath, UncAndDevicePathsKeepTheirRoots) {
  // A share's root includes its name, so "//server/share/a/../.." stops at "\\server\share\". A
  // device root is just the first four characters, so in "\\.\C:\a\..\..\..\b" even "C:" is
  // climbed over, giving "\\.\b". "//?/foo/.." is resolved, but "\\?\foo\.." is not, and its file
  // part is simply what follows the last backslash.
  const Case cases[] = {
      {u"\\\\server", "\\\\server", nullptr},
      {u"\\\\server\\", "\\\\server\\", nullptr},
      {u"//", "\\\\", nullptr},
      {u"\\/foo", "\\\\foo", nullptr},
      {u"//server/share", "\\\\server\\share", "share"},
      {u"//server/share/a/../..", "\\\\server\\share\\", nullptr},
      {u"\\\\server\\share\\a\\.\\b.", "\\\\server\\share\\a\\b", "b"},
      {u"//.", "\\\\.\\", nullptr},
      {u"//./", "\\\\.\\", nullptr},
      {u"//./foo/bar", "\\\\.\\foo\\bar", "bar"},
      {u"\\\\.\\PIPE\\..", "\\\\.\\", nullptr},
      {u"\\\\.\\..\\C:", "\\\\.\\C:", "C:"},
      {u"\\\\.\\C:\\a\\..\\..\\..\\b", "\\\\.\\b", "b"},
      {u"\\\\?", "\\\\?\\", nullptr},
      {u"//?/foo/", "\\\\?\\foo\\", nullptr},
      {u"//?/foo/..", "\\\\?\\", nullptr},
      {u"//?/C:/a/../../..", "\\\\?\\", nullptr},
      // Exactly "\\?\": as given.
      {u"\\\\?\\foo\\..", "\\\\?\\foo\\..", ".."},
      {u"\\\\?\\foo/bar", "\\\\?\\foo/bar", "foo/bar"},
      {u"\\\\?\\C:\\a.\\", "\\\\?\\C:\\a.\\", nullptr},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FullPath, ShareCurrentDirectoryIsTheRootOfRelativePaths) {
  makeFolder("work/dir");
  // The share maps to the work folder, so the directory made above is reachable as
  // \\server\share\dir.
  standin::win::test::mapShare(u"server", u"share", root + "/work");
  ASSERT_TRUE(SetCurrentDirectoryW(u"\\\\server\\share\\dir"));
  // Of the three ".." in "..\..\..", the first removes "dir" and the others have nothing left to
  // remove. "\top" starts at the share, not at a drive.
  const Case cases[] = {
      {u"x", "\\\\server\\share\\dir\\x", "x"},
      {u"..\\x", "\\\\server\\share\\x", "x"},
      {u"..\\..\\..", "\\\\server\\share\\", nullptr},
      {u"\\top", "\\\\server\\share\\top", "top"},
  };
  for (const auto& c : cases) check(c);
}

TEST_F(FullPath, DevicePathsFollowTheBufferRules) {
  // The filler shows whether a call that lacks room has written to the buffer.
  std::vector<WCHAR> buffer(16, u'#');
  LPWSTR part = buffer.data();
  // Seven units hold the text but not its NUL, so the call returns the size needed and leaves the
  // start of the buffer alone, yet still sets the file part to NULL.
  EXPECT_EQ(GetFullPathNameW(u"c:\\x\\con.txt", 7, buffer.data(), &part), 8u);  // "\\.\con" and its NUL
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(part, nullptr);
  // With just enough room the result is the length without the NUL, 7 rather than 8.
  EXPECT_EQ(GetFullPathNameW(u"c:\\x\\con.txt", 8, buffer.data(), &part), 7u);
  EXPECT_EQ(u8(buffer.data()), "\\\\.\\con");
  EXPECT_EQ(part, nullptr);
}

TEST_F(FullPath, DeviceNamesAreNoFilesOnDisk) {
  // CREATE_ALWAYS would make the file if the name were taken as an ordinary one; the check on disk
  // below confirms that nothing appeared.
  HANDLE file = open(u"T:\\work\\nul.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  EXPECT_FALSE(exists("work/nul.txt"));
  // Device forms of drive and share paths reach the files they name.
  put("work/data.txt", "abc");
  standin::win::test::mapShare(u"server", u"share", root + "/work");
  // All four spellings lead to work/data.txt, two of them by drive with "\\?\" or "\\.\", one with
  // forward slashes and a "." to resolve, and one through the mapped share.
  for (const char16_t* path : {u"\\\\?\\T:\\work\\data.txt", u"//?/t:/work/./data.txt", u"\\\\.\\T:\\work\\data.txt",
                               u"\\\\?\\UNC\\server\\share\\data.txt"})
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << u8(path);
}
