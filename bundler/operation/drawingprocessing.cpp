// Adding drawings: reading them, recording them, running the collectors,
// walking the xref graph and settling the references queued on the way.
#include <memory>

#include "bundler/depends/discovery_open.h"
#include "bundler/fonts/fontmap.h"
#include "bundler/objects/comvalues.h"
#include "bundler/operation/collectors.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "bundler/transmittal.h"
#include "com/oleauto.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbsymtb.h"
#include "host/dbxref.h"
#include "host/ovstring.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"
#include "win/userui.h"

namespace bundler {

using OvDwgDepends::OpenedObject;

namespace {

constexpr int kShareDenyWrite = 0x20;
constexpr int kShareDenyNone = 0x40;

// Statuses after which a drawing is read again with share mode deny-none.
bool readAgainWithoutSharing(Vorn::ErrorStatus status) {
  const int code = static_cast<int>(status);
  return code == 72 || code == 433 || code == 500 || code == 501 || code == 502;
}

bool endsWithDxf(const std::u16string& path) {
  // The last three characters are compared without regard to case, so "plan.dxf" and "PLAN.DXF"
  // both match. The length test comes first because a shorter path would put the pointer before
  // the start of the string.
  return path.size() >= 3 && lstrcmpiW(path.c_str() + path.size() - 3, u"DXF") == 0;
}

// The file name of a database (its original file, else what it reports).
std::u16string databaseFileName(const OvDbDatabase* database) {
  const WCHAR* name = nullptr;
  // getFilename is asked first; the original file name only serves when that call fails or gives
  // an empty name. A null there ends as an empty string, since a string cannot be built from a
  // null pointer.
  if (database->getFilename(name) == Vorn::eOK && name != nullptr && name[0] != u'\0') return name;
  const WCHAR* original = database->originalFileName();
  return original != nullptr ? original : u"";
}

// The name of a record's file.
std::u16string fileNameOf(ITransmittalFile* file) {
  if (file == nullptr) return u"";
  CComBSTR name;
  file->GetFileName(&name);
  return textOf(name);
}

}  // namespace

// A new database with the drawing file read into it (DXF input for ".dxf"),
// deny-write first and deny-none after a sharing failure; null when it
// cannot be read.
std::unique_ptr<OvDbDatabase> readDrawingForProcessing(const std::u16string& path) {
  auto database = std::make_unique<OvDbDatabase>(false, true);
  if (endsWithDxf(path)) {
    if (database->dxfIn(path.c_str()) == Vorn::eOK) return database;
    return nullptr;
  }
  Vorn::ErrorStatus status = database->readDwgFile(path.c_str(), kShareDenyWrite);
  if (status == Vorn::eOK) return database;
  if (!readAgainWithoutSharing(status)) return nullptr;
  database = std::make_unique<OvDbDatabase>(false, true);
  if (database->readDwgFile(path.c_str(), kShareDenyNone) == Vorn::eOK) return database;
  return nullptr;
}

// Handles one drawing and is called again for references found on the way. It picks the database
// to work on (the caller's, the host's working one when the names match, or one read from disk),
// lets processDrawing record it and fill the queue, then lets resolvePendingReferences empty that
// queue.
HRESULT CTransmittalOperation::addDrawingImpl(const std::u16string& path, const std::u16string& plotStyleFolder,
                                              const std::u16string& plotterConfigFolder, ITransmittalFile* referencing,
                                              bool unloaded, ITransmittalFile** file, LONG* status,
                                              OvDbDatabase* database, int kind, bool link) {
  if (filesByName.count(path) != 0) {
    CComPtr<ITransmittalFile> existing = findFileByName(path);
    // The graph was reset while the names stayed: nothing to hand out.
    if (!existing) return S_OK;
    // A known drawing is not processed again, but a new referencing file still gets its link when
    // the caller asks for one.
    if (link && referencing != nullptr) linkUnder(existing, referencing);
    if (status != nullptr) *status = kFileAlreadyKnown;
    if (file != nullptr) *file = existing.Detach();
    return S_OK;
  }

  // Owns the database only when it is read here; a caller's or the host's database is merely
  // borrowed through working. It must live until the end of the function, because both the
  // processing and the settling of references still use working.
  std::unique_ptr<OvDbDatabase> read;
  OvDbDatabase* working = database;
  if (working == nullptr) {
    OvDbHostApplicationServices* services = ovdbHostApplicationServices();
    OvDbDatabase* current = services != nullptr ? services->workingDatabase() : nullptr;
    if (current != nullptr && sameNameNoCase(databaseFileName(current), path)) working = current;
  }
  if (working == nullptr) {
    read = readDrawingForProcessing(path);
    if (!read) {
      if (status != nullptr) *status = kFileNotAdded;
      return E_INVALIDARG;
    }
    working = read.get();
  }

  const HRESULT result = processDrawing(working, path, plotStyleFolder, plotterConfigFolder, referencing, unloaded,
                                        file, status, kind);
  if (SUCCEEDED(result)) resolvePendingReferences(working, kind);
  mResolvedThisDrawing.clear();
  mCurrentTopDatabase = nullptr;
  return result;
}

// Takes references from the front until the queue is empty. Each is looked for beside its
// referencing file first and then through the host's search; a hit goes back to addDrawingImpl as
// a drawing of its own, and a miss is passed to addFileCore under the queued path. Nested calls
// push to and drain the same queue.
void CTransmittalOperation::resolvePendingReferences(OvDbDatabase* processed, int kind) {
  while (!mPendingReferences.empty()) {
    // The entry is moved out and erased before any work on it, because addDrawingImpl below comes
    // back into this function: an entry still queued would be taken up again, and a reference into
    // the queue could dangle after a push.
    PendingReference pending = std::move(mPendingReferences.front());
    mPendingReferences.erase(mPendingReferences.begin());
    if (sameNameNoCase(pending.path, mCurrentTopPath)) mCurrentTopDatabase = processed;

    std::u16string found;
    std::u16string folder;
    OvDwgDepends::folderOfPath(fileNameOf(pending.referencing).c_str(), &folder);
    std::u16string beside;
    OvDwgDepends::composePathInFolder(pending.path.c_str(), folder.c_str(), beside);
    if (!folder.empty() && fileExists(beside)) {
      found = beside;
    } else if (mCurrentTopDatabase != nullptr) {
      if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) {
        // The search runs with the database named by its xref full path.
        const std::u16string ownName = databaseFileName(mCurrentTopDatabase);
        const WCHAR* xrefPath = ovdbOriginalXrefFullPathFor(mCurrentTopDatabase);
        if (xrefPath != nullptr && xrefPath[0] != u'\0') {
          OvDbImpDatabase::updateSaveData(mCurrentTopDatabase, xrefPath);
        }
        WCHAR buffer[1024] = {};
        if (services->findFile(buffer, 1024, pending.path.c_str(), mCurrentTopDatabase,
                               static_cast<OvDbHostApplicationServices::FindFileHint>(5)) == Vorn::eOK) {
          found = buffer;
        }
        if (!ownName.empty()) OvDbImpDatabase::updateSaveData(mCurrentTopDatabase, ownName.c_str());
      }
    }

    if (!found.empty()) {
      CComPtr<ITransmittalFile> added;
      LONG addStatus = 0;
      // Both plot folders are empty, so processDrawing keeps the folders of the settings, and the
      // null database makes the call find or read one itself. link is true, so a drawing already
      // known is still tied to this referencing file.
      addDrawingImpl(found, u"", u"", pending.referencing, pending.unloaded, &added, &addStatus, nullptr, 1, true);
      foundXrefPaths[pending.path] = found;
    } else {
      LONG addStatus = 0;
      addFileCore(pending.path, kind, nullptr, pending.referencing, pending.unloaded, nullptr, nullptr, &addStatus);
    }
  }
}

