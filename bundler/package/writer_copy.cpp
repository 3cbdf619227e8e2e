// The package writer's file-level steps: the source and target checks and
// the copy rule shared by every kind of file.
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/writersteps.h"
#include "bundler/paths/packagefolders.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace bundler {

bool sourceExists(const std::u16string& source) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(source.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

namespace {

bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool makeWritable(const std::u16string& path) { return _wchmod(path.c_str(), _S_IREAD | _S_IWRITE) == 0; }

std::u16string folderOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Whether a new file can be made beside the target: in a package run, found
// once per folder (a probe of a unique name, deleted on close); otherwise
// the target itself is made and deleted on close.
bool newTargetWritable(CTransmittalOperation& operation, const std::u16string& target) {
  auto& folders = operation.writableFolders;
  const std::u16string folder = folderOf(target);
  if (!folders.active || folder.empty()) return OvDwgDepends::canWriteFile(target);
  auto known = folders.known.find(folder);
  if (known == folders.known.end()) known = folders.known.emplace(folder, OvDwgDepends::canCreateFilesIn(folder)).first;
  return known->second;
}

}  // namespace

WritableFoldersScope::WritableFoldersScope(CTransmittalOperation& operation) : mOperation(operation) {
  mOperation.writableFolders.known.clear();
  mOperation.writableFolders.active = true;
}

WritableFoldersScope::~WritableFoldersScope() {
  mOperation.writableFolders.active = false;
  mOperation.writableFolders.known.clear();
}

bool prepareTarget(CTransmittalOperation& operation, const std::u16string& target) {
  // The pre-flight asked about this target and was told to write it: its
  // read-only attribute must not make the write test fail.
  const bool present = exists(target);
  bool ready = true;
  if (present && operation.overwriteAgreedTargets.count(target) != 0) ready = makeWritable(target);
  if (present) {
    ready = ready && OvDwgDepends::canWriteFile(target) && makeWritable(target);
  } else {
    ready = newTargetWritable(operation, target);
  }
  if (!ready) operation.notCopiedPaths.push_back(target);
  return ready;
}

int copyToTarget(CTransmittalOperation& operation, const std::u16string& source, const std::u16string& target) {
  if (sameNameNoCase(source, target)) return kStatusDone;
  if (CopyFileW(source.c_str(), target.c_str(), FALSE)) {
    // The copy carries the source's attributes: only a read-only one needs
    // clearing.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) makeWritable(target);
    return kStatusDone;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) return kStatusDone;
  operation.notCopiedPaths.push_back(target);
  return error == ERROR_SHARING_VIOLATION ? kStatusInUse : kStatusNotWritable;
}

}  // namespace bundler
