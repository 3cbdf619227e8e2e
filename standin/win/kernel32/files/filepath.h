// Shared steps of the file functions: Windows path to host path with the
// Windows errors, POSIX errors as Windows errors, and FILETIME conversion.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <string_view>

#include "win/types.h"

namespace standin::win {

struct ResolvedPath {
  std::u16string windows;  // full Windows form
  std::string host;
};

// 0, or the Windows error for a null, empty, over-long or unmappable path,
// or one whose names hold characters Windows refuses. `wildcards` lets "*"
// and "?" through in the last component, as listing patterns use them.
DWORD resolvePath(LPCWSTR path, ResolvedPath& out, bool wildcards = false);

// The errno value the Windows C runtime gives for a Windows error.
int errnoFromError(DWORD error);

// ERROR_FILE_NOT_FOUND when the host path's folder exists, else
// ERROR_PATH_NOT_FOUND.
DWORD missingError(const std::string& host);
DWORD errorFromErrno(int error);
// errorFromErrno, with a missing file told from a missing folder.
DWORD pathError(int error, const std::string& host);

// The host folder holding a host path ("/" for "/x").
std::string hostParent(const std::string& host);
// Length of the root of a Windows path: "C:\", "C:", "\\server\share\",
// "\\?\C:\"; 0 for a relative or rooted path.
size_t windowsRootLength(std::u16string_view path);
// Whether a full Windows path is a drive or share root.
bool isRootPath(std::u16string_view windowsFull);

// FILETIME counts 100 ns since 1601-01-01 UTC.
FILETIME toFileTime(const timespec& time);
timespec fromFileTime(const FILETIME& time);
ULONGLONG fileTimeValue(const FILETIME& time);

// Text of the narrow file functions, in the ANSI code page.
std::u16string fromAnsi(const char* text);
std::string toAnsi(std::u16string_view text);

// Buffer rule of the functions that return text: copies text and its NUL when
// it fits in `size` code units and returns its length, else returns the size
// needed with the NUL and leaves the buffer alone.
DWORD copyOut(std::u16string_view text, LPWSTR buffer, DWORD size);

}  // namespace standin::win