HRESULT CTransmittalOperation::processDrawing(OvDbDatabase* database, const std::u16string& path,
                                              const std::u16string& plotStyleFolder,
                                              const std::u16string& plotterConfigFolder, ITransmittalFile* referencing,
                                              bool unloaded, ITransmittalFile** file, LONG* status, int kind) {
  if (file != nullptr) *file = nullptr;
  LONG localStatus = kFileSkipped;
  OvDwgDepends::clearFontMap(mFontMap);
  OvDwgDepends::loadFontMap(mFontMap);
  // Settings are read afresh for each drawing, and a non-empty folder argument replaces the
  // setting only until the next drawing is processed.
  mCollect = readCollectSettings(mInfo);
  if (!plotStyleFolder.empty()) mCollect.plotStyleFolder = plotStyleFolder;
  if (!plotterConfigFolder.empty()) mCollect.plotterConfigFolder = plotterConfigFolder;

  CComPtr<ITransmittalFile> record =
      addFileCore(path, kind, nullptr, referencing, unloaded, nullptr, database, &localStatus);
  if (!record || localStatus == kFileAlreadyKnown) {
    if (status != nullptr) *status = localStatus;
    if (file != nullptr) *file = record.Detach();
    return localStatus == kFileAlreadyKnown ? S_OK : E_FAIL;
  }
  LONG found = 0;
  record->GetFound(&found);
  if (found == 0) {
    if (status != nullptr) *status = kFileAdded;
    if (file != nullptr) *file = record.Detach();
    return S_OK;
  }

  DrawingCollectors collectors(*this, record);
  // The font map and the alternate font come from the host and not from the drawing, so they are
  // recorded under each drawing that gets this far.
  if (mCollect.fonts) {
    if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) {
      const WCHAR* fontMap = services->getFontMapFileName();
      if (fontMap != nullptr && fontMap[0] != u'\0') collectors.record(fontMap, 13);
      const WCHAR* alternate = services->getAlternateFontName();
      if (alternate != nullptr && alternate[0] != u'\0') collectors.record(alternate, 7);
    }
  }
  collectors.textStyleFonts(database, false);
  collectors.rasterImages(database);
  collectors.materialTextures(database);
  collectors.webFiles(database);
  collectors.dataLinks(database);
  collectors.underlays(database, kDgnUnderlayKind);
  collectors.underlays(database, kDwfUnderlayKind);
  collectors.underlays(database, kPdfUnderlayKind);
  collectors.plotFiles(database);

  if (mCollect.xrefs) {
    OvDbHostApplicationServices* services = ovdbHostApplicationServices();
    // The host's working database is used as it stands; any other one has its xrefs resolved
    // before the graph is asked for.
    if (services == nullptr || services->workingDatabase() != database) OvDwgDepends::resolveXrefsQuietly(database);
    OvDbXrefGraph graph;
    if (ovdbGetHostDwgXrefGraph(database, graph, false) == Vorn::eOK && graph.numNodes() > 1 &&
        graph.rootNode() != nullptr) {
      walkXrefNode(graph.rootNode(), record);
    }
  }
  if (status != nullptr) *status = kFileAdded;
  if (file != nullptr) *file = record.Detach();
  return S_OK;
}

