/*
 * Finds the outside files a drawing database refers to and records them below that drawing in the
 * operation. Each collector first checks its flag in operation.mCollect, then reads the table,
 * dictionary or manager that holds its references and hands the names to addFileCore or
 * addDrawingImpl. Names from dictionaries are copied first and recorded after the dictionary is
 * closed. A collector that is switched off counts as successful; false means the database could
 * not be read. DGN files are followed into their own references, with the DGN record as the parent
 * of what it names.
 */
#include "bundler/operation/collectors.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "bundler/datalinks/datalinksources.h"
#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/module/resourcelib.h"
#include "bundler/objects/comvalues.h"
#include "bundler/operation/resourceoverride.h"
#include "bundler/paths/filesearch.h"
#include "bundler/textures/materialtextures.h"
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
#include "host/ovstring.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"
#include "win/userui.h"

namespace bundler {

using OvDwgDepends::forEachEntry;
using OvDwgDepends::forEachRecord;
using OvDwgDepends::OpenedObject;

namespace {

// Search kinds for findInProfileSearchPath. The file kinds given to record() are written out
// separately at the calls, though the numbers are equal.
constexpr int kTextureSearchKind = 22;
constexpr int kWebFileSearchKind = 23;
const WCHAR kDataExtractionId[] = u"Orvane.Tessaro.DataExtraction.DxDataLinkAdapter";

// A name found in the kind's search folders, else the name itself.
std::u16string inSearchFolders(const std::u16string& name, int kind) {
  // An empty answer means the file was not found. The plain name is kept then, so the reference is
  // still passed on for recording.
  std::u16string found = OvDwgDepends::findInProfileSearchPath(name.c_str(), kind);
  return found.empty() ? name : found;
}

// Any kind other than DGN and DWF is taken as PDF, which matches how underlays() picks its
// setting.
const OvRxClass* underlayClass(int kind) {
  switch (kind) {
    case kDgnUnderlayKind:
      return OvDbDgnDefinition::desc();
    case kDwfUnderlayKind:
      return OvDbDwfDefinition::desc();
    default:
      return OvDbPdfDefinition::desc();
  }
}

}  // namespace

// Each flag hands in the value CollectSettings starts with as its default, so the defaults are
// changed there and not here.
CollectSettings readCollectSettings(ITransmittalInfo* info) {
  CollectSettings s;
  s.xrefs = settingFlag(info, &ITransmittalInfo::get_IncludeXrefs, s.xrefs) != 0;
  s.images = settingFlag(info, &ITransmittalInfo::get_IncludeImages, s.images) != 0;
  s.fonts = settingFlag(info, &ITransmittalInfo::get_IncludeFonts, s.fonts) != 0;
  s.plotFiles = settingFlag(info, &ITransmittalInfo::get_CollectPlotFiles, s.plotFiles) != 0;
  s.unloadedXrefs = settingFlag(info, &ITransmittalInfo::get_IncludeUnloadedXrefs, s.unloadedXrefs) != 0;
  s.nestedOverlays = settingFlag(info, &ITransmittalInfo::get_IncludeNestedOverlays, s.nestedOverlays) != 0;
  s.dgn = settingFlag(info, &ITransmittalInfo::get_IncludeDgnUnderlays, s.dgn) != 0;
  s.dwf = settingFlag(info, &ITransmittalInfo::get_IncludeDwfUnderlays, s.dwf) != 0;
  s.pdf = settingFlag(info, &ITransmittalInfo::get_IncludePdfUnderlays, s.pdf) != 0;
  s.textures = settingFlag(info, &ITransmittalInfo::get_IncludeTextures, s.textures) != 0;
  s.webFiles = settingFlag(info, &ITransmittalInfo::get_IncludeWebFiles, s.webFiles) != 0;
  s.dataLinks = settingFlag(info, &ITransmittalInfo::get_IncludeDataLinks, s.dataLinks) != 0;
  s.plotStyleFolder = settingText(info, &ITransmittalInfo::get_PlotStyleFolder);
  s.plotterConfigFolder = settingText(info, &ITransmittalInfo::get_PlotterConfigFolder);
  return s;
}

void showCollectorFailure(unsigned messageId) {
  // Must be in place before the text is loaded, and stays until the message box is closed.
  CTemporaryResourceOverride resources;
  const std::u16string text = OvDwgDepends::loadBundlerString(messageId);
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// The visitor has no way to stop the walk, and the block pointer is meant for use inside the call
// only, since the table is closed on return.
bool forEachBlock(OvDbDatabase* database, const std::function<void(const OvDbBlockTableRecord*)>& visit) {
  OvDbBlockTable* rawTable = nullptr;
  if (database->getBlockTable(rawTable, OvDb::kForRead) != Vorn::eOK) return false;
  OpenedObject<OvDbBlockTable> table(rawTable);
  forEachRecord<OvDbBlockTableRecord>(table.get(), [&](OvDbBlockTableRecord* block) { visit(block); });
  return true;
}

// A block table that cannot be opened also gives false, because the result of forEachBlock is not
// looked at. An external reference that is not resolved does not count.
bool holdsResolvedXref(OvDbDatabase* database) {
  bool found = false;
  forEachBlock(database, [&](const OvDbBlockTableRecord* block) {
    if (block->isFromExternalReference() && block->isResolved()) found = true;
  });
  return found;
}

// The status and the returned record are dropped, so a name that could not be recorded does not
// make the calling collector answer false.
void DrawingCollectors::record(const std::u16string& name, int kind, bool unloaded) {
  LONG status = 0;
  operation.addFileCore(name, kind, nullptr, drawing, unloaded, nullptr, nullptr, &status);
}

// Kind 3 is only what is asked for. The record can end with another kind once the font is found:
// the drawing tests see 5, 6 and 8 for found fonts and 3 for missing ones.
bool DrawingCollectors::textStyleFonts(OvDbDatabase* database, bool withShapeFiles) {
  if (!operation.mCollect.fonts) return true;
  return OvDwgDepends::forEachTextStyleFont(
      database, [&](const OvDbTextStyleTableRecord* style) { return withShapeFiles || !style->isShapeFile(); },
      [&](const WCHAR* name) { record(name, 3); });
}

bool DrawingCollectors::rasterImages(OvDbDatabase* database) {
  if (!operation.mCollect.images) return true;
  const OvDbObjectId dictionaryId = OvDbRasterImageDef::imageDictionary(database);
  // A drawing without an image dictionary has nothing to collect and succeeds; a dictionary that
  // exists but does not open is a failure.
  if (dictionaryId.isNull()) return true;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  std::vector<std::pair<std::u16string, bool>> images;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    const OvDbRasterImageDef* image = OvDbRasterImageDef::cast(entry);
    // Embedded images have no file of their own to record.
    if (image == nullptr || image->isEmbedded()) return;
    const WCHAR* active = image->activeFileName();
    // The active name is preferred and the source name is the fallback when it is empty. The
    // second value is the unloaded flag, hence the negation.
    images.emplace_back(active[0] != u'\0' ? active : image->sourceFileName(), !image->isLoaded());
  });
  // Recorded once the dictionary is closed: a record may read drawings.
  dictionary.reset();
  for (const auto& [name, unloaded] : images) record(name, 2, unloaded);
  return true;
}

