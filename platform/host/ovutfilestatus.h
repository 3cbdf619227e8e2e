// The host utility library's file status: what a file's directory entry
// says about it, read in one call.
#pragma once

#include <cstdint>

#include "win/types.h"

struct OvUtFileStatus {
  // Times of creation, last write and last access: seconds since
  // 1970-01-01 UTC (a 64-bit time_t, to be shown in local time through the C
  // library's localtime).
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
  // The size in bytes (64-bit: files of 4 GiB and more keep their size).
  uint64_t size = 0;
  // The low byte of the Windows file attributes (FILE_ATTRIBUTE_READONLY
  // 0x01, HIDDEN 0x02, SYSTEM 0x04, DIRECTORY 0x10, ARCHIVE 0x20).
  uint8_t attribute = 0;
  // The full Windows path of the file.
  WCHAR fullName[260] = {};
};

namespace OvUt {
// The status of a file or folder: true when it exists and could be queried
// (the status is then filled); false for a null or empty name, a missing
// file, or a query that fails (the status is left zeroed).
bool GetFileStatus(const WCHAR* fileName, OvUtFileStatus& status);
}  // namespace OvUt
