// References to outside files filed in drawings: every kind comes back from
// a saved drawing as it was built, and a zombie keeps its class name.
#include "host/dbdatalink.h"
#include "host/dbimage.h"
#include "host/dblayout.h"
#include "host/dblight.h"
#include "host/dbmaterial.h"
#include "host/dbunderlay.h"
#include "host/dbzombie.h"
#include "host/orvnasset.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"
#include "win/crtfile.h"

namespace {

namespace test = standin::host::test;
using DrawingReferences = DrawingTest;

// Turns null into a visible text, so that a missing name fails a comparison with a readable value
// instead of building a string from a null pointer.
std::u16string str(const WCHAR* text) { return text != nullptr ? text : u"(null)"; }

// Keeps an object open for read as long as the scope lasts. The destructor closes it, so a test
// that leaves early through an ASSERT does not leave it open. The pointer is handed out unchecked
// by operator->, which therefore needs an open that succeeded. It must not be copied, since both
// copies would close the same object.
template <class T>
struct Opened {
  explicit Opened(const OvDbObjectId& id) { status = ovdbOpenObject(object, id, OvDb::kForRead); }
  ~Opened() {
    if (object != nullptr) object->close();
  }
  T* operator->() const { return object; }
  // Starts as null, so the destructor has a defined value to test even if the open fails without
  // touching it.
  T* object = nullptr;
  Vorn::ErrorStatus status;
};

// The id of the entry under key of a dictionary (null when none).
OvDbObjectId entry(const OvDbObjectId& dictionaryId, const WCHAR* key) {
  // If the dictionary cannot be opened the lookup is skipped and the null id goes back, so a test
  // sees a missing dictionary and a missing key in the same way.
  Opened<OvDbDictionary> dictionary(dictionaryId);
  OvDbObjectId id;
  if (dictionary.object != nullptr) dictionary->getAt(key, id);
  return id;
}

// Returns an id rather than an open record, so the table can be closed before the caller opens
// anything. A table that cannot be opened gives the null id.
OvDbObjectId recordNamed(OvDbDatabase& db, const WCHAR* name) {
  OvDbBlockTable* table = nullptr;
  OvDbObjectId id;
  if (db.getBlockTable(table, OvDb::kForRead) == Vorn::eOK) {
    table->getAt(name, id);
    table->close();
  }
  return id;
}

// Builds a shader definition three tables deep: top holds Map1, Map1 holds SubTexture, and that
// one names the second file. Text, a double and an integer all occur. The same function makes the
// value that is saved and the value expected back, so the two cannot drift apart.
OvGiVariant imageShader(const WCHAR* file, const WCHAR* subFile) {
  OvGiVariant sub(OvGiVariant::kTable);
  sub.setElem(u"Shader", OvGiVariant(u"Image"));
  sub.setElem(u"FileName", OvGiVariant(subFile));
  OvGiVariant map1(OvGiVariant::kTable);
  // Each table is filled before it is put into the next one out, so the result does not depend on
  // whether setElem copies its argument.
  map1.setElem(u"SubTexture", sub);
  OvGiVariant top(OvGiVariant::kTable);
  top.setElem(u"Shader", OvGiVariant(u"Image"));
  top.setElem(u"FileName", OvGiVariant(file));
  top.setElem(u"Map1", map1);
  top.setElem(u"Scale", OvGiVariant(2.5));
  top.setElem(u"Count", OvGiVariant(int32_t{3}));
  return top;
}

// Makes an asset with two properties at the top, a URI and a nested table that has a URI and a
// float of its own. The first path contains a character outside ASCII as UTF-8 bytes, which must
// survive filing. The one caller passes the raw pointer on to setMaterialAsset and does not delete
// it.
OrvnAsset* assetWithUris() {
  auto* asset = new OrvnAsset("Wood");
  asset->properties().add(OrvnAssetProperty("texture", OrvnAssetProperty::kUri, "C:/maps/\xE6\x9C\xA8.png"));
  auto* nested = new OrvnAssetPropertyTable();
  nested->add(OrvnAssetProperty("bump", OrvnAssetProperty::kUri, "file:///C:/maps/bump.png"));
  nested->add(OrvnAssetProperty("amount", OrvnAssetProperty::kFloat, "0.5"));
  asset->properties().add(OrvnAssetProperty("nested", nested));
  return asset;
}

// A drawing holding every kind of reference, saved at path.
void saveDrawingWithEveryKind(const WCHAR* path) {
  // A failing ASSERT in here returns from this helper and not from the test that called it; the
  // test then goes on and meets a missing drawing. The database dies with this scope, so what the
  // tests check later comes from the file.
  OvDbDatabase db;
  ASSERT_EQ(db.setLightingUnits(2), Vorn::eOK);
  ASSERT_FALSE(test::addXref(&db, u"Site", u"..\\site.dwg").isNull());
  // The two trailing flags come back as overlay and unloaded, in contrast to Site, which is
  // expected to be neither.
  ASSERT_FALSE(test::addXref(&db, u"Grid", u"C:\\x\\grid.dwg", true, true).isNull());
  // Logo is expected back neither loaded nor embedded, while Inside passes true as its fifth
  // argument and is expected back embedded.
  ASSERT_FALSE(test::addImage(&db, u"Logo", u"logo.png", u"T:\\logo.png", false, false).isNull());
  ASSERT_FALSE(test::addImage(&db, u"Inside", u"inside.png", u"", true).isNull());
  ASSERT_FALSE(test::addTextStyle(&db, u"Notes", u"romans.shx", u"bigfont.shx").isNull());
  // The name has a bar in it and the last argument is true; this record is expected back as
  // dependent and as a shape file, while the plain Notes is expected not to be dependent.
  ASSERT_FALSE(test::addTextStyle(&db, u"Site|Notes", u"arial.ttf", u"", true).isNull());
  const OvDbObjectId layout = test::addLayout(&db, u"Plan");
  ASSERT_EQ(test::setPlotFiles(layout, u"mono.ctb", u"Plotter.pc3"), Vorn::eOK);
  // The first name is read back as the diffuse map and the fifth as the bump map. An empty name
  // stands for a map without a texture, which the specular check relies on.
  const OvDbObjectId material = test::addMaterial(&db, u"Brick", {u"brick.jpg", u"", u"", u"", u"bump.tif", u""});
  ASSERT_EQ(test::setGenericTexture(material, OvDbMaterial::kReflection, imageShader(u"env.hdr", u"sub.png")),
            Vorn::eOK);
  ASSERT_EQ(test::setMaterialAsset(material, assetWithUris()), Vorn::eOK);
  ASSERT_FALSE(test::addUnderlay(&db, OvDbDgnDefinition::desc(), u"Plan", u"plan.dgn", u"T:\\plan.dgn").isNull());
  ASSERT_FALSE(test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"Manual", u"manual.pdf", u"", false).isNull());
  ASSERT_FALSE(test::addLight(&db, u"lamp.ies").isNull());
  // The trailing 1 and 2 come back as the link's option and as its number of targets.
  ASSERT_FALSE(test::addDataLink(&db, u"Sheet", u"ZoVoziv", u"T:\\a.xlsx!Sheet1!A1:B4", 1, 2).isNull());
  ASSERT_FALSE(test::addZombie(db.namedObjectsDictionaryId(), u"Ghost", u"ACME_WIDGET").isNull());
  ASSERT_EQ(db.saveAs(path), Vorn::eOK);
}

