// Copying, moving and deleting files, and making and removing folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/filefaults.h"
#include "standin/win/foldercache.h"
#include "standin/win/fileinfo.h"
#include "standin/win/fileobject.h"
#include "standin/win/filepath.h"
#include "standin/win/fileshare.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using standin::win::ResolvedPath;

// Sharing everything means that a conflict can only come from what the other handles refuse to
// share.
constexpr DWORD kAllShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Folders and links never count as read-only here; RemoveDirectoryW tests the folder attribute
// itself.
bool isReadOnlyFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

// Whether deleting or renaming the file would break the share mode of a
// handle open on it.
bool inUse(const struct stat& st) { return standin::win::shareConflict(st.st_dev, st.st_ino, DELETE, kAllShare); }
// The same for the opens of other processes.
bool inUseElsewhere(const std::string& host) { return standin::win::foreignDeleteConflict(host); }

// Copies the bytes, attributes and last write time of one file to another.
// A destination left half written is removed.
DWORD copyFile(LPCWSTR source, LPCWSTR target, bool failIfExists) {
  DWORD error = 0;
  auto from = standin::win::openFile(source, GENERIC_READ, kAllShare, OPEN_EXISTING, 0, error);
  if (!from) return error;
  standin::win::FileInfo info;
  // Read through the descriptor, so the size, attributes and time belong to the file being copied
  // even if its name is changed meanwhile.
  if (int e = standin::win::fileInfo(from->fd(), info)) return standin::win::errorFromErrno(e);

  ResolvedPath to;
  if ((error = standin::win::resolvePath(target, to)) != 0) return error;
  struct stat st;
  // Comparing device and inode also catches another spelling or a hard link. With failIfExists the
  // test is not needed, since CREATE_NEW refuses any existing target.
  if (!failIfExists && stat(to.host.c_str(), &st) == 0 && st.st_dev == info.device && st.st_ino == info.inode) {
    return ERROR_SHARING_VIOLATION;  // a file copied onto itself would be emptied first
  }
  // FILE_ATTRIBUTE_NORMAL is only meaningful alone, and openFile adds FILE_ATTRIBUTE_ARCHIVE to
  // what it is given.
  DWORD attributes = info.attributes & ~FILE_ATTRIBUTE_NORMAL;
  // Share mode 0 keeps other opens that read, write or delete off the target while it is
  // incomplete. Passing the source's attributes also lets a hidden source replace a hidden target.
  auto into =
      standin::win::openFile(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, attributes, error);
  if (!into) return error;

  // A successful openFile may have left ERROR_ALREADY_EXISTS here, which the tests below would
  // take for a failed copy.
  error = 0;
  // Without write limits armed by a test, the kernel copies the bytes itself
  // (as cp does); a file system that cannot falls back to the buffer below.
  bool copied = false;
  if (standin::win::writesUnlimited()) {
    loff_t in = 0;
    loff_t out = 0;
    const auto size = static_cast<loff_t>(info.size);
    while (out < size) {
      // The offsets are kept in local variables, so the file pointers do not move and the buffer
      // loop can still start at the beginning. A call may copy less than asked: after 6 of 10
      // bytes, out is 6 and the next call asks for 4.
      const ssize_t n = copy_file_range(from->fd(), &in, into->fd(), &out, static_cast<size_t>(size - out), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
    // An empty source never enters the loop and counts as copied, 0 being equal to 0.
    copied = out == size;
    // Part went through before the kernel gave up: the buffer starts again.
    if (!copied && out != 0 && ftruncate(into->fd(), 0) != 0) error = standin::win::errorFromErrno(errno);
  }
  std::vector<char> buffer(copied ? 0 : 64 * 1024);
  while (!copied && error == 0) {
    DWORD got = 0;
    if (!from->read(buffer.data(), static_cast<DWORD>(buffer.size()), got, nullptr, error) || got == 0) break;
    // A write may take only part of the buffer: with 65536 bytes read and 40000 written, the next
    // round sends the remaining 25536 from where it stopped.
    for (DWORD sent = 0; sent < got && error == 0;) {
      DWORD n = 0;
      into->write(buffer.data() + sent, got - sent, n, nullptr, error);
      sent += n;
    }
  }
  if (error == 0) {
    // Done after the last write, because writing sets the time anew. The access time is left
    // alone, and a failure here does not fail the copy.
    timespec times[2] = {{0, UTIME_OMIT}, standin::win::fromFileTime(info.lastWrite)};
    futimens(into->fd(), times);
    return 0;
  }
  // Closes the target before its name is removed.
  into.reset();
  unlink(to.host.c_str());
  return error;
}

// A write-through move returns once the new name is on disk.
void syncFolderOf(const std::string& host) {
  // The new name is an entry of the folder, so the folder is what gets synced. Failures are
  // ignored, as the rename has already happened.
  int folder = open(standin::win::hostParent(host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

// Tries a rename first and falls back to copy and delete only across file systems. Both ends are
// examined with lstat, so a link is moved itself, not the file it leads to.
DWORD moveFile(LPCWSTR source, LPCWSTR target, DWORD flags) {
  if (source == nullptr || target == nullptr) return ERROR_INVALID_PARAMETER;
  ResolvedPath from, to;
  if (DWORD error = standin::win::resolvePath(source, from)) return error;
  if (DWORD error = standin::win::resolvePath(target, to)) return error;
  if (DWORD error = standin::win::takeMoveFault(to.windows)) return error;
  struct stat src, dst;
  if (lstat(from.host.c_str(), &src) != 0) return standin::win::pathError(errno, from.host);
  if (inUse(src) || inUseElsewhere(from.host)) return ERROR_SHARING_VIOLATION;

  std::string destination = to.host;
  if (lstat(to.host.c_str(), &dst) == 0) {
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      // The same file under another spelling: the name takes the new spelling.
      size_t slash = to.windows.find_last_of(u'\\');
      // If a.txt is moved to A.TXT and to.host still ends in a.txt, renaming to to.host would
      // change nothing; the last part of the Windows path supplies A.TXT.
      destination = standin::win::hostParent(to.host) + "/" + standin::toUtf8(to.windows.substr(slash + 1));
    } else if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
      // Without the replace flag an existing target ends the move here. With it, a target open in
      // this process gives ERROR_ACCESS_DENIED whatever its share mode, while a conflict with
      // another process gives ERROR_SHARING_VIOLATION.
      return ERROR_ALREADY_EXISTS;
    } else if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || isReadOnlyFile(dst) ||
               standin::win::isOpen(dst.st_dev, dst.st_ino)) {
      return ERROR_ACCESS_DENIED;
    } else if (inUseElsewhere(to.host)) {
      return ERROR_SHARING_VIOLATION;
    }
  }
  if (rename(from.host.c_str(), destination.c_str()) == 0) {
    standin::win::folderEntriesChanged(standin::win::hostParent(from.host));
    standin::win::folderEntriesChanged(standin::win::hostParent(destination));
    // An open handle's node keeps the host path for delete-on-close; with the old path the file
    // would not be found when the last handle closes.
    standin::win::fileRenamed(src.st_dev, src.st_ino, destination);
    if (flags & MOVEFILE_WRITE_THROUGH) syncFolderOf(destination);
    return 0;
  }
  // The source was found by lstat above, so ENOENT is reported as a missing path, not a missing
  // file.
  if (errno != EXDEV) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : standin::win::errorFromErrno(errno);
  // Another file system: files may be copied, then the source deleted.
  if ((flags & MOVEFILE_COPY_ALLOWED) == 0 || !S_ISREG(src.st_mode)) return ERROR_NOT_SAME_DEVICE;
  // Without the replace flag the copy uses CREATE_NEW, so a target that appeared since the lstat
  // is not overwritten.
  if (DWORD error = copyFile(source, target, (flags & MOVEFILE_REPLACE_EXISTING) == 0)) return error;
  // When the source cannot be deleted the copy is taken back, so that a failed move does not leave
  // two files.
  if (unlink(from.host.c_str()) != 0) {
    DWORD error = standin::win::errorFromErrno(errno);
    unlink(to.host.c_str());
    return error;
  }
  return 0;
}

}  // namespace

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
  DWORD error = copyFile(lpExistingFileName, lpNewFileName, bFailIfExists != FALSE);
  return error == 0 ? TRUE : fail(error);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  DWORD error = moveFile(lpExistingFileName, lpNewFileName, dwFlags);
  return error == 0 ? TRUE : fail(error);
}

