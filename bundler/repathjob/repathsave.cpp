// Saving a repathed drawing at its new path: the release the format asks
// for, or a copy of the source file when the drawing stays as it is; the
// ".bak" copy on request; the check component's data carried over for an
// accepted flagged drawing; the security copy given back on every path.
#include <memory>

#include "bundler/package/preview.h"
#include "bundler/paths/backupcopy.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/repathjob/repathjob.h"
#include "host/dbdatabase.h"
#include "host/dbsecurity.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// The host's refusal of a save that the job reports as kSaveRefused.
constexpr int kSaveRefusedStatus = 20087;

struct SecurityDisposer {
  void operator()(const OvSecurityParams* params) const { OvDbDatabase::disposeSecurityParams(params); }
};
typedef std::unique_ptr<const OvSecurityParams, SecurityDisposer> SecurityCopy;

bool isKnownRelease(int version) {
  switch (version) {
    case OvDb::kDwgVersion21:
    case OvDb::kDwgVersion23:
    case OvDb::kDwgVersion25:
    case OvDb::kDwgVersion27:
    case OvDb::kDwgVersion29:
    case OvDb::kDwgVersion31:
      return true;
    default:
      return false;
  }
}

// The release of formats 1 to 6; 0 for any other format.
int formatRelease(SaveDwgFormat format) {
  switch (format) {
    case kSaveIn25: return OvDb::kDwgVersion25;
    case kSaveIn23: return OvDb::kDwgVersion23;
    case kSaveIn21: return OvDb::kDwgVersion21;
    case kSaveIn27: return OvDb::kDwgVersion27;
    case kSaveIn29: return OvDb::kDwgVersion29;
    case kSaveIn31: return OvDb::kDwgVersion31;
    default: return 0;
  }
}

int ownRelease(const OvDbDatabase* database) {
  const int saved = database->lastSavedAsVersion();
  return saved != 0 ? saved : database->originalFileVersion();
}

// The source copied over the new path (nothing when they are one file).
int copyUnchanged(const std::u16string& sourceName, const std::u16string& newPath) {
  if (lstrcmpiW(sourceName.c_str(), newPath.c_str()) == 0) return 0;
  if (!CopyFileW(sourceName.c_str(), newPath.c_str(), FALSE)) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? DwgDepends::kSharingViolation : DwgDepends::kCopyFailed;
  }
  const DWORD attributes = GetFileAttributesW(newPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(newPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return 0;
}

int saveFailure(int status, int release, const std::u16string& newPath) {
  if (status == Vorn::eFileSharingViolation) return DwgDepends::kSharingViolation;
  if (status == kSaveRefusedStatus) {
    DeleteFileW(newPath.c_str());
    return DwgDepends::kSaveRefused;
  }
  switch (release) {
    case OvDb::kDwgVersion21: return DwgDepends::kSaveFailed21;
    case OvDb::kDwgVersion23: return DwgDepends::kSaveFailed23;
    case OvDb::kDwgVersion25: return DwgDepends::kSaveFailed25;
    case OvDb::kDwgVersion27: return DwgDepends::kSaveFailed27;
    case OvDb::kDwgVersion29: return DwgDepends::kSaveFailed29;
    default: return DwgDepends::kSaveFailed31;
  }
}

}  // namespace

int repathTargetVersion(SaveDwgFormat format, int ownVersion, bool modified) {
  if (format == kSaveInOwnRelease) {
    if (!modified) return 0;
    return isKnownRelease(ownVersion) ? ownVersion : OvDb::kDwgVersion31;
  }
  const int release = formatRelease(format);
  if (release == ownVersion && !modified) return 0;
  return release;
}

int saveRepathedDrawing(OvDbDatabase* database, DwgRepathImp& job, const std::u16string& sourceName,
                        const std::u16string& newPath, bool modified, bool flaggedAccepted) {
  const int release = repathTargetVersion(job.format, ownRelease(database), modified);
  if (job.options & kKeepBackup) bundler::copyToBackup(newPath);
  database->setRetainOriginalThumbnailBitmap(true);
  const SecurityCopy security(database->cloneSecurityParams());
  ovdbiForceUndo(database);

  if (release == 0) return copyUnchanged(sourceName, newPath);

  Vorn::ErrorStatus status;
  if (release == OvDb::kDwgVersion31) {
    status = database->saveAs(newPath.c_str(), true, OvDb::kDwgVersion31, security.get());
  } else {
    // Older releases take the preview as the drawing's thumbnail and carry
    // no security.
    bundler::refreshPreview(database);
    status = database->saveAs(newPath.c_str(), false, static_cast<OvDb::OvDbDwgVersion>(release), nullptr);
  }
  if (status != Vorn::eOK) return saveFailure(status, release, newPath);
  if (flaggedAccepted && release >= OvDb::kDwgVersion25) transferCheckData(sourceName, newPath);
  return 0;
}

}  // namespace OvDwgDepends
