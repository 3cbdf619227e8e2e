/*
 * Creates package folders with their missing parents, tests whether a destination can take the
 * package, and makes temporary folders for sheet sets. The destination check first writes a probe
 * file, then compares the graph's total plus a fixed margin with the free space. Folder creation
 * and the destination check return 0 or one of the header's status values, while the other tests
 * return a plain bool. Probe files are opened with delete-on-close, so closing the handle is what
 * removes them.
 */
#include "bundler/paths/packagefolders.h"

#include <vector>

#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/objects/transmittalinfo.h"
#include "bundler/paths/filesearch.h"
#include "bundler/transmittal.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/system.h"

namespace OvDwgDepends {
namespace {

// A drive root loses its backslash too, so "T:\" becomes "T:", and a path of nothing but
// backslashes becomes empty.
void stripTrailingBackslashes(std::u16string& path) {
  while (!path.empty() && path.back() == u'\\') path.pop_back();
}

}  // namespace

bool canCreateFilesIn(const std::u16string& root) {
  std::u16string folder = root;
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  // Kept across calls, so each attempt in this process gets a new number; the process id keeps
  // other processes' probes apart.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string name = folder + formatText(u"~pkgprobe%lu-%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                                              ++counter);
    // CREATE_NEW refuses a name already in use, so an existing file is never opened or deleted.
    HANDLE probe = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      return true;
    }
    DWORD error = GetLastError();
    // Only a name collision is worth another try; a missing folder or denied access would fail the
    // same way each time.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

int createFolderPath(const std::u16string& input) {
  if (input.empty()) return kNoFolderPath;
  std::u16string path = input;
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  WCHAR full[MAX_PATH] = {};
  if (!_wfullpath(full, path.c_str(), MAX_PATH - 1)) return kNoFolderPath;
  path = full;
  if (bundler::isExistingFolder(path)) return 0;
  std::vector<std::u16string> missing;  // outermost first
  while (true) {
    stripTrailingBackslashes(path);
    if (path.empty()) return kNoFolderPath;
    if (bundler::isExistingFolder(path)) break;
    missing.insert(missing.begin(), path);
    std::u16string drive, dir, name, extension;
    if (!splitPathParts(path.c_str(), drive, dir, name, extension)) break;
    // The parent is the root, which cannot be created, so the walk ends here.
    if (dir == u"\\" || dir == u"\\\\" || dir.empty()) break;
    path = drive + dir;
  }
  // The second look accepts a folder that someone else created in the meantime.
  for (const std::u16string& folder : missing)
    if (!CreateDirectoryW(folder.c_str(), nullptr) && !bundler::isExistingFolder(folder)) return kFolderNotCreated;
  return 0;
}

uint64_t packageTotalSize(ITransmittalFilesGraph* graph) {
  if (!graph) return 0;
  if (auto* own = dynamic_cast<bundler::CTransmittalFilesGraph*>(graph)) return own->totalSize64(true);
  LONG total = 0;
  if (FAILED(graph->GetTotalSize(1, &total))) return 0;
  // Going through uint32_t keeps totals from 2 to 4 GiB positive: -1 becomes 4294967295 instead of
  // a huge 64-bit number.
  return static_cast<uint32_t>(total);
}

int checkDestinationSpace(const std::u16string& root, ITransmittalFilesGraph* graph) {
  // Comes first, so an unwritable root is reported as such even when space is short too.
  if (!canCreateFilesIn(root)) return kDestinationNotWritable;
  const uint64_t needed = packageTotalSize(graph) + kSpaceMargin;
  ULARGE_INTEGER available{}, total{}, free{};
  if (GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return available.QuadPart > needed ? 0 : kNotEnoughSpace;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return kFreeSpaceUnknown;
  // The first factor is widened so that the whole product is computed in 64 bits; in 32 bits it
  // would wrap at 4 GiB.
  const uint64_t freeBytes = uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
  return freeBytes > needed ? 0 : kNotEnoughSpace;
}

bool canWriteFile(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a missing file leads to a probe. A missing folder gives a different error, and a file
  // that refuses writing must not be replaced.
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
    file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool createSheetSetTempFolder(std::u16string& folder) {
  folder.clear();
  WCHAR temp[MAX_PATH] = {};
  DWORD length = GetTempPathW(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return false;
  WCHAR name[MAX_PATH] = {};
  if (!GetTempFileNameW(temp, u"ARC_SS", 0, name)) return false;
  // GetTempFileNameW has created an empty file to reserve the name, and it must go before a folder
  // can take that name.
  if (!DeleteFileW(name)) return false;
  if (!CreateDirectoryW(name, nullptr)) return false;
  folder = name;
  return true;
}

}  // namespace OvDwgDepends
