/*
 * Checks the calls that form and query names: full and long paths, the current directory,
 * temporary files, the system folders and, under FileDrives, drives and free space. Many of them
 * share one buffer rule: if the text fits, the result is its length without the final null; if
 * not, it is the size needed with the null. The sizes tried lie just on both sides of that limit.
 * Some tests also change state that belongs to the process, such as environment variables, the
 * current directory and the Windows folder, so the order of their steps matters.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "standin/win/kernel32/files/filetest_fixture.h"

using FileNames = FileTest;
using FileDrives = FileTest;

namespace {

// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnv {
 public:
  // A null value removes the variable. The value is needed only during construction, since setenv
  // copies it, so the c_str of a temporary will do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // Copied because the pointer from getenv may no longer be valid once the variable is changed.
    if (had_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was not set is removed again instead of being left empty, since the two are
  // different to getenv.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  // Tells a variable that was missing from one that was empty; old_ is empty in both cases.
  bool had_ = false;
  std::string old_;
};

}  // namespace

TEST_F(FileNames, FullPathFollowsTheBufferRules) {
  const std::u16string full = u"T:\\dir\\file.txt";  // 15 characters
  struct Case {
    // With 15 characters, a buffer of 15 has no room for the null: the result is 16 and nothing is
    // written. A buffer of 16 is enough, and the result is 15.
    DWORD size;
    DWORD result;
    bool written;
  } cases[] = {{0, 16, false}, {15, 16, false}, {16, 15, true}, {100, 15, true}};
  for (const auto& c : cases) {
    // One more element than the call is told of, so buffer[0] exists for size 0 too. The filler
    // shows whether anything was written.
    std::vector<WCHAR> buffer(c.size + 1, u'#');
    LPWSTR part = nullptr;
    EXPECT_EQ(GetFullPathNameW(u"dir\\.\\file.txt", c.size, c.size ? buffer.data() : nullptr, &part), c.result)
        << "size " << c.size;
    if (c.written) {
      EXPECT_EQ(u8(buffer.data()), u8(full));
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(u8(part), "file.txt");
    } else {
      EXPECT_EQ(buffer[0], u'#') << "size " << c.size;
      EXPECT_EQ(part, nullptr);
    }
  }
}

TEST_F(FileNames, FullPathFilePartAndErrors) {
  WCHAR buffer[MAX_PATH];
  // Starts non-null so that the null expected below must come from the call.
  LPWSTR part = buffer;
  EXPECT_EQ(GetFullPathNameW(u"T:\\dir\\", MAX_PATH, buffer, &part), 7u);
  EXPECT_EQ(part, nullptr);  // a folder path has no file part
  // Going up from the root stays at the root, so two ".." steps still give T:\x.
  EXPECT_EQ(GetFullPathNameW(u"..\\..\\x", MAX_PATH, buffer, nullptr), 4u);
  EXPECT_EQ(u8(buffer), "T:\\x");
  EXPECT_EQ(GetFullPathNameW(nullptr, MAX_PATH, buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  // No length limit applies to the name alone.
  std::u16string longName = u"T:\\" + std::u16string(400, u'n');
  std::vector<WCHAR> big(500);
  // 3 characters for the root and 400 for the name, well beyond MAX_PATH.
  EXPECT_EQ(GetFullPathNameW(longName.c_str(), 500, big.data(), nullptr), 403u);
}

TEST_F(FileNames, CurrentDirectoryFollowsTheBufferRules) {
  makeFolder("Work");
  ASSERT_TRUE(SetCurrentDirectoryW(u"t:\\work"));
  WCHAR buffer[32];
  // "t:\work" has 7 characters: sizes 0 and 7 are too small and give 8, and size 8 fits and gives
  // 7.
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), 8u);
  EXPECT_EQ(GetCurrentDirectoryW(7, buffer), 8u);
  EXPECT_EQ(GetCurrentDirectoryW(8, buffer), 7u);
  EXPECT_EQ(u8(buffer), "t:\\work");  // kept as it was given
  put("Work/file.txt");
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"T:\\Work\\none", ERROR_FILE_NOT_FOUND},
      {u"T:\\none\\deeper", ERROR_PATH_NOT_FOUND},
      {u"T:\\Work\\file.txt", ERROR_DIRECTORY},
      {nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(SetCurrentDirectoryW(c.path));
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? u8(c.path) : "null");
  }
  // The refused changes left the directory set at the start in place.
  EXPECT_EQ(GetCurrentDirectoryW(32, buffer), 7u);
}

// Only the case of names found on disk changes. The drive letter, the kind of slash, a slash at
// the end, ".." and a relative start stay as given.
TEST_F(FileNames, LongPathGivesTheSpellingOnDisk) {
  makeFolder("Data/Sub Folder");
  put("Data/Sub Folder/File.DWG");
  struct Case {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"t:\\data\\sub folder\\file.dwg", "t:\\Data\\Sub Folder\\File.DWG"},
      {u"T:/DATA/SUB FOLDER/", "T:/Data/Sub Folder/"},
      {u"data\\SUB FOLDER", "Data\\Sub Folder"},
      {u"T:\\Data\\..\\DATA", "T:\\Data\\..\\Data"},
      {u"T:\\", "T:\\"},
  };
  WCHAR buffer[MAX_PATH];
  for (const auto& c : cases) {
    DWORD length = GetLongPathNameW(c.in, buffer, MAX_PATH);
    // Bytes and UTF-16 units can be compared here because the expected paths are plain ASCII.
    EXPECT_EQ(length, std::strlen(c.out)) << u8(c.in);
    EXPECT_EQ(u8(buffer), c.out);
  }
  // The result may replace the input in the same buffer.
  std::u16string in = u"T:\\DATA";
  in.copy(buffer, in.size());
  // copy adds no null of its own.
  buffer[in.size()] = 0;
  EXPECT_EQ(GetLongPathNameW(buffer, buffer, MAX_PATH), 7u);
  EXPECT_EQ(u8(buffer), "T:\\Data");
  // "T:\Data" has 7 characters, so a buffer of 7 lacks room for the null and 8 is asked for.
  EXPECT_EQ(GetLongPathNameW(u"T:\\data", buffer, 7), 8u);
  EXPECT_EQ(GetLongPathNameW(u"T:\\data\\none.txt", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLongPathNameW(nullptr, buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLongPathNameW(u"", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileNames, TempPathComesFromTmpThenTemp) {
  makeFolder("tmp1");
  makeFolder("tmp2");
  WCHAR buffer[MAX_PATH];
  {
    // TMP holds a host path, which must come back in Windows form with a backslash at the end.
    // TEMP is set as well to show that TMP goes first.
    ScopedEnv tmp("TMP", host("tmp1").c_str());
    ScopedEnv temp("TEMP", host("tmp2").c_str());
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 8u);
    EXPECT_EQ(u8(buffer), "T:\\tmp1\\");
    // The 8 characters need a ninth place for the null.
    EXPECT_EQ(GetTempPathW(8, buffer), 9u);
    char narrow[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, narrow), 8u);
    EXPECT_STREQ(narrow, "T:\\tmp1\\");
  }
  {
    ScopedEnv tmp("TMP", nullptr);
    // A value that already is a Windows path is kept and just gets the backslash.
    ScopedEnv temp("TEMP", "T:\\tmp2");
    GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(u8(buffer), "T:\\tmp2\\");
  }
  {
    ScopedEnv tmp("TMP", nullptr);
    ScopedEnv temp("TEMP", nullptr);
    GetTempPathW(MAX_PATH, buffer);
    // With neither variable set, the host's /tmp is used.
    EXPECT_EQ(u8(buffer), u8(standin::win::toWindowsPath("/tmp")) + "\\");
  }
}

TEST_F(FileNames, TempFileNamesFollowWindowsRules) {
  makeFolder("t");
  WCHAR name[MAX_PATH];
  // A given number forms the name only.
  EXPECT_EQ(GetTempFileNameW(u"T:\\t", u"ACISX", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(u8(name), "T:\\t\\ACI1A2B.tmp");
  EXPECT_FALSE(exists("t/ACI1A2B.tmp"));
  // 0x12345 loses its upper bits and becomes 0x2345. A null prefix adds nothing, and the backslash
  // at the end of the folder is not doubled.
  EXPECT_EQ(GetTempFileNameW(u"T:\\t\\", nullptr, 0x12345, name), 0x2345u);  // low 16 bits
  EXPECT_EQ(u8(name), "T:\\t\\2345.tmp");
  // Number 0: the system picks numbers and creates each file, empty.
  UINT first = GetTempFileNameW(u"T:\\t", u"pbf", 0, name);
  ASSERT_NE(first, 0u);
  // Copied now because the next call writes over the buffer.
  std::string firstName = u8(name);
  UINT second = GetTempFileNameW(u"T:\\t", u"pbf", 0, name);
  ASSERT_NE(second, 0u);
  // The first file still exists, so its number cannot be given out again.
  EXPECT_NE(first, second);
  EXPECT_NE(u8(name), firstName);
  char expected[32];
  std::snprintf(expected, sizeof expected, "T:\\t\\pbf%X.tmp", second);
  EXPECT_EQ(u8(name), expected);
  // "T:\t\" has five characters; what is left is the file's name.
  EXPECT_EQ(content("t/" + u8(name).substr(5)), "");
  EXPECT_TRUE(exists("t/" + firstName.substr(5)));

  char narrow[MAX_PATH];
  ASSERT_NE(GetTempFileNameA("T:\\t", "ACIS", 0, narrow), 0u);
  EXPECT_EQ(std::string(narrow).substr(0, 8), "T:\\t\\ACI");
  // A file that had not been created would give INVALID_FILE_ATTRIBUTES here.
  EXPECT_EQ(GetFileAttributesW(standin::fromUtf8(narrow).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(FileNames, TempFileNameRefusesBadFolders) {
  put("file.txt");
  WCHAR name[MAX_PATH];
  // 253 characters are below MAX_PATH, but Windows limits this folder to MAX_PATH - 14, or 246, to
  // leave room for the file name. The folder does not exist either, so the length has to be
  // checked before the folder.
  std::u16string deep = u"T:\\" + std::u16string(250, u'd');
  struct Case {
    const char16_t* folder;
    DWORD error;
  } cases[] = {
      {u"T:\\none", ERROR_DIRECTORY},
      {u"T:\\file.txt", ERROR_DIRECTORY},
      {deep.c_str(), ERROR_BUFFER_OVERFLOW},
      {nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetTempFileNameW(c.folder, u"x", 0, name), 0u);
    EXPECT_EQ(GetLastError(), c.error) << (c.folder ? u8(c.folder).substr(0, 20) : "null");
  }
  EXPECT_EQ(GetTempFileNameW(u"T:\\", u"x", 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FileNames, SystemFoldersAreWhereThePlatformModulesLive) {
  // The build keeps the platform's modules in "system32" beside its programs.
  std::string programs = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  WCHAR system[MAX_PATH], windows[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(u8(system), u8(standin::win::toWindowsPath(programs + "/system32")));
  // Unless a test folder is set, the Windows folder is the system folder, so both lengths agree.
  EXPECT_EQ(GetWindowsDirectoryW(windows, MAX_PATH), length);
  EXPECT_EQ(u8(windows), u8(system));
  // A buffer of exactly the text's length has no room for the null.
  EXPECT_EQ(GetSystemDirectoryW(system, length), length + 1);
}

TEST_F(FileNames, TheWindowsFolderCanBeATestFolder) {
  std::filesystem::create_directories(root + "/win");
  standin::win::test::setWindowsFolder(root + "/win");
  WCHAR windows[MAX_PATH], system[MAX_PATH];
  const std::u16string expected = standin::win::toWindowsPath(root + "/win");
  EXPECT_EQ(GetWindowsDirectoryW(windows, MAX_PATH), expected.size());
  EXPECT_EQ(u8(windows), u8(expected));
  GetSystemDirectoryW(system, MAX_PATH);
  // Setting the Windows folder must leave the system folder alone.
  EXPECT_NE(u8(system), u8(expected));
  // After this call both functions name the same folder again, as they do in the test above.
  standin::win::test::setWindowsFolder("");
  GetWindowsDirectoryW(windows, MAX_PATH);
  EXPECT_EQ(u8(windows), u8(system));
}

// A root counts with or without its final slash, and share names are compared ignoring case. A
// folder below a root is no root, so T:\sub gives DRIVE_NO_ROOT_DIR just as the unmapped Q: does.
TEST_F(FileDrives, DriveTypesFollowTheTables) {
  standin::win::test::mapShare(u"server", u"share", root);
  struct Case {
    const char16_t* root;
    UINT type;
  } cases[] = {
      {u"T:\\", DRIVE_FIXED},
      {u"t:", DRIVE_FIXED},
      {u"C:/", DRIVE_FIXED},
      {u"Q:\\", DRIVE_NO_ROOT_DIR},
      {u"T:\\sub", DRIVE_NO_ROOT_DIR},
      {u"\\\\SERVER\\share\\", DRIVE_REMOTE},
      {u"\\\\server\\share", DRIVE_REMOTE},
      {u"\\\\server\\other\\", DRIVE_NO_ROOT_DIR},
      {u"\\\\", DRIVE_NO_ROOT_DIR},
      {u"", DRIVE_NO_ROOT_DIR},
      {nullptr, DRIVE_FIXED},  // the current directory's drive
  };
  for (const auto& c : cases) EXPECT_EQ(GetDriveTypeW(c.root), c.type) << (c.root ? u8(c.root) : "null");
}

TEST_F(FileDrives, LogicalDriveStringsListTheMappedLetters) {
  standin::win::test::mapDrive(u'D', root);
  WCHAR buffer[32];
  // Each drive takes four characters with its null, so three drives take 12, and one more null
  // ends the list. Size 12 is therefore too small and gives 13, while size 13 gives 12, the count
  // without the last null.
  EXPECT_EQ(GetLogicalDriveStringsW(12, buffer), 13u);
  ASSERT_EQ(GetLogicalDriveStringsW(13, buffer), 12u);
  // The explicit length compares all 13 characters; the text would otherwise end at the null after
  // the first drive.
  EXPECT_EQ(std::u16string(buffer, 13), std::u16string(u"C:\\\0D:\\\0T:\\\0\0", 13));
}

TEST_F(FileDrives, FreeSpaceComesFromTheFileSystem) {
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\", &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  // The real numbers change from run to run, so just their order is checked: what the caller may
  // use is at most what is free, and that at most the total.
  EXPECT_LE(available.QuadPart, free.QuadPart);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  // A null path means the current directory, and results that are not wanted may be null.
  EXPECT_TRUE(GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr));
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(u"T:\\", &sectors, &bytes, &freeClusters, &clusters));
  EXPECT_EQ(bytes, 512u);
  EXPECT_GT(sectors, 0u);
  EXPECT_LE(freeClusters, clusters);
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"T:\\none\\", &available, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"Q:\\", &available, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}
