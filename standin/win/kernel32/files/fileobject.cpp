/*
 * Carries out reads, writes, seeks and size changes on one open host file with Windows semantics.
 * The object keeps its own file pointer, and transfers go through pread and pwrite at explicit
 * offsets, so the descriptor's own position plays no part. positionMutex_ is held for a whole
 * transfer, seek or resize, so threads sharing the handle do not interleave within one. Writes
 * pass through allowedWrite and closing through takeCloseFault, where tests can interfere.
 */
#include "standin/win/kernel32/files/fileobject.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "standin/win/kernel32/files/filefaults.h"
#include "standin/win/kernel32/files/filepath.h"
#include "standin/win/kernel32/files/fileshare.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::win {

FileObject::~FileObject() { release(); }

// May be called more than once, and the destructor calls it as well: each member is reset once it
// is let go, so a second call does nothing and returns 0.
DWORD FileObject::release() {
  if (node_) detachOpen(node_, access_, share_, deleteOnClose_);
  node_.reset();
  if (marksFd_ >= 0) close(marksFd_);
  marksFd_ = -1;
  if (fd_ < 0) return 0;
  // An interrupted close is not reported, because Linux has released the descriptor by then and a
  // retry could close one that another thread has just been given.
  DWORD error = close(fd_) != 0 && errno != EINTR ? errorFromErrno(errno) : 0;
  fd_ = -1;
  // Taken only when a descriptor was really closed, so repeated calls do not use up armed faults.
  // A real close error takes precedence over it.
  DWORD fault = takeCloseFault(path_);
  return error != 0 ? error : fault;
}

bool FileObject::canRead() const { return (access_ & FILE_READ_DATA) != 0; }
// The right to append is enough; write then places the data at the end of the file.
bool FileObject::canWrite() const { return (access_ & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0; }

bool FileObject::read(void* buffer, DWORD size, DWORD& done, const int64_t* offset, DWORD& error) {
  done = 0;
  if (!canRead()) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  if (directory_) {
    error = ERROR_INVALID_FUNCTION;
    return false;
  }
  if (buffer == nullptr && size > 0) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  // Held until the pointer is updated, so two reads on the same handle get successive parts of the
  // file and not the same one.
  std::lock_guard lock(positionMutex_);
  int64_t at = offset != nullptr ? *offset : position_;
  char* bytes = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = pread(fd_, bytes + done, size - done, at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errorFromErrno(errno);
      position_ = at + done;
      return false;
    }
    // End of file: the bytes read so far are a success, even if there are none.
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  // The file pointer follows the transfer even when an explicit offset was given: 10 bytes read at
  // offset 100 leave it at 110.
  position_ = at + done;
  return true;
}

bool FileObject::write(const void* buffer, DWORD size, DWORD& done, const int64_t* offset, DWORD& error) {
  done = 0;
  if (!canWrite()) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  if (directory_) {
    error = ERROR_INVALID_FUNCTION;
    return false;
  }
  if (size == 0) return true;
  if (buffer == nullptr) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  std::lock_guard lock(positionMutex_);
  int64_t at = offset != nullptr ? *offset : position_;
  // For append mode, or a handle that may only append, the current end of the file overrides both
  // the offset and the file pointer.
  if (append_ || (access_ & FILE_WRITE_DATA) == 0) {
    struct stat st;
    if (fstat(fd_, &st) != 0) {
      error = errorFromErrno(errno);
      return false;
    }
    at = st.st_size;
  }
  bool diskFull = false;
  // A write cut short by the per-write limit still succeeds with a smaller count, so callers have
  // to look at done.
  DWORD allowed = allowedWrite(size, diskFull);
  const char* bytes = static_cast<const char*>(buffer);
  while (done < allowed) {
    ssize_t n = pwrite(fd_, bytes + done, allowed - done, at + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A pwrite that transfers nothing is treated as a full disk; continuing would loop forever.
      error = n < 0 ? errorFromErrno(errno) : ERROR_DISK_FULL;
      position_ = at + done;
      return false;
    }
    done += static_cast<DWORD>(n);
  }
  position_ = at + done;
  // The part that fits is written before the failure is reported. With 100 bytes wanted and 30
  // left, done is 30 and the file pointer has moved by 30.
  if (diskFull) {
    error = ERROR_DISK_FULL;
    return false;
  }
  return true;
}

// Moves the file pointer without touching the file. A target beyond the end is allowed, and a
// failure leaves the pointer where it was.
bool FileObject::seek(int64_t distance, DWORD method, int64_t& position, DWORD& error) {
  std::lock_guard lock(positionMutex_);
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    base = position_;
  } else if (method == FILE_END) {
    struct stat st;
    if (fstat(fd_, &st) != 0) {
      error = errorFromErrno(errno);
      return false;
    }
    base = directory_ ? 0 : st.st_size;
  } else if (method != FILE_BEGIN) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  int64_t target = 0;
  // Checked addition, since signed overflow is undefined and could turn a huge distance into a
  // valid-looking position.
  if (__builtin_add_overflow(base, distance, &target)) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (target < 0) {
    error = ERROR_NEGATIVE_SEEK;
    return false;
  }
  position_ = target;
  position = target;
  return true;
}

bool FileObject::size(int64_t& size, DWORD& error) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    error = errorFromErrno(errno);
    return false;
  }
  size = directory_ ? 0 : st.st_size;
  return true;
}

// The file pointer itself does not move. When it lies beyond the end, ftruncate extends the file
// with zero bytes.
bool FileObject::setEnd(DWORD& error) {
  if (!canWrite() || directory_) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::lock_guard lock(positionMutex_);
  if (ftruncate(fd_, position_) != 0) {
    error = errorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace standin::win
