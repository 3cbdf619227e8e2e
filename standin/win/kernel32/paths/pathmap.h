// How Windows paths map onto this machine's file system: a drive table
// (letter -> host folder, C: is "/" by default), a share table
// (\\server\share -> host folder) and a per-process current directory.
// Other stand-ins use these to reach files named by Windows paths.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace standin::win {

// GetFullPathNameW's answer: the full form of a path and where its file part
// starts (npos when it has none: a result ending in "\", a UNC root, a
// device). The rules are the platform's (see fullpath.cpp): "\\?\" paths are
// returned unchanged, reserved device names give "\\.\NAME". Returns false
// with a Windows error number.
struct FullPath {
  static constexpr size_t npos = std::u16string::npos;
  std::u16string text;
  size_t filePart = npos;
};
bool fullPath(std::u16string_view path, FullPath& out, DWORD& error);
// The full form alone.
bool canonicalPath(std::u16string_view path, std::u16string& full, DWORD& error);

// Host path for a Windows path. Each component is matched case-insensitively
// against what exists; a component that does not exist keeps its spelling.
// Paths over MAX_PATH without "\\?\" fail with ERROR_FILENAME_EXCED_RANGE;
// an unmapped drive fails with ERROR_PATH_NOT_FOUND, an unmapped share with
// ERROR_BAD_NETPATH.
bool toHostPath(std::u16string_view path, std::string& host, DWORD& error);

// Windows form of a host path, through the drive whose folder is the longest
// prefix of it.
std::u16string toWindowsPath(std::string_view hostPath);

// The process's current directory in Windows form, always ending without "\"
// unless it is a drive root.
std::u16string currentDirectory();
bool setCurrentDirectory(std::u16string_view path, DWORD& error);

// The host folder of a drive letter, or empty when the drive is not mapped.
std::string driveFolder(char16_t letter);
// The host folder of "\\server\share", or empty when the share is not mapped.
std::string shareFolder(std::u16string_view server, std::u16string_view share);

}  // namespace standin::win
