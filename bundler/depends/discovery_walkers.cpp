// The walkers of everything but external references: raster images, fonts,
// plot files, material textures, underlays with DGN references, photometric
// web files and data-link sources.
#include <algorithm>
#include <list>
#include <memory>

#include "bundler/datalinks/datalinksources.h"
#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/depends/fileimp.h"
#include "bundler/depends/pathkey.h"
#include "bundler/depends/resolution.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "bundler/textures/materialtextures.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dblayout.h"
#include "host/dblight.h"
#include "host/dbmaterial.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "host/dbzombie.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

namespace {

// Profile search-path kinds of textures and photometric web files.
constexpr int kTextureSearchKind = 22;
constexpr int kWebFileSearchKind = 23;

// Only the attributes are asked for, so the file is never opened, and a folder of that name counts
// as existing too.
bool fileExistsAt(const std::u16string& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A name that names no existing file, looked up in the profile's search
// folders of the kind; the path found replaces it.
std::u16string inSearchFoldersWhenMissing(const std::u16string& name, int kind) {
  // A name that exists as it stands wins over the search folders; a name found in neither place
  // comes back unchanged, so the caller still records it.
  if (fileExistsAt(name)) return name;
  std::u16string found = findInProfileSearchPath(name.c_str(), kind);
  return found.empty() ? name : found;
}

// Adds a file that has no tie to one object: no database, no custom data and an id of 0. Walkers
// that know the owning object call addDependencyFile themselves.
void addPlain(const WCHAR* name, FileType type, DiscoveryContext* context, std::vector<File*>& list) {
  addDependencyFile(name, type, context, nullptr, list, nullptr, 0);
}

// Walks DGN references depth first. The chain holds the lower-case keys of the files between the
// start and the current one, so it cuts cycles but not repeats. If A refers to B and B back to A,
// the inner A is added to the list but not walked again; a file reached through two separate
// branches is walked in both.
void collectDgnReferencesOnChain(const WCHAR* fileName, DiscoveryContext* context, std::vector<File*>& list,
                                 std::vector<std::u16string>& chain) {
  if (fileName == nullptr) return;
  OvDbDgnRefFileDataArray references;
  const Vorn::ErrorStatus status = ovdbGetDgnFileReferences(fileName, nullptr, references);
  // The file must be on the chain before its references are walked, or a file that refers to
  // itself would recurse without end.
  chain.push_back(lowerCaseKey(fileName));
  for (int i = 0; i < references.length(); ++i) {
    // The array holds raw pointers that this loop has to free. Each is taken over before the
    // status test, so that entries are released even when the call failed.
    std::unique_ptr<OvDbDgnRefFileData> reference(references[i]);
    if (status != Vorn::eOK || !reference) continue;
    // The path at which the reference was found is preferred; the saved path serves only when that
    // one is empty.
    const std::u16string name =
        !reference->foundPath.isEmpty() ? reference->foundPath.kwszPtr() : reference->savedPath.kwszPtr();
    switch (reference->type) {
      case OvDbDgnRefFileData::kDgnFile:
        // The reference is recorded before the chain test, so one that closes a cycle still
        // appears in the list.
        addPlain(name.c_str(), kDgnUnderlay, context, list);
        // A DGN file already on the chain of references is not walked again.
        if (std::find(chain.begin(), chain.end(), lowerCaseKey(name)) == chain.end()) {
          collectDgnReferencesOnChain(name.c_str(), context, list, chain);
        }
        break;
      case OvDbDgnRefFileData::kImageFile:
        addPlain(name.c_str(), kRasterImage, context, list);
        break;
      default:
        addPlain(name.c_str(), kDgnOtherFile, context, list);
        break;
    }
  }
  // Taking the file off again keeps the chain to the current branch, so a sibling branch may walk
  // the same file.
  chain.pop_back();
}

}  // namespace

// The active name is the file in use; when it is empty the source name stands in for it, so the
// result can be empty only if the source name is.
std::u16string imageFileName(const OvDbRasterImageDef* image) {
  return image->activeFileName()[0] != u'\0' ? image->activeFileName() : image->sourceFileName();
}

// Joins the object's handle and the file name with a colon. If handleText gives 2A and
// fileNamePart gives a.png, the result is 2A:a.png. Anything that takes this text apart depends on
// that order.
std::u16string objectCustomData(const OvDbObject* object, const std::u16string& path) {
  std::u16string handle;
  handleText(object, handle);
  return handle + u":" + fileNamePart(path);
}

// Puts the zero-based index of the file between handle and name, since one data extraction link
// can have several files. Handle 2A, index 1 and file name b.csv give 2A:1:b.csv.
std::u16string dataExtractionCustomData(const OvDbObject* link, size_t index, const std::u16string& path) {
  std::u16string handle;
  handleText(link, handle);
  return handle + u":" + OvString().format(u"%d", static_cast<int>(index)).kwszPtr() + u":" + fileNamePart(path);
}

// A drawing without an image dictionary is a success with nothing to add; false means that the
// dictionary exists but could not be opened. Entries that are no usable image are passed over
// without changing the result.
bool collectRasterImages(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  const OvDbObjectId dictionaryId = OvDbRasterImageDef::imageDictionary(database);
  if (dictionaryId.isNull()) return true;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    // A zombie stands in for an object whose class is not loaded, so it has no image data to ask
    // for.
    if (OvDbZombieObject::cast(entry) != nullptr) return;
    const OvDbRasterImageDef* image = OvDbRasterImageDef::cast(entry);
    // An embedded image has no file of its own to depend on.
    if (image == nullptr || image->isEmbedded()) return;
    const std::u16string name = imageFileName(image);
    const std::u16string customData = objectCustomData(image, name);
    addDependencyFile(name.c_str(), kRasterImage, context, nullptr, list, customData.c_str(), handleId(image));
  });
  return true;
}

