// Test interface of the drawings' references to outside files: building
// drawings that hold every kind of reference (xrefs, images, text styles,
// plot files, materials with textures, underlays, web lights, data links,
// zombies), DGN files, the application services' file search and settings,
// and the failures tests must reach. Deliverables never include this header.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/givariant.h"

class OvDbDatabase;
class OvRxClass;
class OrvnAsset;

namespace standin::host::test {

// Building drawings. Each returns the new object's id (null on failure);
// every object is closed again.
// An xref block table record named name for the drawing at path.
OvDbObjectId addXref(OvDbDatabase* database, const WCHAR* name, const WCHAR* path, bool overlay = false,
                     bool unloaded = false);
// A raster image definition in the image dictionary under key.
OvDbObjectId addImage(OvDbDatabase* database, const WCHAR* key, const WCHAR* sourceName, const WCHAR* activeName = u"",
                      bool embedded = false, bool loaded = true);
// A text style of that name.
OvDbObjectId addTextStyle(OvDbDatabase* database, const WCHAR* name, const WCHAR* fileName,
                          const WCHAR* bigFontFileName = u"", bool shapeFile = false);
// Sets a layout's plot style table and plotter configuration.
Vorn::ErrorStatus setPlotFiles(const OvDbObjectId& layoutId, const WCHAR* styleSheet, const WCHAR* plotCfgName);
// A material in the material dictionary. Its maps: for each channel
// (OvDbMaterial::Channel order) an image-file texture of that name when the
// name is non-empty.
OvDbObjectId addMaterial(OvDbDatabase* database, const WCHAR* name, const std::vector<std::u16string>& imageMaps);
// Gives a material's channel a generic texture with that definition.
Vorn::ErrorStatus setGenericTexture(const OvDbObjectId& materialId, int channel, const OvGiVariant& definition);
// Gives a material asset data (ownership passes) and, with withEntry, the
// "FBXASSET" entry in its extension dictionary.
Vorn::ErrorStatus setMaterialAsset(const OvDbObjectId& materialId, OrvnAsset* asset, bool withEntry = true);
// An underlay definition of that class (OvDbDgnDefinition::desc() ...)
// under key in its dictionary.
OvDbObjectId addUnderlay(OvDbDatabase* database, const OvRxClass* definitionClass, const WCHAR* key,
                         const WCHAR* sourceName, const WCHAR* activeName = u"", bool loaded = true);
// A light in model space (a web light, drawable type 10, by default).
OvDbObjectId addLight(OvDbDatabase* database, const WCHAR* webFile, int drawableType = 10);
// A data link through the data-link manager, with that many targets (ids of
// objects made for the purpose).
OvDbObjectId addDataLink(OvDbDatabase* database, const WCHAR* name, const WCHAR* adapterId, const WCHAR* connection,
                         int option = 0, int targets = 1);
// A zombie object (standing for the class of that DXF name) under key in
// the dictionary.
OvDbObjectId addZombie(const OvDbObjectId& dictionaryId, const WCHAR* key, const WCHAR* className);

// A DGN file of this host at path: one reference per (type, name).
bool writeDgnFile(const std::u16string& path, const std::vector<std::pair<int, std::u16string>>& references);

// Failures. The next getActiveFileName of an underlay definition fails
// with the status; eOK ends it.
void failNextUnderlayActiveName(Vorn::ErrorStatus status);
// The next OvDbDataLink::setConnectionString fails with the status and
// changes nothing; eOK ends it.
void failNextSetConnectionString(Vorn::ErrorStatus status);
// The asset library is absent (orvnAssetLibraryManager null) while set.
void setAssetLibraryAbsent(bool absent);
// The next asset resolution of a URI fails (gives no path).
void failNextAssetResolution();

// Application services. Folders findFile searches after the database's
// folder, in order (Windows paths).
void addSearchFolder(const std::u16string& folder);
void clearSearchFolders();
// A local file the host holds as the copy of a remote one (isRemoteFile).
void addRemoteCopy(const std::u16string& localName, const std::u16string& url);
void setFontMapFile(const std::u16string& name);
void setAlternateFont(const std::u16string& name);
void setUserRegistryProductRootKey(const std::u16string& key);
// Every findFile call: the name, the hint and whether a database came with it.
struct FindFileCall {
  std::u16string name;
  int hint = 0;
  bool withDatabase = false;
};
std::vector<FindFileCall> findFileCalls();
// The notices of unresolved xrefs (their names) given while the xref
// notification setting was on.
std::vector<std::u16string> xrefNotices();

// Back to the start: no search folders, remote copies, fonts, faults or
// records; the product key "Software\\Orvane\\Tessaro\\R24.0"; notification 1.
void resetReferenceState();

}  // namespace standin::host::test
