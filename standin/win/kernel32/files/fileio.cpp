// Reading, writing and the file pointer, sizes and times through handles.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "standin/win/kernel32/files/filefaults.h"
#include "standin/win/kernel32/files/fileinfo.h"
#include "standin/win/kernel32/files/fileobject.h"
#include "standin/win/kernel32/files/filepath.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using standin::win::FileObject;

// Turns a handle into its file object, or sets ERROR_INVALID_HANDLE and returns null, so callers
// just return their failure value. The shared pointer keeps the object alive for the rest of the
// call, even if another thread closes the handle meanwhile.
std::shared_ptr<FileObject> fileOf(HANDLE handle) {
  auto file = standin::win::lookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The high half is widened before the shift, which would otherwise be undefined for a 32-bit
// value. OffsetHigh 1 and Offset 16 give 4294967312.
int64_t overlappedOffset(const OVERLAPPED* overlapped) {
  return static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// A time to set, or UTIME_OMIT for a null or zero FILETIME and for the
// all-ones value that asks Windows to stop updating it.
timespec timeToSet(const FILETIME* time) {
  timespec keep{0, UTIME_OMIT};
  if (time == nullptr) return keep;
  ULONGLONG value = standin::win::fileTimeValue(*time);
  if (value == 0 || value == ~0ULL) return keep;
  return standin::win::fromFileTime(*time);
}

}  // namespace

// Reads at the file pointer, or at the offset in the OVERLAPPED structure when there is one; the
// call completes before it returns either way. Reaching the end of the file is a success with a
// smaller count, possibly 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  // Cleared before the handle is checked, so a caller never sees a stale count after a failure.
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  int64_t offset = lpOverlapped != nullptr ? overlappedOffset(lpOverlapped) : 0;
  DWORD done = 0, error = 0;
  bool ok = file->read(lpBuffer, nNumberOfBytesToRead, done, lpOverlapped != nullptr ? &offset : nullptr, error);
  // Stored on failure too, since bytes may have arrived before the error.
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = done;
  if (lpOverlapped != nullptr) lpOverlapped->InternalHigh = done;
  return ok ? TRUE : fail(error);
}

// Mirrors ReadFile. A failed write can still report bytes: when the disk fills up partway, the
// count tells how many were written although the result is FALSE.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  int64_t offset = lpOverlapped != nullptr ? overlappedOffset(lpOverlapped) : 0;
  DWORD done = 0, error = 0;
  bool ok = file->write(lpBuffer, nNumberOfBytesToWrite, done, lpOverlapped != nullptr ? &offset : nullptr, error);
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = done;
  if (lpOverlapped != nullptr) lpOverlapped->InternalHigh = done;
  return ok ? TRUE : fail(error);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  int64_t position = 0;
  DWORD error = 0;
  // The caller's output is written only after a successful move, and may be null.
  if (!file->seek(liDistanceToMove.QuadPart, dwMoveMethod, position, error)) return fail(error);
  if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

// Without a high part the distance is a signed 32-bit value. A position whose
// low part equals INVALID_SET_FILE_POINTER is told from a failure by the last
// error being 0.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  LARGE_INTEGER distance;
  if (lpDistanceToMoveHigh != nullptr) {
    // With a high part the low half is raw bits, not a signed number: -1 with a high part of 0
    // means 4294967295 bytes forward. Without one, the other branch extends the sign and -1 means
    // one byte back.
    distance.LowPart = static_cast<DWORD>(lDistanceToMove);
    distance.HighPart = *lpDistanceToMoveHigh;
  } else {
    distance.QuadPart = lDistanceToMove;
  }
  LARGE_INTEGER position;
  if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh != nullptr) *lpDistanceToMoveHigh = position.HighPart;
  // The last error is cleared only for this ambiguous value; for other positions the return value
  // alone shows success.
  if (position.LowPart == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return position.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  if (lpFileSize == nullptr) return fail(ERROR_INVALID_PARAMETER);
  int64_t size = 0;
  DWORD error = 0;
  if (!file->size(size, error)) return fail(error);
  lpFileSize->QuadPart = size;
  return TRUE;
}

