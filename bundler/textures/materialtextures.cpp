/*
 * Collects a material's texture file names by one of two exclusive routes. The asset route walks a
 * property table recursively and turns each URI into a path through the library's resolver. The
 * map route asks for each channel's map and, for generic textures, descends through nested
 * definition tables. Both append to the caller's vector without clearing it or dropping
 * duplicates, so a file used twice is listed twice.
 */
#include "bundler/textures/materialtextures.h"

#include "host/dbdict.h"
#include "host/dbmaterial.h"
#include "host/givariant.h"
#include "host/orvnasset.h"

namespace bundler {

namespace {

// A null extension dictionary, or one that fails to open, counts as no entry, which sends the
// caller to the maps. The dictionary is closed before the answer is returned, so it is not left
// open.
bool hasAssetEntry(const OvDbMaterial* material) {
  const OvDbObjectId extension = material->extensionDictionary();
  if (extension.isNull()) return false;
  OvDbDictionary* dictionary = nullptr;
  if (ovdbOpenObject(dictionary, extension, OvDb::kForRead) != Vorn::eOK) return false;
  const bool has = dictionary->has(OVDB_MATERIAL_ASSET_KEY);
  dictionary->close();
  return has;
}

// Works depth first: the names of a nested table land where its property stands among its
// siblings, not at the end.
void gatherAssetTable(const OrvnAssetPropertyTable& table, const OrvnAssetResolver& resolver,
                      std::vector<std::u16string>& names) {
  for (int i = 0; i < table.count(); ++i) {
    const OrvnAssetProperty* property = table.at(i);
    if (property == nullptr) continue;
    if (property->type() == OrvnAssetProperty::kTable) {
      if (property->table() != nullptr) gatherAssetTable(*property->table(), resolver, names);
      continue;
    }
    if (property->type() != OrvnAssetProperty::kUri) continue;
    // The URI is UTF-8 text of the asset library; the resolver takes it wide.
    const OvString uri(property->stringValue().c_str());
    OvString path;
    if (resolver.resolve(uri.kwszPtr(), path) && !path.isEmpty()) names.emplace_back(path.kwszPtr());
  }
}

// The type is tested before the text is read, and the comparison is exact, case included.
bool isString(const OvGiVariant* value, const WCHAR* text) {
  return value != nullptr && value->type() == OvGiVariant::kString &&
         std::u16string_view(value->asString()) == std::u16string_view(text);
}

void gatherGenericDefinition(const OvGiVariant& definition, std::vector<std::u16string>& names);

// The definition held under element's "SubTexture", when there is one.
void gatherSubTexture(const OvGiVariant* element, std::vector<std::u16string>& names) {
  if (element == nullptr) return;
  const OvGiVariant* sub = element->getElem(u"SubTexture");
  if (sub != nullptr && sub->type() == OvGiVariant::kTable) gatherGenericDefinition(*sub, names);
}

void gatherGenericDefinition(const OvGiVariant& definition, std::vector<std::u16string>& names) {
  const OvGiVariant* shader = definition.getElem(u"Shader");
  if (isString(shader, u"Image")) {
    const OvGiVariant* file = definition.getElem(u"FileName");
    // A missing or non-text FileName also drops the image's sub-textures, while an empty one drops
    // only its own name and Map1 and Map2 are still read.
    if (file == nullptr || file->type() != OvGiVariant::kString) return;
    if (file->asString()[0] != u'\0') names.emplace_back(file->asString());
    gatherSubTexture(definition.getElem(u"Map1"), names);
    gatherSubTexture(definition.getElem(u"Map2"), names);
    return;
  }
  gatherSubTexture(definition.getElem(u"Map1"), names);
  gatherSubTexture(definition.getElem(u"Map2"), names);
  if (!isString(shader, u"GradientRamp")) return;
  // Flags count from 1 and the first gap ends the loop: with Flag1, Flag2 and Flag4 present, Flag4
  // is not reached.
  for (int flag = 1;; ++flag) {
    const OvGiVariant* element = definition.getElem(OvString().format(u"Flag%d", flag).kwszPtr());
    if (element == nullptr) break;
    gatherSubTexture(element, names);
  }
}

void gatherMap(const OvDbMaterialMap& map, std::vector<std::u16string>& names) {
  const OvDbMaterialTexture* texture = map.texture();
  if (texture == nullptr) return;
  if (const auto* image = OvDbImageFileTexture::cast(texture)) {
    if (image->sourceFileName()[0] != u'\0') names.emplace_back(image->sourceFileName());
  } else if (const auto* generic = OvDbGenericTexture::cast(texture)) {
    OvGiVariant definition;
    generic->definition(definition);
    gatherGenericDefinition(definition, names);
  }
}

}  // namespace

void gatherMaterialTextureNames(const OvDbMaterial* material, std::vector<std::u16string>& names) {
  if (material == nullptr) return;
  // Once both conditions hold the choice is final: a missing library, or URIs that resolve to
  // nothing, does not bring the maps back.
  if (hasAssetEntry(material) && material->getOrvnMaterialData() != nullptr) {
    const OrvnAssetLibraryManager* library = orvnAssetLibraryManager();
    if (library == nullptr || library->resolver() == nullptr) return;
    gatherAssetTable(material->getOrvnMaterialData()->properties(), *library->resolver(), names);
    return;
  }
  static constexpr OvDbMaterial::Channel kOrder[] = {OvDbMaterial::kDiffuse,    OvDbMaterial::kSpecular,
                                                     OvDbMaterial::kReflection, OvDbMaterial::kOpacity,
                                                     OvDbMaterial::kBump,       OvDbMaterial::kRefraction};
  for (OvDbMaterial::Channel channel : kOrder) {
    OvDbMaterialMap map;
    // A channel whose map cannot be read is skipped and the others still count.
    if (material->getMap(channel, map) == Vorn::eOK) gatherMap(map, names);
  }
}

}  // namespace bundler
