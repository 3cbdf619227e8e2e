/*
 * Rewrites the paths a packaged drawing stores for its xrefs, images, underlays and data links so
 * that they fit the package. Each pass walks one kind of object, reads the stored path and asks
 * packagedReferencePath for the new one. storeWhenDiffers then writes it if needed and reports
 * through the changed flag. The objects are opened for read and upgraded just for a real change,
 * so a drawing that already fits stays untouched.
 */
#include "bundler/repath/referencerepath.h"

#include <vector>

#include "bundler/datalinks/datalinksources.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/repath/targetfolders.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "host/dbxref.h"
#include "host/ovdb.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace bundler {

using OvDwgDepends::forEachEntry;
using OvDwgDepends::forEachRecord;
using OvDwgDepends::OpenedObject;

namespace {

// Well above the 260 characters that the shell path functions may write to their output buffers.
constexpr size_t kPathBuffer = 1024;

// Resolves "." and ".." components; a path the shell function rejects is returned as it came.
std::u16string canonical(const std::u16string& path) {
  std::u16string out(kPathBuffer, u'\0');
  if (!PathCanonicalizeW(out.data(), path.c_str())) return path;
  // The buffer is full of zeros after the text, so it is cut to the real length before it is
  // compared or joined.
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

std::u16string combined(const std::u16string& folder, const std::u16string& name) {
  std::u16string out(kPathBuffer, u'\0');
  // When the shell function fails, a plain join still gives a path to look up.
  if (PathCombineW(out.data(), folder.c_str(), name.c_str()) == nullptr) return folder + u"\\" + name;
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// The text is padded to a buffer because the shell function shortens it in place: "T:\p\a.dwg"
// becomes "T:\p".
std::u16string folderOf(const std::u16string& path) {
  std::u16string out = path;
  out.resize(kPathBuffer, u'\0');
  PathRemoveFileSpecW(out.data());
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// Ignores case, so a path that differs in case alone is not rewritten.
bool sameText(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// Stores the new path of an open reference object when it differs from the
// stored one; the object is upgraded to write for it.
template <class Object, class Store>
void storeWhenDiffers(Object* object, const std::u16string& stored, const std::optional<std::u16string>& newPath,
                      bool& changed, Store store) {
  // No new path means that the reference keeps what it stores.
  if (!newPath || sameText(*newPath, stored)) return;
  if (object->upgradeOpen() != Vorn::eOK) return;
  // The flag is set but never cleared, so one flag can collect the outcome of several passes.
  if (store(object, *newPath) == Vorn::eOK) changed = true;
}

}  // namespace

// Returns no value when the reference must stay as stored, otherwise a bare file name or a path
// relative to the drawing's package folder. The flat argument forces the bare name even when
// folder structure is kept.
std::optional<std::u16string> packagedReferencePath(const RepathContext& context, const std::u16string& stored,
                                                    bool repathExcluded, bool flat) {
  std::u16string path = stored;
  // A relative reference is meant from the source drawing's folder, and records are looked up by
  // full path: "..\x\b.dwg" in T:\p\a.dwg becomes T:\x\b.dwg.
  if (PathIsRelativeW(path.c_str())) path = canonical(combined(folderOf(context.drawingName), path));
  const std::optional<PackagedFile> record = context.findFile ? context.findFile(path) : std::nullopt;
  // A file known but left out of the package keeps its stored path unless the caller wants
  // excluded files repathed as well.
  if (record && !record->included && !repathExcluded) return std::nullopt;
  const std::u16string fileName = PathFindFileNameW(path.c_str());
  // Without a record there is no target folder to point to, so the name alone is used.
  if (!context.keepFolderStructure || flat || !record) return fileName;
  // The start is the folder the drawing will have in the package, not its source folder, since the
  // reference is read from there later.
  const std::u16string from = packageFolderOf(context.destinationFolder, context.drawingTargetPath);
  const std::u16string to = packageFolderOf(context.destinationFolder, record->targetPath);
  std::u16string relative(kPathBuffer, u'\0');
  // Both ends are marked as directories so that the last component of each counts as a folder.
  // From T:\pkg to T:\pkg\sub this gives ".\sub", and "b.dwg" is added after it. It fails when the
  // two share no common start, as on different drives.
  if (!PathRelativePathToW(relative.data(), from.c_str(), FILE_ATTRIBUTE_DIRECTORY, to.c_str(),
                           FILE_ATTRIBUTE_DIRECTORY)) {
    return fileName;
  }
  relative.resize(std::char_traits<char16_t>::length(relative.c_str()));
  return relative + u"\\" + fileName;
}

// Takes the fullest path known for each xref block: that of its loaded database, else one found
// earlier by drawing processing, else the stored text.
void rewriteXrefPaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed) {
  if (database == nullptr) return;
  OvDbBlockTable* rawTable = nullptr;
  if (database->getBlockTable(rawTable, OvDb::kForRead) != Vorn::eOK || rawTable == nullptr) return;
  OpenedObject<OvDbBlockTable> table(rawTable);
  forEachRecord<OvDbBlockTableRecord>(table.get(), [&](OvDbBlockTableRecord* block) {
    if (!block->isFromExternalReference()) return;
    const WCHAR* storedName = nullptr;
    if (block->pathName(storedName) != Vorn::eOK || storedName == nullptr) return;
    const std::u16string stored = storedName;
    const OvDbDatabase* xref = block->xrefDatabase();
    std::u16string path = stored;
    bool flat = false;
    if (xref != nullptr) {
      // The loaded file may lie elsewhere than the stored path says, and the record to match is
      // that of the loaded file.
      const WCHAR* full = ovdbOriginalXrefFullPathFor(xref);
      if (full != nullptr && full[0] != u'\0') path = full;
    } else {
      if (context.foundPath) {
        if (std::optional<std::u16string> found = context.foundPath(stored)) path = *found;
      }
      // With unloaded xrefs left out, an xref without a database gets its bare name even when
      // folders are kept.
      flat = context.keepFolderStructure && !context.includeUnloadedXrefs;
    }
    // The comparison uses the stored text, not the resolved path, since it is the stored text that
    // would be replaced.
    storeWhenDiffers(block, stored, packagedReferencePath(context, path, repathExcluded, flat), changed,
                     [](OvDbBlockTableRecord* record, const std::u16string& value) {
                       return record->setPathName(value.c_str());
                     });
  });
}

// Image paths are looked up exactly as stored, with no loaded file to consult; a drawing without
// an image dictionary has nothing to do.
void rewriteImagePaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed) {
  const OvDbObjectId dictionaryId = OvDbRasterImageDef::imageDictionary(database);
  if (dictionaryId.isNull()) return;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    OvDbRasterImageDef* image = OvDbRasterImageDef::cast(entry);
    if (image == nullptr) return;
    const std::u16string stored = image->sourceFileName();
    storeWhenDiffers(image, stored, packagedReferencePath(context, stored, repathExcluded), changed,
                     [](OvDbRasterImageDef* definition, const std::u16string& value) {
                       return definition->setSourceFileName(value.c_str());
                     });
  });
}