// Built on GetFileSizeEx, with the same ambiguity as SetFilePointer: a file of 4294967295 bytes
// has a low half equal to INVALID_FILE_SIZE, and the last error of 0 marks it as a size.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
  if (size.LowPart == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return size.LowPart;
}

// Cuts or extends the file at the current file pointer, so callers seek first.
BOOL SetEndOfFile(HANDLE hFile) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  DWORD error = 0;
  return file->setEnd(error) ? TRUE : fail(error);
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  if (!file->canWrite()) return fail(ERROR_ACCESS_DENIED);
  // An armed fault is returned before fsync runs, so the flush is reported as failed without being
  // attempted.
  if (DWORD fault = standin::win::takeFlushFault(file->path())) return fail(fault);
  if (fsync(file->fd()) != 0) return fail(standin::win::errorFromErrno(errno));
  return TRUE;
}

// The times come from the open descriptor, so they stay right when the file has been renamed since
// it was opened. Null outputs are skipped.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  standin::win::FileInfo info;
  if (int e = standin::win::fileInfo(file->fd(), info)) return fail(standin::win::errorFromErrno(e));
  if (lpCreationTime != nullptr) *lpCreationTime = info.creation;
  if (lpLastAccessTime != nullptr) *lpLastAccessTime = info.lastAccess;
  if (lpLastWriteTime != nullptr) *lpLastWriteTime = info.lastWrite;
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  // Setting times needs the attribute right and not the right to write data, so the granted access
  // is tested directly and not through canWrite.
  if ((file->access() & FILE_WRITE_ATTRIBUTES) == 0) return fail(ERROR_ACCESS_DENIED);
  // futimens expects the access time first and the modification time second. An entry with
  // UTIME_OMIT leaves that time as it is, so one can be set without the other.
  timespec times[2] = {timeToSet(lpLastAccessTime), timeToSet(lpLastWriteTime)};
  if (futimens(file->fd(), times) != 0) return fail(standin::win::errorFromErrno(errno));
  return TRUE;
}

DWORD GetFileType(HANDLE hFile) {
  auto file = fileOf(hFile);
  if (!file) return FILE_TYPE_UNKNOWN;
  // Clears the last error so that success can be told from FILE_TYPE_UNKNOWN, for which fileOf has
  // set ERROR_INVALID_HANDLE.
  SetLastError(NO_ERROR);
  return FILE_TYPE_DISK;
}

// Takes everything from one fileInfo reading and fills the structure only once that has succeeded,
// so a failure leaves the caller's structure unchanged.
BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  auto file = fileOf(hFile);
  if (!file) return FALSE;
  if (lpFileInformation == nullptr) return fail(ERROR_INVALID_PARAMETER);
  standin::win::FileInfo info;
  if (int e = standin::win::fileInfo(file->fd(), info)) return fail(standin::win::errorFromErrno(e));
  BY_HANDLE_FILE_INFORMATION& out = *lpFileInformation;
  out.dwFileAttributes = info.attributes;
  out.ftCreationTime = info.creation;
  out.ftLastAccessTime = info.lastAccess;
  out.ftLastWriteTime = info.lastWrite;
  // The low 32 bits of the device number serve as the serial number. Together with the inode
  // below, they let callers compare two handles to see whether they refer to the same file.
  out.dwVolumeSerialNumber = static_cast<DWORD>(info.device);
  out.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  out.nFileSizeLow = static_cast<DWORD>(info.size);
  out.nNumberOfLinks = info.links;
  // The inode is split into two 32-bit halves: 4294967301 becomes high 1 and low 5.
  out.nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(info.inode) >> 32);
  out.nFileIndexLow = static_cast<DWORD>(info.inode);
  return TRUE;
}
