// An open file or folder: the object behind a file handle, a C runtime
// stream or a C runtime descriptor. Each open is checked against the others
// open on the same file (device and inode) in this process by the Windows
// share rules; a handle that may write and refuses write sharing also holds
// an flock, so that other processes see the file as locked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "standin/win/handles.h"
#include "win/types.h"

namespace standin::win {

struct ResolvedPath;

struct FileNode;

class FileObject final : public KernelObject {
 public:
  ~FileObject() override;

  // Closes the descriptor (once): 0, or the Windows error of a close that
  // failed or that a test fault fails.
  DWORD release() override;

  // Reads or writes at the file pointer, or at `*offset` when given, and
  // moves the pointer past the bytes. Writes pass the fault hooks.
  bool read(void* buffer, DWORD size, DWORD& done, const int64_t* offset, DWORD& error);
  bool write(const void* buffer, DWORD size, DWORD& done, const int64_t* offset, DWORD& error);
  bool seek(int64_t distance, DWORD method, int64_t& position, DWORD& error);
  bool size(int64_t& size, DWORD& error) const;
  // Cuts or extends the file at the file pointer.
  bool setEnd(DWORD& error);

  // Every write goes to the end of the file (C runtime append modes).
  void appendAlways() { append_ = true; }

  int fd() const { return fd_; }
  DWORD access() const { return access_; }  // generic rights mapped to file rights
  bool isDirectory() const { return directory_; }
  bool canRead() const;
  bool canWrite() const;
  const std::u16string& path() const { return path_; }  // full Windows path it was opened by

 private:
  friend std::shared_ptr<FileObject> openFile(const ResolvedPath&, DWORD, DWORD, DWORD, DWORD, DWORD&);
  FileObject() = default;

  int fd_ = -1;
  int marksFd_ = -1;  // holds the open's share marks for other processes
  DWORD access_ = 0;
  DWORD share_ = 0;
  bool directory_ = false;
  bool append_ = false;
  bool deleteOnClose_ = false;
  std::mutex positionMutex_;
  int64_t position_ = 0;
  std::shared_ptr<FileNode> node_;
  std::u16string path_;
};

// Opens as CreateFileW does. On success `error` is 0, or ERROR_ALREADY_EXISTS
// when CREATE_ALWAYS or OPEN_ALWAYS found the file; on failure the result is
// null and `error` the Windows error.
std::shared_ptr<FileObject> openFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                                     DWORD& error);
// The same for a path already mapped.
std::shared_ptr<FileObject> openFile(const ResolvedPath& where, DWORD access, DWORD share, DWORD disposition,
                                     DWORD flags, DWORD& error);

}  // namespace standin::win
