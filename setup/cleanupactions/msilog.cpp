/*
 * Sends cleanup messages to the installer log, either as given or built from a format.
 */
#include "setup/cleanupactions/msilog.h"

#include <cstdarg>
#include <vector>

#include "win/wstring.h"

namespace cleanupactions {

UINT WriteMsiLog(MSIHANDLE install, LPCWSTR text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (!record) return ERROR_INSTALL_FAILURE;
  if (MsiRecordSetStringW(record, 0, text) != ERROR_SUCCESS) {
    MsiCloseHandle(record);
    return ERROR_INSTALL_FAILURE;
  }
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
  return ERROR_SUCCESS;
}

void WriteMsiLogFormat(MSIHANDLE install, size_t maxChars, LPCWSTR format, ...) {
  // The extra element holds the terminator: a cut of 254 needs 255.
  std::vector<WCHAR> line(maxChars + 1, 0);
  va_list args;
  va_start(args, format);
  // _TRUNCATE shortens an overlong line instead of invoking the invalid parameter handler.
  _vsnwprintf_s(line.data(), line.size(), _TRUNCATE, format, args);
  va_end(args);
  WriteMsiLog(install, line.data());
}

}  // namespace cleanupactions