bool DrawingCollectors::materialTextures(OvDbDatabase* database) {
  if (!operation.mCollect.textures) return true;
  const OvDbObjectId dictionaryId = database->materialDictionaryId();
  if (dictionaryId.isNull()) return true;
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  std::vector<std::u16string> names;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    // Zombie entries are skipped before the cast to a material, so no texture names are read from
    // them.
    if (OvDbZombieObject::cast(entry) != nullptr) return;
    if (const OvDbMaterial* material = OvDbMaterial::cast(entry)) gatherMaterialTextureNames(material, names);
  });
  // Closed before recording for the same reason as in rasterImages.
  dictionary.reset();
  for (const std::u16string& name : names) record(inSearchFolders(name, kTextureSearchKind), 22);
  return true;
}

bool DrawingCollectors::webFiles(OvDbDatabase* database) {
  if (!operation.mCollect.webFiles) return true;
  // Lighting units of 0 end the collector before anything is opened, so such a drawing cannot fail
  // here.
  if (database->lightingUnits() == 0) return true;
  std::vector<std::u16string> names;
  const bool ok = OvDwgDepends::forEachWebLightFile(database, [&](const std::u16string& name) {
    // Once per name.
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::u16string& seen) { return lstrcmpiW(seen.c_str(), name.c_str()) == 0; })) {
      names.push_back(name);
    }
  });
  // Names gathered before a failure are still recorded, and the failure is reported afterwards.
  for (const std::u16string& name : names) record(inSearchFolders(name, kWebFileSearchKind), 23);
  return ok;
}

