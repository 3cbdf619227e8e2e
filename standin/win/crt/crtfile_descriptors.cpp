// The C runtime's descriptors over Windows paths: _wsopen_s, _read, _lseek
// and _close, on the same open files that handles use.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>

#include "standin/win/kernel32/files/fileobject.h"
#include "standin/win/kernel32/files/filepath.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using standin::win::errnoFromError;
using standin::win::FileObject;

int failErrno(int value) {
  errno = value;
  return -1;
}

// The descriptor table of _wsopen_s; numbers start above the standard ones.
struct Descriptors {
  // Guards files; it is held for table lookups and changes, not during reads or seeks.
  std::mutex mutex;
  // Shared ownership lets a _read that is under way finish on its file even if another thread
  // closes the descriptor.
  std::map<int, std::shared_ptr<FileObject>> files;
};

Descriptors& descriptors() {
  static Descriptors d;
  return d;
}

std::shared_ptr<FileObject> descriptor(int fd) {
  auto& d = descriptors();
  std::lock_guard lock(d.mutex);
  auto it = d.files.find(fd);
  // The caller gets its own reference, which stays valid after the lock is gone.
  return it == d.files.end() ? nullptr : it->second;
}

}  // namespace

errno_t _wsopen_s(int* pfh, const WCHAR* filename, int oflag, int shflag, int pmode) {
  if (pfh == nullptr) return errno = EINVAL;
  *pfh = -1;
  static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  // The low two bits choose the access. The value 3 has no entry in kAccess and is refused before
  // the table is indexed.
  int accessMode = oflag & 3;
  // pmode counts only when the call may create a file; otherwise its bits are ignored.
  bool badPermissions = (oflag & _O_CREAT) && (pmode & ~(_S_IREAD | _S_IWRITE));
  if (filename == nullptr || accessMode == 3 || badPermissions) return errno = EINVAL;
  DWORD access = kAccess[accessMode];
  DWORD share = 0;
  switch (shflag) {
    case _SH_DENYRW:
      share = 0;
      break;
    case _SH_DENYWR:
      share = FILE_SHARE_READ;
      break;
    case _SH_DENYRD:
      share = FILE_SHARE_WRITE;
      break;
    case _SH_DENYNO:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    case _SH_SECURE:
      share = access == GENERIC_READ ? FILE_SHARE_READ : 0;
      break;
    default:
      return errno = EINVAL;
  }
  DWORD disposition = OPEN_EXISTING;
  if (oflag & _O_CREAT) {
    // _O_EXCL wins over _O_TRUNC, and without _O_CREAT it has no effect.
    disposition = (oflag & _O_EXCL) ? CREATE_NEW : (oflag & _O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if (oflag & _O_TRUNC) {
    disposition = TRUNCATE_EXISTING;
  }
  // The attribute is for a file being created: pmode without _S_IWRITE makes it read-only, though
  // this descriptor can still write if oflag asks for it.
  DWORD attributes = (oflag & _O_CREAT) && !(pmode & _S_IWRITE) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  DWORD error = 0;
  auto file = standin::win::openFile(filename, access, share, disposition, attributes, error);
  if (!file) return errno = errnoFromError(error);
  if (oflag & _O_APPEND) file->appendAlways();

  auto& d = descriptors();
  std::lock_guard lock(d.mutex);
  // Takes the lowest free number from 3 up: with 3 and 5 in use, the new one is 4. Search and
  // insertion share one lock, so two threads cannot get the same number.
  int fd = 3;
  while (d.files.count(fd) != 0) ++fd;
  d.files.emplace(fd, std::move(file));
  *pfh = fd;
  return 0;
}

int _read(int fd, void* buffer, unsigned int count) {
  auto file = descriptor(fd);
  if (!file || !file->canRead()) return failErrno(EBADF);
  // The count read is returned as an int, so a larger request could not be reported.
  if (buffer == nullptr || count > INT_MAX) return failErrno(EINVAL);
  DWORD done = 0, error = 0;
  if (!file->read(buffer, count, done, nullptr, error)) return failErrno(errnoFromError(error));
  return static_cast<int>(done);
}

// Positions beyond what a LONG holds are refused and the file pointer stays.
LONG _lseek(int fd, LONG offset, int origin) {
  auto file = descriptor(fd);
  if (!file) return failErrno(EBADF);
  if (origin < SEEK_SET || origin > SEEK_END) return failErrno(EINVAL);
  int64_t before = 0, after = 0;
  DWORD error = 0;
  // Remembers the position so that a seek that lands too far can be undone.
  file->seek(0, FILE_CURRENT, before, error);
  // SEEK_SET, SEEK_CUR and SEEK_END have the same values 0, 1 and 2 as FILE_BEGIN, FILE_CURRENT
  // and FILE_END, so a cast is enough.
  if (!file->seek(offset, static_cast<DWORD>(origin), after, error)) return failErrno(EINVAL);
  // The file seeks in 64 bits: one step on from 2147483647 succeeds there but does not fit the
  // result.
  if (after > INT32_MAX) {
    file->seek(before, FILE_BEGIN, after, error);
    return failErrno(EINVAL);
  }
  return static_cast<LONG>(after);
}

int _close(int fd) {
  std::shared_ptr<FileObject> file;
  {
    auto& d = descriptors();
    std::lock_guard lock(d.mutex);
    auto it = d.files.find(fd);
    if (it == d.files.end()) return failErrno(EBADF);
    // Moved out of the table so that the reference is dropped when the function returns, after the
    // lock is released.
    file = std::move(it->second);
    d.files.erase(it);
  }
  return 0;
}
