// The rewriting steps of a repath run. Each reference is matched to a child
// record by the key discovery gave its source ("holder:file part" for
// xrefs, "handle:file part" for images, underlays and data links,
// "handle:index:file part" for data-extraction sources) and takes the
// child's new path, relative to the drawing's new path on request.
#include "bundler/datalinks/datalinksources.h"
#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/repathjob/repathjob.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "host/dbxref.h"
#include "host/dbzombie.h"
#include "host/ovismobj.h"
#include "host/ovstring.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// The child a key names, or null.
DwgRepathFile* childFor(const RepathChildMap& children, const std::u16string& key) {
  auto found = children.find(key);
  return found != children.end() ? found->second : nullptr;
}

// The path a reference to the child gets: the child's new path, made
// relative from the drawing's new path when asked (both taken as files; an
// absolute path stays when no relative form exists or it does not fit).
std::u16string newReferencePath(const DwgRepathFile* record, const DwgRepathFile* child, const DwgRepathImp& job) {
  std::u16string path = child->filename();
  if ((job.options & kRelativeReferencePaths) == 0 || PathIsRelativeW(path.c_str())) return path;
  WCHAR relative[MAX_PATH] = {};
  if (PathRelativePathToW(relative, record->filename(), 0, path.c_str(), 0)) path = relative;
  return path;
}

// Writes through an upgrade of the open object to write and back; a failed
// upgrade leaves the reference as it is. True when the write worked.
template <class Object, class Write>
bool writeUpgraded(Object* object, Write write) {
  if (object->upgradeOpen() != Vorn::eOK) return false;
  const bool written = write(object) == Vorn::eOK;
  object->downgradeOpen();
  return written;
}

// Looks the key up: a miss is reported with the name; otherwise the new
// path is written when it differs (case-sensitive) from the name.
template <class Object, class Write>
void repathObject(Object* object, const std::u16string& key, const std::u16string& name, const DwgRepathFile* record,
                  const RepathChildMap& children, DwgRepathImp& job, bool& modified, Write write) {
  const DwgRepathFile* child = childFor(children, key);
  if (child == nullptr) {
    appendErrorInfo(job.errors, ErrorInfo(name, DwgDepends::kFileNotFound));
    return;
  }
  const std::u16string newPath = newReferencePath(record, child, job);
  if (newPath == name) return;
  if (writeUpgraded(object, [&](Object* opened) { return write(opened, newPath); })) modified = true;
}

// The data-link adapters join the path they get, as a folder, with the
// source's file name in the relative form (a relative path) and, for
// data-extraction links, in the absolute form. Given the new file path
// there they would name a file inside a "folder" that is the file itself;
// so they get its folder, when the file keeps its name.
std::u16string adapterPath(const std::u16string& newPath, const std::u16string& current, int pathForm,
                           bool extraction) {
  const bool joinsName = (pathForm == kRelativePath && PathIsRelativeW(newPath.c_str())) ||
                         (extraction && pathForm == kAbsolutePath);
  if (!joinsName || lstrcmpiW(fileNamePart(newPath).c_str(), fileNamePart(current).c_str()) != 0) return newPath;
  WCHAR folder[MAX_PATH] = {};
  if (newPath.size() >= MAX_PATH) return newPath;
  newPath.copy(folder, newPath.size());
  PathRemoveFileSpecW(folder);
  return folder;
}

}  // namespace