// No replace flag is passed, so an existing different file at the target makes the move fail.
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(lpFileName, where)) return fail(error);
  struct stat st;
  // lstat and unlink both act on the name itself: deleting a link leaves the file it leads to.
  if (lstat(where.host.c_str(), &st) != 0) return fail(standin::win::pathError(errno, where.host));
  if (S_ISDIR(st.st_mode) || isReadOnlyFile(st)) return fail(ERROR_ACCESS_DENIED);
  if (inUse(st) || inUseElsewhere(where.host)) return fail(ERROR_SHARING_VIOLATION);
  if (unlink(where.host.c_str()) != 0) return fail(standin::win::pathError(errno, where.host));
  standin::win::folderEntriesChanged(standin::win::hostParent(where.host));
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(lpPathName, where)) return fail(error);
  // mkdir itself decides whether the name is free, and errno is translated afterwards; a separate
  // check first could be outdated by the time the folder is made.
  if (mkdir(where.host.c_str(), 0777) == 0) {
    standin::win::folderEntriesChanged(standin::win::hostParent(where.host));
    return TRUE;
  }
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  if (errno == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
  return fail(standin::win::errorFromErrno(errno));
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(lpPathName, where)) return fail(error);
  standin::win::FileInfo info;
  if (int e = standin::win::fileInfo(where.host, info)) return fail(standin::win::pathError(e, where.host));
  if (!info.directory) return fail(ERROR_DIRECTORY);
  if (info.attributes & FILE_ATTRIBUTE_READONLY) return fail(ERROR_ACCESS_DENIED);
  struct stat st;
  // Folder handles are registered by openFile like file handles, so one that refuses delete
  // sharing blocks the removal.
  if (lstat(where.host.c_str(), &st) == 0 && inUse(st)) return fail(ERROR_SHARING_VIOLATION);
  if (rmdir(where.host.c_str()) == 0) {
    standin::win::folderEntriesChanged(standin::win::hostParent(where.host));
    return TRUE;
  }
  // POSIX lets rmdir report a folder that is not empty by either value.
  if (errno == ENOTEMPTY || errno == EEXIST) return fail(ERROR_DIR_NOT_EMPTY);
  return fail(standin::win::errorFromErrno(errno));
}
