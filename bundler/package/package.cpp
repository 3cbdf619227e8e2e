// createPackage (and Package, which runs the same code): checks the
// destination, makes the folder tree, writes every file that is to be
// written through the per-file writer, files each outcome, and rewrites the
// packaged sheet-set data file last.
#include <new>

#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/operation/handlerlists.h"
#include "bundler/operation/savefidelity.h"
#include "bundler/operation/statustohresult.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/package.h"
#include "bundler/package/packagewriter.h"
#include "bundler/package/writersteps.h"
#include "bundler/pagesetups/pagesetupsreplacer.h"
#include "bundler/paths/packagefolders.h"
#include "bundler/repath/targetfolders.h"
#include "bundler/sheets/comfailure.h"
#include "bundler/sheets/sheetsetinclusion.h"

namespace bundler {
namespace {

using sheets::check;

bool cancelRequested(ITransmittalProgressSink* sink) {
  if (sink == nullptr) return false;
  LONG cancel = 0;
  return SUCCEEDED(sink->QueryCancel(&cancel)) && cancel != 0;
}

// The package run's template page setups: the earlier template dropped,
// the new one loaded when the settings ask for it.
void loadPageSetupTemplate(CTransmittalOperation& operation, ITransmittalInfo* info) {
  operation.pageSetups.reset();
  operation.pageSetupProblems.clear();
  if (longSetting(info, &ITransmittalInfo::get_UsePageSetupTemplate) == 0) return;
  std::u16string templatePath;
  std::vector<std::u16string> names;
  if (!parsePageSetupSpec(textSetting(info, &ITransmittalInfo::get_PageSetupTemplate), templatePath, names)) return;
  operation.pageSetups.load(templatePath, names, operation.pageSetupProblems);
}

// The packaged copy of the sheet-set data file, opened through the manager
// (and never closed through it), locked while its references are rewritten
// to the package. Only a failing open is returned; every later failure
// leaves the copy as it was written and the package stands.
HRESULT rewritePackagedSheetSet(SheetSetInclusion& sheetSets, const std::u16string& target,
                                ITransmittalFile* dataFile) {
  IOvSmSheetSetMgr* manager = sheetSets.manager();
  if (manager == nullptr) return S_OK;
  CComPtr<IOvSmDatabase> database;
  const HRESULT opened = manager->OpenDatabase(CComBSTR(target.c_str()), VARIANT_TRUE, &database);
  if (FAILED(opened)) return opened;
  if (!database) return S_OK;
  try {
    CComPtr<IOvSmSheetSet> sheetSet;
    check(database->GetSheetSet(&sheetSet));
    SheetSetLockScope lock(database);
    check(lock.lock());
    sheetSets.repathPackagedSheetSet(sheetSet, dataFile);
    // The scope's end commits the rewritten paths (a failing unlock is
    // thrown once and not tried again).
    lock.countChange();
  } catch (HRESULT) {
    // Swallowed: the sheet-set rewrite is not the package.
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

HRESULT CTransmittalOperation::Package() { return createPackage(); }

HRESULT CTransmittalOperation::createPackage() {
  const WritableFoldersScope writableFolders(*this);
  resetOutcomeLists();
  if (!mPackageBegun && !mSuppressNotifications) {
    mPackageBegun = true;
    for (const auto& handler : addFileHandlers().snapshot()) handler->BeginPackage(this);
  }
  if (!testDestinationWritable(*this)) return E_ABORT;
  packagedMark = true;

  ITransmittalInfo* info = mInfo;
  const std::u16string root = textSetting(info, &ITransmittalInfo::get_DestinationFolder);
  if (!root.empty()) {
    const int space = OvDwgDepends::checkDestinationSpace(root, mGraph);
    if (space != 0) return statusToHresult(space);
    // Every layout can give a file a folder below the root (the root-folder
    // layout "sub" and a source's own folder, a client's target path), so
    // the folder each file's target needs is made whatever the layout.
    const int folders = createTargetFolders(root, mGraph);
    if (folders != 0) return statusToHresult(folders);
  }

  // "SAVEFIDELITY" as the settings ask, put back on every return below.
  const SaveFidelityScope fidelity(static_cast<int16_t>(longSetting(info, &ITransmittalInfo::get_SaveFidelity)));

  loadPageSetupTemplate(*this, info);
  const bool goOn = longSetting(info, &ITransmittalInfo::get_UseOpenDrawing2) != 0;

  std::u16string dataFileTarget;
  CComPtr<ITransmittalFile> dataFile;
  bool stopped = false;
  HRESULT result = S_OK;
  forEachFile(mGraph, [&](ITransmittalFile* file) {
    if (cancelRequested(mSheetProgressSink)) return false;
    LONG found = 0;
    LONG transmitted = 0;
    file->GetFound(&found);
    file->GetTransmitted(&transmitted);
    if (found == 0 || transmitted == 0) return true;
    CComBSTR source;
    file->GetFileName(&source);
    const std::u16string target = packageTargetPath(file, root);
    if (mSheetProgressSink) mSheetProgressSink->SetPath(source);
    int status = 0;
    if (!targetInsideRoot(root, target)) {
      // A package folder that leaves the destination once made canonical:
      // nothing is written there.
      if (!target.empty()) notCopiedPaths.push_back(target);
      status = kStatusNotWritable;
    } else {
      status = transmitOneFile(*this, file, target);
    }
    if (status <= kStatusSave2013Failed) classifyOutcome(*this, file, status);
    LONG kind = -1;
    file->GetReportedKind(&kind);
    if (status == kStatusDone && kind == 18) {
      dataFileTarget = target;
      dataFile = file;
    }
    if (status != kStatusDone && !goOn) {
      // Every early stop fails the package: the files after this one (and
      // the sheet-set copy) were not written. 18 and 20 map to S_OK alone.
      result = statusToHresult(status);
      if (SUCCEEDED(result)) result = E_FAIL;
      stopped = true;
      return false;
    }
    return true;
  });
  if (stopped) return result;

  if (dataFile && sheetSets) return rewritePackagedSheetSet(*sheetSets, dataFileTarget, dataFile);
  return S_OK;
}

}  // namespace bundler