TEST_F(DrawingReferences, EveryKindComesBackFromASavedDrawing) {
  saveDrawingWithEveryKind(u"T:\\all.dwg");
  OvDbDatabase db(false, true);
  ASSERT_EQ(db.readDwgFile(u"T:\\all.dwg", _SH_DENYWR), Vorn::eOK);
  EXPECT_EQ(str(db.originalFileName()), u"T:\\all.dwg");
  EXPECT_EQ(db.lightingUnits(), 2);
  {
    // Each group of checks has its own braces, so the objects it opened are closed before the next
    // group starts.
    Opened<OvDbBlockTableRecord> site(recordNamed(db, u"Site"));
    ASSERT_EQ(site.status, Vorn::eOK);
    const WCHAR* path = nullptr;
    ASSERT_EQ(site->pathName(path), Vorn::eOK);
    EXPECT_EQ(str(path), u"..\\site.dwg");
    EXPECT_TRUE(site->isFromExternalReference());
    EXPECT_FALSE(site->isFromOverlayReference());
    EXPECT_FALSE(site->isUnloaded());
    // Reading a drawing does not load the drawings it refers to; an xref stays unresolved until
    // resolution is asked for.
    EXPECT_FALSE(site->isResolved());
    Opened<OvDbBlockTableRecord> grid(recordNamed(db, u"Grid"));
    EXPECT_TRUE(grid->isFromOverlayReference());
    EXPECT_TRUE(grid->isUnloaded());
    // Model space serves as the counterexample: an ordinary record must not pick up the xref flag.
    Opened<OvDbBlockTableRecord> model(recordNamed(db, OVDB_MODEL_SPACE));
    EXPECT_FALSE(model->isFromExternalReference());
    EXPECT_FALSE(model->isAnonymous());
  }
  {
    const OvDbObjectId images = OvDbRasterImageDef::imageDictionary(&db);
    Opened<OvDbRasterImageDef> logo(entry(images, u"Logo"));
    ASSERT_EQ(logo.status, Vorn::eOK);
    EXPECT_EQ(str(logo->sourceFileName()), u"logo.png");
    EXPECT_EQ(str(logo->activeFileName()), u"T:\\logo.png");
    EXPECT_FALSE(logo->isLoaded());
    EXPECT_FALSE(logo->isEmbedded());
    Opened<OvDbRasterImageDef> inside(entry(images, u"Inside"));
    EXPECT_TRUE(inside->isEmbedded());
  }
  {
    OvDbTextStyleTable* styles = nullptr;
    ASSERT_EQ(db.getTextStyleTable(styles, OvDb::kForRead), Vorn::eOK);
    OvDbObjectId notesId, siteNotesId;
    // These checks are EXPECT and not ASSERT because the table is open: a failed lookup must still
    // reach close() below.
    EXPECT_EQ(styles->getAt(u"Notes", notesId), Vorn::eOK);
    EXPECT_EQ(styles->getAt(u"Site|Notes", siteNotesId), Vorn::eOK);
    EXPECT_EQ(styles->numRecords(), 3);  // with "Standard"
    styles->close();
    Opened<OvDbTextStyleTableRecord> notes(notesId);
    const WCHAR* file = nullptr;
    const WCHAR* big = nullptr;
    ASSERT_EQ(notes->fileName(file), Vorn::eOK);
    ASSERT_EQ(notes->bigFontFileName(big), Vorn::eOK);
    EXPECT_EQ(str(file), u"romans.shx");
    EXPECT_EQ(str(big), u"bigfont.shx");
    EXPECT_FALSE(notes->isDependent());
    Opened<OvDbTextStyleTableRecord> siteNotes(siteNotesId);
    EXPECT_TRUE(siteNotes->isDependent());
    EXPECT_TRUE(siteNotes->isShapeFile());
  }
  {
    Opened<OvDbLayout> plan(entry(db.layoutDictionaryId(), u"Plan"));
    const WCHAR* styleSheet = nullptr;
    const WCHAR* plotter = nullptr;
    ASSERT_EQ(plan->getCurrentStyleSheet(styleSheet), Vorn::eOK);
    ASSERT_EQ(plan->getPlotCfgName(plotter), Vorn::eOK);
    EXPECT_EQ(str(styleSheet), u"mono.ctb");
    EXPECT_EQ(str(plotter), u"Plotter.pc3");
  }
  {
    Opened<OvDbMaterial> brick(entry(db.materialDictionaryId(), u"Brick"));
    ASSERT_EQ(brick.status, Vorn::eOK);
    OvDbMaterialMap map;
    ASSERT_EQ(brick->diffuse(map), Vorn::eOK);
    ASSERT_NE(OvDbImageFileTexture::cast(map.texture()), nullptr);
    EXPECT_EQ(str(OvDbImageFileTexture::cast(map.texture())->sourceFileName()), u"brick.jpg");
    // The map still holds the diffuse texture from the call before, so the null check also shows
    // that specular() replaces what the map held.
    ASSERT_EQ(brick->specular(map), Vorn::eOK);
    EXPECT_EQ(map.texture(), nullptr);
    ASSERT_EQ(brick->bump(map), Vorn::eOK);
    EXPECT_EQ(str(OvDbImageFileTexture::cast(map.texture())->sourceFileName()), u"bump.tif");
    ASSERT_EQ(brick->reflection(map), Vorn::eOK);
    const auto* generic = OvDbGenericTexture::cast(map.texture());
    ASSERT_NE(generic, nullptr);
    OvGiVariant definition;
    generic->definition(definition);
    // Compares the whole nested table with a freshly built one, which covers the numbers and the
    // inner file name as well.
    EXPECT_TRUE(definition == imageShader(u"env.hdr", u"sub.png"));
    const OrvnAsset* asset = brick->getOrvnMaterialData();
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(asset->properties().count(), 2);
    EXPECT_STREQ(asset->properties().at(0)->stringValue().c_str(), "C:/maps/\xE6\x9C\xA8.png");
    // The nested table is the second property. Inside it the order of adding is kept too: the bump
    // URI at 0 and the amount at 1.
    const OrvnAssetPropertyTable* nested = asset->properties().at(1)->table();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->at(0)->type(), OrvnAssetProperty::kUri);
    // The float was given as text and is compared as text, so a value rewritten as 0.500000 would
    // fail here.
    EXPECT_STREQ(nested->at(1)->stringValue().c_str(), "0.5");
    // The asset is also expected as an entry in the extension dictionary of the material, not
    // merely through its getter.
    EXPECT_FALSE(entry(brick->extensionDictionary(), OVDB_MATERIAL_ASSET_KEY).isNull());
  }
  {
    const OvString dgnKey = OvDbUnderlayDefinition::dictionaryKey(OvDbDgnDefinition::desc());
    OvDbDictionary* named = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForRead), Vorn::eOK);
    OvDbObjectId dgns, pdfs, dwfs, ghost;
    EXPECT_EQ(named->getAt(dgnKey.kwszPtr(), dgns), Vorn::eOK);
    EXPECT_EQ(named->getAt(OvDbUnderlayDefinition::dictionaryKey(OvDbPdfDefinition::desc()).kwszPtr(), pdfs),
              Vorn::eOK);
    // No DWF underlay was added, so its dictionary must be absent rather than empty.
    EXPECT_EQ(named->getAt(OvDbUnderlayDefinition::dictionaryKey(OvDbDwfDefinition::desc()).kwszPtr(), dwfs),
              Vorn::eKeyNotFound);
    EXPECT_EQ(named->getAt(u"Ghost", ghost), Vorn::eOK);
    // The ids are enough from here on, so the dictionary is closed before its entries are opened.
    named->close();
    Opened<OvDbUnderlayDefinition> plan(entry(dgns, u"Plan"));
    ASSERT_NE(OvDbDgnDefinition::cast(plan.object), nullptr);
    const WCHAR* active = nullptr;
    ASSERT_EQ(plan->getActiveFileName(active), Vorn::eOK);
    EXPECT_EQ(str(active), u"T:\\plan.dgn");
    // The armed failure is used up by one call: the first read gives eFileNotFound and the second
    // works again on the same open object.
    test::failNextUnderlayActiveName(Vorn::eFileNotFound);
    EXPECT_EQ(plan->getActiveFileName(active), Vorn::eFileNotFound);
    EXPECT_EQ(plan->getActiveFileName(active), Vorn::eOK);
    Opened<OvDbUnderlayDefinition> manual(entry(pdfs, u"Manual"));
    EXPECT_EQ(str(manual->getSourceFileName()), u"manual.pdf");
    EXPECT_FALSE(manual->isLoaded());
    Opened<OvDbZombieObject> zombie(ghost);
    ASSERT_EQ(zombie.status, Vorn::eOK);
    EXPECT_EQ(str(zombie->originalClassName()), u"ACME_WIDGET");
  }
  {
    Opened<OvDbBlockTableRecord> model(recordNamed(db, OVDB_MODEL_SPACE));
    // The light is the one entity that was added, so it can be taken by position once the size is
    // known to be 1.
    ASSERT_EQ(model->entityIds().size(), 1u);
    Opened<OvDbLight> light(model->entityIds()[0]);
    ASSERT_EQ(light.status, Vorn::eOK);
    EXPECT_EQ(light->drawableType(), OvDbLight::kWebLight);
    OvString web;
    ASSERT_EQ(light->webFile(web), Vorn::eOK);
    EXPECT_EQ(std::u16string(web.kwszPtr()), u"lamp.ies");
  }
  {
    OvDbObjectIdArray links;
    ASSERT_EQ(db.getDataLinkManager()->getDataLink(links), 1);
    Opened<OvDbDataLink> link(links[0]);
    EXPECT_EQ(str(link->dataAdapterId()), u"ZoVoziv");
    EXPECT_EQ(str(link->connectionString()), u"T:\\a.xlsx!Sheet1!A1:B4");
    EXPECT_EQ(link->option(), 1);
    OvDbObjectIdArray targets;
    EXPECT_EQ(link->getTargets(targets), 2);
  }
}