// Adds the host's font map and alternate font first, then the fonts of the text styles. Because of
// this order the two host files are in the list even when the text style table cannot be opened
// and the result is false. With includeDependentStyles off, styles marked as dependent are left
// out.
bool collectTextStyleFonts(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list,
                           bool includeDependentStyles) {
  if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) {
    const WCHAR* fontMap = services->getFontMapFileName();
    if (fontMap != nullptr && fontMap[0] != u'\0') addPlain(fontMap, kFont, context, list);
    const WCHAR* alternate = services->getAlternateFontName();
    if (alternate != nullptr && alternate[0] != u'\0') addPlain(alternate, kFont, context, list);
  }
  return forEachTextStyleFont(
      database, [&](const OvDbTextStyleTableRecord* style) { return includeDependentStyles || !style->isDependent(); },
      [&](const WCHAR* name) { addPlain(name, kFont, context, list); });
}

// Calls visit up to twice for each style that include accepts, first with the font file and then
// with the big font file. Nothing removes duplicates, so a font shared by three styles is visited
// three times. An unreadable or empty name is skipped and the walk goes on; false means only that
// the table could not be opened.
bool forEachTextStyleFont(OvDbDatabase* database, const std::function<bool(const OvDbTextStyleTableRecord*)>& include,
                          const std::function<void(const WCHAR*)>& visit) {
  OvDbTextStyleTable* rawTable = nullptr;
  if (database->getTextStyleTable(rawTable, OvDb::kForRead) != Vorn::eOK) return false;
  OpenedObject<OvDbTextStyleTable> table(rawTable);
  forEachRecord<OvDbTextStyleTableRecord>(table.get(), [&](OvDbTextStyleTableRecord* style) {
    if (!include(style)) return;
    const WCHAR* name = nullptr;
    if (style->fileName(name) == Vorn::eOK && name != nullptr && name[0] != u'\0') visit(name);
    // Cleared so that a big font call that succeeds without setting the name cannot pass the first
    // font on a second time.
    name = nullptr;
    if (style->bigFontFileName(name) == Vorn::eOK && name != nullptr && name[0] != u'\0') visit(name);
  });
  return true;
}

// Visits the files of each layout: the plot style sheet with true, then the plotter configuration
// with false. The flag is the only thing that tells the two apart, and collectPlotFiles picks the
// file type from it. Layouts that share a file cause one visit each.
bool forEachLayoutPlotFile(OvDbDatabase* database, const std::function<void(const WCHAR*, bool)>& visit) {
  OvDbDictionary* rawLayouts = nullptr;
  if (database->getLayoutDictionary(rawLayouts, OvDb::kForRead) != Vorn::eOK) return false;
  OpenedObject<OvDbDictionary> layouts(rawLayouts);
  forEachEntry(layouts.get(), [&](OvDbObject* entry) {
    const OvDbLayout* layout = OvDbLayout::cast(entry);
    if (layout == nullptr) return;
    const WCHAR* styleSheet = nullptr;
    if (layout->getCurrentStyleSheet(styleSheet) == Vorn::eOK && styleSheet != nullptr && styleSheet[0] != u'\0') {
      visit(styleSheet, true);
    }
    // Only names ending in .pc3, in upper or lower case, are files to collect. Plotter.PC3 passes;
    // a device name without an extension fails, as PathFindExtensionW then points at the
    // terminating null.
    const WCHAR* configuration = nullptr;
    if (layout->getPlotCfgName(configuration) == Vorn::eOK && configuration != nullptr &&
        lstrcmpiW(PathFindExtensionW(configuration), u".pc3") == 0) {
      visit(configuration, false);
    }
  });
  return true;
}

