/*
 * Checks FindFirstFileW, FindNextFileW and FindClose on a small folder, d, that SetUp fills
 * through host paths and the tests search as T:\d. Most checks go through listing, which runs a
 * whole search and turns it into one string, so names, their order and the closing error are
 * compared together. A search runs from the first call through the next calls to a close; the
 * failure test breaks that order on purpose. The last test asks for the same names in two ways,
 * before and after the folder changes.
 */
#include <vector>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

// Every name FindFirstFileW and FindNextFileW give for the pattern, or the
// error number of FindFirstFileW.
std::string listing(const std::u16string& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
  std::string names;
  // FindFirstFileW has already filled data with the first entry, so the body must run once before
  // FindNextFileW overwrites it.
  do {
    names += (names.empty() ? "" : " ") + standin::toUtf8(data.cFileName);
  } while (FindNextFileW(find, &data));
  // The last error is read before FindClose, which could replace it. An end other than
  // ERROR_NO_MORE_FILES is added to the result, so a search that breaks off cannot pass as a
  // complete one.
  std::string end = GetLastError() == ERROR_NO_MORE_FILES ? "" : " (ended with " + std::to_string(GetLastError()) + ")";
  FindClose(find);
  return names + end;
}

}  // namespace

class FileFind : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    makeFolder("d/sub");
    for (const char* name :
         {"readme", "a.txt", "B.TXT", "a.txt.bak", "ab.c", ".hidden", "x.y.z", "data1.dwg", "data12.dwg"}) {
      // Each file holds its own name as content, so its size is the length of the name: "ab.c" has
      // 4 bytes.
      put(std::string("d/") + name, name);
    }
  }
};

TEST_F(FileFind, WildcardsMatchAsWindowsListingsDo) {
  struct Case {
    const char16_t* pattern;
    // What listing returns: names joined by spaces, or "error 2" (ERROR_FILE_NOT_FOUND) when
    // nothing matches.
    const char* names;
  } cases[] = {
      {u"*", ". .. .hidden a.txt a.txt.bak ab.c B.TXT data1.dwg data12.dwg readme sub x.y.z"},
      {u"*.*", ". .. .hidden a.txt a.txt.bak ab.c B.TXT data1.dwg data12.dwg readme sub x.y.z"},
      {u"*.txt", "a.txt B.TXT"},
      {u"*.TXT", "a.txt B.TXT"},
      {u"a?.c", "ab.c"},
      {u"a?.txt", "a.txt"},
      {u"data?.dwg", "data1.dwg"},
      {u"data??.dwg", "data1.dwg data12.dwg"},
      {u"DATA*", "data1.dwg data12.dwg"},
      {u"readme.", "readme"},
      {u"*.", ". .. readme sub"},
      {u".*", ". .. .hidden"},
      {u"x.*", "x.y.z"},
      {u"*.y.z", "x.y.z"},
      {u"x.*.z", "x.y.z"},
      {u"SUB", "sub"},
      {u"a.txt", "a.txt"},
      {u"nothing*", "error 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listing(u"T:\\d\\" + std::u16string(c.pattern)), c.names) << "pattern " << u8(c.pattern);
  }
}

TEST_F(FileFind, EntriesCarryNameSizeAndAttributes) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"T:/d/*.c", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(u8(data.cFileName), "ab.c");
  EXPECT_EQ(data.nFileSizeLow, 4u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.cAlternateFileName[0], 0);
  // The pattern fits a single file, so the second step must already report the end.
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));

  // An empty folder still lists its two dot entries.
  find = FindFirstFileW(u"T:\\d\\sub\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(u8(data.cFileName), ".");
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_TRUE(FindNextFileW(find, &data));
  EXPECT_EQ(u8(data.cFileName), "..");
  EXPECT_FALSE(FindNextFileW(find, &data));
  FindClose(find);
}

TEST_F(FileFind, RootsListNoDotEntries) {
  EXPECT_EQ(listing(u"T:\\*"), "d");
  // The share's root is the same host folder as T:\d\sub. The dot entries thus depend on the path
  // used, not on the folder: the share lists "s.txt" alone, the drive path lists ". .. s.txt".
  standin::win::test::mapShare(u"srv", u"docs", host("d/sub"));
  put("d/sub/s.txt");
  EXPECT_EQ(listing(u"\\\\srv\\docs\\*"), "s.txt");
  EXPECT_EQ(listing(u"T:\\d\\sub\\*"), ". .. s.txt");
}

