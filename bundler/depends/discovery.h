// Dependency discovery: walks one drawing database and records every outside
// file it refers to, kind by kind as the set's settings choose, through
// addDependencyFile; reads drawing files for discovery and loads drawing
// records (read when not open yet, walk).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bundler/depends/discoverycontext.h"
#include "bundler/depends/errorinfo.h"
#include "bundler/dwgdepends.h"

class OvDbDatabase;
class OvDbDataLink;
class OvDbObject;
class OvDbRasterImageDef;
class OvDbTextStyleTableRecord;
class OvDbUnderlayDefinition;

namespace OvDwgDepends {

class FileImp;

// Runs the walkers the context's settings select, always in the order xrefs,
// raster images, fonts, plot files, material textures, DGN, DWF and PDF
// underlays, web files, data links. False only for a null database.
bool collectDependencies(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list, bool isRoot);

// The walkers (each true when it ran to its end or found nothing to walk).
bool collectXrefs(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
bool collectRasterImages(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
bool collectTextStyleFonts(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list,
                           bool includeDependentStyles);
bool collectPlotFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
bool collectMaterialTextures(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
bool collectUnderlays(OvDbDatabase* database, const WCHAR* dictionaryKey, FileType type, DiscoveryContext* context,
                      std::vector<File*>& list);
// Calls visit with the font and big-font file names (when not empty) of
// every text style that include accepts; false when the table cannot be
// opened.
bool forEachTextStyleFont(OvDbDatabase* database, const std::function<bool(const OvDbTextStyleTableRecord*)>& include,
                          const std::function<void(const WCHAR*)>& visit);
// Calls visit with every layout's plot style table (true) when not empty
// and its plotter configuration (false) when it ends in ".pc3"; false when
// the layout dictionary cannot be opened.
bool forEachLayoutPlotFile(OvDbDatabase* database, const std::function<void(const WCHAR*, bool)>& visit);
// Calls visit with the web file name (when not empty) of every web light of
// every block; false when the block table cannot be opened.
bool forEachWebLightFile(OvDbDatabase* database, const std::function<void(const std::u16string&)>& visit);
// Calls visit with every underlay definition under the dictionary key (each
// opened for read) and its name: the active file name, else the source file
// name. True when the drawing has no such dictionary; false when a
// dictionary cannot be opened.
bool forEachUnderlayDefinition(OvDbDatabase* database, const WCHAR* dictionaryKey,
                               const std::function<void(OvDbUnderlayDefinition*, const std::u16string&)>& visit);
// Calls visit with every data link that counts (a link made for one table
// only while it has a target) and has source files, opened for read, with
// its adapter id and its source files. False without a data-link manager.
bool forEachDataLinkSource(
    OvDbDatabase* database,
    const std::function<void(OvDbDataLink*, const std::u16string&, const std::vector<std::u16string>&)>& visit);
// The file an image definition names: its active file name, else its
// source file name.
std::u16string imageFileName(const OvDbRasterImageDef* image);
// The custom data a record gets from the object that references it, by
// which a repath run finds the record again: "handle:file part", and
// "handle:index:file part" for the index-th source of a data-extraction link.
std::u16string objectCustomData(const OvDbObject* object, const std::u16string& path);
std::u16string dataExtractionCustomData(const OvDbObject* link, size_t index, const std::u16string& path);
bool collectLightWebFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
bool collectDataLinkFiles(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list);
// The files a DGN file refers to: DGN files (walked in turn, unless already
// on the current chain of references), images, other files.
void collectDgnReferences(const WCHAR* fileName, DiscoveryContext* context, std::vector<File*>& list);

// Reads a drawing file (share mode deny-write) into a new database. A file
// that is locked elsewhere is read from a temporary copy (recorded in the
// record, which deletes it). With a save name the database reports it as its
// file name. Failures append (path, 1, 2 or 3) to errors; out is null then.
bool readDependencyDrawing(const WCHAR* path, FileImp* record, ErrorList& errors, OvDbDatabase*& out,
                           const WCHAR* saveName = nullptr);

// True when the record's file name ends in ".dwg", ".dws" or ".dwt" (any case).
bool isDrawingFileName(const FileImp* record);

// Makes the database that was the host's working database when constructed
// current again when destroyed.
class WorkingDatabaseRestorer {
 public:
  WorkingDatabaseRestorer();
  ~WorkingDatabaseRestorer();
  WorkingDatabaseRestorer(const WorkingDatabaseRestorer&) = delete;
  WorkingDatabaseRestorer& operator=(const WorkingDatabaseRestorer&) = delete;

 private:
  OvDbDatabase* mPrevious = nullptr;
};

}  // namespace OvDwgDepends
