// GetFileAttributesW, GetFileAttributesExW and SetFileAttributesW.
#include "standin/win/kernel32/files/filefaults.h"
#include "standin/win/kernel32/files/fileinfo.h"
#include "standin/win/kernel32/files/filepath.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

// The information of an existing path, or false with the last error set.
bool lookUp(LPCWSTR path, standin::win::ResolvedPath& where, standin::win::FileInfo& info, bool query = true) {
  // Resolving comes first because the later steps need its results: the fault check takes the
  // Windows path, the lookup the host path.
  if (DWORD error = standin::win::resolvePath(path, where)) {
    SetLastError(error);
    return false;
  }
  // A fault set for attribute queries is reported before the host is consulted, so it applies even
  // to a path that does not exist. SetFileAttributesW passes false and is not affected by such
  // faults.
  if (DWORD error = query ? standin::win::takeAttributeFault(where.windows) : 0) {
    SetLastError(error);
    return false;
  }
  if (int e = standin::win::fileInfo(where.host, info)) {
    SetLastError(standin::win::pathError(e, where.host));
    return false;
  }
  return true;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  standin::win::ResolvedPath where;
  standin::win::FileInfo info;
  return lookUp(lpFileName, where, info) ? info.attributes : INVALID_FILE_ATTRIBUTES;
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  // Checked before the path, so a bad level or null buffer gives ERROR_INVALID_PARAMETER even when
  // the file is missing.
  if (fInfoLevelId != GetFileExInfoStandard || lpFileInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  standin::win::ResolvedPath where;
  standin::win::FileInfo info;
  if (!lookUp(lpFileName, where, info)) return FALSE;
  auto* out = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  out->dwFileAttributes = info.attributes;
  out->ftCreationTime = info.creation;
  out->ftLastAccessTime = info.lastAccess;
  out->ftLastWriteTime = info.lastWrite;
  // The 64-bit size is split in two: 5368709120 bytes become 1 in the high part and 1073741824 in
  // the low part.
  out->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  out->nFileSizeLow = static_cast<DWORD>(info.size);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  standin::win::ResolvedPath where;
  standin::win::FileInfo info;
  // The lookup's information is not used here; it makes a bad or missing path fail with the same
  // errors as a query, before anything is changed.
  if (!lookUp(lpFileName, where, info, false)) return FALSE;
  if (int e = standin::win::setFileAttributes(where.host, dwFileAttributes)) {
    SetLastError(standin::win::errorFromErrno(e));
    return FALSE;
  }
  return TRUE;
}
