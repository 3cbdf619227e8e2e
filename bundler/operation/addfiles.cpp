// The add slots of the operation, the resolution of a referenced name by
// its kind (addFileCore) and the creation of file records.
#include <memory>

#include "bundler/fonts/fontmap.h"
#include "bundler/module/resourcelib.h"
#include "bundler/objects/comvalues.h"
#include "bundler/objects/transmittalfile.h"
#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/objects/transmittalinfo.h"
#include "bundler/operation/collectors.h"
#include "bundler/operation/resourceoverride.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/operation/versiontext.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/paths/packagelayout.h"
#include "bundler/paths/pathtext.h"
#include "com/oleauto.h"
#include "host/appservices.h"
#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dbdwgfiler.h"
#include "host/dbsecurity.h"
#include "host/ovutfilestatus.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"
#include "win/userui.h"

namespace bundler {

namespace {

// String resource shown by createFileRecord when no target folder can be given to a name; the name
// is formatted into it.
constexpr unsigned kRefusedNameString = 3;

// True for the kinds found through the host's file search.
bool searchedByHost(int kind) {
  // The kinds left out are handled by addFileCore itself: 3 and 7 as fonts, 11 and 12 in the plot
  // folders, 14, 15, 18 and 25 as given paths. A kind in none of these groups is not added.
  switch (kind) {
    case 0: case 1: case 2: case 13: case 16: case 17: case 20: case 21: case 22: case 23: case 24: case 26: case 27:
      return true;
    default:
      return false;
  }
}

bool hostFindFile(const std::u16string& name, std::u16string& found) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr || name.empty()) return false;
  // The array starts zeroed and the size passed to findFile is its length in characters. On
  // failure the caller's text is left untouched.
  WCHAR buffer[1024] = {};
  if (services->findFile(buffer, 1024, name.c_str(), nullptr, OvDbHostApplicationServices::kDefault) != Vorn::eOK) {
    return false;
  }
  found = buffer;
  return true;
}

// The text behind the last dot of the name's file-name part ("" when none).
std::u16string extensionOfName(const std::u16string& name) {
  const size_t part = name.find_last_of(u"\\/:");
  const size_t dot = name.rfind(u'.');
  // A dot in a folder name does not count: "a.b\txt" has no extension, while "a.b\txt.shx" gives
  // "shx".
  if (dot == std::u16string::npos || (part != std::u16string::npos && dot < part)) return u"";
  return name.substr(dot + 1);
}

std::u16string withExtension(const std::u16string& name, const std::u16string& extension) {
  const size_t part = name.find_last_of(u"\\/:");
  const size_t dot = name.rfind(u'.');
  // Uses the same dot rule as extensionOfName: "txt" with "shx" becomes "txt.shx", and "txt.ttf"
  // becomes "txt.shx".
  if (dot == std::u16string::npos || (part != std::u16string::npos && dot < part)) return name + u"." + extension;
  return name.substr(0, dot + 1) + extension;
}

std::u16string folderOf(const std::u16string& path) {
  std::u16string folder;
  OvDwgDepends::folderOfPath(path.c_str(), &folder);
  return folder;
}

// The file in the folder, when it exists there.
bool inFolder(const std::u16string& folder, const std::u16string& name, std::u16string& found) {
  // An unset folder is a plain miss, which lets the caller go on to its next folder.
  if (folder.empty()) return false;
  std::u16string candidate;
  OvDwgDepends::composePathInFolder(name.c_str(), folder.c_str(), candidate);
  if (!fileExists(candidate)) return false;
  found = candidate;
  return true;
}

}  // namespace

// Returns the path of the font file, or an empty text when none is found. The kind goes in as 3 or
// 7 and is changed on success only, so the caller can rely on it after a miss.
std::u16string CTransmittalOperation::searchFontFile(const std::u16string& requested, int& kind) {
  std::u16string name = requested;
  // The font map is applied before the extension is looked at, since the substitute may have one
  // where the requested name had none.
  OvDwgDepends::substituteFont(mFontMap, name);
  const int base = kind == 7 ? 8 : 4;
  std::vector<std::u16string> candidates;
  if (!extensionOfName(name).empty()) {
    candidates.push_back(name);
  } else {
    // The order decides: when both files exist, the .shx one is taken.
    candidates.push_back(name + u".shx");
    candidates.push_back(name + u".ttf");
  }
  for (const std::u16string& candidate : candidates) {
    std::u16string found;
    const OvDwgDepends::FontSearchResult result = OvDwgDepends::findFontFile(candidate.c_str(), found);
    if (result != OvDwgDepends::kFontNotFound) {
      // Turns the search result into a more exact kind. A result of 1 gives 4 for a request of
      // kind 3 and 8 for kind 7; a result of 2 gives 5 and 9.
      kind = base + static_cast<int>(result) - 1;
      return found;
    }
  }
  return {};
}