// Asking for a dictionary must not create it, so a new database answers with null ids and no
// links. A null database is answered in the same way.
TEST_F(DrawingReferences, ADrawingWithoutReferencesHasNoDictionariesOfThem) {
  OvDbDatabase db;
  EXPECT_TRUE(db.materialDictionaryId().isNull());
  EXPECT_TRUE(OvDbRasterImageDef::imageDictionary(&db).isNull());
  EXPECT_TRUE(OvDbRasterImageDef::imageDictionary(nullptr).isNull());
  OvDbObjectIdArray links;
  EXPECT_EQ(db.getDataLinkManager()->getDataLink(links), 0);
  // A class that is not one of the underlay definitions has no dictionary, which shows as an empty
  // key.
  EXPECT_TRUE(OvDbUnderlayDefinition::dictionaryKey(OvDbLight::desc()).isEmpty());
  OvDbObjectId made, again;
  ASSERT_EQ(db.createMaterialDictionary(made), Vorn::eOK);
  // The second call succeeds and gives back the id of the first one, so callers need not ask
  // beforehand whether the dictionary exists.
  ASSERT_EQ(db.createMaterialDictionary(again), Vorn::eOK);
  EXPECT_EQ(made, again);
  EXPECT_EQ(db.materialDictionaryId(), made);
}