bool DrawingCollectors::dataLinks(OvDbDatabase* database) {
  if (!operation.mCollect.dataLinks) return true;
  OvDbDataLinkManager* manager = database->getDataLinkManager();
  // A missing manager is a failure, while a manager with no links is a plain success.
  if (manager == nullptr) return false;
  OvDbObjectIdArray links;
  if (manager->getDataLink(links) == 0) return true;
  struct Sources {
    std::u16string adapterId;
    OvDwgDepends::SourceFileList files;
  };
  // Sources are gathered for all links before any is recorded; each link is closed at the end of
  // its own pass.
  std::vector<Sources> found;
  for (int i = 0; i < links.length(); ++i) {
    OpenedObject<OvDbDataLink> link;
    // One link that does not open is passed over and the others are still read.
    if (!link.openForRead(links[i])) continue;
    // Links of bit 0 with at least one target, as the transmittal has them.
    if ((link->option() & OvDbDataLink::kAnonymous) == 0) continue;
    OvDbObjectIdArray targets;
    if (link->getTargets(targets) < 1) continue;
    Sources sources{link->dataAdapterId(), {}};
    OvDwgDepends::getDataLinkSourceFiles(sources.adapterId.c_str(), link.get(), sources.files);
    if (!sources.files.empty()) found.push_back(std::move(sources));
  }
  // The first source is recorded as kind 24. For the data extraction adapter the remaining ones
  // are added as drawings: of three sources, the first gets kind 24 and the other two go through
  // addDrawingImpl. For other adapters the remaining sources are not recorded.
  for (const Sources& sources : found) {
    record(sources.files.front(), 24);
    if (sources.adapterId != kDataExtractionId) continue;
    for (size_t index = 1; index < sources.files.size(); ++index) {
      CComPtr<ITransmittalFile> added;
      LONG status = 0;
      operation.addDrawingImpl(sources.files[index], u"", u"", drawing, false, &added, &status, nullptr, 1, true);
    }
  }
  return true;
}