// Finds the file behind a reference, has createFileRecord make or reuse its record, and files it
// in filesByName. A file that cannot be found still gets a record, marked as not found. Null means
// that nothing was added; holder and status are optional.
CComPtr<ITransmittalFile> CTransmittalOperation::addFileCore(const std::u16string& requested, int kind,
                                                             const WCHAR* description, ITransmittalFile* referencing,
                                                             bool unloaded, FileHolder** holder,
                                                             OvDbDatabase* database, LONG* status) {
  if (holder != nullptr) *holder = nullptr;
  std::u16string name = requested;
  OvDwgDepends::normalizeSeparators(name);
  if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) {
    WCHAR url[1024] = {};
    // Web addresses and remote files are skipped before any search, so they get no record.
    if (services->isURL(name.c_str()) || services->isRemoteFile(name.c_str(), url, 1024)) {
      if (status != nullptr) *status = kFileSkipped;
      return nullptr;
    }
  }

  std::u16string found;
  bool notFound = false;
  // A font search may refine the kind, so the record's kind is kept apart from the requested one.
  int recordKind = kind;
  if (searchedByHost(kind)) {
    notFound = !hostFindFile(name, found);
  } else if (kind == 3 || kind == 7) {
    found = searchFontFile(name, recordKind);
    if (found.empty()) {
      // Recorded under its name with the extension "(shx,ttf)", not found.
      found = withExtension(name, u"(shx,ttf)");
      notFound = true;
      recordKind = kind;
    }
  } else if (kind == 11 || kind == 12) {
    const std::u16string& folder = kind == 11 ? mCollect.plotterConfigFolder : mCollect.plotStyleFolder;
    // The configured folder comes first, then the folder of the drawing being added.
    // mCurrentTopPath must therefore be set before references are collected.
    notFound = !inFolder(folder, name, found) && !inFolder(folderOf(mCurrentTopPath), name, found);
  } else if (kind == 14 || kind == 15 || kind == 18 || kind == 25) {
    found = name;
    notFound = !fileExists(name);
  } else {
    return nullptr;
  }
  // A miss in the host search or the plot folders leaves no path, so the record takes the name as
  // it was referenced.
  if (notFound && found.empty()) found = name;

  CComPtr<ITransmittalFile> file =
      createFileRecord(found, recordKind, description, notFound, unloaded, referencing, database, status);
  if (!file) return nullptr;
  CComBSTR recordName;
  file->GetFileName(&recordName);
  // Keyed by the record's own name, because createFileRecord trims the text and may return a
  // record made earlier. An entry that already exists keeps its file.
  std::unique_ptr<FileHolder>& entry = filesByName[textOf(recordName)];
  if (!entry) {
    entry = std::make_unique<FileHolder>();
    entry->file = file;
  }
  // The map keeps ownership; the caller gets a borrowed pointer and must not delete it.
  if (holder != nullptr) *holder = entry.get();
  return file;
}