void repathXrefs(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified) {
  OvDbDatabase* database = record->repathImp()->database;
  OvDbBlockTable* rawTable = nullptr;
  if (database->getBlockTable(rawTable, OvDb::kForWrite) != Vorn::eOK || rawTable == nullptr) return;
  OpenedObject<OvDbBlockTable> table(rawTable);
  const std::u16string holder = record->sourceDwgFile() != nullptr ? record->sourceDwgFile()->filename() : u"";
  forEachRecord<OvDbBlockTableRecord>(table.get(), [&](OvDbBlockTableRecord* block) {
    if (!block->isFromExternalReference()) return;
    std::u16string current;
    if (const OvDbDatabase* xref = block->xrefDatabase()) {
      const WCHAR* full = ovdbOriginalXrefFullPathFor(xref);
      if (full != nullptr) current = full;
    }
    if (current.empty()) {
      OvString stored;
      if (block->pathName(stored) == Vorn::eOK) current = stored.kwszPtr();
    }
    const std::u16string filePart = fileNamePart(current);
    if (filePart.empty()) return;
    // A block no child stands for keeps its path, unreported.
    const DwgRepathFile* child = childFor(children, holder + u":" + filePart);
    if (child == nullptr) return;
    const std::u16string newPath = newReferencePath(record, child, job);
    if (lstrcmpiW(newPath.c_str(), current.c_str()) == 0) return;
    if (writeUpgraded(block, [&](OvDbBlockTableRecord* opened) { return opened->setPathName(newPath.c_str()); })) {
      modified = true;
    }
  });
}

void repathImages(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified) {
  const OvDbObjectId dictionaryId = OvDbRasterImageDef::imageDictionary(record->repathImp()->database);
  if (dictionaryId.isNull()) return;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    if (OvDbZombieObject::cast(entry) != nullptr) return;
    OvDbRasterImageDef* image = OvDbRasterImageDef::cast(entry);
    if (image == nullptr) return;
    const std::u16string name = imageFileName(image);
    if (fileNamePart(name).empty()) return;
    repathObject(image, objectCustomData(image, name), name, record, children, job, modified,
                 [](OvDbRasterImageDef* opened, const std::u16string& path) {
                   return repathImageDef(opened, path.c_str());
                 });
  });
}

void repathUnderlays(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job,
                     const WCHAR* dictionaryKey, bool& modified) {
  forEachUnderlayDefinition(record->repathImp()->database, dictionaryKey,
                            [&](OvDbUnderlayDefinition* definition, const std::u16string& name) {
                              if (fileNamePart(name).empty()) return;
                              repathObject(definition, objectCustomData(definition, name), name, record, children, job,
                                           modified, [](OvDbUnderlayDefinition* opened, const std::u16string& path) {
                                             return opened->setSourceFileName(path.c_str());
                                           });
                            });
}

void repathDataLinks(DwgRepathFile* record, const RepathChildMap& children, DwgRepathImp& job, bool& modified) {
  const DwgRepathOption options = job.options;
  const int pathForm = (options & kDataLinkPathAsGiven)        ? kPathAsGiven
                       : (options & kDataLinkAbsolutePath)     ? kAbsolutePath
                       : (options & kRelativeReferencePaths)   ? kRelativePath
                                                               : kNoPath;
  forEachDataLinkSource(record->repathImp()->database, [&](OvDbDataLink* link, const std::u16string& adapterId,
                                                           const SourceFileList& files) {
    const bool extraction = adapterId == kDataExtractionAdapterId;
    auto repathSource = [&](const std::u16string& key, const std::u16string& current) {
      repathObject(link, key, current, record, children, job, modified,
                   [&](OvDbDataLink* opened, const std::u16string& path) {
                     const std::u16string given = adapterPath(path, current, pathForm, extraction);
                     return static_cast<Vorn::ErrorStatus>(
                         repathDataLinkSource(adapterId.c_str(), opened, given.c_str(), pathForm));
                   });
    };
    if (!extraction) {
      repathSource(objectCustomData(link, files.front()), files.front());
      return;
    }
    for (size_t index = 0; index < files.size(); ++index) {
      if (lstrcmpiW(PathFindExtensionW(files[index].c_str()), u".dxe") != 0) continue;
      repathSource(dataExtractionCustomData(link, index, files[index]), files[index]);
    }
  });
}

}  // namespace OvDwgDepends
