// The texture files of a material: its six maps in order, generic texture
// definitions (images with sub-textures, gradient ramps), and its asset's
// URI properties through the asset library.
#include "bundler/textures/materialtextures.h"

#include <gtest/gtest.h>

#include "host/dbdatabase.h"
#include "host/dbmaterial.h"
#include "host/orvnasset.h"
#include "standin/common/text.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

OvGiVariant text(const WCHAR* value) { return OvGiVariant(value); }

// A generic definition: a shader and named elements.
OvGiVariant definition(const WCHAR* shader, std::initializer_list<std::pair<const WCHAR*, OvGiVariant>> elements) {
  // The elements are looked up by name when gathered, so the order they are listed in here has no
  // effect on the order of the names.
  OvGiVariant table;
  table.setElem(u"Shader", text(shader));
  for (const auto& [name, value] : elements) table.setElem(name, value);
  return table;
}

// An element holding a sub-texture.
OvGiVariant holding(const OvGiVariant& sub) {
  // The extra level mirrors what the gathering code expects: Map1, Map2 and the flags are tables
  // whose SubTexture element is the nested definition, not the definition itself.
  OvGiVariant element;
  element.setElem(u"SubTexture", sub);
  return element;
}

// The database is a member, so it is constructed before SetUp and destroyed only after TearDown;
// both resets run while it exists.
class MaterialTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    test::reset();
    test::resetReferenceState();
  }
  void TearDown() override {
    // Fails a test that leaves an object open, so each material opened by gather must be closed
    // again.
    EXPECT_EQ(test::openObjectCount(), 0);
    test::resetReferenceState();
    test::reset();
  }
  std::vector<std::string> gather(const OvDbObjectId& id) {
    OvDbMaterial* material = nullptr;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // If the open fails, the material stays null, the gathering call returns at once and the
    // result is empty.
    EXPECT_EQ(ovdbOpenObject(material, id, OvDb::kForRead), Vorn::eOK);
    std::vector<std::u16string> names;
    bundler::gatherMaterialTextureNames(material, names);
    if (material != nullptr) material->close();
    std::vector<std::string> out;
    for (const auto& name : names) out.push_back(standin::toUtf8(name));
    return out;
  }
  OvDbDatabase db;
};

TEST_F(MaterialTextures, ImageMapsInChannelOrder) {
  // The names stand in the order of the channels; the empty second one is specular, so six entries
  // give five names.
  const OvDbObjectId id = test::addMaterial(&db, u"M", {u"d.png", u"", u"r.png", u"o.png", u"b.png", u"f.png"});
  EXPECT_EQ(gather(id), (std::vector<std::string>{"d.png", "r.png", "o.png", "b.png", "f.png"}));
}

TEST_F(MaterialTextures, GenericDefinitionsNameTheirFilesAndSubTextures) {
  const OvDbObjectId id = test::addMaterial(&db, u"M", {});
  // An image with a sub-texture in Map1 and another in Map2.
  const OvGiVariant image =
      definition(u"Image", {{u"FileName", text(u"base.png")},
                            {u"Map1", holding(definition(u"Image", {{u"FileName", text(u"one.png")}}))},
                            {u"Map2", holding(definition(u"Image", {{u"FileName", text(u"two.png")}}))}});
  ASSERT_EQ(test::setGenericTexture(id, OvDbMaterial::kDiffuse, image), Vorn::eOK);
  // A ramp: its maps, then its flags until one is missing.
  const OvGiVariant ramp =
      definition(u"GradientRamp", {{u"Map1", holding(definition(u"Image", {{u"FileName", text(u"m.png")}}))},
                                   {u"Flag1", holding(definition(u"Image", {{u"FileName", text(u"f1.png")}}))},
                                   {u"Flag2", holding(definition(u"Image", {{u"FileName", text(u"f2.png")}}))},
                                   {u"Flag4", holding(definition(u"Image", {{u"FileName", text(u"f4.png")}}))}});
  // The bump channel is set before opacity on purpose: the result must follow the reading order of
  // the channels, not the order of these calls.
  ASSERT_EQ(test::setGenericTexture(id, OvDbMaterial::kBump, ramp), Vorn::eOK);
  // Another shader: only its maps; an image without a file name: nothing.
  const OvGiVariant other =
      definition(u"Checker", {{u"FileName", text(u"ignored.png")},
                              {u"Map2", holding(definition(u"Image", {{
                                                                         u"FileName",
                                                                         text(u""),
                                                                     }}))},
                              {u"Map1", holding(definition(u"Image", {{u"FileName", text(u"c.png")}}))}});
  ASSERT_EQ(test::setGenericTexture(id, OvDbMaterial::kOpacity, other), Vorn::eOK);
  // Diffuse gives the image's own file, then Map1 and Map2. Opacity comes next with c.png alone,
  // since a Checker's FileName is not read and its Map2 names an empty file. Bump is last: m.png
  // from Map1, then f1.png and f2.png; f4.png is missing because there is no Flag3 to carry the
  // count on.
  EXPECT_EQ(gather(id),
            (std::vector<std::string>{"base.png", "one.png", "two.png", "c.png", "m.png", "f1.png", "f2.png"}));
}

TEST_F(MaterialTextures, AnAssetGivesItsUriPropertiesThroughTheLibrary) {
  const OvDbObjectId id = test::addMaterial(&db, u"M", {u"map.png"});
  auto* asset = new OrvnAsset("wood");
  auto* nested = new OrvnAssetPropertyTable();
  // The two escaped bytes are one UTF-8 letter, so this path also checks that the text survives
  // the conversion to wide and back. The second escape ends at the m, which is not a hex digit.
  nested->add(OrvnAssetProperty("bump", OrvnAssetProperty::kUri, "C:\\tex\\b\xC3\xBCmp.png"));
  asset->properties().add(OrvnAssetProperty("color", OrvnAssetProperty::kUri, "C:\\tex\\wood.png"));
  asset->properties().add(OrvnAssetProperty("name", OrvnAssetProperty::kString, "not a file"));
  asset->properties().add(OrvnAssetProperty("inner", nested));
  ASSERT_EQ(test::setMaterialAsset(id, asset), Vorn::eOK);
  // The plain string property is passed over, the nested table's URI follows the outer one, and
  // map.png is absent because the asset replaces the maps.
  EXPECT_EQ(gather(id), (std::vector<std::string>{"C:\\tex\\wood.png", "C:\\tex\\b\xC3\xBCmp.png"}));
  // A URI the library does not resolve gives nothing.
  test::failNextAssetResolution();
  // Only the first resolution fails, which is wood.png; the walk goes on and the nested file is
  // still found.
  EXPECT_EQ(gather(id), std::vector<std::string>{"C:\\tex\\b\xC3\xBCmp.png"});
  test::setAssetLibraryAbsent(true);
  // Without the library the result is empty even though the material has a diffuse map: the asset
  // route does not fall back to map.png.
  EXPECT_TRUE(gather(id).empty());
}

TEST_F(MaterialTextures, WithoutTheAssetEntryTheMapsCount) {
  const OvDbObjectId id = test::addMaterial(&db, u"M", {u"map.png"});
  auto* asset = new OrvnAsset("wood");
  asset->properties().add(OrvnAssetProperty("color", OrvnAssetProperty::kUri, "C:\\tex\\wood.png"));
  ASSERT_EQ(test::setMaterialAsset(id, asset, false), Vorn::eOK);
  // The asset's data alone is not enough: with no entry in the extension dictionary, wood.png is
  // ignored and the diffuse map is read.
  EXPECT_EQ(gather(id), std::vector<std::string>{"map.png"});
}

}  // namespace
