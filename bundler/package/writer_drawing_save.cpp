// The drawing path of the package writer: obtain the database, run the
// handlers, the rewriting passes, the page setups and the purge, choose the
// release and save (or copy), and close whatever was opened on every exit.
#include <optional>

#include "bundler/objects/transmittalinfo.h"
#include "bundler/operation/handlerlists.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/packagedrawing.h"
#include "bundler/package/preview.h"
#include "bundler/package/writersteps.h"
#include "bundler/paths/backupcopy.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/paths/filesearch.h"
#include "bundler/repath/operationcontext.h"
#include "bundler/repath/referencerepath.h"
#include "host/dbdatabase.h"
#include "host/dbpurge.h"
#include "host/dbsecurity.h"
#include "host/dbunderlay.h"
#include "win/fileapi.h"

namespace bundler {
namespace {

constexpr int kPurgePasses = 100;
constexpr uint32_t kPurgeMask = 466431;
constexpr int kFieldContextPackage = 8;
// The host's refusal of a save (a status it gives no name here).
constexpr Vorn::ErrorStatus kSaveRefused = static_cast<Vorn::ErrorStatus>(20087);

// The settings the drawing path reads, once per file.
struct DrawingSettings {
  LONG saveFormat = 0, saveFidelity = 1, saveOption = 0, acceptFlagged = 0, openDrawing1 = 0, openDrawing2 = 0,
       keepFolderStructure = 0, purge = 0, usePageSetupTemplate = 0, rewriteXrefs = 0, rewriteImages = 0,
       rewriteDgn = 0, rewriteDwf = 0, rewritePdf = 0, resetPlotterConfigs = 0, rewriteDataLinks = 0;
  CComPtr<IUnknown> callback;
};

DrawingSettings readSettings(CTransmittalInfo* info) {
  DrawingSettings s;
  if (info == nullptr) return s;
  info->get_SaveFormat(&s.saveFormat);
  info->get_SaveFidelity(&s.saveFidelity);
  info->get_SaveOption(&s.saveOption);
  info->get_AcceptFlaggedFiles(&s.acceptFlagged);
  info->get_UseOpenDrawing1(&s.openDrawing1);
  info->get_UseOpenDrawing2(&s.openDrawing2);
  info->get_KeepFolderStructure(&s.keepFolderStructure);
  info->get_PurgeDrawings(&s.purge);
  info->get_UsePageSetupTemplate(&s.usePageSetupTemplate);
  info->get_RewriteXrefPaths(&s.rewriteXrefs);
  info->get_RewriteImagePaths(&s.rewriteImages);
  info->get_RewriteDgnPaths(&s.rewriteDgn);
  info->get_RewriteDwfPaths(&s.rewriteDwf);
  info->get_RewritePdfPaths(&s.rewritePdf);
  info->get_ResetPlotterConfigs(&s.resetPlotterConfigs);
  info->get_RewriteDataLinkPaths(&s.rewriteDataLinks);
  IUnknown* callback = nullptr;
  if (SUCCEEDED(info->get_PackageCallback(&callback)) && callback != nullptr) s.callback.Attach(callback);
  return s;
}

// The releases a drawing is saved in: the SaveFormat (1 to 6) that asks for
// each and the status of a save that failed in it.
struct Release {
  LONG saveFormat;
  int release;
  int failedStatus;
};
constexpr Release kReleases[] = {
    {1, 25, kStatusSave2004Failed}, {2, 23, kStatusSave2000Failed}, {3, 21, kStatusSaveR14Failed},
    {4, 27, kStatusSave2007Failed}, {5, 29, kStatusSave2010Failed}, {6, 31, kStatusSave2013Failed},
};

const Release* releaseOfFormat(LONG saveFormat) {
  for (const Release& entry : kReleases) {
    if (entry.saveFormat == saveFormat) return &entry;
  }
  return nullptr;
}

const Release* knownRelease(int release) {
  for (const Release& entry : kReleases) {
    if (entry.release == release) return &entry;
  }
  return nullptr;
}

// Calls a slot of every database handler with the drawing; true when one
// answered 1. untilFirst stops at the first such answer.
template <class Slot>
bool tellHandlers(Slot slot, IDispatch* dispatch, ITransmittalFile* file, ITransmittalOperation* operation,
                  bool untilFirst) {
  bool changed = false;
  for (const auto& handler : databaseHandlers().snapshot()) {
    LONG flag = 0;
    (handler.p->*slot)(dispatch, file, operation, &flag);
    if (flag == 1) {
      changed = true;
      if (untilFirst) break;
    }
  }
  return changed;
}

// Everything opened for one drawing, given back on every exit.
struct OpenedDrawing {
  PackageDrawing record;
  OvSecurityParams* security = nullptr;
  ~OpenedDrawing() {
    OvDbDatabase::disposeSecurityParams(security);
    closePackageDrawing(record);
  }
};

void rewriteReferences(CTransmittalOperation& operation, ITransmittalFile* file, OvDbDatabase* database,
                       const DrawingSettings& s, bool& modified) {
  const RepathContext context = repathContextFor(operation, file, s.keepFolderStructure != 0);
  if (s.rewriteXrefs) rewriteXrefPaths(database, context, operation.repathXrefs(), modified);
  if (s.rewriteImages) rewriteImagePaths(database, context, operation.repathImages(), modified);
  if (s.rewriteDgn) {
    rewriteUnderlayPaths(database, OvDbDgnDefinition::desc(), context, operation.repathDgnUnderlays(), modified);
  }
  if (s.rewriteDwf) {
    rewriteUnderlayPaths(database, OvDbDwfDefinition::desc(), context, operation.repathDwfUnderlays(), modified);
  }
  if (s.rewritePdf) {
    rewriteUnderlayPaths(database, OvDbPdfDefinition::desc(), context, operation.repathPdfUnderlays(), modified);
  }
  if (s.resetPlotterConfigs) resetPlotterConfigs(database, modified);
  if (s.rewriteDataLinks && database->getDataLinkManager() != nullptr) {
    rewriteDataLinkPaths(database, context, operation.repathDataLinks(), modified);
  }
}

// The handlers, rewriting passes, page setups, callback and purge on an open
// drawing; true when they changed it (or its save fidelity differs).
bool processDrawing(CTransmittalOperation& operation, ITransmittalFile* file, OvDbDatabase* database,
                    const DrawingSettings& s) {
  CComPtr<IDispatch> dispatch = automationDatabaseOf(database);
  ITransmittalOperation* self = &operation;
  const bool notify = !operation.notificationsSuppressed();
  bool modified = false;
  if (notify) {
    modified = tellHandlers(&ITransmittalDatabaseNotificationHandler::DatabaseOpened, dispatch, file, self, false);
  }
  // Evaluated fields: only the drawing's own modification state tells
  // whether it changed.
  if ((database->fieldEvaluationFlags() & kFieldContextPackage) != 0) {
    database->evaluateFields(kFieldContextPackage);
    modified = database->modificationState() != 0;
  }
  rewriteReferences(operation, file, database, s, modified);
  if (s.usePageSetupTemplate && operation.pageSetups.hasTemplate()) operation.pageSetups.apply(database, modified);
  if (ITransmittalDatabaseNotificationHandler* callback = operation.drawingCallback()) {
    LONG flag = 0;
    callback->DatabaseReady(dispatch, file, self, &flag);
    if (flag != 0) modified = true;
  }
  if (s.purge) {
    bool purged = false;
    DbPurgeHelper::purgeDatabase(database, kPurgePasses, kPurgeMask, purged);
    if (!modified) modified = purged;
  }
  if (notify) {
    if (tellHandlers(&ITransmittalDatabaseNotificationHandler::DatabaseReady, dispatch, file, self, false)) {
      modified = true;
    }
    if (tellHandlers(&ITransmittalDatabaseNotificationHandler::DatabaseFinal, dispatch, file, self, true)) {
      modified = true;
    }
  }
  if (database->storedSaveFidelity() != s.saveFidelity) modified = true;
  return modified;
}

// The release to save in; none means the drawing is copied unchanged.
std::optional<int> chooseRelease(CTransmittalOperation& operation, ITransmittalFile* file, OvDbDatabase* database,
                                 LONG saveFormat, bool modified) {
  int current = database->lastSavedAsVersion();
  if (current == 0) current = database->originalFileVersion();
  if (saveFormat == 0) {
    if (knownRelease(current) != nullptr) return current;
    operation.unknownVersionDrawings.push_back(file);
    return 31;
  }
  const Release* wanted = releaseOfFormat(saveFormat);
  if (wanted != nullptr && (wanted->release != current || modified)) return wanted->release;
  return std::nullopt;
}

// Saves in the release and answers the package status of the save.
int saveInRelease(CTransmittalOperation& operation, OvDbDatabase* database, const OvSecurityParams* security,
                  int release, bool flagged, const std::u16string& source, const std::u16string& target) {
  const auto version = static_cast<OvDb::OvDbDwgVersion>(release);
  Vorn::ErrorStatus saved = Vorn::eOK;
  if (release == 31) {
    saved = database->saveAs(target.c_str(), true, version, security);
  } else {
    refreshPreview(database);
    // Only the newest release carries security; the drawing loses it and is
    // listed, whichever older release it is saved in.
    if (security != nullptr) operation.securityDroppedPaths.push_back(source);
    if (flagged && release <= 23) operation.flaggedOldFormatPaths.push_back(source);
    saved = database->saveAs(target.c_str(), false, version, nullptr);
  }
  if (saved == Vorn::eOK) {
    if (flagged && release >= 25 && !OvDwgDepends::transferCheckData(source, target)) {
      operation.flaggedTransferFailedPaths.push_back(source);
    }
    return kStatusDone;
  }
  if (saved == Vorn::eFileSharingViolation) return kStatusInUse;
  if (saved == kSaveRefused) {
    operation.saveRejectedPaths.push_back(source);
    DeleteFileW(target.c_str());
    return kStatusSaveRejected;
  }
  // A release outside the table fails as the newest one.
  const Release* failed = knownRelease(release);
  return failed != nullptr ? failed->failedStatus : kStatusSave2013Failed;
}

}  // namespace

int transmitDrawing(CTransmittalOperation& operation, ITransmittalFile* file, const std::u16string& source,
                    const std::u16string& target) {
  const DrawingSettings s = readSettings(operation.settings());
  auto holder = operation.filesByName.find(source);
  if (holder == operation.filesByName.end() || !holder->second) return kStatusNotOpened;

  bool flagged = false;
  if (OvDwgDepends::isFlaggedByCheckComponent(source)) {
    if (s.acceptFlagged == 0) return kStatusFlaggedRefused;
    flagged = true;
  }

  // Closed, with its classes back, on every return below.
  OpenedDrawing opened;
  CComQIPtr<IDrawingAccess> access(s.callback);
  opened.record.access = access;
  OvDbDatabase* database = nullptr;
  const bool inMemory = holder->second->database != nullptr;
  if (inMemory) {
    database = holder->second->database;
  } else if (!holder->second->foundNotLoaded) {
    bool fallbackUsed = false;
    if (openPackageDrawing(opened.record, source, s.openDrawing1 != 0, operation.forceDrawingAccess(),
                           s.openDrawing2 != 0, operation.settings(), fallbackUsed) != 0) {
      return kStatusNotOpened;
    }
    file->SetPackageFlag(fallbackUsed ? 1 : 0);
    if (fallbackUsed) operation.fallbackOpenedDrawings.push_back(file);
    database = opened.record.database;
  }

  bool modified = false;
  if (database != nullptr) {
    if (!inMemory && !opened.record.openedThroughAccess) OvDwgDepends::resolveXrefsQuietly(database);
    modified = processDrawing(operation, file, database, s);
    // A drawing the operation holds in memory is processed, never written.
    if (inMemory) return kStatusDone;
  }
  if (database == nullptr || (s.saveFormat == 0 && !modified)) return copyToTarget(operation, source, target);

  const std::optional<int> release = chooseRelease(operation, file, database, s.saveFormat, modified);
  if (s.saveOption) copyToBackup(target);
  database->setRetainOriginalThumbnailBitmap(true);
  opened.security = database->cloneSecurityParams();
  ovdbiForceUndo(database);
  if (!release) return copyToTarget(operation, source, target);
  return saveInRelease(operation, database, opened.security, *release, flagged, source, target);
}

}  // namespace bundler