// Walks the graph depth first, recording each child under the file that references it. addXrefFile
// gives null for a file already known, so a circular chain such as A to B to A stops at the second
// A, and a file shared by two parents is walked once.
void CTransmittalOperation::walkXrefNode(const OvDbXrefGraphNode* node, ITransmittalFile* referencing) {
  LONG referencingUnloaded = 0;
  if (referencing != nullptr) referencing->GetUnloaded(&referencingUnloaded);
  for (int i = 0; i < node->numOut(); ++i) {
    const OvDbXrefGraphNode* child = node->out(i);
    if (child == nullptr) continue;
    std::u16string path;
    if (child->database() != nullptr) {
      const WCHAR* full = ovdbOriginalXrefFullPathFor(child->database());
      if (full != nullptr) path = full;
    }
    OvString stored;
    // The inner braces end the read-open of the block before files are recorded and the walk goes
    // deeper; stored and the two flags carry out what is needed later.
    bool unloadedBlock = false, overlay = false;
    {
      OpenedObject<OvDbBlockTableRecord> block;
      if (!block.openForRead(child->btrId())) continue;
      block->pathName(stored);
      unloadedBlock = block->isUnloaded();
      overlay = block->isFromOverlayReference();
    }
    if (unloadedBlock) {
      if (mCollect.unloadedXrefs && !stored.isEmpty()) {
        mPendingReferences.push_back({stored.kwszPtr(), true, CComPtr<ITransmittalFile>(referencing)});
      }
      continue;
    }
    if (overlay && referencingUnloaded != 0 && !mCollect.nestedOverlays) continue;
    if (path.empty()) path = stored.kwszPtr();
    CComPtr<ITransmittalFile> record = addXrefFile(path, child->database(), overlay, referencing);
    if (!record) continue;
    queueNestedOverlays(path, child->database(), record);
    walkXrefNode(child, record);
  }
}

