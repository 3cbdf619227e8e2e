// Test builders of drawings holding references to outside files.
#include "standin/host/db/references/testing_references.h"

#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbdict.h"
#include "host/dbimage.h"
#include "host/dblayout.h"
#include "host/dblight.h"
#include "host/dbmaterial.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "host/dbxrecord.h"
#include "host/dbzombie.h"
#include "host/orvnasset.h"
#include "host/rxclass.h"
#include "standin/common/text.h"
#include "standin/host/db/dbnameddicts.h"
#include "win/fileapi.h"

namespace standin::host::test {

namespace {

// Adds a record to a symbol table of the database; closes both.
template <class Table, class Record>
OvDbObjectId addRecord(OvDbDatabase* database, Record* record) {
  // Takes over the record: it is deleted when the table can't be opened or refuses it, so callers
  // must not touch it after the call.
  Table* table = nullptr;
  if (database->getSymbolTable(table, OvDb::kForWrite) != Vorn::eOK) {
    delete record;
    return OvDbObjectId();
  }
  OvDbObjectId id;
  if (table->add(id, record) != Vorn::eOK) {
    delete record;
  } else {
    // Once the table has accepted the record it belongs to the database, so it is closed and must
    // not be deleted.
    record->close();
  }
  table->close();
  return id;
}

// Puts an object under key into the dictionary with that id; closes both.
OvDbObjectId putInDictionary(const OvDbObjectId& dictionaryId, const WCHAR* key, OvDbObject* object) {
  // Ownership of the object passes in here as well. It is deleted on either failure, which lets
  // callers return the result directly without cleaning up.
  OvDbDictionary* dictionary = nullptr;
  if (ovdbOpenObject(dictionary, dictionaryId, OvDb::kForWrite) != Vorn::eOK) {
    delete object;
    return OvDbObjectId();
  }
  OvDbObjectId id;
  if (dictionary->setAt(key, object, id) != Vorn::eOK) {
    delete object;
  } else {
    object->close();
  }
  dictionary->close();
  return id;
}

// Opens the object for write, runs body on it and closes it again, whatever status body returns.
// Body doesn't run when the open fails. Changes that body made before failing are kept, since the
// object is closed normally and nothing is rolled back.
template <class T, class Change>
Vorn::ErrorStatus change(const OvDbObjectId& id, Change body) {
  T* object = nullptr;
  Vorn::ErrorStatus status = ovdbOpenObject(object, id, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  status = body(object);
  object->close();
  return status;
}

}  // namespace

OvDbObjectId addXref(OvDbDatabase* database, const WCHAR* name, const WCHAR* path, bool overlay, bool unloaded) {
  auto* record = new OvDbBlockTableRecord();
  record->setName(name);
  record->setPathName(path);
  record->setOverlaid(overlay);
  record->setIsUnloaded(unloaded);
  // The record is filled in before it is added, because addRecord closes it.
  return addRecord<OvDbBlockTable>(database, record);
}

OvDbObjectId addImage(OvDbDatabase* database, const WCHAR* key, const WCHAR* sourceName, const WCHAR* activeName,
                      bool embedded, bool loaded) {
  OvDbObjectId dictionary;
  // The dictionary comes first, so a failure here leaves no image definition to delete.
  if (OvDbRasterImageDef::createImageDictionary(database, dictionary) != Vorn::eOK) return OvDbObjectId();
  auto* image = new OvDbRasterImageDef();
  image->setSourceFileName(sourceName);
  image->setActiveFileName(activeName);
  image->setEmbedded(embedded);
  image->setLoaded(loaded);
  return putInDictionary(dictionary, key, image);
}

OvDbObjectId addTextStyle(OvDbDatabase* database, const WCHAR* name, const WCHAR* fileName,
                          const WCHAR* bigFontFileName, bool shapeFile) {
  auto* style = new OvDbTextStyleTableRecord();
  style->setName(name);
  style->setFileName(fileName);
  style->setBigFontFileName(bigFontFileName);
  style->setIsShapeFile(shapeFile);
  return addRecord<OvDbTextStyleTable>(database, style);
}

Vorn::ErrorStatus setPlotFiles(const OvDbObjectId& layoutId, const WCHAR* styleSheet, const WCHAR* plotCfgName) {
  return change<OvDbLayout>(layoutId, [&](OvDbLayout* layout) {
    // The plotter configuration is set only after the style sheet was accepted. If the second call
    // fails, the new style sheet stays.
    Vorn::ErrorStatus status = layout->setCurrentStyleSheet(styleSheet);
    return status == Vorn::eOK ? layout->setPlotCfgName(plotCfgName) : status;
  });
}

OvDbObjectId addMaterial(OvDbDatabase* database, const WCHAR* name, const std::vector<std::u16string>& imageMaps) {
  auto* material = new OvDbMaterial();
  material->setName(name);
  // The position in the list is the channel number, and an empty name skips its channel: {u"",
  // u"a.png"} leaves channel 0 alone and gives channel 1 the texture. Names beyond kChannelCount
  // are ignored.
  for (size_t channel = 0; channel < imageMaps.size() && channel < OvDbMaterial::kChannelCount; ++channel) {
    if (imageMaps[channel].empty()) continue;
    OvDbMaterialMap map;
    auto* texture = new OvDbImageFileTexture();
    texture->setSourceFileName(imageMaps[channel].c_str());
    map.setTexture(texture);
    material->setMap(static_cast<OvDbMaterial::Channel>(channel), map);
  }
  OvDbObjectId dictionary;
  if (database->createMaterialDictionary(dictionary) != Vorn::eOK) {
    // The material isn't in any dictionary yet, so it still has to be deleted here.
    delete material;
    return OvDbObjectId();
  }
  return putInDictionary(dictionary, name, material);
}

Vorn::ErrorStatus setGenericTexture(const OvDbObjectId& materialId, int channel, const OvGiVariant& definition) {
  return change<OvDbMaterial>(materialId, [&](OvDbMaterial* material) {
    // The channel gets a whole new map, so anything else set on its earlier map goes back to the
    // defaults of OvDbMaterialMap.
    OvDbMaterialMap map;
    auto* texture = new OvDbGenericTexture();
    texture->setDefinition(definition);
    map.setTexture(texture);
    return material->setMap(static_cast<OvDbMaterial::Channel>(channel), map);
  });
}

Vorn::ErrorStatus setMaterialAsset(const OvDbObjectId& materialId, OrvnAsset* asset, bool withEntry) {
  return change<OvDbMaterial>(materialId, [&](OvDbMaterial* material) {
    Vorn::ErrorStatus status = material->setOrvnMaterialData(asset);
    // Without the entry the asset data is set but the extension dictionary is left as it was,
    // which lets a test build a material that has one without the other.
    if (status != Vorn::eOK || !withEntry) return status;
    // Created only when there is none, so entries already in the material's extension dictionary
    // are kept.
    if (material->extensionDictionary().isNull()) status = material->createExtensionDictionary();
    if (status != Vorn::eOK) return status;
    // The xrecord is left empty; only its presence under the key is set up here.
    auto* entry = new OvDbXrecord();
    // putInDictionary reports failure as a null id, not a status, so such a failure comes back as
    // eInvalidInput whatever its cause.
    return putInDictionary(material->extensionDictionary(), OVDB_MATERIAL_ASSET_KEY, entry).isNull()
               ? Vorn::eInvalidInput
               : Vorn::eOK;
  });
}

OvDbObjectId addUnderlay(OvDbDatabase* database, const OvRxClass* definitionClass, const WCHAR* key,
                         const WCHAR* sourceName, const WCHAR* activeName, bool loaded) {
  // The class decides which named dictionary holds the definition. A class without a key ends
  // here, before anything is created in the database.
  const OvString dictionaryKey = OvDbUnderlayDefinition::dictionaryKey(definitionClass);
  if (dictionaryKey.isEmpty()) return OvDbObjectId();
  OvDbObjectId dictionary;
  if (standin::host::db::makeNamedDictionary(database, dictionaryKey.kwszPtr(), dictionary) != Vorn::eOK)
    return OvDbObjectId();
  // The object is made from the class descriptor, so one function serves each underlay class; the
  // cast gives the common base on which the names are set.
  auto* definition = OvDbUnderlayDefinition::cast(definitionClass->create());
  if (definition == nullptr) return OvDbObjectId();
  definition->setSourceFileName(sourceName);
  definition->setActiveFileName(activeName);
  definition->setLoaded(loaded);
  return putInDictionary(dictionary, key, definition);
}

OvDbObjectId addLight(OvDbDatabase* database, const WCHAR* webFile, int drawableType) {
  auto* light = new OvDbLight();
  light->setDrawableType(drawableType);
  light->setWebFile(webFile);
  OvDbBlockTableRecord* space = nullptr;
  // The light goes into the space that is current at the time of the call, so a test that wants
  // another space must switch to it first.
  if (ovdbOpenObject(space, database->currentSpaceId(), OvDb::kForWrite) != Vorn::eOK) {
    delete light;
    return OvDbObjectId();
  }
  OvDbObjectId id;
  if (space->appendOvDbEntity(id, light) != Vorn::eOK) {
    delete light;
  } else {
    light->close();
  }
  space->close();
  return id;
}

OvDbObjectId addDataLink(OvDbDatabase* database, const WCHAR* name, const WCHAR* adapterId, const WCHAR* connection,
                         int option, int targets) {
  auto* link = new OvDbDataLink();
  link->setDataAdapterId(adapterId);
  link->setConnectionString(connection);
  link->setOption(option);
  // The targets: xrecords standing for the table cells that read the link.
  OvDbObjectId cells;
  standin::host::db::makeNamedDictionary(database, u"OVDB_TEST_DATALINK_TARGETS", cells);
  for (int i = 0; i < targets; ++i) {
    // The link's name is part of the key, so several links can share this dictionary: link "L"
    // with two targets gets "L#0" and "L#1".
    OvDbObjectId target = putInDictionary(
        cells, (std::u16string(name) + u"#" + standin::fromUtf8(std::to_string(i))).c_str(), new OvDbXrecord());
    link->addTarget(target);
  }
  OvDbObjectId id;
  // The targets are added before this call, so the link is complete when the manager receives it.
  // A link that is refused is still owned here and is deleted.
  if (database->getDataLinkManager()->addDataLink(name, link, id) != Vorn::eOK) {
    delete link;
    return OvDbObjectId();
  }
  link->close();
  return id;
}

OvDbObjectId addZombie(const OvDbObjectId& dictionaryId, const WCHAR* key, const WCHAR* className) {
  auto* zombie = new OvDbZombieObject();
  zombie->setOriginalClassName(className);
  // The dictionary must already exist, as none is created here; if it can't be opened, the zombie
  // is deleted and the id is null.
  return putInDictionary(dictionaryId, key, zombie);
}

bool writeDgnFile(const std::u16string& path, const std::vector<std::pair<int, std::u16string>>& references) {
  std::string text = "OVDGN 1\n";
  // Writes the form that ovdbGetDgnFileReferences reads: (2, u"a.dgn") becomes "2;a.dgn". Nothing
  // is checked, so a test can also write a file the reader refuses with eBadDwgHeader, such as one
  // with type 5 or an empty name.
  for (const auto& [type, name] : references) text += std::to_string(type) + ";" + standin::toUtf8(name) + "\n";
  // An existing file is replaced, and share mode 0 keeps others from opening it while it is half
  // written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  // CloseHandle stands first so that the handle is closed even when the write failed; with ok in
  // front, the short circuit would skip it.
  return CloseHandle(file) && ok;
}

}  // namespace standin::host::test
