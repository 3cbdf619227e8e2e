// Test interface of the process, shell-open and connection-state stand-ins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/errors.h"
#include "win/types.h"

namespace standin::win::test {

struct ProcessStart {
  std::u16string application;  // empty when none was given
  std::u16string commandLine;
  BOOL inheritHandles = FALSE;
  DWORD creationFlags = 0;
  std::u16string currentDirectory;
  DWORD startupFlags = 0;  // of the start-up record; 0 when none was given
  WORD showWindow = 0;
  bool started = false;
};
// Every CreateProcessW call, in order.
std::vector<ProcessStart> processStarts();
// The next CreateProcessW fails with `error`.
void failNextProcessStart(DWORD error = ERROR_FILE_NOT_FOUND);

struct ShellOpen {
  HWND owner = nullptr;
  std::u16string operation;  // empty for NULL
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  INT show = 0;
  INT_PTR result = 0;
};
std::vector<ShellOpen> shellOpens();
// The next ShellExecuteW answers `result` (first queued, first used); by
// default every call answers 42 (success).
void queueShellResult(INT_PTR result);

// What InternetGetConnectedStateExW answers.
void setConnectedState(bool online, DWORD flags, std::u16string_view name = u"");

// Back to no records, nothing queued, offline.
void resetProcesses();

}  // namespace standin::win::test
