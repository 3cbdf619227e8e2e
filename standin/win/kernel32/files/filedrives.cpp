// Drives: their types, the list of mapped letters and free space.
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>

#include "standin/win/kernel32/files/filefaults.h"
#include "standin/win/kernel32/files/filepath.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/mpr/wnet_tables.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The root of the current directory: "D:\" or "\\server\share\".
std::u16string currentRoot() {
  std::u16string current = standin::win::currentDirectory();
  std::u16string root = current.substr(0, standin::win::windowsRootLength(current));
  if (root.empty() || root.back() != u'\\') root += u'\\';
  return root;
}

// Space of the file system holding a folder; false with the last error set.
bool spaceOf(LPCWSTR folder, struct statvfs& vfs) {
  std::u16string root;
  if (folder == nullptr) {
    root = currentRoot();
    folder = root.c_str();
  }
  standin::win::ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(folder, where)) return fail(error);
  if (statvfs(where.host.c_str(), &vfs) != 0) {
    return fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : standin::win::errorFromErrno(errno));
  }
  return true;
}

// The full Windows path of a queried folder (the current root for null).
std::u16string queriedFolder(LPCWSTR folder) {
  if (folder == nullptr) return currentRoot();
  WCHAR full[32768];
  const DWORD length = GetFullPathNameW(folder, 32768, full, nullptr);
  return length == 0 || length >= 32768 ? std::u16string(folder) : std::u16string(full, length);
}

bool folderExists(const std::u16string& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// A drive ("D:", "D:\") is fixed when mapped (remote when connected to a share), a share root ("\\server\share\")
// remote when mapped; anything else has no root folder.
UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
  std::u16string current;
  if (lpRootPathName == nullptr) {
    current = currentRoot();
    lpRootPathName = current.c_str();
  }
  std::u16string_view root(lpRootPathName);
  if (root.size() >= 2 && isLetter(root[0]) && root[1] == u':') {
    bool bare = root.size() == 2 || (root.size() == 3 && isSep(root[2]));
    if (!bare || standin::win::driveFolder(root[0]).empty()) return DRIVE_NO_ROOT_DIR;
    // A letter connected to a share is a network drive.
    return standin::win::network::networkDriveShare(root[0]).empty() ? DRIVE_FIXED : DRIVE_REMOTE;
  }
  if (root.size() > 2 && isSep(root[0]) && isSep(root[1])) {
    std::u16string_view rest = root.substr(2);
    size_t slash = rest.find_first_of(u"\\/");
    if (slash == std::u16string_view::npos || slash == 0) return DRIVE_NO_ROOT_DIR;
    std::u16string_view server = rest.substr(0, slash), share = rest.substr(slash + 1);
    if (!share.empty() && isSep(share.back())) share.remove_suffix(1);
    if (share.empty() || share.find_first_of(u"\\/") != std::u16string_view::npos) return DRIVE_NO_ROOT_DIR;
    return standin::win::shareFolder(server, share).empty() ? DRIVE_NO_ROOT_DIR : DRIVE_REMOTE;
  }
  return DRIVE_NO_ROOT_DIR;
}

// "C:\<NUL>D:\<NUL><NUL>": the length without the last NUL, or the size
// needed when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string list;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (standin::win::driveFolder(letter).empty()) continue;
    list += letter;
    list += u":\\";
    list += u'\0';
  }
  if (lpBuffer == nullptr || nBufferLength < list.size() + 1) return static_cast<DWORD>(list.size() + 1);
  std::copy(list.begin(), list.end(), lpBuffer);
  lpBuffer[list.size()] = 0;
  return static_cast<DWORD>(list.size());
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  const std::u16string folder = queriedFolder(lpDirectoryName);
  if (DWORD error = standin::win::takeFreeSpaceFault(true, folder)) return fail(error);
  uint64_t set = 0;
  if (standin::win::freeSpaceOf(folder, set)) {
    if (!folderExists(folder)) return fail(ERROR_PATH_NOT_FOUND);
    if (lpFreeBytesAvailableToCaller != nullptr) lpFreeBytesAvailableToCaller->QuadPart = set;
    if (lpTotalNumberOfBytes != nullptr) lpTotalNumberOfBytes->QuadPart = set;
    if (lpTotalNumberOfFreeBytes != nullptr) lpTotalNumberOfFreeBytes->QuadPart = set;
    return TRUE;
  }
  struct statvfs vfs;
  if (!spaceOf(lpDirectoryName, vfs)) return FALSE;
  ULONGLONG unit = vfs.f_frsize;
  if (lpFreeBytesAvailableToCaller != nullptr) lpFreeBytesAvailableToCaller->QuadPart = vfs.f_bavail * unit;
  if (lpTotalNumberOfBytes != nullptr) lpTotalNumberOfBytes->QuadPart = vfs.f_blocks * unit;
  if (lpTotalNumberOfFreeBytes != nullptr) lpTotalNumberOfFreeBytes->QuadPart = vfs.f_bfree * unit;
  return TRUE;
}

// Clusters are the file system's blocks counted in 512-byte sectors; counts
// that do not fit in 32 bits are capped.
BOOL GetDiskFreeSpaceW(LPCWSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                       LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
  const std::u16string folder = queriedFolder(lpRootPathName);
  if (DWORD error = standin::win::takeFreeSpaceFault(false, folder)) return fail(error);
  uint64_t set = 0;
  if (standin::win::freeSpaceOf(folder, set)) {
    if (!folderExists(folder)) return fail(ERROR_PATH_NOT_FOUND);
    // One sector of 512 bytes per cluster.
    if (lpSectorsPerCluster != nullptr) *lpSectorsPerCluster = 1;
    if (lpBytesPerSector != nullptr) *lpBytesPerSector = 512;
    const DWORD clusters = static_cast<DWORD>(std::min<uint64_t>(set / 512, 0xFFFFFFFFULL));
    if (lpNumberOfFreeClusters != nullptr) *lpNumberOfFreeClusters = clusters;
    if (lpTotalNumberOfClusters != nullptr) *lpTotalNumberOfClusters = clusters;
    return TRUE;
  }
  struct statvfs vfs;
  if (!spaceOf(lpRootPathName, vfs)) return FALSE;
  ULONGLONG sectors = std::max<ULONGLONG>(1, vfs.f_frsize / 512);
  ULONGLONG cluster = sectors * 512;
  auto clusters = [&](ULONGLONG blocks) {
    return static_cast<DWORD>(std::min<ULONGLONG>(blocks * vfs.f_frsize / cluster, 0xFFFFFFFFULL));
  };
  if (lpSectorsPerCluster != nullptr) *lpSectorsPerCluster = static_cast<DWORD>(sectors);
  if (lpBytesPerSector != nullptr) *lpBytesPerSector = 512;
  if (lpNumberOfFreeClusters != nullptr) *lpNumberOfFreeClusters = clusters(vfs.f_bavail);
  if (lpTotalNumberOfClusters != nullptr) *lpTotalNumberOfClusters = clusters(vfs.f_blocks);
  return TRUE;
}