bool DrawingCollectors::underlays(OvDbDatabase* database, int kind) {
  const bool on = kind == kDgnUnderlayKind   ? operation.mCollect.dgn
                  : kind == kDwfUnderlayKind ? operation.mCollect.dwf
                                             : operation.mCollect.pdf;
  if (!on) return true;
  const OvString key = OvDbUnderlayDefinition::dictionaryKey(underlayClass(kind));
  OvDbDictionary* rawNamed = nullptr;
  if (database->getNamedObjectsDictionary(rawNamed, OvDb::kForRead) != Vorn::eOK) return false;
  OvDbObjectId dictionaryId;
  {
    // The inner block closes the named objects dictionary before the underlay dictionary is
    // opened. A missing key means the drawing has no underlays of this class and is a success; any
    // other error is a failure.
    OpenedObject<OvDbDictionary> named(rawNamed);
    const Vorn::ErrorStatus status = named->getAt(key.kwszPtr(), dictionaryId);
    if (status == Vorn::eKeyNotFound) return true;
    if (status != Vorn::eOK) return false;
  }
  OpenedObject<OvDbDictionary> dictionary;
  if (!dictionary.openForRead(dictionaryId)) return false;
  std::vector<std::pair<std::u16string, bool>> definitions;
  forEachEntry(dictionary.get(), [&](OvDbObject* entry) {
    const OvDbUnderlayDefinition* definition = OvDbUnderlayDefinition::cast(entry);
    if (definition == nullptr) return;
    OvString active;
    std::u16string name;
    if (definition->getActiveFileName(active) == Vorn::eOK) name = active.kwszPtr();
    // Covers both a failed call and an active name that is empty.
    if (name.empty()) name = definition->getSourceFileName();
    definitions.emplace_back(name, !definition->isLoaded());
  });
  dictionary.reset();
  for (const auto& [name, unloaded] : definitions) {
    LONG status = 0;
    CComPtr<ITransmittalFile> file =
        operation.addFileCore(name, kind, nullptr, drawing, unloaded, nullptr, nullptr, &status);
    LONG found = 0;
    // Only a DGN file that was newly added and found is walked. A second definition of the same
    // file therefore does not walk its references again.
    if (kind == kDgnUnderlayKind && file && status == kFileAdded && SUCCEEDED(file->GetFound(&found)) && found != 0) {
      CComBSTR path;
      file->GetFileName(&path);
      // The path is read back from the record, because the name in the definition may differ from
      // the file that was found. The new collector has the DGN record as its parent, so the
      // references hang below it and not below the drawing.
      DrawingCollectors(operation, file).dgnReferences(std::u16string(path.m_str), unloaded);
    }
  }
  return true;
}

void DrawingCollectors::dgnReferences(const std::u16string& fileName, bool unloaded) {
  OvDbDgnRefFileDataArray references;
  const Vorn::ErrorStatus listed = ovdbGetDgnFileReferences(fileName.c_str(), nullptr, references);
  std::vector<std::pair<int, std::pair<std::u16string, bool>>> entries;
  for (int i = 0; i < references.length(); ++i) {
    // The array holds plain pointers that this function must free. Taking ownership before looking
    // at the status frees the entries even when the listing failed, which is why the status is
    // tested inside the loop.
    std::unique_ptr<OvDbDgnRefFileData> reference(references[i]);
    if (listed != Vorn::eOK || !reference) continue;
    // A reference with a found path uses it; one without keeps its saved path and is not read any
    // further.
    const bool resolved = !reference->foundPath.isEmpty();
    entries.push_back({reference->type, {resolved ? reference->foundPath.kwszPtr() : reference->savedPath.kwszPtr(),
                                         resolved}});
  }
  for (const auto& [type, entry] : entries) {
    const auto& [name, resolved] = entry;
    switch (type) {
      case OvDbDgnRefFileData::kDgnFile: {
        LONG status = 0;
        CComPtr<ITransmittalFile> file =
            operation.addFileCore(name, kDgnUnderlayKind, nullptr, drawing, unloaded, nullptr, nullptr, &status);
        if (file && resolved && (status == 0 || status == 1)) DrawingCollectors(operation, file).dgnReferences(name, unloaded);
        break;
      }
      case OvDbDgnRefFileData::kDwgFile: {
        CComPtr<ITransmittalFile> added;
        LONG status = 0;
        // A drawing goes through addDrawingImpl and not record(), so that it is added as a drawing
        // with its own processing.
        operation.addDrawingImpl(name, u"", u"", drawing, unloaded, &added, &status, nullptr, 1, true);
        break;
      }
      case OvDbDgnRefFileData::kImageFile:
        record(name, 2, unloaded);
        break;
      default:
        // Any other reference type gets kind 25, as T:\notes.txt does in the DGN test.
        record(name, 25, unloaded);
        break;
    }
  }
}

bool DrawingCollectors::plotFiles(OvDbDatabase* database) {
  if (!operation.mCollect.plotFiles) return true;
  // Style sheets are recorded as kind 12 and plotter configurations as kind 11.
  return OvDwgDepends::forEachLayoutPlotFile(
      database, [&](const WCHAR* name, bool styleSheet) { record(name, styleSheet ? 12 : 11); });
}

}  // namespace bundler
