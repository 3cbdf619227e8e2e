#include "sheetkit/strings/knownfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "com/objbase.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "win/shlobj.h"

namespace {

struct FormCase {
  std::u16string path, form;
};

TEST(SpecialFolderForm, LeadingFoldersBecomeMacrosAndBack) {
  const FormCase cases[] = {
      {u"D:\\Users\\a\\Documents\\sets\\x.dst", u"$(CSIDL_PERSONAL)\\sets\\x.dst"},
      {u"D:\\Users\\a\\Documents", u"$(CSIDL_PERSONAL)"},
      {u"D:\\Users\\a\\notes.txt", u"$(CSIDL_PROFILE)\\notes.txt"},
      {u"D:\\Users\\a\\AppData\\Roaming\\r.ini", u"$(CSIDL_APPDATA)\\r.ini"},
      {u"D:\\Host\\Roaming\\y", u"$(SPECIAL_FOLDERS_ROAMABLEROOT)\\y"},
      {u"D:\\Temp\\t.tmp", u"$(SPECIAL_FOLDERS_TEMP)\\t.tmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathToSpecialFolderForm(c.path.c_str()).str(), c.form) << u8(c.path);
    EXPECT_EQ(specialFolderFormToPath(c.form.c_str()).str(), c.path) << u8(c.form);
  }
}

TEST(SpecialFolderForm, TheLongestFolderWinsAndEqualFoldersKeepRegistrationOrder) {
  // Inside both the profile and the documents folder: the documents folder.
  EXPECT_EQ(pathToSpecialFolderForm(u"D:\\Users\\a\\Documents\\x").str(), u"$(CSIDL_PERSONAL)\\x");
  // The host's local root and the shell's local application data are one
  // folder; the host's root was registered first.
  EXPECT_EQ(pathToSpecialFolderForm(u"D:\\Users\\a\\AppData\\Local\\x").str(), u"$(SPECIAL_FOLDERS_LOCALROOT)\\x");
  // Either macro turns back into the folder.
  EXPECT_EQ(specialFolderFormToPath(u"$(CSIDL_LOCAL_APPDATA)\\x").str(), u"D:\\Users\\a\\AppData\\Local\\x");
}

TEST(SpecialFolderForm, PrefixesMatchWithoutCaseAndOnlyAtAFolderBoundary) {
  EXPECT_EQ(pathToSpecialFolderForm(u"d:\\users\\A\\documents\\x").str(), u"$(CSIDL_PERSONAL)\\x");
  EXPECT_EQ(specialFolderFormToPath(u"$(csidl_personal)\\x").str(), u"D:\\Users\\a\\Documents\\x");
  EXPECT_EQ(pathToSpecialFolderForm(u"D:\\Users\\ab\\x").str(), u"D:\\Users\\ab\\x");
  EXPECT_EQ(pathToSpecialFolderForm(u"D:\\Users\\a\\Documents2\\x").str(), u"$(CSIDL_PROFILE)\\Documents2\\x");
}

TEST(SpecialFolderForm, SharesOfThisComputerMatchInTheirLocalForm) {
  EXPECT_EQ(pathToSpecialFolderForm(u"\\\\PC\\Docs\\sets\\x.dst").str(), u"$(CSIDL_PERSONAL)\\sets\\x.dst");
  // Another computer's share has no special-folder form; it comes back as given.
  EXPECT_EQ(pathToSpecialFolderForm(u"\\\\OTHER\\s\\x").str(), u"\\\\OTHER\\s\\x");
}

TEST(SpecialFolderForm, TextsWithoutAKnownFolderOrMacroComeBackUnchanged) {
  for (std::u16string text : {u"E:\\x.dwg", u"relative\\x", u"", u"$(UNKNOWN)\\x", u"$(CSIDL_PERSONAL"}) {
    EXPECT_EQ(pathToSpecialFolderForm(text.c_str()).str(), text) << u8(text);
    EXPECT_EQ(specialFolderFormToPath(text.c_str()).str(), text) << u8(text);
  }
}

TEST(SpecialFolderForm, RegisteringNeedsANameAndAFolder) {
  EXPECT_FALSE(registerFolderMacro(u"", u"D:\\x"));
  EXPECT_FALSE(registerFolderMacro(u"EMPTY", u"\\\\\\"));
  EXPECT_FALSE(registerFolderMacro(u"EMPTY", u""));
}

TEST(SpecialFolderPaths, ShellFoldersAndTheTemporaryFolder) {
  EXPECT_EQ(specialFolderPath(CSIDL_PERSONAL).str(), u"D:\\Users\\a\\Documents");
  EXPECT_TRUE(specialFolderPath(CSIDL_ADMINTOOLS).isEmpty());
  EXPECT_TRUE(specialFolderPath(0x7f).isEmpty());
  EXPECT_EQ(tempFolderPath().str(), u"D:\\Temp");
}

TEST(SpecialFolderPaths, AThreadInAnotherApartmentKeepsItsInitialisation) {
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(specialFolderPath(CSIDL_PERSONAL).str(), u"D:\\Users\\a\\Documents");
    // Still initialised: a further call only counts up.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  }).join();
}

TEST(SpecialFolderEnvironmentForm, AFolderNamedByAVariableBecomesItsNameAndBack) {
  const FormCase cases[] = {
      {u"D:\\Proj\\a.dwg", u"%PROJ%\\a.dwg"},
      {u"D:\\Proj", u"%PROJ%"},
      {u"D:\\Proj\\sub\\b.dwg", u"%PROJ%\\sub\\b.dwg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathToEnvironmentForm(c.path.c_str()).str(), c.form) << u8(c.path);
    EXPECT_EQ(environmentFormToPath(c.form.c_str()).str(), c.path) << u8(c.form);
  }
  EXPECT_EQ(pathToEnvironmentForm(u"d:\\proj\\B.dwg").str(), u"%PROJ%\\B.dwg");
  EXPECT_EQ(environmentFormToPath(u"%proj%\\B.dwg").str(), u"D:\\Proj\\B.dwg");
}

TEST(SpecialFolderEnvironmentForm, OnlyWholeFoldersThatExistAreUsed) {
  // "D:\Proj" is only a prefix of the name "D:\Projects".
  EXPECT_EQ(pathToEnvironmentForm(u"D:\\Projects\\a.dwg").str(), u"D:\\Projects\\a.dwg");
  // PROJFILE names a file and PROJLIST a list: neither is a folder, so the
  // file keeps the shorter PROJ form and their names are not macros.
  EXPECT_EQ(pathToEnvironmentForm(u"D:\\Proj\\a.dwg").str(), u"%PROJ%\\a.dwg");
  for (std::u16string text : {u"%PROJFILE%", u"%PROJLIST%\\x", u"%NOPE%\\x", u"E:\\x"}) {
    EXPECT_EQ(environmentFormToPath(text.c_str()).str(), text) << u8(text);
    EXPECT_EQ(pathToEnvironmentForm(text.c_str()).str(), text) << u8(text);
  }
}

}  // namespace
