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

}  // namespace

bool prepareTarget(CTransmittalOperation& operation, const std::u16string& target) {
  // The pre-flight asked about this target and was told to write it: its
  // read-only attribute must not make the write test fail.
  bool ready = true;
  if (operation.overwriteAgreedTargets.count(target) != 0 && exists(target)) ready = makeWritable(target);
  ready = ready && OvDwgDepends::canWriteFile(target);
  if (ready && exists(target)) ready = makeWritable(target);
  if (!ready) operation.notCopiedPaths.push_back(target);
  return ready;
}

int copyToTarget(CTransmittalOperation& operation, const std::u16string& source, const std::u16string& target) {
  if (sameNameNoCase(source, target)) return kStatusDone;
  if (CopyFileW(source.c_str(), target.c_str(), FALSE)) {
    makeWritable(target);
    return kStatusDone;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) return kStatusDone;
  operation.notCopiedPaths.push_back(target);
  return error == ERROR_SHARING_VIOLATION ? kStatusInUse : kStatusNotWritable;
}

}  // namespace bundler
