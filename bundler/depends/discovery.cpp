// Discovery's driver: the walkers in their fixed order, reading drawing
// files for discovery, and loading a drawing record.
#include "bundler/depends/discovery.h"

#include <algorithm>

#include "bundler/depends/fileimp.h"
#include "bundler/depends/pathkey.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbunderlay.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// The drawings being walked right now, outermost first (lower-case paths).
// A drawing that refers back to one of them (an xref cycle) is read but not
// walked again, so that the walk ends.
std::vector<std::u16string>& walkChain() {
  // One list for the whole process, so loads started from different records see the same chain.
  static std::vector<std::u16string> chain;
  return chain;
}

// Keeps a drawing on the chain for the length of a scope, early returns included. The destructor
// removes whatever is last, so entries must nest strictly; a copy would pop twice, hence the
// deleted copying.
class ChainEntry {
 public:
  explicit ChainEntry(std::u16string key) { walkChain().push_back(std::move(key)); }
  ~ChainEntry() { walkChain().pop_back(); }
  ChainEntry(const ChainEntry&) = delete;
  ChainEntry& operator=(const ChainEntry&) = delete;
};

// Compares exactly, so the key must come from lowerCaseKey like the ones pushed.
bool onWalkChain(const std::u16string& key) {
  return std::find(walkChain().begin(), walkChain().end(), key) != walkChain().end();
}

// The failures after which readDependencyDrawing tries a temporary copy; any other status goes
// straight to the error list.
bool isLockedStatus(Vorn::ErrorStatus status) {
  switch (status) {
    case Vorn::eFileAccessErr:
    case Vorn::eFileSharingViolation:
    case Vorn::eDwgShareDemandLoad:
    case Vorn::eDwgShareReadAccess:
    case Vorn::eDwgShareWriteAccess:
      return true;
    default:
      return false;
  }
}

// Why a drawing file could not be read: missing (2), not a drawing (1) or
// not openable (3).
DwgDepends::ErrorCondition classifyReadFailure(const WCHAR* path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search == INVALID_HANDLE_VALUE) return DwgDepends::kFileNotFound;
  FindClose(search);
  // The file is known to exist by now. Sharing for read only makes this open fail while another
  // process holds the file open for writing.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return DwgDepends::kCannotOpen;
  CloseHandle(file);
  return DwgDepends::kNotADrawing;
}

OvString underlayKey(OvRxClass* definitionClass) { return OvDbUnderlayDefinition::dictionaryKey(definitionClass); }

}  // namespace

WorkingDatabaseRestorer::WorkingDatabaseRestorer() {
  if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) mPrevious = services->workingDatabase();
}

WorkingDatabaseRestorer::~WorkingDatabaseRestorer() { OvDbImpDatabase::toCurrent(mPrevious, true); }

bool collectDependencies(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list, bool isRoot) {
  if (database == nullptr || context == nullptr) return false;
  const DwgDependsSettings settings = context->settings;
  // The walkers' results are ignored, so one that fails does not keep the later ones from running.
  if (settings & kWalkXrefs) collectXrefs(database, context, list);
  if (settings & kWalkRasterImages) collectRasterImages(database, context, list);
  // Dependent text styles are taken in for nested drawings only, not for the root.
  if (settings & kWalkFonts) collectTextStyleFonts(database, context, list, !isRoot);
  if (settings & kWalkPlotFiles) collectPlotFiles(database, context, list);
  if (settings & kWalkMaterialTextures) collectMaterialTextures(database, context, list);
  if (settings & kWalkDgnUnderlays) {
    collectUnderlays(database, underlayKey(OvDbDgnDefinition::desc()).kwszPtr(), kDgnUnderlay, context, list);
  }
  if (settings & kWalkDwfUnderlays) {
    collectUnderlays(database, underlayKey(OvDbDwfDefinition::desc()).kwszPtr(), kDwfUnderlay, context, list);
  }
  if (settings & kWalkPdfUnderlays) {
    collectUnderlays(database, underlayKey(OvDbPdfDefinition::desc()).kwszPtr(), kPdfUnderlay, context, list);
  }
  if (settings & kWalkWebFiles) collectLightWebFiles(database, context, list);
  if (settings & kWalkDataLinks) collectDataLinkFiles(database, context, list);
  return true;
}