// Null tells the walk not to go below this child. It does not mean that the file went unrecorded:
// a known file, an xref without a database and a failed collector all give null.
CComPtr<ITransmittalFile> CTransmittalOperation::addXrefFile(const std::u16string& path, OvDbDatabase* database,
                                                             bool overlay, ITransmittalFile* referencing) {
  LONG status = 0;
  FileHolder* holder = nullptr;
  CComPtr<ITransmittalFile> record =
      addFileCore(path, overlay ? 17 : 16, nullptr, referencing, false, &holder, database, &status);
  if (!record || status == kFileAlreadyKnown) return nullptr;
  if (database == nullptr) {
    LONG found = 0;
    record->GetFound(&found);
    if (found != 0 || fileExists(path)) {
      if (holder != nullptr) holder->foundNotLoaded = true;
      crossReferencePaths.push_back(fileNameOf(record));
    }
    return nullptr;
  }
  DrawingCollectors collectors(*this, record);
  struct Step {
    bool (DrawingCollectors::*run)(OvDbDatabase*);
    unsigned message;
  };
  // Each row pairs a collector with the message number shown when it fails. The rows run in order
  // and the first failure ends the list, so a failure in webFiles leaves dataLinks and the fonts
  // below undone, while the record is not taken back.
  const Step steps[] = {{&DrawingCollectors::rasterImages, 1},  {&DrawingCollectors::dgnUnderlays, 137},
                        {&DrawingCollectors::dwfUnderlays, 136}, {&DrawingCollectors::pdfUnderlays, 167},
                        {&DrawingCollectors::materialTextures, 135}, {&DrawingCollectors::webFiles, 142},
                        {&DrawingCollectors::dataLinks, 4}};
  for (const Step& step : steps) {
    if (!(collectors.*step.run)(database)) {
      showCollectorFailure(step.message);
      return nullptr;
    }
  }
  collectors.textStyleFonts(database, true);
  return record;
}

void CTransmittalOperation::queueNestedOverlays(const std::u16string& path, OvDbDatabase* database,
                                                ITransmittalFile* record) {
  if (!mCollect.nestedOverlays || path.empty() || record == nullptr) return;
  if (foundXrefPaths.count(path) != 0) return;
  // Marked before the read, so a path that cannot be read is not tried again.
  foundXrefPaths[path] = path;
  if (database != nullptr && !holdsResolvedXref(database)) return;
  // The file is read apart from the loaded xref to list its own overlay blocks. Their paths are
  // copied into the queue, since reread is gone when the queue is settled.
  std::unique_ptr<OvDbDatabase> reread = readDrawingForProcessing(path);
  if (!reread) return;
  forEachBlock(reread.get(), [&](const OvDbBlockTableRecord* block) {
    if (!block->isFromOverlayReference()) return;
    OvString overlayPath;
    block->pathName(overlayPath);
    mPendingReferences.push_back({overlayPath.kwszPtr(), block->isUnloaded(), CComPtr<ITransmittalFile>(record)});
  });
}

}  // namespace bundler