// The definition class selects the dictionary, so the caller runs this once for each underlay
// type. An empty key or a missing dictionary ends the pass without a change.
void rewriteUnderlayPaths(OvDbDatabase* database, const OvRxClass* definitionClass, const RepathContext& context,
                          bool repathExcluded, bool& changed) {
  if (database == nullptr) return;
  const OvString key = OvDbUnderlayDefinition::dictionaryKey(definitionClass);
  if (key.isEmpty()) return;
  OvDbObjectId dictionaryId;
  {
    // The inner block ends the hold on the named objects dictionary before the underlay dictionary
    // is opened.
    OvDbDictionary* rawNamed = nullptr;
    if (database->getNamedObjectsDictionary(rawNamed, OvDb::kForRead) != Vorn::eOK || rawNamed == nullptr) return;
    OpenedObject<OvDbDictionary> named(rawNamed);
    if (named->getAt(key.kwszPtr(), dictionaryId) != Vorn::eOK) return;
  }
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    OvDbUnderlayDefinition* definition = OvDbUnderlayDefinition::cast(entry);
    if (definition == nullptr) return;
    const std::u16string stored = definition->getSourceFileName();
    storeWhenDiffers(definition, stored, packagedReferencePath(context, stored, repathExcluded), changed,
                     [](OvDbUnderlayDefinition* underlay, const std::u16string& value) {
                       return underlay->setSourceFileName(value.c_str());
                     });
  });
}

// Data links come as a list of ids from their manager; a link that cannot be opened or does not
// qualify is skipped, and the rest are still handled.
void rewriteDataLinkPaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed) {
  if (database == nullptr) return;
  OvDbDataLinkManager* manager = database->getDataLinkManager();
  if (manager == nullptr) return;
  OvDbObjectIdArray links;
  if (manager->getDataLink(links) == 0) return;
  for (int i = 0; i < links.length(); ++i) {
    OpenedObject<OvDbDataLink> link;
    if (!link.openForRead(links[i])) continue;
    // Links without this option bit, and those without targets below, keep their paths.
    if ((link->option() & 0x1) == 0) continue;
    OvDbObjectIdArray targets;
    if (link->getTargets(targets) < 1) continue;
    const std::u16string adapterId = link->dataAdapterId();
    OvDwgDepends::SourceFileList files;
    OvDwgDepends::getDataLinkSourceFiles(adapterId.c_str(), link.get(), files);
    if (files.empty()) continue;
    // Only the first source file decides the new path. The reference stays valid because the list
    // lives until the end of this turn of the loop.
    const std::u16string& stored = files.front();
    const bool extraction = adapterId == OvDwgDepends::kDataExtractionAdapterId;
    // An extraction link is repathed only when its first source is a .dxe file, in either case of
    // letters.
    if (extraction && lstrcmpiW(PathFindExtensionW(stored.c_str()), u".dxe") != 0) continue;
    // Extraction links are stored as relative paths in any layout, other links only when folder
    // structure is kept.
    const OvDb::PathOption option =
        extraction || context.keepFolderStructure ? OvDb::kRelativePath : OvDb::kAbsolutePath;
    storeWhenDiffers(link.get(), stored, packagedReferencePath(context, stored, repathExcluded), changed,
                     [&](OvDbDataLink* object, const std::u16string& value) {
                       // The call needs a place for the path it stores, but the pass goes by its
                       // status alone.
                       OvString storedPath;
                       return object->repathSourceFiles(value.c_str(), option, storedPath);
                     });
  }
}

}  // namespace bundler
