// CreateFileW and the open that the other file functions share.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "standin/win/deleteonclose.h"
#include "standin/win/filefaults.h"
#include "standin/win/fileinfo.h"
#include "standin/win/fileobject.h"
#include "standin/win/filepath.h"
#include "standin/win/fileshare.h"
#include "standin/win/foldercache.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::win {
namespace {

// A share mode with any bit outside these three makes openFile fail with ERROR_INVALID_PARAMETER.
constexpr DWORD kAllShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kWriteData = FILE_WRITE_DATA | FILE_APPEND_DATA;
// The part of the flags argument that is stored with a new or replaced file; bits such as
// FILE_FLAG_DELETE_ON_CLOSE steer the open instead.
constexpr DWORD kAttributeBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY;

// Swaps the generic bits for specific file rights and keeps the specific bits as given. The later
// checks test specific bits only, so this must run before them. GENERIC_READ | DELETE, for
// example, becomes FILE_READ_DATA | FILE_READ_ATTRIBUTES | DELETE.
DWORD fileRights(DWORD access) {
  DWORD rights = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (access & GENERIC_READ) rights |= FILE_READ_DATA | FILE_READ_ATTRIBUTES;
  if (access & GENERIC_WRITE) rights |= kWriteData | FILE_WRITE_ATTRIBUTES;
  if (access & GENERIC_EXECUTE) rights |= FILE_EXECUTE | FILE_READ_ATTRIBUTES;
  if (access & GENERIC_ALL) {
    rights |= FILE_READ_DATA | kWriteData | FILE_EXECUTE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE;
  }
  return rights;
}

// Refusals that Windows makes from what is already at the path.
DWORD checkExisting(const std::string& host, const struct stat& st, DWORD access, DWORD disposition, DWORD flags) {
  // Tested before the type, so a folder at the path gives ERROR_FILE_EXISTS too.
  if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  if (S_ISDIR(st.st_mode)) {
    bool folderOpen =
        (flags & FILE_FLAG_BACKUP_SEMANTICS) && (disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS);
    return folderOpen ? 0 : ERROR_ACCESS_DENIED;
  }
  // Only the owner's write bit decides. Opening such a file just to read passes; writing, deleting
  // or replacing it does not, and delete-on-close counts as deleting because openFile has added
  // DELETE by then.
  bool readOnly = (st.st_mode & S_IWUSR) == 0;
  bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (readOnly && (replaces || (access & (kWriteData | DELETE)))) return ERROR_ACCESS_DENIED;
  if (disposition == CREATE_ALWAYS) {
    // A hidden or system file is only replaced by one that keeps the attribute.
    FileInfo info;
    DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // With a hidden file and flags that lack FILE_ATTRIBUTE_HIDDEN, that bit survives the mask and
    // the open is refused.
    if (fileInfo(host, info) == 0 && (info.attributes & kept & ~flags) != 0) return ERROR_ACCESS_DENIED;
  }
  return 0;
}

// Executing counts as reading. A handle that asks only for attributes or DELETE still gets a
// read-only descriptor, since fstat and the share checks need one.
int openFlags(DWORD access, bool directory) {
  if (directory) return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  bool r = (access & (FILE_READ_DATA | FILE_EXECUTE)) != 0, w = (access & kWriteData) != 0;
  return (r && w ? O_RDWR : w ? O_WRONLY : O_RDONLY) | O_CLOEXEC;
}

// The lock that other processes see: exclusive for a handle that writes and
// refuses write sharing, shared for one that writes and shares writing.
DWORD takeProcessLock(int fd, DWORD access, DWORD share) {
  if ((access & kWriteData) == 0) return 0;
  int op = (share & FILE_SHARE_WRITE) ? LOCK_SH : LOCK_EX;
  // LOCK_NB makes a held lock fail at once instead of blocking until the other process lets go.
  if (flock(fd, op | LOCK_NB) == 0) return 0;
  return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : 0;  // no locks on this file system: go on
}

}  // namespace

std::shared_ptr<FileObject> openFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                                     DWORD& error) {
  ResolvedPath where;
  if ((error = resolvePath(path, where)) != 0) return nullptr;
  return openFile(where, access, share, disposition, flags, error);
}

