// The database's lock: the lock file's bytes, the lock status and its
// refusals, unlocking with and without commit, reloads of a changed file,
// the owner's names, the host's listeners, and a commit that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/listeners.h"
#include "win/errors.h"

namespace {

using testkit::text;
namespace wintest = standin::win::test;

class LockFile : public testkit::DatabaseFixture {
 protected:
  // For a missing file the result is INVALID_FILE_ATTRIBUTES, which has every bit set, so testing
  // a single bit means something only when the file exists.
  static DWORD attributes(const std::u16string& name) { return GetFileAttributesW(path(name).c_str()); }
  // The handle shares reading and writing itself, so a refusal comes from how another handle holds
  // the file. OPEN_EXISTING creates nothing, and a missing file gives false as well.
  static bool canOpenForWriting(const std::u16string& name) {
    HANDLE file = CreateFileW(path(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }
  // The assertions return from this helper only, so the calling test goes on after a failure here.
  // The title is kept as the description of the sheet set.
  static void setTitle(IOvSmDatabase* database, const char16_t* title) {
    CComPtr<IOvSmSheetSet> root = sheetSet(database);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->SetDesc(CComBSTR(title)), S_OK);
  }
  static std::u16string titleOf(IOvSmDatabase* database) {
    CComBSTR title;
    sheetSet(database)->GetDesc(&title);
    return text(title);
  }
};

// Overrides only the two lock calls; the others keep the base class's answers and leave no entry.
struct RecordingListener : OvSmCompInterface::OvSmCompEventListener {
  std::vector<std::string> calls;
  void databaseLocked(IOvSmObjectId*) override { calls.push_back("locked"); }
  void databaseUnlocked(IOvSmObjectId*, bool commit) override {
    calls.push_back(commit ? "unlocked commit" : "unlocked");
  }
};

TEST_F(LockFile, TheLockFileNamesTheUserAndMachineAndIsHiddenAndHeldOpen) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"k.dst", me);
  ASSERT_EQ(database->Lock(me), S_OK);
  // The 44 bytes checked next add up as 10 + 3 for the section line, 12 + 3 for the user, 11 + 3
  // for the machine and 2 for the last line end. The doubled carriage return is part of the
  // format.
  EXPECT_EQ(testkit::readFile(host("k.dbl")), "[UserInfo]\r\r\nUserName=Ann\r\r\nMachine=PC1\r\r\n\r\n");
  EXPECT_EQ(std::filesystem::file_size(host("k.dbl")), 44u);
  EXPECT_TRUE(attributes(u"k.dbl") & FILE_ATTRIBUTE_HIDDEN);
  // The open handle does not share deletion, which is what keeps others from removing the lock
  // file. The error code is read at once, before another call can replace it.
  EXPECT_FALSE(DeleteFileW(path(u"k.dbl").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(canOpenForWriting(u"k.dst"));  // the data file is held with writes denied
  EXPECT_EQ(status(database), 1);
  // The lock is not counted: even its own holder is refused a second one.
  EXPECT_EQ(database->Lock(me), OvSmHResult::E_LOCK_BUSY);

  CComBSTR user, machine;
  EXPECT_EQ(database->GetLockOwner(&user, &machine), S_OK);
  EXPECT_EQ(text(user), u"Ann");
  EXPECT_EQ(text(machine), u"PC1");
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_FALSE(std::filesystem::exists(host("k.dbl")));
  EXPECT_TRUE(canOpenForWriting(u"k.dst"));
  EXPECT_EQ(status(database), 0);
  // Emptied first, so the nulls checked below are the answer of this call and not names left from
  // the one before.
  user.Empty();
  machine.Empty();
  EXPECT_EQ(database->GetLockOwner(&user, &machine), S_FALSE);
  EXPECT_FALSE(user.m_str);
  EXPECT_FALSE(machine.m_str);
}

TEST_F(LockFile, AnotherHoldersLockFileIsReadForItsOwnerAndRefusesTheLock) {
  CComPtr<IUnknown> me = holder();
  // The returned database is dropped, so the one opened next has its content from the file.
  written(u"o.dst", me);
  CComPtr<IOvSmDatabase> database = opened(u"o.dst");
  // A lock file another process keeps open (its handle refuses deleting).
  std::ofstream(host("o.dbl"), std::ios::binary) << "[userinfo]\r\r\nusername=Bob\r\r\nMACHINE=PC2\r\r\n\r\n";
  // Sharing only reading lets the owner's names be read while deletion is refused. The file is
  // written with other letter case than the component uses, so the reader must ignore case in the
  // section and the keys.
  HANDLE held = CreateFileW(path(u"o.dbl").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(status(database), 2);
  EXPECT_EQ(database->Lock(me), OvSmHResult::E_LOCK_FILE_EXISTS);
  CComBSTR user, machine;
  EXPECT_EQ(database->GetLockOwner(&user, &machine), S_OK);
  EXPECT_EQ(text(user), u"Bob");
  EXPECT_EQ(text(machine), u"PC2");
  CloseHandle(held);
  // Closed, it is stale: the lock deletes it (hidden and read-only too).
  SetFileAttributesW(path(u"o.dbl").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(database->Lock(me), S_OK);
  // Nothing is committed, so the database is read again from its file, which this success code
  // reports.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
}

TEST_F(LockFile, TheStatusTellsWhyALockIsRefused) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> unnamed = createDatabase();
  EXPECT_EQ(status(unnamed), 8);
  // Both databases here have status 8, and only the result of Lock tells them apart: E_FAIL
  // without a file name, E_LOCK_NO_FOLDER for a folder that does not exist.
  EXPECT_EQ(unnamed->Lock(me), E_FAIL);

  CComPtr<IOvSmDatabase> lost = createDatabase();
  ASSERT_EQ(lost->SetFileName(CComBSTR(u"D:\\Sets\\gone\\x.dst")), S_OK);
  EXPECT_EQ(status(lost), 8);
  EXPECT_EQ(lost->Lock(me), OvSmHResult::E_LOCK_NO_FOLDER);

  written(u"r.dst", me);
  CComPtr<IOvSmDatabase> readOnly = opened(u"r.dst");
  // The attribute is set after the file was opened and taken off again below. The status follows
  // both changes, so it is found from the file at each call and not remembered from loading.
  SetFileAttributesW(path(u"r.dst").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(status(readOnly), 4);
  EXPECT_EQ(readOnly->Lock(me), OvSmHResult::E_LOCK_READ_ONLY);
  SetFileAttributesW(path(u"r.dst").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(status(readOnly), 0);
}

TEST_F(LockFile, TheStatusOfAMissingDataFileFormsANameButLeavesAUsersFileAlone) {
  // This file stands for a user's own, with a name that a temporary file could get. The query must
  // leave its content alone, and must not leave a data file behind either.
  putHostFile(host("1.TMP"), "mine");
  CComPtr<IOvSmDatabase> database = named(u"missing.dst");
  EXPECT_EQ(status(database), 0);
  EXPECT_EQ(testkit::readFile(host("1.TMP")), "mine");
  EXPECT_FALSE(std::filesystem::exists(host("missing.dst")));
}

TEST_F(LockFile, UnlockNeedsTheLastHolderWhoMayComeThroughAnotherInterface) {
  CComPtr<IUnknown> me = holder(), other = holder();
  CComPtr<IOvSmDatabase> database = written(u"h.dst", me);
  // Without a lock the answer is E_NOT_LOCKED, even though this holder made the last commit.
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), OvSmHResult::E_NOT_LOCKED);
  ASSERT_EQ(database->Lock(me), S_OK);
  EXPECT_EQ(database->Unlock(other, VARIANT_TRUE), E_FAIL);
  // A refused unlock changes nothing: the lock stays with its holder.
  EXPECT_EQ(status(database), 1);
  CComPtr<IUnknown> identity;
  // Two interface pointers to one COM object may differ in address, but asking for IUnknown gives
  // the same pointer each time. Holders therefore have to be compared by identity and not by the
  // pointer passed in.
  ASSERT_EQ(me->QueryInterface(IID_PPV_ARGS(&identity)), S_OK);
  EXPECT_EQ(database->Unlock(identity, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  EXPECT_EQ(status(database), 0);
}

TEST_F(LockFile, ANewDatabaseHoldsAnEmptyDataFileUntilItsCommit) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = named(u"n.dst");
  // There is no data file yet, so locking creates an empty one to have something to hold against
  // other writers.
  ASSERT_EQ(database->Lock(me), S_OK);
  ASSERT_TRUE(std::filesystem::exists(host("n.dst")));
  EXPECT_EQ(std::filesystem::file_size(host("n.dst")), 0u);
  EXPECT_FALSE(canOpenForWriting(u"n.dst"));
  // Never read or written: nothing to reload.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), S_OK);
}

TEST_F(LockFile, CommitsCountTheRevisionAndUnlockWithoutCommitDropsTheChanges) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"c.dst", me);
  EXPECT_EQ(revision(database), 1);
  ASSERT_EQ(database->Lock(me), S_OK);
  setTitle(database, u"kept");
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(revision(database), 2);
  // A separately opened database sees 2 as well, so the count is stored in the file and not only
  // in memory.
  EXPECT_EQ(revision(opened(u"c.dst")), 2);

  ASSERT_EQ(database->Lock(me), S_OK);
  setTitle(database, u"dropped");
  // The reload brings back the last committed state: the title "kept" and revision 2, with no step
  // for the dropped change.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  EXPECT_EQ(titleOf(database), u"kept");
  EXPECT_EQ(revision(database), 2);
}

TEST_F(LockFile, LockReloadsAFileChangedOnDisk) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"x.dst", me);
  {
    // The inner block releases the second database before the first one locks. Its commit takes
    // the file from revision 1 to 2 while the first still holds the content of revision 1.
    CComPtr<IOvSmDatabase> writer = opened(u"x.dst");
    ASSERT_EQ(writer->Lock(me), S_OK);
    setTitle(writer, u"theirs");
    ASSERT_EQ(writer->Unlock(me, VARIANT_TRUE), S_OK);
  }
  VARIANT_BOOL changed = VARIANT_FALSE;
  // Asked before Lock, because the reload there brings the memory in line with the file again.
  ASSERT_EQ(internal(database)->GetChangedOnDisk(&changed), S_OK);
  EXPECT_EQ(changed, VARIANT_TRUE);
  // S_RELOADED is a success: the lock is held, but the content in memory was replaced, so a caller
  // must not rely on what it read before. The commit below builds on revision 2 and gives 3.
  EXPECT_EQ(database->Lock(me), OvSmHResult::S_RELOADED);
  EXPECT_EQ(titleOf(database), u"theirs");
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(revision(database), 3);
}

