// Rewriting the paths a packaged drawing stores for its references, so that
// they point at the copies inside the package: xrefs, raster images, DGN,
// DWF and PDF underlays, data-link sources and plotter configurations. The
// passes run on the open database of one packaged drawing; each sets changed
// when it changed the database.
#pragma once

#include <functional>
#include <optional>
#include <string>

class OvDbDatabase;
class OvRxClass;

namespace bundler {

// What the passes know of a referenced file's record in the files graph.
struct PackagedFile {
  bool included = false;
  std::u16string name;        // the record's full path
  std::u16string targetPath;  // its folder under the package root
};

// What a pass needs of the operation and the drawing's record.
struct RepathContext {
  std::u16string destinationFolder;
  std::u16string drawingName;        // the drawing record's full path
  std::u16string drawingTargetPath;  // its folder under the package root
  bool keepFolderStructure = false;
  bool includeUnloadedXrefs = false;
  // The record of a file by its full path (the operation's findFileByName).
  std::function<std::optional<PackagedFile>(const std::u16string& path)> findFile;
  // The path discovery found for an xref's stored path, when it found one.
  std::function<std::optional<std::u16string>(const std::u16string& stored)> foundPath;
};

// The path a reference gets in the packaged drawing; nullopt when it keeps
// its stored path (an excluded file while repathExcluded is clear). flat
// asks for the file name alone even with KeepFolderStructure.
std::optional<std::u16string> packagedReferencePath(const RepathContext& context, const std::u16string& stored,
                                                    bool repathExcluded, bool flat = false);

// The passes: each walks its references and stores each new path that
// differs (without case) from the stored one. A reference that cannot be
// opened for write keeps its path; a dictionary or table that cannot be
// opened ends the pass unchanged.
void rewriteXrefPaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed);
void rewriteImagePaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed);
// The underlay definitions of one class (OvDbDgnDefinition::desc() and the
// others), under the host's dictionary key of that class.
void rewriteUnderlayPaths(OvDbDatabase* database, const OvRxClass* definitionClass, const RepathContext& context,
                          bool repathExcluded, bool& changed);
// Links with bit 0 of their option and at least one target; data-extraction
// links only for a ".dxe" source, always relative.
void rewriteDataLinkPaths(OvDbDatabase* database, const RepathContext& context, bool repathExcluded, bool& changed);
// Layouts and named page setups whose plotter configuration is absent or is
// not the device the host's internal services report (all of them when
// there are none) get "none_device" through the host's validator.
void resetPlotterConfigs(OvDbDatabase* database, bool& changed);

}  // namespace bundler