bool collectPlotFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  return forEachLayoutPlotFile(database, [&](const WCHAR* name, bool styleSheet) {
    addPlain(name, styleSheet ? kPlotStyleTable : kPlotterConfiguration, context, list);
  });
}

// Like the raster images, a missing dictionary is a success and one that fails to open is not.
// Each texture name is looked up in the texture search folders before it is added, so the list may
// hold the path found there and not the name stored in the material.
bool collectMaterialTextures(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  const OvDbObjectId dictionaryId = database->materialDictionaryId();
  if (dictionaryId.isNull()) return true;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    if (OvDbZombieObject::cast(entry) != nullptr) return;
    const OvDbMaterial* material = OvDbMaterial::cast(entry);
    if (material == nullptr) return;
    std::vector<std::u16string> names;
    // One material can name several textures, hence a fresh list for each material.
    bundler::gatherMaterialTextureNames(material, names);
    for (const std::u16string& name : names) {
      addPlain(inSearchFoldersWhenMissing(name, kTextureSearchKind).c_str(), kMaterialTexture, context, list);
    }
  });
  return true;
}

// Looks up the dictionary under the given key and calls visit with each underlay definition and
// its file name. A key that is not there means that the drawing has no underlays of this kind and
// gives true without a visit; an empty key, a null argument or another error gives false.
bool forEachUnderlayDefinition(OvDbDatabase* database, const WCHAR* dictionaryKey,
                               const std::function<void(OvDbUnderlayDefinition*, const std::u16string&)>& visit) {
  if (database == nullptr || dictionaryKey == nullptr || dictionaryKey[0] == u'\0') return false;
  OvDbDictionary* rawNamed = nullptr;
  if (database->getNamedObjectsDictionary(rawNamed, OvDb::kForRead) != Vorn::eOK) return false;
  OvDbObjectId dictionaryId;
  {
    // Only the id leaves this block, so the named objects dictionary is released before the
    // underlay dictionary is opened and visit runs.
    OpenedObject<OvDbDictionary> named(rawNamed);
    const Vorn::ErrorStatus status = named->getAt(dictionaryKey, dictionaryId);
    if (status == Vorn::eKeyNotFound) return true;
    if (status != Vorn::eOK) return false;
  }
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    OvDbUnderlayDefinition* definition = OvDbUnderlayDefinition::cast(entry);
    if (definition == nullptr) return;
    // The source name is used only when the active name cannot be read; an active name that is
    // read but empty is passed on empty.
    OvString active;
    const std::u16string name = definition->getActiveFileName(active) == Vorn::eOK
                                    ? std::u16string(active.kwszPtr())
                                    : std::u16string(definition->getSourceFileName());
    visit(definition, name);
  });
  return true;
}

// The caller must pass a key and a type that belong together, since the type is not derived from
// the definitions. For DGN underlays the files they refer to follow directly after the underlay
// itself in the walk.
bool collectUnderlays(OvDbDatabase* database, const WCHAR* dictionaryKey, FileType type, DiscoveryContext* context,
                      std::vector<File*>& list) {
  return forEachUnderlayDefinition(
      database, dictionaryKey, [&](OvDbUnderlayDefinition* definition, const std::u16string& name) {
        const std::u16string customData = objectCustomData(definition, name);
        addDependencyFile(name.c_str(), type, context, nullptr, list, customData.c_str(), handleId(definition));
        if (type == kDgnUnderlay) collectDgnReferences(name.c_str(), context, list);
      });
}

// Starts with an empty chain, so nothing is remembered between calls: a file that two underlays
// refer to is walked once for each.
void collectDgnReferences(const WCHAR* fileName, DiscoveryContext* context, std::vector<File*>& list) {
  std::vector<std::u16string> chain;
  collectDgnReferencesOnChain(fileName, context, list, chain);
}

