/*
 * Tests semaphores through the Windows calls alone: counting, the maximum, argument checks, access
 * rights, and names shared between handles and processes. Most tests find out the current count by
 * draining it, which empties the semaphore, so the drain comes after the releases it checks. Named
 * semaphores are visible to the whole machine, so names carry the process id, and tests close
 * their handles to have the names removed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/synchapi.h"

namespace {

// The tag separates the tests within one run, the process id separates runs. The backslash and
// braces also check that such characters survive the conversion to a POSIX name.
std::u16string uniqueName(const char* tag) {
  return standin::fromUtf8(std::string("Global\\{hf-test-") + tag + "-" + std::to_string(getpid()) + "}");
}

// Takes from the count until it is 0; the number taken.
int drain(HANDLE semaphore) {
  // The zero timeout makes each wait return at once, so the loop ends at the first WAIT_TIMEOUT.
  int taken = 0;
  while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0) ++taken;
  return taken;
}

TEST(Semaphore, ReleasesAddUpAndWaitsTakeThemOneByOne) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 2, 100, uniqueName("count").c_str());
  ASSERT_NE(semaphore, nullptr);
  LONG previous = -1;
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 5, &previous));
  EXPECT_EQ(previous, 2);
  // The initial 2 and the released 5 make 7.
  EXPECT_EQ(drain(semaphore), 7);
  // The count is now 0, so this goes through the timed wait rather than the immediate one used by
  // drain.
  EXPECT_EQ(WaitForSingleObject(semaphore, 20), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(semaphore));
}

TEST(Semaphore, ReleasePastTheMaximumFailsAndChangesNothing) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 3, uniqueName("max").c_str());
  ASSERT_NE(semaphore, nullptr);
  // 1 + 3 would pass the maximum of 3. The release of 2 below then fits exactly, and draining 3
  // shows that the refused call added nothing.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 3, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TOO_MANY_POSTS));
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, nullptr));
  EXPECT_EQ(drain(semaphore), 3);
  CloseHandle(semaphore);
}

TEST(Semaphore, ArgumentsAndHandlesAreChecked) {
  struct Case {
    LONG initial, maximum;
  } bad[] = {{0, 0}, {-1, 5}, {6, 5}};
  // In turn: a maximum of zero, a negative initial count, and an initial count above the maximum.
  for (const Case& c : bad) {
    EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(ReleaseSemaphore(nullptr, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  HANDLE local = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  ASSERT_NE(local, nullptr);
  EXPECT_FALSE(ReleaseSemaphore(local, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  CloseHandle(local);
}

TEST(Semaphore, OpeningFindsTheNamedObjectWithTheAccessAskedFor) {
  std::u16string name = uniqueName("open");
  EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  HANDLE created = CreateSemaphoreW(nullptr, 0, 10, name.c_str());
  ASSERT_NE(created, nullptr);
  // Opens the existing semaphore, so its 5 and 5 have no effect: the drain at the end finds the 4
  // released below and not 9.
  HANDLE again = CreateSemaphoreW(nullptr, 5, 5, name.c_str());
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
  HANDLE modify = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str());
  ASSERT_NE(modify, nullptr);
  EXPECT_TRUE(ReleaseSemaphore(modify, 4, nullptr));
  // This handle was opened for modifying only, so the wait is refused although the count is 4. The
  // next handle shows the reverse case.
  EXPECT_EQ(WaitForSingleObject(modify, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE sync = OpenSemaphoreW(SYNCHRONIZE, FALSE, name.c_str());
  EXPECT_FALSE(ReleaseSemaphore(sync, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // The maximum of the creator holds for every handle: 4 of 10 are used.
  EXPECT_FALSE(ReleaseSemaphore(again, 7, nullptr));
  EXPECT_EQ(drain(again), 4);
  for (HANDLE h : {created, again, modify, sync}) CloseHandle(h);
}

TEST(Semaphore, AnotherProcessReleasesThroughTheName) {
  std::u16string name = uniqueName("process");
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1000, name.c_str());
  ASSERT_NE(semaphore, nullptr);
  pid_t child = fork();
  if (child == 0) {
    // The child opens the name itself instead of using the inherited handle, so the release has to
    // travel through the named object.
    HANDLE opened = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str());
    bool done = opened && ReleaseSemaphore(opened, 20, nullptr) && ReleaseSemaphore(opened, 3, nullptr);
    // _exit skips the atexit handlers. The child has inherited the parent's list of created names,
    // and a normal exit would remove the name while the parent still uses it.
    _exit(done ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(WaitForSingleObject(semaphore, INFINITE), WAIT_OBJECT_0);
  // The child released 20 + 3 = 23, and the wait above took one of them.
  EXPECT_EQ(drain(semaphore), 22);
  CloseHandle(semaphore);
}

TEST(Semaphore, TheNameGoesWhenItsCreatorClosesIt) {
  std::u16string name = uniqueName("gone");
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, name.c_str());
  ASSERT_NE(semaphore, nullptr);
  // This is the creator's only handle, so closing it destroys the object and unlinks the name; the
  // open that follows must report it as not found.
  CloseHandle(semaphore);
  EXPECT_EQ(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

}  // namespace
