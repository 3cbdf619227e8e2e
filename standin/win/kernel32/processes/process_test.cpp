#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "standin/win/kernel32/processes/testing_process.h"
#include "standin/win/testing_system.h"
#include "win/fileapi.h"
#include "win/interlocked.h"
#include "win/libloader.h"
#include "win/processthreads.h"
#include "win/shellapi.h"
#include "win/sysinfo.h"
#include "win/wininet.h"
#include "win/winnls.h"

namespace test = standin::win::test;

namespace {

class Processes : public ::testing::Test {
 protected:
  void SetUp() override { test::resetProcesses(); }
  void TearDown() override { test::resetProcesses(); }
};

// Takes the string by value because CreateProcessW wants a writable command line, and data() of
// the copy provides one.
BOOL start(std::u16string commandLine, PROCESS_INFORMATION& pi) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                        nullptr, &si, &pi);
}

}  // namespace

TEST_F(Processes, ProcessStartIsRecordedWithClosableHandles) {
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(start(u"\"C:\\b\\browser.exe\" -x", pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  // The first close removed the id from the handle table, and ids are handed out in rising order
  // without reuse, so the second close finds nothing.
  EXPECT_FALSE(CloseHandle(pi.hThread));
  auto starts = test::processStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].commandLine, u"\"C:\\b\\browser.exe\" -x");
  EXPECT_EQ(starts[0].creationFlags, static_cast<DWORD>(CREATE_DEFAULT_ERROR_MODE));
  EXPECT_EQ(starts[0].startupFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
  EXPECT_EQ(starts[0].showWindow, SW_SHOW);
  EXPECT_TRUE(starts[0].started);
}

TEST_F(Processes, ScriptedStartFailureIsReportedOnce) {
  // One scripted failure has to affect exactly one call: the first start fails, the same start
  // then succeeds, and both are on record.
  test::failNextProcessStart(ERROR_ACCESS_DENIED);
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(start(u"a.exe", pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(start(u"a.exe", pi));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  auto starts = test::processStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FALSE(starts[0].started);
  EXPECT_TRUE(starts[1].started);
  // Without startup information the call fails on its argument check, although the scripted
  // failure is already spent.
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
}

TEST_F(Processes, ShellOpenAnswersItsScript) {
  // 31 lies in the range that ShellExecuteW uses for errors (32 and below). The second call finds
  // the queue empty and gets the default, which is above 32.
  test::queueShellResult(31);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"a.pdf", nullptr, nullptr, SW_SHOWNORMAL)), 31);
  EXPECT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, u"b.htm", u"p", u"C:\\", SW_SHOW)), 32);
  auto opens = test::shellOpens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].operation, u"open");
  EXPECT_EQ(opens[0].file, u"a.pdf");
  EXPECT_EQ(opens[0].show, SW_SHOWNORMAL);
  // The null operation of the second call is recorded as an empty string.
  EXPECT_EQ(opens[1].operation, u"");
  EXPECT_EQ(opens[1].parameters, u"p");
  EXPECT_EQ(opens[1].directory, u"C:\\");
}

TEST_F(Processes, ConnectionStateIsWhatTheTestSet) {
  DWORD flags = 0;
  // Room for three characters and the terminator, so "Office" has to arrive as "Off".
  WCHAR name[4];
  // Nothing is set yet, so this sees the offline defaults that the reset in SetUp put back.
  EXPECT_FALSE(InternetGetConnectedStateExW(&flags, name, 4, 0));
  EXPECT_EQ(flags, static_cast<DWORD>(INTERNET_CONNECTION_OFFLINE));
  test::setConnectedState(true, INTERNET_CONNECTION_LAN, u"Office");
  EXPECT_TRUE(InternetGetConnectedStateExW(&flags, name, 4, 0));
  EXPECT_EQ(flags, static_cast<DWORD>(INTERNET_CONNECTION_LAN));
  EXPECT_EQ(std::u16string(name), u"Off");
}

// Increment and decrement return the new value, while the exchanges return the value found before.
// Comparing that result with the comparand is how a caller learns whether the swap took place.
TEST(Interlocked, OperationsReturnWhatWindowsReturns) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5);  // no match: unchanged
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
  EXPECT_EQ(v, 9);
  int a = 0, b = 0;
  PVOID p = &a;
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
  EXPECT_EQ(p, &b);
}

// Each pass adds two and takes one away, a net gain of 1, so 4 threads of 10000 passes must end at
// 40000. Any lost update would shift the total.
TEST(Interlocked, CountsStayExactAcrossThreads) {
  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The joins below finish before the plain read of the counter, so that read needs no atomic
      // operation.
      for (int i = 0; i < 10000; ++i) {
        InterlockedIncrement(&counter);
        InterlockedIncrement(&counter);
        InterlockedDecrement(&counter);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

// The function is fetched by name at run time, as a program does that cannot count on it being
// there. Case in the locale name must not matter, and an unknown or null name gives 0.
TEST(LocaleNames, SystemLibraryConvertsNamesToLcids) {
  HMODULE kernel = LoadLibraryW(u"kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  auto convert = reinterpret_cast<LocaleNameToLcidFunction>(GetProcAddress(kernel, "LocaleNameToLCID"));
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(convert(u"en-US", 0), 0x0409u);
  EXPECT_EQ(convert(u"DE-de", 0), 0x0407u);
  EXPECT_EQ(convert(u"xx-YY", 0), 0u);
  EXPECT_EQ(convert(nullptr, 0), 0u);
  FreeLibrary(kernel);
  // A null result here sends callers that try this library down their fallback path.
  EXPECT_EQ(LoadLibraryW(u"Nlsdl.dll"), nullptr);
}

TEST(OsVersion, TestsCanReportAnOlderWindows) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  test::setOsVersion(5, 1, 2600);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 2600u);
  // The override outlives the test unless it is undone, and later tests would then see version
  // 5.1.
  test::resetOsVersion();
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
}