TEST_F(LockFile, AFailedCommitLeavesTheFileReloadsAndUnlocks) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"f.dst", me);
  const std::string stored = testkit::readFile(host("f.dst"));
  ASSERT_EQ(database->Lock(me), S_OK);
  setTitle(database, u"lost");
  // Makes the commit fail while it writes; the bytes saved above then show whether the stored file
  // was touched.
  wintest::fillDiskAfter(50);
  EXPECT_TRUE(FAILED(database->Unlock(me, VARIANT_TRUE)));
  wintest::resetFileFaults();
  EXPECT_EQ(testkit::readFile(host("f.dst")), stored);
  // The title is empty again because the file never held one; "lost" existed only in memory.
  EXPECT_EQ(titleOf(database), u"");
  EXPECT_EQ(revision(database), 1);
  // A failed commit still gives up the lock and removes its file, so trying again starts with a
  // new Lock and with the changes made anew.
  EXPECT_EQ(status(database), 0);
  EXPECT_FALSE(std::filesystem::exists(host("f.dbl")));
}

TEST_F(LockFile, TheListenersAreToldOfLockingAndUnlocking) {
  RecordingListener listener;
  OvSmCompInterface::RegisterListener(listener);
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"t.dst", me);
  ASSERT_EQ(database->Lock(me), S_OK);
  database->Unlock(me, VARIANT_FALSE);
  OvSmCompInterface::UnRegisterListener(listener);
  // The first pair comes from written(), which locks and commits to make the file while the
  // listener is already registered; the second pair is the test's own.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"locked", "unlocked commit", "locked", "unlocked"}));
}

TEST_F(LockFile, TeardownLeavesTheLockFileForTheNextLockToRemove) {
  CComPtr<IUnknown> me = holder();
  CComPtr<IOvSmDatabase> database = written(u"d.dst", me);
  ASSERT_EQ(database->Lock(me), S_OK);
  // Releasing the last reference while locked is no unlock: the lock file stays, all 44 bytes of
  // it.
  database.Release();
  EXPECT_EQ(testkit::readFile(host("d.dbl")).size(), 44u);
  CComPtr<IOvSmDatabase> next = createDatabase();
  // Giving the new database this file name is enough to remove the leftover file; Lock is not
  // called here.
  ASSERT_EQ(next->SetFileName(CComBSTR(path(u"d.dst").c_str())), S_OK);
  EXPECT_FALSE(std::filesystem::exists(host("d.dbl")));
}

}  // namespace
