/*
 * Checks the path conversions, share enumeration and file comparison against a simulated machine
 * named PC, whose drive D: holds the shares Data and Docs and whose drives Y: and Z: both lead to
 * "\\OTHER\s". Most tests run tables of inputs and expected results; the others arrange for the
 * next network call or library load to fail and check the resulting status. The current directory
 * and the bound network library are shared by the whole process, so tests that touch them restore
 * the directory or use a child process.
 */
#include "sheetkit/strings/netpath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/winnetwk.h"

namespace {

namespace test = standin::win::test;

// The status is the number behind PathConversionStatus. A case with a status other than 0 expects
// an empty result.
struct Conversion {
  std::u16string path;
  int status;
  std::u16string result;
};

void expectConversions(PathConversionStatus (*convert)(const OmString&, OmString&),
                       const std::vector<Conversion>& cases) {
  for (const auto& c : cases) {
    // Starting from text that is not empty proves that a failing conversion clears its output
    // instead of leaving it alone.
    OmString out(u"junk");
    EXPECT_EQ(convert(c.path.c_str(), out), c.status) << u8(c.path);
    EXPECT_EQ(out.str(), c.result) << u8(c.path);
  }
}

// The "1:\" row shows that a digit is no drive letter, and "Z" that one character is not enough
// for a network drive. "\\pc\data" is local because the computer's name is compared without case.
TEST(NetPathKinds, DriveNetworkAndLocalPaths) {
  EXPECT_EQ(computerName().str(), u"PC");
  struct Case {
    std::u16string path;
    bool drive, network, local;
  } cases[] = {
      {u"c:x", true, false, true},           {u"C:\\", true, false, true},
      {u"1:\\", false, false, true},         {u"\\\\s\\x", false, false, false},
      {u"Z:\\d\\f", true, true, false},      {u"z:", true, true, false},
      {u"D:\\Data\\f", true, false, true},   {u"\\\\PC\\Data\\f", false, false, true},
      {u"\\\\pc\\data", false, false, true}, {u"\\\\OTHER\\s\\x", false, false, false},
      {u"Data\\x", false, false, true},      {u"Z", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDrivePath(c.path.c_str()), c.drive) << u8(c.path);
    EXPECT_EQ(isNetworkDrive(c.path.c_str()), c.network) << u8(c.path);
    EXPECT_EQ(isLocalPath(c.path.c_str()), c.local) << u8(c.path);
  }
}

// "Data\x" relies on the current directory being the root of D:. "D:\Datasets\x" must give 3,
// since the shared folder "D:\Data" is only the beginning of its name, and "Q:\x" gives 2 because
// the drive has no root.
TEST(NetPathUnc, LocalAndMappedPathsToUncForm) {
  expectConversions(toUncPath, {
                                   {u"D:\\Data\\Sets\\a.dst", 0, u"\\\\PC\\Data\\Sets\\a.dst"},
                                   {u"d:\\data", 0, u"\\\\PC\\Data"},
                                   {u"D:\\Data\\", 0, u"\\\\PC\\Data"},
                                   {u"D:\\Users\\a\\Documents\\x.dst", 0, u"\\\\PC\\Docs\\x.dst"},
                                   {u"Data\\x", 0, u"\\\\PC\\Data\\x"},
                                   {u"D:\\Datasets\\x", 3, u""},
                                   {u"E:\\x", 3, u""},
                                   {u"Z:\\d\\f", 0, u"\\\\OTHER\\s\\d\\f"},
                                   {u"\\\\OTHER\\s\\x", 0, u"\\\\OTHER\\s\\x"},
                                   {u"Q:\\x", 2, u""},
                                   {u"", 1, u""},
                                   {u"D:\\a?b", 1, u""},
                                   // "\\" loses a trailing backslash and becomes the current drive's root.
                                   {u"\\\\", 3, u""},
                                   // The platform keeps a server without a share, and an empty server name.
                                   {u"\\\\srv", 0, u"\\\\srv"},
                                   {u"\\\\\\srv\\s", 1, u""},
                                   {u"D:\\" + std::u16string(1100, u'a'), 1, u""},
                               });
}

TEST(NetPathUnc, RelativePathOnAShareStaysInItsAbsoluteUncForm) {
  // Makes the relative path absolute on another computer's share, so the result is already UNC and
  // no share of this computer is searched.
  ASSERT_TRUE(SetCurrentDirectoryW(u"\\\\OTHER\\s"));
  OmString out;
  EXPECT_EQ(toUncPath(u"x\\y", out), 0);
  EXPECT_EQ(out.str(), u"\\\\OTHER\\s\\x\\y");
  // Other tests resolve relative paths against D:, so the directory has to be put back.
  ASSERT_TRUE(SetCurrentDirectoryW(u"D:\\"));
}

// "relative\x" gives 1 here although toUncPath accepts such a path, because this direction does
// not consult the current directory. "\\PC\Nope\x" gives 6 once this computer's shares have all
// been compared.
TEST(NetPathUnc, UncPathsToLocalOrMappedDriveForm) {
  expectConversions(uncToLocalPath, {
                                        {u"\\\\PC\\Data\\Sets\\a.dst", 0, u"D:\\Data\\Sets\\a.dst"},
                                        {u"\\\\pc\\DATA", 0, u"D:\\Data"},
                                        {u"\\\\PC\\Docs\\x\\", 0, u"D:\\Users\\a\\Documents\\x"},
                                        // The last drive letter first: Z:, not Y:.
                                        {u"\\\\OTHER\\s\\x", 0, u"Z:\\x"},
                                        {u"\\\\other\\S", 0, u"Z:\\"},
                                        {u"D:\\x\\", 0, u"D:\\x"},
                                        {u"\\\\PC\\Nope\\x", 6, u""},
                                        {u"\\\\NOBODY\\s\\x", 6, u""},
                                        {u"relative\\x", 1, u""},
                                        {u"", 1, u""},
                                        {u"\\\\PC\\Data\\a*", 1, u""},
                                        {u"\\\\", 1, u""},
                                        {u"\\\\srv", 6, u""},
                                        {u"\\\\\\PC\\Data", 1, u""},
                                        {u"\\\\PC\\" + std::u16string(1100, u'a'), 1, u""},
                                    });
}

// The walk starts at Z:, so the failure prepared for the next call hits that drive, and Y:, which
// leads to the same share, is never asked.
TEST(NetPathUnc, AFailingNetworkDriveEndsTheSearchWithItsStatus) {
  test::failNextNetworkCall(test::NetworkCall::GetUniversalName, ERROR_NO_NETWORK);
  expectConversions(uncToLocalPath, {{u"\\\\OTHER\\s\\x", 5, u""}});
  // An error without a case of its own in universalName falls to the default, status 6.
  test::failNextNetworkCall(test::NetworkCall::GetUniversalName, ERROR_ACCESS_DENIED);
  expectConversions(uncToLocalPath, {{u"\\\\OTHER\\s\\x", 6, u""}});
  test::failNextNetworkCall(test::NetworkCall::GetUniversalName, ERROR_BAD_DEVICE);
  expectConversions(toUncPath, {{u"Z:\\x", 1, u""}});
  // The prepared failure was used up by the conversion above, so the same lookup works again.
  expectConversions(uncToLocalPath, {{u"\\\\OTHER\\s\\x", 0, u"Z:\\x"}});
}

TEST(NetPathShares, ThisComputersSharesWithTheirFolders) {
  LocalDriveShareIterator shares;
  OmString share, folder;
  ASSERT_TRUE(shares.next(share, folder));
  EXPECT_EQ(share.str(), u"\\\\PC\\Data");
  EXPECT_EQ(folder.str(), u"D:\\Data");
  ASSERT_TRUE(shares.next(share, folder));
  EXPECT_EQ(share.str(), u"\\\\PC\\Docs");
  EXPECT_EQ(folder.str(), u"D:\\Users\\a\\Documents");
  EXPECT_FALSE(shares.next(share, folder));
  // Asking again after the end must keep returning false.
  EXPECT_FALSE(shares.next(share, folder));
}

TEST(NetPathShares, AShareWhoseFolderCannotBeHadIsSkipped) {
  // Hits the folder lookup of the first share, Data. The iterator passes over it and the first
  // result is Docs.
  test::failNextNetworkCall(test::NetworkCall::ShareGetInfo, ERROR_ACCESS_DENIED);
  LocalDriveShareIterator shares;
  OmString share, folder;
  ASSERT_TRUE(shares.next(share, folder));
  EXPECT_EQ(share.str(), u"\\\\PC\\Docs");
  EXPECT_FALSE(shares.next(share, folder));
  // Without an enumeration there is no share to convert through.
  test::failNextNetworkCall(test::NetworkCall::OpenEnum, ERROR_NO_NETWORK);
  // The failed opening leaves the iterator without a handle, so even a path inside a shared folder
  // gets status 3.
  expectConversions(toUncPath, {{u"D:\\Data\\x", 3, u""}});
}

// The name of 261 characters is one more than MAX_PATH allows, so it is refused before the network
// library is asked. The trailing backslash in the second row is cleaned away before the share's
// name is taken.
TEST(NetPathShares, ShareLocalPathStatuses) {
  expectConversions(shareLocalPath, {
                                        {u"\\\\PC\\Data", 0, u"D:\\Data"},
                                        {u"\\\\PC\\docs\\", 0, u"D:\\Users\\a\\Documents"},
                                        {u"\\\\PC\\Nope", 6, u""},
                                        {u"", 1, u""},
                                        {u"\\\\PC\\" + std::u16string(261, u'n'), 1, u""},
                                    });
  test::failNextNetworkCall(test::NetworkCall::ShareGetInfo, ERROR_ACCESS_DENIED);
  expectConversions(shareLocalPath, {{u"\\\\PC\\Data", 8, u""}});
}

TEST(NetPathSharesDeathTest, AMissingShareFunctionGivesSeven) {
  // This style starts the test program afresh for the child. shareFunctions binds once per
  // process, so a child that inherited bound functions would never see the failing load.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::failNextLoad(u"netapi32.dll");
        OmString out;
        const int status = shareLocalPath(u"\\\\PC\\Data", out);
        SheetMachine::removeFolders();
        _exit(status);
      },
      ::testing::ExitedWithCode(7), "");
  // The library was loaded by its full path in the system folder.
  OmString out;
  // Makes sure the library is bound in this process before its loads are examined.
  ASSERT_EQ(shareLocalPath(u"\\\\PC\\Data", out), 0);
  bool loadedByPath = false;
  for (const auto& load : test::moduleLoads()) {
    if (load.path.empty()) continue;
    const std::u16string name = load.name;
    // The ending "\netapi32.dll" has 13 characters: 1 for the backslash, 8 for the name and 4 for
    // the extension. The length must exceed that, so some folder stands in front.
    if (name.size() > 13 && name.substr(name.size() - 13) == u"\\netapi32.dll" && name.find(u"system32") != name.npos)
      loadedByPath = true;
  }
  EXPECT_TRUE(loadedByPath);
}

