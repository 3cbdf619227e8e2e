// Fault injection for the file functions. Opens are those of CreateFileW,
// CopyFileW and the C runtime's open calls; writes are those of WriteFile and
// of the C runtime's streams and descriptors; attribute queries those of
// GetFileAttributesW and GetFileAttributesExW.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

namespace standin::win::test {

// The next `count` opens of paths matching `pattern` fail with `error`. The
// pattern is matched against the full Windows path, without case, with the
// wildcards of FindFirstFileW ("*\locked.dwg", "D:\out\*").
void failOpens(std::u16string_view pattern, int count, DWORD error);
// The next `count` closes of files opened by paths matching `pattern`
// (CloseHandle of the last handle, fclose of a C runtime stream) close the
// file and then report `error`, as a close whose last write-back failed.
void failCloses(std::u16string_view pattern, int count, DWORD error);
// The next `count` FlushFileBuffers calls on files opened by paths matching
// `pattern` fail with `error`.
void failFlushes(std::u16string_view pattern, int count, DWORD error);
// Each write transfers at most `maxBytes` bytes and reports that count as
// success; 0 lifts the limit.
void limitWrites(size_t maxBytes);
// After `bytes` more bytes have been written the disk is full: the write that
// goes past writes what fits and fails with ERROR_DISK_FULL, later ones write
// nothing.
void fillDiskAfter(uint64_t bytes);
// The next `count` attribute queries (GetFileAttributesW,
// GetFileAttributesExW) of paths matching `pattern` fail with `error`, as a
// query of a file that cannot be reached (access denied, network gone).
void failAttributeQueries(std::u16string_view pattern, int count, DWORD error);
// The next `count` moves (MoveFileExW, MoveFileW) onto paths matching
// `targetPattern` fail with `error`; nothing is moved.
void failMoves(std::u16string_view targetPattern, int count, DWORD error);
// Free space: queries (GetDiskFreeSpaceExW, GetDiskFreeSpaceW) of a folder
// at or below `folder` (a Windows path, without case; the longest match
// counts) answer `freeBytes` free bytes (for the caller and in all) instead
// of the file system's figure. The classic query answers it in 512-byte
// sectors of one cluster, the cluster count capped at 32 bits.
void setFreeSpace(std::u16string_view folder, uint64_t freeBytes);
// Which free-space query fails.
enum class FreeSpaceQuery { kExtended, kClassic };
// The next `count` queries of that kind of folders matching `pattern`
// (wildcards as failOpens; -1 for every one) fail with `error`.
void failFreeSpaceQueries(FreeSpaceQuery query, std::u16string_view pattern, int count, DWORD error);
// No faults (free space figures and free-space failures included).
void resetFileFaults();

// A child process that holds one open of the file (CreateFileW with that
// access and sharing) until end() or destruction: the open "elsewhere" that
// the share rules between processes see. opened() tells whether the child's
// open succeeded.
class FileHeldElsewhere {
 public:
  FileHeldElsewhere(const std::u16string& path, DWORD access, DWORD share);
  ~FileHeldElsewhere();
  FileHeldElsewhere(const FileHeldElsewhere&) = delete;
  FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;
  bool opened() const { return opened_; }
  void end();

 private:
  int pid_ = -1;
  int end_[2] = {-1, -1};
  bool opened_ = false;
};

}  // namespace standin::win::test