// Makes the record for a resolved name, fills it and puts it into the graph under the referencing
// file. A name already known gets another link instead of a second record. The failure exits that
// follow the creation come before AddFileRecord, so a half-filled record does not reach the graph.
CComPtr<ITransmittalFile> CTransmittalOperation::createFileRecord(const std::u16string& resolved, int kind,
                                                                  const WCHAR* description, bool notFound,
                                                                  bool unloaded, ITransmittalFile* referencing,
                                                                  OvDbDatabase* database, LONG* status) {
  std::u16string name = resolved;
  OvDwgDepends::trimWhitespace(name);
  if (name.empty()) {
    if (status != nullptr) *status = kFileNotAdded;
    return nullptr;
  }
  std::u16string target;
  // Runs before the lookup of known files, and its result is stored in the new record further
  // down. A refusal shows a message box, which blocks until the user closes it.
  if (!OvDwgDepends::targetSubFolder(mInfo, name, kind, referencing, target)) {
    // Lives to the end of this block, so it spans both the loading of the string and the message
    // box.
    CTemporaryResourceOverride resources;
    const std::u16string format = OvDwgDepends::loadBundlerString(kRefusedNameString);
    const std::u16string text = OvDwgDepends::formatText(format.c_str(), name.c_str());
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
    if (status != nullptr) *status = kFileNotAdded;
    return nullptr;
  }
  if (CComPtr<ITransmittalFile> existing = findFileByName(name)) {
    linkUnder(existing, referencing);
    if (status != nullptr) *status = kFileAlreadyKnown;
    // The latest reference decides the unloaded mark. Kind, description and found state stay as
    // the first add set them, and notifyAddFile is not called again.
    existing->SetUnloaded(unloaded ? 1 : 0);
    return existing;
  }

  // A borrowed pointer to the same object that the smart pointer below owns; it gives access to
  // fields that the interface does not offer.
  CTransmittalFile* record = nullptr;
  CComPtr<ITransmittalFile> file = newFileRecord(&record);
  if (!file) return nullptr;
  record->name = name;
  record->kind = kind;
  if (database != nullptr) record->automationDatabase = automationDatabaseOf(database);
  if (isDrawingKind(kind)) {
    record->noDatabase = database == nullptr ? 1 : 0;
    record->checked = OvDwgDepends::isFlaggedByCheckComponent(name) ? 1 : 0;
    if (database != nullptr) {
      // The parameters are a copy made for the caller, so they must be handed back through
      // disposeSecurityParams.
      if (OvSecurityParams* security = database->cloneSecurityParams()) {
        record->encrypted = (security->ulFlags & 1u) != 0 ? 1 : 0;
        OvDbDatabase::disposeSecurityParams(security);
      }
    }
  }
  if (!notFound && database != nullptr) {
    if (OvDbDwgFiler* filer = database->inputFiler()) {
      OvDb::OvDbDwgVersion version{};
      OvDb::MaintenanceReleaseVersion maintenance{};
      // The state is asked for from version 20 with maintenance 6 onwards: 20 with 5 is passed
      // over, 20 with 6 and 21 with 0 are not. Outside that range ipaState keeps its initial
      // value, which differs from the -1 for a negative answer only if the record starts with
      // something else.
      if (filer->dwgVersion(version, maintenance) == Vorn::eOK &&
          (static_cast<int>(version) > 20 || (static_cast<int>(version) == 20 && static_cast<int>(maintenance) >= 6))) {
        record->ipaState = ovdbIsIPA(database) ? 1 : -1;
      }
    }
    record->emrMark = database->isEMR() ? 1 : 0;
    record->version = static_cast<LONG>(database->originalFileVersion());
    record->maintenanceVersion = static_cast<LONG>(database->originalFileMaintenanceVersion());
  }
  // Null and empty differ: an empty description is stored as given, while null lets a drawing get
  // its version text.
  if (description != nullptr) {
    record->description = description;
  } else if (isDrawingKind(kind)) {
    record->description = dwgVersionText(name);
  }
  record->found = notFound ? 0 : 1;
  if (!notFound) {
    OvUtFileStatus fileStatus;
    // A modification time that does not convert fails the add.
    if (OvUt::GetFileStatus(name.c_str(), fileStatus) &&
        FAILED(record->setFileStatus(fileStatus.size, fileStatus.modificationTime, fileStatus.attribute))) {
      if (status != nullptr) *status = kFileNotAdded;
      return nullptr;
    }
  }
  record->targetPath = target;

  // The graph's own status stays local; the caller is told kFileAdded.
  LONG linkStatus = 0;
  mGraph->AddFileRecord(file, referencing, record, &linkStatus);
  file->SetUnloaded(unloaded ? 1 : 0);
  if (status != nullptr) *status = kFileAdded;
  // Comes last, when the record is filled and linked into the graph.
  notifyAddFile(file);
  return file;
}

void CTransmittalOperation::linkUnder(ITransmittalFile* file, ITransmittalFile* referencing) {
  CTransmittalFile* record = CTransmittalFile::fromInterface(file);
  CComPtr<ITransmittalFilesGraphPrivate> graph;
  if (record == nullptr || FAILED(mGraph->QueryInterface(ITransmittalFilesGraphPrivate::iid(),
                                                          reinterpret_cast<void**>(&graph)))) {
    return;
  }
  CComPtr<ITransmittalFile> parent(referencing);
  // A file without a referencing file hangs under the root of the graph.
  if (!parent) mGraph->GetRoot(&parent);
  LONG status = 0;
  // Takes the existing node of the record, so one file can stand under several parents. The link
  // status is not passed on.
  graph->LinkFile(record->node(), parent, &status);
}

// --- Slots.

HRESULT CTransmittalOperation::collectModeAdd(const std::u16string& path, int kind, ITransmittalFile** file,
                                              LONG* status) {
  // E_NOTIMPL is the signal for the slots that collect mode is off and the normal add must run; it
  // does not reach their callers from here.
  if (!mCollectMode) return E_NOTIMPL;
  // In collect mode the path and kind are noted, with no file search and no graph entry.
  mCollected.push_back({path, kind});
  if (file != nullptr) {
    *file = nullptr;
    CTransmittalFile* record = nullptr;
    // The caller still gets a file object, but a detached one that carries just the path and kind
    // 14, even when kind 0 was noted in the list.
    CComPtr<ITransmittalFile> added = newFileRecord(&record);
    if (added) {
      record->name = path;
      record->kind = 14;
      *file = added.Detach();
    }
  }
  if (status != nullptr) *status = kFileAdded;
  return S_OK;
}