TEST_F(FileFind, RelativePatternsUseTheCurrentDirectory) {
  DWORD error = 0;
  ASSERT_TRUE(standin::win::setCurrentDirectory(u"T:\\d", error));
  EXPECT_EQ(listing(u"*.txt"), "a.txt B.TXT");
  EXPECT_EQ(listing(u"sub\\..\\*.c"), "ab.c");
  // A drive letter without a backslash means the current directory of that drive, T:\d here. Taken
  // as the root, the pattern would find nothing.
  EXPECT_EQ(listing(u"T:*.c"), "ab.c");
}

TEST_F(FileFind, FailuresGiveWindowsErrors) {
  struct Case {
    const char16_t* pattern;
    DWORD error;
  } cases[] = {
      {u"T:\\d\\nothing*", ERROR_FILE_NOT_FOUND},
      {u"T:\\none\\*", ERROR_PATH_NOT_FOUND},
      {u"T:\\d\\a.txt\\*", ERROR_PATH_NOT_FOUND},
      {u"T:\\d\\", ERROR_FILE_NOT_FOUND},
      {u"T:\\", ERROR_FILE_NOT_FOUND},
      {u"T:\\d\\a<b", ERROR_INVALID_NAME},
      {u"", ERROR_PATH_NOT_FOUND},
      {nullptr, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAW data;
    // Clears the error of the row before; neighbouring rows expect the same number, so a call that
    // sets none would otherwise pass.
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.pattern, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << (c.pattern ? u8(c.pattern) : "null");
  }
  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(u"T:\\d\\*", nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  HANDLE find = FindFirstFileW(u"T:\\d\\*", &data);
  ASSERT_TRUE(FindClose(find));
  // The variable still holds the closed handle's value, which must now be refused by both the next
  // step and a second close.
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // FindClose closes only find handles.
  HANDLE file = open(u"T:\\d\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(FindClose(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Succeeds only if the refused FindClose left the file handle open.
  EXPECT_TRUE(CloseHandle(file));
}

// A name without wildcards comes from the folder's name index; it must give
// what a listing of the folder filtered by the name gives, also for names
// that two entries share ignoring case and after the folder changed.
TEST_F(FileFind, ALiteralNameGivesWhatTheFilteredListingGives) {
  // The two names differ in case alone, so the host file system must tell case apart for both
  // files to exist.
  put("d/twin.txt", "1");
  put("d/TWIN.txt", "2");
  // Lists the whole folder, cuts the string at its spaces and keeps the entries equal to the name
  // ignoring case. This works because no name in the folder contains a space.
  auto filtered = [](const std::u16string& name) {
    std::string names;
    const std::string all = listing(u"T:\\d\\*");
    for (std::string_view rest = all; !rest.empty();) {
      const size_t space = rest.find(' ');
      const std::string entry(rest.substr(0, space));
      // After the last entry no space is found, and the empty view ends the loop.
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      if (standin::equalNoCase(standin::fromUtf8(entry), name)) names += (names.empty() ? "" : " ") + entry;
    }
    // Same text as listing gives for no match, so the two results can be compared directly.
    return names.empty() ? std::string("error 2") : names;
  };
  // In round 0 "twin.TXT" finds both twins and "missing" finds nothing. The changes at the end of
  // the loop body reverse this for round 1: one twin is left and "missing" exists. An index kept
  // from round 0 would give the old answers.
  for (int round = 0; round < 2; ++round) {
    for (const char16_t* name : {u"a.txt", u"A.TXT", u"b.txt", u"twin.TXT", u"sub", u"missing", u"x.y.z"}) {
      EXPECT_EQ(listing(std::u16string(u"T:\\d\\") + name), filtered(name)) << standin::toUtf8(name);
    }
    put("d/missing", "now here");
    std::filesystem::remove(host("d/TWIN.txt"));
  }
}
