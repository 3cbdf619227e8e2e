// The pre-flight of a package: the caller confirms the package (EMR and
// flagged drawings) and decides, file by file, about targets that exist
// already. Files it turns down keep their record but are not written.
#include <map>

#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/package.h"
#include "bundler/package/packagewriter.h"
#include "bundler/paths/packagefolders.h"
#include "win/crtfile.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"

namespace bundler {
namespace {

// Answers of ConfirmOverwrite (and the CheckExistingFiles start).
constexpr LONG kDoNotWrite = 0;
constexpr LONG kWriteThis = 1;
constexpr LONG kWriteAll = 2;
constexpr LONG kCancel = 3;
constexpr LONG kWriteAllToo = 4;

}  // namespace

bool foundAndIncluded(ITransmittalFile* file) {
  LONG found = 0;
  LONG included = 0;
  file->GetFound(&found);
  file->GetIncluded(&included);
  return found != 0 && included != 0;
}

namespace {

// The probe of the test folder: a file created with delete-on-close.
bool testFolderWritable(const std::u16string& folder) {
  WCHAR probe[MAX_PATH] = {};
  if (PathCombineW(probe, folder.c_str(), u"__testFile__.txt") == nullptr) return false;
  return OvDwgDepends::canWriteFile(probe);
}

std::u16string folderOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// The apply-to-all state of one kind of target (writable or read-only):
// once set, its files take the answer that set it without being asked.
struct ApplyToAll {
  bool set = false;
  LONG answer = kDoNotWrite;
};

}  // namespace

void collectConfirmationFiles(CTransmittalOperation& operation, SAFEARRAY** emrDrawings,
                              SAFEARRAY** flaggedDrawings) {
  std::vector<ITransmittalFile*> emr;
  std::vector<ITransmittalFile*> flagged;
  forEachFile(operation.graphInterface(), [&](ITransmittalFile* file) {
    LONG mark = 0;
    LONG checked = 0;
    file->GetEmrMark(&mark);
    file->GetChecked(&checked);
    if (mark != 0) {
      operation.emrDrawings.push_back(file);
      emr.push_back(file);
    }
    if (checked != 0) flagged.push_back(file);
    return true;
  });
  *emrDrawings = fileListToSafeArray(emr, true);
  *flaggedDrawings = fileListToSafeArray(flagged, true);
}

bool testDestinationWritable(CTransmittalOperation& operation) {
  // Agreements hold for one run.
  operation.overwriteAgreedTargets.clear();
  ITransmittalInfo* info = operation.settingsInterface();
  CComPtr<IUnknown> callback;
  if (info != nullptr) info->get_PackageCallback(&callback);
  if (!callback) return true;
  ITransmittalFilesGraph* graph = operation.graphInterface();
  forEachFile(graph, [](ITransmittalFile* file) {
    file->SetTransmitted(1);
    return true;
  });

  CComPtr<IDrawingAccess> access;
  if (SUCCEEDED(callback->QueryInterface(&access)) && access) {
    SAFEARRAY* emr = nullptr;
    SAFEARRAY* flagged = nullptr;
    collectConfirmationFiles(operation, &emr, &flagged);
    LONG answer = 0;
    const HRESULT hr = access->ConfirmPackage(emr, flagged, &answer);
    if (emr != nullptr) SafeArrayDestroy(emr);
    if (flagged != nullptr) SafeArrayDestroy(flagged);
    if (SUCCEEDED(hr) && answer != 0) return false;
  }

  CComPtr<ITransmittalPackageCallback> confirm;
  callback->QueryInterface(&confirm);
  LONG answer = longSetting(info, &ITransmittalInfo::get_CheckExistingFiles);
  const std::u16string root = textSetting(info, &ITransmittalInfo::get_DestinationFolder);
  ApplyToAll writable;
  ApplyToAll readOnly;
  // Each test folder is probed once: its answer holds for every file in it.
  std::map<std::u16string, bool, NoCaseLess> testedFolders;
  bool cancelled = false;
  forEachFile(graph, [&](ITransmittalFile* file) {
    if (!foundAndIncluded(file)) return true;
    if (answer == kCancel) {
      cancelled = true;
      return false;
    }
    const std::u16string target = packageTargetPath(file, root);
    if (!targetInsideRoot(root, target)) {
      // Outside the package once made canonical: never written.
      file->SetTransmitted(0);
      if (!target.empty()) operation.notCopiedPaths.push_back(target);
      classifyOutcome(operation, file, kStatusNotWritable);
      return true;
    }
    const std::u16string testFolder = root.empty() ? folderOf(target) : root;
    auto tested = testedFolders.find(testFolder);
    if (tested == testedFolders.end()) tested = testedFolders.emplace(testFolder, testFolderWritable(testFolder)).first;
    if (!tested->second) {
      file->SetTransmitted(0);
      classifyOutcome(operation, file, kStatusNotWritable);
      return true;
    }
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const bool canWrite = _waccess(target.c_str(), 2) == 0;
    if (!canWrite && root.empty()) {
      file->SetTransmitted(0);
      operation.readOnlyInPlaceFiles.push_back(file);
      return true;
    }
    ApplyToAll& mark = canWrite ? writable : readOnly;
    if (mark.set) {
      answer = mark.answer;
    } else if (confirm) {
      LONG asked = answer;
      if (SUCCEEDED(confirm->ConfirmOverwrite(file, CComBSTR(target.c_str()), &asked))) answer = asked;
    }
    switch (answer) {
      case kDoNotWrite:
        file->SetTransmitted(0);
        break;
      case kWriteThis:
        operation.overwriteAgreedTargets.insert(target);
        answer = kDoNotWrite;
        break;
      case kWriteAll:
      case kWriteAllToo:
        operation.overwriteAgreedTargets.insert(target);
        mark.set = true;
        mark.answer = answer;
        break;
      case kCancel:
        cancelled = true;
        return false;
      default:
        break;
    }
    return true;
  });
  return !cancelled;
}

}  // namespace bundler
