/*
 * Builds the backup path in a fixed buffer and copies the file there unless a backup already
 * exists.
 */
#include "bundler/paths/backupcopy.h"

#include "win/fileapi.h"
#include "win/shlwapi.h"

namespace bundler {

bool copyToBackup(const std::u16string& path) {
  if (path.empty() || path.size() >= MAX_PATH) return false;
  WCHAR backup[MAX_PATH] = {};
  // copy writes no terminator; the zeroed buffer supplies it, as the length is below MAX_PATH.
  path.copy(backup, path.size());
  if (!PathRenameExtensionW(backup, u".bak")) return false;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // TRUE makes CopyFileW fail when the target exists.
  return CopyFileW(path.c_str(), backup, TRUE) != FALSE;
}

}  // namespace bundler