// The order matters: arguments and the existing file are checked first, then the file is opened,
// locked and registered, and only then truncated. An open refused by a share rule therefore leaves
// the old contents whole.
std::shared_ptr<FileObject> openFile(const ResolvedPath& where, DWORD access, DWORD share, DWORD disposition,
                                     DWORD flags, DWORD& error) {
  access = fileRights(access);
  // DELETE has to be in the rights before the checks, so that the read-only test and the share
  // rules treat this handle as one that deletes.
  if (flags & FILE_FLAG_DELETE_ON_CLOSE) access |= DELETE;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || (share & ~kAllShare) != 0 ||
      (disposition == TRUNCATE_EXISTING && (access & FILE_WRITE_DATA) == 0)) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  if ((error = takeOpenFault(where.windows)) != 0) return nullptr;

  const std::string& host = where.host;
  struct stat st;
  // stat follows links, so a link that leads nowhere counts as missing here.
  bool exists = stat(host.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error = pathError(errno, host);
    return nullptr;
  }
  if (exists) {
    error = checkExisting(host, st, access, disposition, flags);
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    error = missingError(host);
  }
  if (error != 0) return nullptr;

  bool directory = exists && S_ISDIR(st.st_mode);
  int mode = openFlags(access, directory);
  bool created = false;
  int fd = -1;
  if (!exists) {
    // O_EXCL makes success mean that this call made the file, which is what later allows abandon
    // to unlink it.
    fd = open(host.c_str(), mode | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (created) folderEntriesChanged(hostParent(host));
    // The file appeared between stat and open. CREATE_NEW keeps the failure, because it has to
    // make the file itself.
    if (fd < 0 && errno == EEXIST && disposition != CREATE_NEW) fd = open(host.c_str(), mode);
  } else {
    fd = open(host.c_str(), mode);
  }
  if (fd < 0) {
    error = pathError(errno, host);
    return nullptr;
  }

  // The constructor is private, out of reach of make_shared; openFile can call it as a friend.
  std::shared_ptr<FileObject> file(new FileObject);
  file->fd_ = fd;
  file->path_ = where.windows;
  file->access_ = access;
  file->share_ = share;
  file->directory_ = directory;
  // Append mode needs FILE_APPEND_DATA without FILE_WRITE_DATA. GENERIC_WRITE maps to both, so
  // such a handle writes at its file pointer.
  file->append_ = (access & kWriteData) == FILE_APPEND_DATA;
  // A failed open leaves no file it made; the object closes its descriptor.
  auto abandon = [&](DWORD why) -> std::shared_ptr<FileObject> {
    error = why;
    file.reset();
    if (created) unlink(host.c_str());
    return nullptr;
  };
  // Taken from the descriptor, not from the earlier stat: the name may lead to another file by
  // now, and the share rules go by the device and inode really opened.
  struct stat opened;
  if (fstat(fd, &opened) != 0) return abandon(errorFromErrno(errno));
  // The lock of another process is seen before anything is registered.
  if (DWORD refused = takeProcessLock(fd, access, share)) return abandon(refused);
  if (!directory && foreignShareConflict(fd, opened.st_dev, opened.st_ino, access, share))
    return abandon(ERROR_SHARING_VIOLATION);
  // The check and the counting happen under one lock in attachOpen, so two conflicting opens in
  // this process cannot both pass.
  file->node_ = attachOpen(opened.st_dev, opened.st_ino, host, access, share, error);
  if (!file->node_) return abandon(error);
  if (!directory) file->marksFd_ = takeShareMarks(host, access, share);

  bool replaced = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  // An empty file is left as it is: truncating it changes nothing, but makes
  // some file systems write the file out when it is closed.
  if (replaced && opened.st_size > 0 && ftruncate(fd, 0) != 0) return abandon(errorFromErrno(errno));
  // OPEN_ALWAYS on an existing file is left out and keeps the attributes the file has.
  if (created || (exists && disposition == CREATE_ALWAYS)) {
    DWORD attributes = (flags & kAttributeBits) | FILE_ATTRIBUTE_ARCHIVE;
    if (int e = setFileAttributes(host, attributes)) return abandon(errorFromErrno(e));
  }
  if (flags & FILE_FLAG_DELETE_ON_CLOSE) {
    file->deleteOnClose_ = true;
    // The mark sits on the node shared by all handles to the file, so the deletion waits for the
    // last of them to close.
    markDeleteOnClose(*file->node_);
    // Noted, so that the file goes even when this process is killed.
    sweepEndedProcessesDeleteOnCloseFiles();
    recordDeleteOnClose(host, opened.st_dev, opened.st_ino);
  }
  // A nonzero value here still means success; callers must test the returned pointer, not the
  // error.
  error = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0;
  return file;
}

}  // namespace standin::win

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  DWORD error = 0;
  auto file = standin::win::openFile(lpFileName, dwDesiredAccess, dwShareMode, dwCreationDisposition,
                                     dwFlagsAndAttributes, error);
  if (!file) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = standin::win::registerHandle(std::move(file));
  // Set on success as well, and after registerHandle, so that the caller reads 0 or
  // ERROR_ALREADY_EXISTS and not something left by an earlier call.
  SetLastError(error);
  return handle;
}