bool readDependencyDrawing(const WCHAR* path, FileImp* record, ErrorList& errors, OvDbDatabase*& out,
                           const WCHAR* saveName) {
  // Cleared first, so that every failing return leaves it null; on success the caller receives the
  // database.
  out = nullptr;
  if (path == nullptr) return false;
  auto* database = new OvDbDatabase(false, true);
  const Vorn::ErrorStatus status = database->readDwgFile(path, 0x20, false, nullptr);
  if (status == Vorn::eOK) {
    if (saveName != nullptr) OvDbImpDatabase::updateSaveData(database, saveName, false, false);
    out = database;
    return true;
  }
  delete database;
  if (isLockedStatus(status)) {
    OvDbDatabase* copy = nullptr;
    if (ovdbiOpenDwgInTempFolder(path, copy) == Vorn::eOK && copy != nullptr) {
      const WCHAR* copyName = nullptr;
      copy->getFilename(copyName);
      // The copy's own path has to be taken before updateSaveData below makes the database report
      // another name.
      if (record != nullptr && copyName != nullptr) record->temporaryCopy = copyName;
      OvDbImpDatabase::updateSaveData(copy, saveName != nullptr ? saveName : path, false, false);
      out = copy;
      return true;
    }
  }
  // Reached for failures that are not locks and also when the temporary copy could not be opened.
  appendErrorInfo(errors, ErrorInfo(path, classifyReadFailure(path)));
  return false;
}

bool isDrawingFileName(const FileImp* record) {
  if (record == nullptr) return false;
  const std::u16string extension = extensionOf(record->fileName.c_str());
  return lstrcmpiW(extension.c_str(), u".dwg") == 0 || lstrcmpiW(extension.c_str(), u".dws") == 0 ||
         lstrcmpiW(extension.c_str(), u".dwt") == 0;
}

bool loadDwgFile(DwgFileImp* record) {
  // A record that is no drawing has nothing to load, which counts as success.
  if (record == nullptr || !isDrawingFileName(record)) return true;
  DiscoveryContext* context = record->context;
  bool readHere = false;
  if (record->database == nullptr) {
    // Reading needs the context's error list; a database that is already open gets by without a
    // context but is not walked.
    if (context == nullptr) return false;
    OvDbDatabase* read = nullptr;
    const bool ok =
        record->root && !record->saveName.empty()
            ? readDependencyDrawing(record->saveName.c_str(), record, context->errors, read, record->fileName.c_str())
            : readDependencyDrawing(record->fileName.c_str(), record, context->errors, read);
    if (!ok) return false;
    record->takeDatabase(read);
    readHere = true;
  }
  if (context == nullptr) return true;

  if (!record->root) {
    const std::u16string key = lowerCaseKey(record->fileName);
    // If A refers to B and B back to A, the chain holds A and B when the second record of A gets
    // here: it keeps its database but is not walked.
    if (!context->walkNested || onWalkChain(key)) return true;
    ChainEntry entry(key);
    collectDependencies(record->database, context, record->dependents, false);
    return true;
  }

  // Has to be constructed before toCurrent, or it would remember the new database instead of the
  // previous one.
  WorkingDatabaseRestorer restorer;
  OvDbImpDatabase::toCurrent(record->database, true);
  // Only a database read by this call gets its xrefs resolved; one that was already open is left
  // as it is.
  if (readHere) resolveXrefsQuietly(record->database);
  // Set before the walk because addDependencyFile resolves names against this database.
  context->rootDatabase = record->database;
  ChainEntry entry(lowerCaseKey(record->fileName));
  collectDependencies(record->database, context, record->dependents, true);
  return true;
}

}  // namespace OvDwgDepends