TEST(NetPathCanonical, ExpandedAbsoluteLongAndConverted) {
  // The files must exist for the long-path lookup to find their stored spelling: "%temp%\file.TXT"
  // expands to a path in D:\Temp and comes back as "File.txt". An unknown variable stays in the
  // text and is taken as a folder name below D:\.
  putHostFile(SheetMachine::driveD() + "/Temp/File.txt");
  putHostFile(SheetMachine::otherShare() + "/f.txt");
  struct Case {
    std::u16string path, canonical;
  } cases[] = {
      {u"%TEMP%\\x", u"D:\\Temp\\x"},
      {u"%temp%\\file.TXT", u"D:\\Temp\\File.txt"},
      {u"Z:\\F.TXT", u"\\\\OTHER\\s\\f.txt"},
      {u"\\\\PC\\Data\\x", u"D:\\Data\\x"},
      {u"D:/Data/../Temp/File.txt", u"D:\\Temp\\File.txt"},
      {u"%NOPE%\\x", u"D:\\%NOPE%\\x"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalPath(c.path.c_str()).str(), c.canonical) << u8(c.path);
}

// b.txt and c.txt have the same content and size, so equal content alone must not make them one
// file. The hard link is the opposite case: two names that only the file identity can join.
TEST(NetPathSameFile, OneFileUnderTwoNames) {
  putHostFile(SheetMachine::driveD() + "/Data/b.txt", "same");
  putHostFile(SheetMachine::driveD() + "/Data/c.txt", "same");
  putHostFile(SheetMachine::otherShare() + "/f.txt", "shared");
  ASSERT_EQ(link((SheetMachine::driveD() + "/Data/b.txt").c_str(), (SheetMachine::driveD() + "/Data/hard.txt").c_str()),
            0);
  // Neither path fits a path buffer, so the differing pair has no absolute form to compare and
  // gives false. The identical pair is settled earlier, by the text as given.
  const std::u16string longFirst = u"D:\\" + std::u16string(1100, u'a'),
                       longSecond = u"D:\\" + std::u16string(1100, u'b');
  struct Case {
    const WCHAR *a, *b;
    bool same;
  } cases[] = {
      {u"D:\\Data\\b.txt", u"d:/DATA/B.TXT", true},
      {u"Z:\\f.txt", u"\\\\OTHER\\s\\f.txt", true},
      {u"Y:\\f.txt", u"Z:\\f.txt", true},
      {u"D:\\Data\\b.txt", u"D:\\Data\\hard.txt", true},
      {u"\\\\PC\\Data\\b.txt", u"D:\\Data\\hard.txt", true},
      {u"D:\\Data\\b.txt", u"D:\\Data\\c.txt", false},
      {u"D:\\Data\\missing.txt", u"\\\\PC\\Data\\missing.txt", true},  // by canonical form
      {u"D:\\Data\\missing.txt", u"D:\\Data\\other.txt", false},
      {u"D:\\Data\\b.txt", u"", false},
      {nullptr, u"D:\\Data\\b.txt", false},
      {nullptr, nullptr, false},
      // Different paths too long for a path buffer are not taken for one file.
      {longFirst.c_str(), longSecond.c_str(), false},
      {longFirst.c_str(), longFirst.c_str(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathsReferToSameFile(c.a, c.b), c.same)
        << u8(c.a != nullptr ? c.a : u"(null)") << " / " << u8(c.b != nullptr ? c.b : u"(null)");
  }
}

TEST(NetPathSameFile, AComputerThatDoesNotAnswerIsNotOpened) {
  // The record of datagrams may hold those of earlier tests, so only the increase is checked.
  const size_t before = test::sentDatagrams().size();
  // QUIET answers nothing: its path is compared by text only, without an open.
  EXPECT_FALSE(pathsReferToSameFile(u"\\\\QUIET\\s\\f.txt", u"D:\\Data\\b.txt"));
  // Both datagrams come from asking QUIET, since a drive path is never probed.
  EXPECT_EQ(test::sentDatagrams().size(), before + 2);
  // These texts differ only in case, so the first comparison settles it before the computer is
  // asked.
  EXPECT_TRUE(pathsReferToSameFile(u"\\\\QUIET\\s\\f.txt", u"\\\\quiet\\S\\F.txt"));
}

TEST(NetPathStreams, TheExtendedStreamFunctionIsOffered) { EXPECT_TRUE(canUseStreamOnFileEx()); }

}  // namespace