HRESULT CTransmittalOperation::AddFile(BSTR path, ITransmittalFile* parent, LONG kindFlag, ITransmittalFile** file,
                                       LONG* status) {
  const HRESULT collected = collectModeAdd(textOf(path), 14, file, status);
  if (collected != E_NOTIMPL) return collected;
  return AddFileWithDescription(path, nullptr, parent, kindFlag, file, status);
}

HRESULT CTransmittalOperation::AddDrawing(BSTR path, ITransmittalFile** file, LONG* status) {
  const HRESULT collected = collectModeAdd(textOf(path), 0, file, status);
  if (collected != E_NOTIMPL) return collected;
  if (file != nullptr) *file = nullptr;
  // The slots are called through COM, which exceptions must not cross, so they become E_FAIL.
  try {
    // Set before the add starts, because addFileCore searches this drawing's folder for files of
    // kinds 11 and 12.
    mCurrentTopPath = textOf(path);
    return addDrawingImpl(mCurrentTopPath, u"", u"", nullptr, false, file, status, nullptr, 0, false);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CTransmittalOperation::AddDrawingWithFolders(BSTR path, BSTR plotStyleFolder, BSTR plotterConfigFolder) {
  try {
    mCurrentTopPath = textOf(path);
    // File and status are taken locally because this slot has no out parameters for them; the
    // caller sees the HRESULT alone.
    CComPtr<ITransmittalFile> file;
    LONG status = 0;
    return addDrawingImpl(mCurrentTopPath, textOf(plotStyleFolder), textOf(plotterConfigFolder), nullptr, false,
                          &file, &status, nullptr, 0, false);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CTransmittalOperation::AddFileWithDescription(BSTR path, BSTR description, ITransmittalFile* parent,
                                                      LONG kindFlag, ITransmittalFile** file, LONG* status) {
  if (file != nullptr) *file = nullptr;
  try {
    const std::u16string name = textOf(path);
    const size_t length = name.size();
    auto endsWith = [&](const WCHAR* extension) {
      // The comparison ignores case and needs at least one character before the extension, so the
      // bare name ".dgn" does not match.
      return length > 4 && lstrcmpiW(name.c_str() + length - 4, extension) == 0;
    };
    // The extension outranks kindFlag: "site.dgn" is kind 20 whatever the flag, while "notes.txt"
    // is 14 with a nonzero flag and 15 with 0. Kinds 20 and 26 go through the host's search; 14
    // and 15 are taken as given paths.
    const int kind = endsWith(u".DGN") ? 20 : endsWith(u".DWS") ? 26 : kindFlag != 0 ? 14 : 15;
    const std::u16string text = textOf(description);
    CComPtr<ITransmittalFile> added =
        addFileCore(name, kind, description != nullptr ? text.c_str() : nullptr, parent, false, nullptr, nullptr, status);
    LONG found = 0;
    // References are followed only for a DGN file that was found. The name is read back from the
    // record, since the search may have turned the given text into another path.
    if (kind == 20 && added && SUCCEEDED(added->GetFound(&found)) && found != 0) {
      CComBSTR addedName;
      added->GetFileName(&addedName);
      DrawingCollectors(*this, added).dgnReferences(textOf(addedName), false);
    }
    // S_OK is returned even when no record came back, so callers must look at the file pointer or
    // the status.
    if (file != nullptr) *file = added.Detach();
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CTransmittalOperation::addDatabaseDrawing(OvDbDatabase* database) {
  const WCHAR* fileName = nullptr;
  // The path serves as the top path and as the lookup key below, so a database without a file name
  // cannot be added. The database pointer itself must not be null.
  if (database->getFilename(fileName) != Vorn::eOK || fileName == nullptr || fileName[0] == u'\0') {
    return E_INVALIDARG;
  }
  try {
    mCurrentTopPath = fileName;
    CComPtr<ITransmittalFile> file;
    LONG status = 0;
    const HRESULT result = addDrawingImpl(mCurrentTopPath, u"", u"", nullptr, false, &file, &status, database, 0, false);
    if (FAILED(result)) return result;
    // The add is expected to have left an entry under this path; without one there is nowhere to
    // attach the database, and the call fails although the add itself succeeded.
    auto holder = filesByName.find(mCurrentTopPath);
    if (holder == filesByName.end() || !holder->second->file) return E_FAIL;
    holder->second->database = database;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace bundler
