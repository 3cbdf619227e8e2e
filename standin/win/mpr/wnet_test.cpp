/*
 * Exercises the network functions end to end: tests set up shares, drives and faults through the
 * test interface, then call the Windows functions and compare names, codes and buffer sizes. The
 * WNet fixture supplies a computer name, folders and a mapped share, and its helpers reduce a
 * universal-name query or a whole enumeration to one call with an error code. WNetNetApi builds on
 * it and reaches the share-information functions through the loaded library. The network tables
 * are shared by the whole process, so teardown has to reset them after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/lmshare.h"
#include "win/system.h"
#include "win/winnetwk.h"

namespace {

namespace test = standin::win::test;

// A computer "PC" with T: as its drive, the share \\OTHER\pub and the
// folders the tests publish.
class WNet : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // The name must be set before a test publishes anything, because publishShare files shares
    // under the current computer name.
    test::setComputerName(u"PC");
    makeFolder("data/sets");
    makeFolder("other");
    // Mapped but not published: \\OTHER\pub can be the target of a network drive, yet it has no
    // entry in the share table, so OTHER cannot be enumerated.
    test::mapShare(u"OTHER", u"pub", host("other"));
  }
  void TearDown() override {
    // Without this, shares, drive letters and unspent faults would carry over into the next test.
    test::resetNetwork();
    test::setComputerName(u"");
    FileTest::TearDown();
  }

  // Gives the universal name of a path, or an empty string with the code in error. The name is
  // copied into the returned string because the record points into the local buffer.
  static std::u16string universal(const std::u16string& path, DWORD& error) {
    // Aligned for the record, since the result is read through a cast pointer.
    alignas(UNIVERSAL_NAME_INFOW) BYTE buffer[1032];
    DWORD size = sizeof buffer;
    error = WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer, &size);
    if (error != NO_ERROR) return u"";
    return reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer)->lpUniversalName;
  }

  // The remote names of a computer's shares, one entry per call.
  static std::vector<std::u16string> shareNames(const std::u16string& computer, DWORD& error) {
    // Walks a complete enumeration. A full walk ends with ERROR_NO_MORE_ITEMS, so that is the code
    // callers expect on success; another code means that opening or reading failed.
    std::vector<std::u16string> names;
    NETRESOURCEW root{};
    root.dwScope = RESOURCE_GLOBALNET;
    root.dwType = RESOURCETYPE_DISK;
    // The cast only satisfies the structure's type: WNetOpenEnumW reads the name and copies what
    // it needs.
    root.lpRemoteName = const_cast<LPWSTR>(computer.c_str());
    HANDLE handle = nullptr;
    error = WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, &root, &handle);
    if (error != NO_ERROR) return names;
    alignas(NETRESOURCEW) BYTE buffer[2096];
    for (;;) {
      // Both values are in-out parameters, so they are set afresh for every call. A count of 1
      // makes the enumeration resume from its stored position each time.
      DWORD count = 1, size = sizeof buffer;
      error = WNetEnumResourceW(handle, &count, buffer, &size);
      if (error != NO_ERROR) break;
      EXPECT_EQ(count, 1u);
      auto* entry = reinterpret_cast<NETRESOURCEW*>(buffer);
      EXPECT_EQ(entry->lpLocalName, nullptr);
      names.push_back(entry->lpRemoteName);
    }
    EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(NO_ERROR));
    return names;
  }
};

TEST_F(WNet, DriveMappedToAShareIsARemoteDriveWithTheShareFiles) {
  put("other/f.txt", "shared");
  ASSERT_TRUE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\pub"));
  EXPECT_EQ(GetDriveTypeW(u"Z:\\"), static_cast<UINT>(DRIVE_REMOTE));
  // The letter is matched without regard to case, and the root's backslash may be missing.
  EXPECT_EQ(GetDriveTypeW(u"z:"), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(GetDriveTypeW(u"T:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_NE(GetFileAttributesW(u"Z:\\f.txt"), INVALID_FILE_ATTRIBUTES);
  // Mapped elsewhere, the letter is a plain drive again.
  test::mapDrive(u'Z', host("data"));
  // The entry for Z is still in the table, but its recorded folder is "other" while the letter now
  // leads to "data", so it no longer counts as a network drive.
  EXPECT_EQ(GetDriveTypeW(u"Z:"), static_cast<UINT>(DRIVE_FIXED));
}

TEST_F(WNet, MappingANetworkDriveNeedsAMappedShare) {
  // Three different refusals: a share with no folder mapped, a name without a share part, and a
  // drive that is not a letter.
  EXPECT_FALSE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\missing"));
  EXPECT_FALSE(test::mapNetworkDrive(u'Z', u"\\\\OTHER"));
  EXPECT_FALSE(test::mapNetworkDrive(u'1', u"\\\\OTHER\\pub"));
  // The failed attempts must not leave Z half mapped.
  EXPECT_EQ(GetDriveTypeW(u"Z:"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

TEST_F(WNet, UniversalNameReplacesTheDriveByItsShare) {
  ASSERT_TRUE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\pub"));
  // The cases cover both separators, a bare letter and a root, whose trailing backslash is kept.
  // T: is an ordinary drive and Q: is not mapped at all, yet both give ERROR_NOT_CONNECTED because
  // neither has a network entry. Paths without a leading letter and colon are bad devices.
  struct Case {
    std::u16string path, universal;
    DWORD error;
  } cases[] = {
      {u"Z:\\d\\f.txt", u"\\\\OTHER\\pub\\d\\f.txt", NO_ERROR},
      {u"Z:/d/f.txt", u"\\\\OTHER\\pub\\d\\f.txt", NO_ERROR},
      {u"z:", u"\\\\OTHER\\pub", NO_ERROR},
      {u"Z:\\", u"\\\\OTHER\\pub\\", NO_ERROR},
      {u"T:\\x", u"", ERROR_NOT_CONNECTED},
      {u"Q:\\x", u"", ERROR_NOT_CONNECTED},
      {u"\\\\OTHER\\pub\\x", u"", ERROR_BAD_DEVICE},
      {u"relative\\x", u"", ERROR_BAD_DEVICE},
      {u"", u"", ERROR_BAD_DEVICE},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(universal(c.path, error), c.universal) << u8(c.path);
    EXPECT_EQ(error, c.error) << u8(c.path);
  }
}

TEST_F(WNet, UniversalNameFollowsTheBufferRules) {
  ASSERT_TRUE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\pub"));
  // The size of the literal includes its terminator: 14 units, or 28 bytes, on top of the record.
  const DWORD needed = sizeof(UNIVERSAL_NAME_INFOW) + sizeof(u"\\\\OTHER\\pub\\a");
  alignas(UNIVERSAL_NAME_INFOW) BYTE buffer[64];
  // One byte short is the closest failing size. The call then stores the exact size needed, and
  // the second call succeeds with that value unchanged.
  DWORD size = needed - 1;
  EXPECT_EQ(WNetGetUniversalNameW(u"Z:\\a", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(WNetGetUniversalNameW(u"Z:\\a", UNIVERSAL_NAME_INFO_LEVEL, buffer, &size), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(std::u16string(reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer)->lpUniversalName), u"\\\\OTHER\\pub\\a");
  // The level is checked before the path and the buffer, so the otherwise valid arguments do not
  // matter.
  EXPECT_EQ(WNetGetUniversalNameW(u"Z:\\a", 7, buffer, &size), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(WNetGetUniversalNameW(nullptr, UNIVERSAL_NAME_INFO_LEVEL, buffer, &size),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The code must also be available as the last error, not just as the return value.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(WNet, EnumerationListsThePublishedSharesOfThisComputer) {
  ASSERT_TRUE(test::publishShare(u"Data", u"T:\\data"));
  ASSERT_TRUE(test::publishShare(u"Sets", u"T:\\data\\sets"));
  DWORD error = 0;
  // The computer is found in any letter case, and the names come back with the caller's "pc", in
  // the order of publishing.
  EXPECT_EQ(shareNames(u"\\\\pc", error), (std::vector<std::u16string>{u"\\\\pc\\Data", u"\\\\pc\\Sets"}));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  // A published share reaches the folder's files.
  put("data/sets/a.dst");
  EXPECT_NE(GetFileAttributesW(u"\\\\PC\\Sets\\a.dst"), INVALID_FILE_ATTRIBUTES);
  // Withdrawn, it is gone from both.
  ASSERT_TRUE(test::publishShare(u"Sets", u""));
  // Withdrawing one share must leave the other listed, and the path into the withdrawn one must
  // stop working.
  EXPECT_EQ(shareNames(u"\\\\PC", error), (std::vector<std::u16string>{u"\\\\PC\\Data"}));
  EXPECT_EQ(GetFileAttributesW(u"\\\\PC\\Sets\\a.dst"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WNet, PublishingRefusesMissingFoldersAndMalformedNames) {
  // Refused in turn: a missing folder, a file in place of a folder, a name with a separator and an
  // empty name.
  EXPECT_FALSE(test::publishShare(u"Gone", u"T:\\missing"));
  put("file.txt");
  EXPECT_FALSE(test::publishShare(u"File", u"T:\\file.txt"));
  EXPECT_FALSE(test::publishShare(u"a\\b", u"T:\\data"));
  EXPECT_FALSE(test::publishShare(u"", u"T:\\data"));
  DWORD error = 0;
  // An empty list that ends normally shows two things: no refused share got into the table, and
  // this computer can be enumerated without any shares.
  EXPECT_TRUE(shareNames(u"\\\\PC", error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(WNet, EnumerationOfAnUnknownComputerOrAMalformedRootFails) {
  DWORD error = 0;
  // An unknown computer, a name without leading separators, separators without a name, and a share
  // where a computer is expected.
  for (std::u16string root : {u"\\\\NOBODY", u"PC", u"\\\\", u"\\\\PC\\Data"}) {
    shareNames(root, error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_NETPATH)) << u8(root);
  }
  // Starts as a non-null value so that the check below proves the function clears it on failure.
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(WNetOpenEnumW(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &handle),
            static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(handle, nullptr);
}

TEST_F(WNet, EnumerationGivesAsManyEntriesAsFitAndAsksForRoomForOne) {
  ASSERT_TRUE(test::publishShare(u"Data", u"T:\\data"));
  ASSERT_TRUE(test::publishShare(u"Sets", u"T:\\data\\sets"));
  NETRESOURCEW root{};
  root.lpRemoteName = const_cast<LPWSTR>(u"\\\\PC");
  HANDLE handle = nullptr;
  ASSERT_EQ(WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, &root, &handle), static_cast<DWORD>(NO_ERROR));
  alignas(NETRESOURCEW) BYTE buffer[512];
  // The buffer holds exactly one record and leaves no room for its text, so not even one entry
  // fits.
  DWORD count = 0xFFFFFFFF, size = sizeof(NETRESOURCEW);
  EXPECT_EQ(WNetEnumResourceW(handle, &count, buffer, &size), static_cast<DWORD>(ERROR_MORE_DATA));
  // The request is for the first entry alone: one record plus the 20 bytes of \\PC\Data with its
  // terminator.
  EXPECT_EQ(size, sizeof(NETRESOURCEW) + sizeof(u"\\\\PC\\Data"));
  // The failed call set the count to 0, which would be an invalid request if passed again.
  count = 0xFFFFFFFF;
  size = sizeof buffer;
  ASSERT_EQ(WNetEnumResourceW(handle, &count, buffer, &size), static_cast<DWORD>(NO_ERROR));
  // Both entries arriving now also shows that the failed call did not skip the first one.
  ASSERT_EQ(count, 2u);
  auto* entries = reinterpret_cast<NETRESOURCEW*>(buffer);
  EXPECT_EQ(std::u16string(entries[0].lpRemoteName), u"\\\\PC\\Data");
  EXPECT_EQ(std::u16string(entries[1].lpRemoteName), u"\\\\PC\\Sets");
  EXPECT_EQ(entries[1].dwType, static_cast<DWORD>(RESOURCETYPE_DISK));
  // The count goes in as 2 and must come back as 0, so a caller that looks only at the count sees
  // no entries.
  EXPECT_EQ(WNetEnumResourceW(handle, &count, buffer, &size), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(NO_ERROR));
  // The first close removed the handle, so closing and reading must both reject it from now on.
  EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WNetEnumResourceW(handle, &count, buffer, &size), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(WNet, InjectedFaultsFailTheNextCalls) {
  ASSERT_TRUE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\pub"));
  // A count of 2 fails exactly the next two calls; the third must give the real answer again.
  test::failNextNetworkCall(test::NetworkCall::GetUniversalName, ERROR_NO_NETWORK, 2);
  DWORD error = 0;
  universal(u"Z:\\a", error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_NETWORK));
  universal(u"Z:\\a", error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_NETWORK));
  EXPECT_EQ(universal(u"Z:\\a", error), u"\\\\OTHER\\pub\\a");
  // The fault strikes before an enumeration is created, so shareNames returns early and there is
  // no handle to close.
  test::failNextNetworkCall(test::NetworkCall::OpenEnum, ERROR_ACCESS_DENIED);
  shareNames(u"\\\\PC", error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The network library as callers reach it: by its full path in the system
// folder, its functions by name.
class WNetNetApi : public WNet {
 protected:
  void SetUp() override {
    WNet::SetUp();
    WCHAR folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    // A failed assertion in SetUp skips the test body but still runs TearDown, which is why the
    // module is checked for null there.
    module = LoadLibraryW((std::u16string(folder, length) + u"\\netapi32.dll").c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    // The pointer types are taken from the header's declarations, so they follow any change made
    // to the signatures there.
    getInfo = reinterpret_cast<decltype(&NetShareGetInfo)>(GetProcAddress(module, "NetShareGetInfo"));
    bufferFree = reinterpret_cast<decltype(&NetApiBufferFree)>(GetProcAddress(module, "NetApiBufferFree"));
    ASSERT_NE(getInfo, nullptr);
    ASSERT_NE(bufferFree, nullptr);
  }
  void TearDown() override {
    // The function pointers must not be called after this.
    if (module != nullptr) FreeLibrary(module);
    WNet::TearDown();
  }
  HMODULE module = nullptr;
  decltype(&NetShareGetInfo) getInfo = nullptr;
  decltype(&NetApiBufferFree) bufferFree = nullptr;
};

TEST_F(WNetNetApi, ShareInformationGivesThePublishedFolder) {
  // The folder is given in another letter case and with a trailing backslash. The lookup still
  // finds it, and the backslash is dropped from the stored path.
  ASSERT_TRUE(test::publishShare(u"Data", u"t:\\DATA\\"));
  // Null, empty, with leading separators and without: all four forms mean this computer. The share
  // is asked for as "data" but must come back in its published spelling.
  for (const WCHAR* server : {static_cast<const WCHAR*>(nullptr), u"", u"\\\\pc", u"PC"}) {
    LPBYTE record = nullptr;
    ASSERT_EQ(getInfo(const_cast<LMSTR>(server), const_cast<LMSTR>(u"data"), 2, &record),
              static_cast<NET_API_STATUS>(NERR_Success));
    auto* info = reinterpret_cast<SHARE_INFO_2*>(record);
    EXPECT_EQ(std::u16string(info->shi2_netname), u"Data");
    EXPECT_EQ(std::u16string(info->shi2_path), u"t:\\DATA");  // as published, in full form
    EXPECT_EQ(info->shi2_type, static_cast<DWORD>(STYPE_DISKTREE));
    // Each successful query hands over a block of its own, which the caller has to free.
    EXPECT_EQ(bufferFree(record), static_cast<NET_API_STATUS>(NERR_Success));
  }
}

TEST_F(WNetNetApi, ShareInformationRefusesWhatItDoesNotKnow) {
  ASSERT_TRUE(test::publishShare(u"Data", u"T:\\data"));
  // A non-null start value shows that the pointer is cleared when the share is not found.
  LPBYTE record = reinterpret_cast<LPBYTE>(1);
  EXPECT_EQ(getInfo(nullptr, const_cast<LMSTR>(u"Nope"), 2, &record),
            static_cast<NET_API_STATUS>(NERR_NetNameNotFound));
  EXPECT_EQ(record, nullptr);
  // OTHER has a mapped share, but share information is given for this computer alone, so the
  // server is refused before the share name is looked at.
  EXPECT_EQ(getInfo(const_cast<LMSTR>(u"\\\\OTHER"), const_cast<LMSTR>(u"Data"), 2, &record),
            static_cast<NET_API_STATUS>(ERROR_BAD_NETPATH));
  EXPECT_EQ(getInfo(nullptr, const_cast<LMSTR>(u"Data"), 1, &record), static_cast<NET_API_STATUS>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(getInfo(nullptr, nullptr, 2, &record), static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));
  test::failNextNetworkCall(test::NetworkCall::ShareGetInfo, ERROR_ACCESS_DENIED);
  EXPECT_EQ(getInfo(nullptr, const_cast<LMSTR>(u"Data"), 2, &record), static_cast<NET_API_STATUS>(ERROR_ACCESS_DENIED));
  // Freeing null is allowed and reports success.
  EXPECT_EQ(bufferFree(nullptr), static_cast<NET_API_STATUS>(NERR_Success));
}

}  // namespace