// Takes the setter through its outcomes in turn: refused while open for read, failing on request
// once open for write, then working.
TEST_F(DrawingReferences, ADataLinkChangesItsConnectionOnlyOpenForWrite) {
  OvDbDatabase db;
  const OvDbObjectId id = test::addDataLink(&db, u"Sheet", u"ZoVoziv", u"a.xlsx");
  OvDbDataLink* link = nullptr;
  ASSERT_EQ(ovdbOpenObject(link, id, OvDb::kForRead), Vorn::eOK);
  EXPECT_EQ(link->setConnectionString(u"b.xlsx"), Vorn::eNotOpenForWrite);
  ASSERT_EQ(link->upgradeOpen(), Vorn::eOK);
  test::failNextSetConnectionString(Vorn::eInvalidInput);
  EXPECT_EQ(link->setConnectionString(u"b.xlsx"), Vorn::eInvalidInput);
  // A failed set must leave the old text in place, so the link still names a.xlsx before the last
  // attempt.
  EXPECT_EQ(str(link->connectionString()), u"a.xlsx");
  EXPECT_EQ(link->setConnectionString(u"b.xlsx"), Vorn::eOK);
  EXPECT_EQ(str(link->connectionString()), u"b.xlsx");
  link->close();
}

TEST_F(DrawingReferences, CutOrGarbledDrawingsAreRefusedWhole) {
  saveDrawingWithEveryKind(u"T:\\all.dwg");
  const std::string good = bytes("all.dwg");
  std::vector<std::string> cases;
  // Cuts the drawing after 0, 53, 106 and so on bytes, so the cases run from an empty file to one
  // that lacks just its tail.
  for (size_t size = 0; size < good.size(); size += 53) cases.push_back(good.substr(0, size));
  // Nested values out of order: a material's element count past its elements.
  std::string garbled = good;
  // The match is four characters long, so count + 4 is where the following line begins. The
  // character before that line's end is the last digit of the value, and it becomes 9: a count of
  // 2 would turn into 9, more elements than follow.
  const size_t count = garbled.find(" 94\n");
  ASSERT_NE(count, std::string::npos);
  garbled.replace(garbled.find('\n', count + 4) - 1, 1, "9");
  cases.push_back(garbled);
  for (const std::string& file : cases) {
    // Each case overwrites the same file and is read into a new database, so nothing carries over
    // from the case before.
    put("cut.dwg", file);
    OvDbDatabase db(false, true);
    const Vorn::ErrorStatus status = db.readDwgFile(u"T:\\cut.dwg", _SH_DENYWR);
    // Which of the two errors comes depends on where the damage lies, so both are accepted. The
    // file size is printed to tell the cases apart.
    EXPECT_TRUE(status == Vorn::eBadDwgHeader || status == Vorn::eDwgObjectImproperlyRead) << file.size();
    // A refused read must also close whatever it had opened on the way.
    EXPECT_EQ(test::openObjectCount(), 0);
  }
}

}  // namespace
