/*
 * Checks the special-folder calls against the user's home, the platform's system folder and
 * overrides set by the tests. The throughList helper goes from a CSIDL to an item-id list and back
 * to a path, so one comparison covers both making and reading the list. Overrides last for the
 * whole process, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "standin/common/text.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/shlobj.h"

namespace {

namespace test = standin::win::test;

class ShellFolders : public ::testing::Test {
 protected:
  void TearDown() override { test::resetSpecialFolders(); }

  // The path of a folder through its item-id list; nullopt-like "-" when the
  // location fails.
  static std::u16string throughList(int csidl, HRESULT& result) {
    PIDLIST_ABSOLUTE list = nullptr;
    result = SHGetSpecialFolderLocation(nullptr, csidl, &list);
    if (FAILED(result)) {
      // A failed call must leave the list null, so there is nothing to free on this path.
      EXPECT_EQ(list, nullptr);
      return u"-";
    }
    WCHAR path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListW(list, path));
    ILFree(list);
    return path;
  }
};

TEST_F(ShellFolders, DefaultsComeFromTheHomeAndThePlatformFolders) {
  const char* home = std::getenv("HOME");
  // Repeats the fallback of the code under test, so the expected folders also hold where HOME is
  // unset or relative.
  const std::u16string profile = standin::win::toWindowsPath(home != nullptr && home[0] == '/' ? home : "/root");
  WCHAR system[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  struct Case {
    int csidl;
    std::u16string folder;
  } cases[] = {
      {CSIDL_PROFILE, profile},
      {CSIDL_PERSONAL, profile + u"\\Documents"},
      {CSIDL_APPDATA, profile + u"\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, profile + u"\\AppData\\Local"},
      {CSIDL_DESKTOP, profile + u"\\Desktop"},
      {CSIDL_SYSTEM, std::u16string(system, length)},
      {CSIDL_ADMINTOOLS, u"-"},
      {CSIDL_CDBURN_AREA, u"-"},
  };
  // The cases expecting "-" are values in the accepted range without a default folder, hence
  // E_FAIL and not E_INVALIDARG.
  for (const auto& c : cases) {
    HRESULT result = S_OK;
    EXPECT_EQ(throughList(c.csidl, result), c.folder) << c.csidl;
    EXPECT_EQ(result, c.folder == u"-" ? E_FAIL : S_OK) << c.csidl;
  }
}

TEST_F(ShellFolders, TestsSetAndRemoveFolders) {
  test::setSpecialFolder(CSIDL_PERSONAL, u"D:\\Users\\a\\Documents");
  test::setSpecialFolder(CSIDL_ADMINTOOLS, u"D:\\Admin");
  test::setSpecialFolder(CSIDL_PROFILE, u"");
  HRESULT result = S_OK;
  // The flag bit must not hide the override stored for the plain value.
  EXPECT_EQ(throughList(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, result), u"D:\\Users\\a\\Documents");
  EXPECT_EQ(throughList(CSIDL_ADMINTOOLS, result), u"D:\\Admin");
  EXPECT_EQ(throughList(CSIDL_PROFILE, result), u"-");
  EXPECT_EQ(result, E_FAIL);

  WCHAR path[MAX_PATH] = u"x";
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_ADMINTOOLS, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"D:\\Admin");
  // path still holds D:\Admin from the call before, so finding it empty afterwards shows that a
  // failure clears the buffer.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
  EXPECT_EQ(path[0], 0);
}

TEST_F(ShellFolders, BadArgumentsAreRefused) {
  // A non-null start value makes it visible that the refused call clears the pointer.
  PIDLIST_ABSOLUTE list = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7f, &list), E_INVALIDARG);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, -1, &list), E_INVALIDARG);
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, nullptr), E_INVALIDARG);
  WCHAR path[MAX_PATH] = u"x";
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_EQ(path[0], 0);
  // 9 is neither SHGFP_TYPE_CURRENT nor SHGFP_TYPE_DEFAULT.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 9, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, nullptr), E_INVALIDARG);
  ILFree(nullptr);
}

}  // namespace
