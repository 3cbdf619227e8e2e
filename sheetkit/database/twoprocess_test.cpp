// The lock between two processes: a second program (the lock peer) opens
// the same data file while this process holds its lock, after a committed
// unlock, and takes over a lock left by a process that was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "sheetkit/database/database_testkit.h"
#include "sheetkit/model/namevaluemap.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the peer
// inherits the environment.
extern char** environ;

namespace {

// The lock peer, talked to line by line.
class Peer {
 public:
  // Starts the peer with its standard input and output on two pipes. A failure leaves pid_ at -1
  // or a stream null, so a test must check started() before it asks anything.
  explicit Peer(const std::string& dataFile) {
    // The peer and its class table are looked for beside the running test program, so the working
    // directory does not matter.
    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string program = (bin / "sheetkit_lockpeer").string();
    const std::string table = (bin / "sheetkit.comreg").string();
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The peer must not keep the parent's ends. With the write end of its own input open, it would
    // never see the end of that input.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string driveD = SheetMachine::driveD();
    char* args[] = {const_cast<char*>(program.c_str()), driveD.data(), const_cast<char*>(table.c_str()),
                    const_cast<char*>(dataFile.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, args, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the peer's ends for the same reason: reading from output_ can only end
    // after the peer dies if no other write end is open.
    close(in[0]);
    close(out[1]);
    input_ = fdopen(in[1], "w");
    output_ = fdopen(out[0], "r");
  }
  ~Peer() {
    // Closing the input ends the peer's read loop, so the wait below returns even when no "quit"
    // was sent. Waiting first could block forever. After kill() the process id is -1 and there is
    // nothing left to wait for.
    if (input_) fclose(input_);
    if (output_) fclose(output_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0 && input_ && output_; }
  // Relies on the peer answering each command with one line. "quit" has no answer, so the read
  // meets the end of the stream and returns "(no answer)".
  std::string ask(const std::string& command) {
    std::fprintf(input_, "%s\n", command.c_str());
    // A stream on a pipe is buffered, and without the flush both processes would wait for each
    // other.
    std::fflush(input_);
    char line[512] = {};
    if (!std::fgets(line, sizeof line, output_)) return "(no answer)";
    std::string answer(line);
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  // SIGKILL cannot be handled, so the peer gets no chance to unlock. Once the wait returns, the
  // system has closed its files, and the lock file is left with no holder.
  void kill() {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

class TwoProcesses : public testkit::DatabaseFixture {
 protected:
  CComPtr<IUnknown> me = holder();
};

TEST_F(TwoProcesses, WhileOneHoldsTheLockTheOtherCanReadButNotLockDeleteOrWrite) {
  CComPtr<IOvSmDatabase> database = written(u"p.dst", me);
  ASSERT_EQ(database->Lock(me), S_OK);
  const std::string stored = testkit::readFile(host("p.dst"));
  Peer peer("D:\\Sets\\p.dst");
  ASSERT_TRUE(peer.started());
  EXPECT_EQ(peer.ask("open"), "00000000");
  // Status 2 is the status of E_LOCK_FILE_EXISTS, the refusal that the next command gets as
  // 8004020C.
  EXPECT_EQ(peer.ask("status"), "2");
  EXPECT_EQ(peer.ask("lock"), "8004020C");
  EXPECT_EQ(peer.ask("owner"), "00000000 Ann PC1");
  EXPECT_EQ(peer.ask("deletelock"), "32");  // ERROR_SHARING_VIOLATION
  EXPECT_EQ(peer.ask("save"), "80004005");
  EXPECT_EQ(testkit::readFile(host("p.dst")), stored);
  // The 44 bytes are the text spelled out in the stale-lock test: 13 for the section line, 15 for
  // the user, 14 for the machine and 2 for the last line end.
  EXPECT_EQ(testkit::readFile(host("p.dbl")).size(), 44u);

  // After a committed unlock the other's lock reloads the change.
  ASSERT_EQ(sheetSet(database)->SetDesc(CComBSTR(u"ours")), S_OK);
  ASSERT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  EXPECT_EQ(peer.ask("status"), "0");
  // This is S_RELOADED. The peer loaded the file before the commit, so taking the lock brings its
  // copy up to date first.
  EXPECT_EQ(peer.ask("lock"), "00040201");
  EXPECT_EQ(peer.ask("getdesc"), "ours");
  EXPECT_EQ(status(database), 2);
  EXPECT_EQ(database->Lock(me), OvSmHResult::E_LOCK_FILE_EXISTS);
  CComBSTR user, machine;
  EXPECT_EQ(database->GetLockOwner(&user, &machine), S_OK);
  EXPECT_EQ(testkit::text(user), u"Bob");
  EXPECT_EQ(testkit::text(machine), u"PC2");
  EXPECT_EQ(peer.ask("desc theirs"), "00000000");
  EXPECT_EQ(peer.ask("commit"), "00000000");
  EXPECT_EQ(database->Lock(me), OvSmHResult::S_RELOADED);
  CComBSTR desc;
  ASSERT_EQ(sheetSet(database)->GetDesc(&desc), S_OK);
  EXPECT_EQ(testkit::text(desc), u"theirs");
  // Giving up the lock without a commit reloads the stored data, which reports the same success
  // code as a reloading lock.
  EXPECT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
  peer.ask("quit");
}

TEST_F(TwoProcesses, TheLockOfAKilledProcessIsStaleAndDeletedByTheNextLock) {
  CComPtr<IOvSmDatabase> database = written(u"z.dst", me);
  {
    Peer peer("D:\\Sets\\z.dst");
    ASSERT_TRUE(peer.started());
    EXPECT_EQ(peer.ask("open"), "00000000");
    EXPECT_EQ(peer.ask("lock"), "00000000");
    // While the peer lives its lock counts, so the S_OK after the kill is due to its death alone.
    EXPECT_EQ(database->Lock(me), OvSmHResult::E_LOCK_FILE_EXISTS);
    peer.kill();
  }
  EXPECT_TRUE(std::filesystem::exists(host("z.dbl")));
  EXPECT_EQ(database->Lock(me), S_OK);
  // The file names this process's user and machine, so the stale lock was replaced and not taken
  // over with Bob's entry in it.
  EXPECT_EQ(testkit::readFile(host("z.dbl")), "[UserInfo]\r\r\nUserName=Ann\r\r\nMachine=PC1\r\r\n\r\n");
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
}

TEST_F(TwoProcesses, WithSeparateDataFilesBothHoldTheLockAndTheLaterCommitReadsTheOthersChange) {
  CComPtr<IOvSmDatabase> database = written(u"s.dst", me);
  CComPtr<INameValueMap_Internal> map;
  ASSERT_EQ(ovsm::createModuleObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(),
                                     reinterpret_cast<void**>(&map)),
            S_OK);
  // Both processes switch to separate data files before they lock. The map is empty, so neither
  // has a file mapped.
  ASSERT_EQ(internal(database)->SetDataFileMap(VARIANT_TRUE, map), S_OK);
  ASSERT_EQ(database->Lock(me), S_OK);
  Peer peer("D:\\Sets\\s.dst");
  ASSERT_TRUE(peer.started());
  EXPECT_EQ(peer.ask("separate"), "00000000");
  EXPECT_EQ(peer.ask("open"), "00000000");
  // The status still reports the existing lock file, although the lock that follows succeeds in
  // this mode.
  EXPECT_EQ(peer.ask("status"), "2");
  EXPECT_EQ(peer.ask("lock"), "00000000") << "the lock is shared";
  EXPECT_EQ(peer.ask("deletelock"), "32");  // ERROR_SHARING_VIOLATION
  EXPECT_EQ(peer.ask("desc From Bob"), "00000000");
  EXPECT_EQ(peer.ask("commit"), "00000000");
  EXPECT_TRUE(std::filesystem::exists(host("s.dbl"))) << "still held here";
  EXPECT_EQ(testkit::readFile(host("s.dbl")).size(), 0u) << "emptied by the commit";
  // This commit has no change of its own and picks up Bob's description. As the last holder lets
  // go, the lock file disappears too.
  EXPECT_EQ(database->Unlock(me, VARIANT_TRUE), S_OK);
  CComBSTR desc;
  ASSERT_EQ(sheetSet(database)->GetDesc(&desc), S_OK);
  EXPECT_EQ(testkit::text(desc), u"From Bob");
  EXPECT_FALSE(std::filesystem::exists(host("s.dbl")));
  peer.ask("quit");
}

}  // namespace
