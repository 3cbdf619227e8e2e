// Process starts, shell opens and the connection state without running
// anything: each call is recorded and answered by the test's script.
#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

#include "standin/win/kernel32/processes/handles.h"
#include "standin/win/kernel32/processes/testing_process.h"
#include "win/errors.h"
#include "win/processthreads.h"
#include "win/shellapi.h"
#include "win/wininet.h"

namespace {

using standin::win::test::ProcessStart;
using standin::win::test::ShellOpen;

// The handles of a started process and of its first thread.
class ProcessObject : public standin::win::KernelObject {};

// What tests have scripted and what calls have recorded. Every access goes through state() with
// processMutex held.
struct ProcessState {
  std::vector<ProcessStart> starts;
  // Holds at most one pending failure; the next valid CreateProcessW call uses it up.
  std::optional<DWORD> startFailure;
  std::vector<ShellOpen> opens;
  // Answers for ShellExecuteW, used oldest first, one for each call.
  std::deque<INT_PTR> shellResults;
  bool online = false;
  DWORD connectionFlags = INTERNET_CONNECTION_OFFLINE;
  std::u16string connectionName;
  DWORD nextId = 0x1000;
};

std::mutex processMutex;
ProcessState& state() {
  // Allocated once and never deleted, so calls made during process exit still find it.
  static auto* s = new ProcessState;
  return *s;
}

// A null string is recorded as an empty one, so a record does not tell the two apart.
std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

// Bad arguments are refused before the lock is taken, so they leave no record and do not use up a
// scripted failure. Any other call is recorded, whether it succeeds or fails.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  if ((lpApplicationName == nullptr && lpCommandLine == nullptr) || lpStartupInfo == nullptr ||
      lpProcessInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(processMutex);
  ProcessStart start{text(lpApplicationName), text(lpCommandLine), bInheritHandles,     dwCreationFlags,
                     text(lpCurrentDirectory), lpStartupInfo->dwFlags, lpStartupInfo->wShowWindow};
  auto& s = state();
  if (s.startFailure) {
    const DWORD error = *s.startFailure;
    s.startFailure.reset();
    // The failed attempt is recorded too, with `started` left false, so tests can count attempts
    // as well as starts.
    s.starts.push_back(start);
    SetLastError(error);
    return FALSE;
  }
  start.started = true;
  s.starts.push_back(start);
  // Process and thread get separate objects and handles, so the caller has to close both.
  lpProcessInformation->hProcess = standin::win::registerHandle(std::make_shared<ProcessObject>());
  lpProcessInformation->hThread = standin::win::registerHandle(std::make_shared<ProcessObject>());
  // Both ids come from one counter: after a reset the first start gets process 0x1000 and thread
  // 0x1001, the next one 0x1002 and 0x1003.
  lpProcessInformation->dwProcessId = s.nextId++;
  lpProcessInformation->dwThreadId = s.nextId++;
  return TRUE;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd) {
  std::lock_guard lock(processMutex);
  auto& s = state();
  // ShellExecuteW reports success with a value above 32, so an unscripted call succeeds.
  INT_PTR result = 42;
  if (!s.shellResults.empty()) {
    result = s.shellResults.front();
    s.shellResults.pop_front();
  }
  s.opens.push_back({hwnd, text(lpOperation), text(lpFile), text(lpParameters), text(lpDirectory), nShowCmd, result});
  return reinterpret_cast<HINSTANCE>(result);
}

BOOL InternetGetConnectedStateExW(LPDWORD lpdwFlags, LPWSTR lpszConnectionName, DWORD dwNameLen, DWORD) {
  std::lock_guard lock(processMutex);
  const auto& s = state();
  if (lpdwFlags) *lpdwFlags = s.connectionFlags;
  if (lpszConnectionName && dwNameLen > 0) {
    // One unit is kept for the terminator: with dwNameLen 4, "Office" is cut to "Off". A length of
    // 0 is excluded above, as dwNameLen - 1 would wrap around.
    const size_t n = std::min<size_t>(dwNameLen - 1, s.connectionName.size());
    std::copy_n(s.connectionName.begin(), n, lpszConnectionName);
    lpszConnectionName[n] = 0;
  }
  // The flags and name have been written by now even when the answer is FALSE.
  return s.online ? TRUE : FALSE;
}

namespace standin::win::test {

// Returns a copy, so the caller can read it without the lock while later starts are recorded.
std::vector<ProcessStart> processStarts() {
  std::lock_guard lock(processMutex);
  return state().starts;
}

// A second call before the failure is used replaces the first instead of queuing behind it.
void failNextProcessStart(DWORD error) {
  std::lock_guard lock(processMutex);
  state().startFailure = error;
}

std::vector<ShellOpen> shellOpens() {
  std::lock_guard lock(processMutex);
  return state().opens;
}

void queueShellResult(INT_PTR result) {
  std::lock_guard lock(processMutex);
  state().shellResults.push_back(result);
}

void setConnectedState(bool online, DWORD flags, std::u16string_view name) {
  std::lock_guard lock(processMutex);
  state().online = online;
  state().connectionFlags = flags;
  state().connectionName = name;
}

// Also restarts the ids at 0x1000. Handles already given out live in the handle table and stay
// open until they are closed.
void resetProcesses() {
  std::lock_guard lock(processMutex);
  state() = ProcessState{};
}

}  // namespace standin::win::test