// Goes through the entities of each block in the table, so lights inside block definitions are
// found as well as those placed in a layout. A block without an iterator or an entity that does
// not open is skipped; only a block table that cannot be opened gives false.
bool forEachWebLightFile(OvDbDatabase* database, const std::function<void(const std::u16string&)>& visit) {
  OvDbBlockTable* rawTable = nullptr;
  if (database->getBlockTable(rawTable, OvDb::kForRead) != Vorn::eOK) return false;
  OpenedObject<OvDbBlockTable> table(rawTable);
  forEachRecord<OvDbBlockTableRecord>(table.get(), [&](OvDbBlockTableRecord* block) {
    OvDbBlockTableRecordIterator* raw = nullptr;
    if (block->newIterator(raw, true, true) != Vorn::eOK || raw == nullptr) return;
    std::unique_ptr<OvDbBlockTableRecordIterator> iterator(raw);
    for (; !iterator->done(); iterator->step(true, true)) {
      OvDbEntity* rawEntity = nullptr;
      if (iterator->getEntity(rawEntity, OvDb::kForRead) != Vorn::eOK || rawEntity == nullptr) continue;
      OpenedObject<OvDbEntity> entity(rawEntity);
      const OvDbLight* light = OvDbLight::cast(entity.get());
      // Other kinds of light are passed over before the web file is asked for.
      if (light == nullptr || light->drawableType() != OvDbLight::kWebLight) continue;
      OvString webFile;
      if (light->webFile(webFile) != Vorn::eOK || webFile.isEmpty()) continue;
      visit(webFile.kwszPtr());
    }
  });
  return true;
}

bool collectLightWebFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  // With lighting units of 0 no light is looked at, and the walk counts as a success.
  if (database->lightingUnits() == 0) return true;
  std::list<std::u16string> names;
  const bool walked = forEachWebLightFile(database, [&](const std::u16string& webFile) {
    // The lookup comes before the comparison below, so names are compared by the path found and
    // not by the text stored in the light.
    const std::u16string name = inSearchFoldersWhenMissing(webFile, kWebFileSearchKind);
    // Before the first entry that differs from it (without case); appended
    // when the list is empty or every entry equals it.
    auto at = std::find_if(names.begin(), names.end(),
                           [&](const std::u16string& entry) { return lstrcmpiW(entry.c_str(), name.c_str()) != 0; });
    names.insert(at, name);
  });
  if (!walked) return false;
  for (const std::u16string& name : names) addPlain(name.c_str(), kWebFile, context, list);
  return true;
}

// Calls visit with a link, its adapter id and its source files. Links that do not open or yield no
// files are skipped, so visit can rely on a list that is not empty; collectDataLinkFiles needs
// this for its use of front(). Having no links is a success, having no manager is not.
bool forEachDataLinkSource(
    OvDbDatabase* database,
    const std::function<void(OvDbDataLink*, const std::u16string&, const SourceFileList&)>& visit) {
  OvDbDataLinkManager* manager = database->getDataLinkManager();
  if (manager == nullptr) return false;
  OvDbObjectIdArray links;
  if (manager->getDataLink(links) == 0) return true;
  for (int i = 0; i < links.length(); ++i) {
    OpenedObject<OvDbDataLink> link;
    if (!link.openForRead(links[i])) continue;
    // A link made for one table counts only while it has a target.
    if (link->option() & OvDbDataLink::kAnonymous) {
      OvDbObjectIdArray targets;
      if (link->getTargets(targets) < 1) continue;
    }
    const std::u16string adapterId = link->dataAdapterId();
    SourceFileList files;
    getDataLinkSourceFiles(adapterId.c_str(), link.get(), files);
    if (files.empty()) continue;
    visit(link.get(), adapterId, files);
  }
  return true;
}

// A data extraction link adds all its files, each with its index in the custom data and an id of
// 0. Any other link adds just its first file, with the link's own handle as id.
bool collectDataLinkFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  return forEachDataLinkSource(database, [&](OvDbDataLink* link, const std::u16string& adapterId,
                                             const SourceFileList& files) {
    if (adapterId == kDataExtractionAdapterId) {
      for (size_t index = 0; index < files.size(); ++index) {
        const std::u16string customData = dataExtractionCustomData(link, index, files[index]);
        addDependencyFile(files[index].c_str(), kDataLinkFile, context, nullptr, list, customData.c_str(), 0);
      }
      // Ends only this visit; the walk goes on with the next link.
      return;
    }
    const std::u16string customData = objectCustomData(link, files.front());
    addDependencyFile(files.front().c_str(), kDataLinkFile, context, nullptr, list, customData.c_str(),
                      handleId(link));
  });
}

}  // namespace OvDwgDepends
