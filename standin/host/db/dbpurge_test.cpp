// The purge removes the records of the asked kinds that nothing in the
// drawing uses, pass after pass while a pass frees more.
#include "host/dbpurge.h"

#include <memory>

#include "host/dbblkref.h"
#include "host/dbmaterial.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

// Each test starts from a drawing that build() makes anew, and left() turns what remains of it
// into one string, so a test compares the whole drawing at once and also notices a record that
// went without being asked for.
class DrawingPurge : public DrawingTest {
 protected:
  // A drawing with: layer "Used" (a circle in model space is on it), layer
  // "Spare" (nothing on it), layer "Inner" (only an entity of the block
  // "Orphan" is on it), block "Inserted" (a reference in model space),
  // block "Orphan" (no reference), text styles "Standard" and "Spare", and
  // materials "Global" and "Unused".
  void SetUp() override {
    DrawingTest::SetUp();
    build();
  }
  void TearDown() override {
    // The database goes first, so its objects are released while what DrawingTest set up is still
    // there.
    db.reset();
    DrawingTest::TearDown();
  }
  void build() {
    // Assigning a new database destroys the one before it, so ids kept from that one are dead;
    // inserted and orphan are set again below.
    db = std::make_unique<OvDbDatabase>();
    for (const WCHAR* name : {u"Used", u"Spare", u"Inner"}) addLayer(name);
    inserted = test::addBlock(db.get(), u"Inserted");
    orphan = test::addBlock(db.get(), u"Orphan");
    append(orphan, new OvDbLine(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 1, 0)), u"Inner");
    append(db->currentSpaceId(), new OvDbCircle(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), 1), u"Used");
    append(db->currentSpaceId(), new OvDbBlockReference(OvGePoint3d(2, 2, 0), inserted), u"0");
    ASSERT_FALSE(test::addTextStyle(db.get(), u"Spare", u"simplex.shx").isNull());
    ASSERT_FALSE(test::addMaterial(db.get(), u"Global", {}).isNull());
    ASSERT_FALSE(test::addMaterial(db.get(), u"Unused", {}).isNull());
  }

  void addLayer(const WCHAR* name) {
    OvDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getSymbolTable(table, OvDb::kForWrite), Vorn::eOK);
    auto* layer = new OvDbLayerTableRecord();
    // The name has to be set before add(), which refuses a record that has none.
    layer->setName(name);
    ASSERT_EQ(table->add(layer), Vorn::eOK);
    layer->close();
    table->close();
  }
  void append(const OvDbObjectId& blockId, OvDbEntity* entity, const WCHAR* layer) {
    OvDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(ovdbOpenObject(block, blockId, OvDb::kForWrite), Vorn::eOK);
    entity->setLayer(layer);
    ASSERT_EQ(block->appendOvDbEntity(entity), Vorn::eOK);
    entity->close();
    block->close();
  }
  // Only eOK counts as present; another status, such as eKeyNotFound for a purged record, counts
  // as gone.
  template <class Table>
  bool has(const WCHAR* name) {
    Table* table = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(db->getSymbolTable(table, OvDb::kForRead), Vorn::eOK);
    OvDbObjectId id;
    const bool found = table->getAt(name, id) == Vorn::eOK;
    table->close();
    return found;
  }
  // Materials are kept in a dictionary and not in a symbol table, so has() can't look them up.
  bool hasMaterial(const WCHAR* name) {
    OvDbDictionary* materials = nullptr;
    EXPECT_EQ(ovdbOpenObject(materials, db->materialDictionaryId(), OvDb::kForRead), Vorn::eOK);
    const bool found = materials->has(name);
    materials->close();
    return found;
  }
  // What is left, one letter a record: layers U S I, blocks N O, styles D
  // T, materials G M.
  std::string left() {
    // The letters are added in a fixed order, so equal drawings give equal strings: the full
    // drawing is "USINODTGM", and without the layer "Spare" it is "UINODTGM".
    std::string text;
    for (auto [name, letter] : {std::pair{u"Used", 'U'}, {u"Spare", 'S'}, {u"Inner", 'I'}})
      if (has<OvDbLayerTable>(name)) text += letter;
    for (auto [name, letter] : {std::pair{u"Inserted", 'N'}, {u"Orphan", 'O'}})
      if (has<OvDbBlockTable>(name)) text += letter;
    for (auto [name, letter] : {std::pair{u"Standard", 'D'}, {u"Spare", 'T'}})
      if (has<OvDbTextStyleTable>(name)) text += letter;
    for (auto [name, letter] : {std::pair{u"Global", 'G'}, {u"Unused", 'M'}})
      if (hasMaterial(name)) text += letter;
    return text;
  }

  std::unique_ptr<OvDbDatabase> db;
  OvDbObjectId inserted, orphan;
};

TEST_F(DrawingPurge, RemovesWhatNothingUsesOfTheAskedKinds) {
  ASSERT_EQ(left(), "USINODTGM");
  const struct {
    uint32_t mask;
    // The limit matters when one removal frees another. With blocks and layers asked for, the
    // first pass takes "Spare" and "Orphan" (USINODTGM becomes UINDTGM); "Inner" lost its last
    // entity with "Orphan", so a second pass takes it (UNDTGM).
    int passes;
    bool purged;
    const char* left;
  } cases[] = {
      {0, 100, false, "USINODTGM"},
      {DbPurgeHelper::kLayers, 100, true, "UINODTGM"},  // "Inner" stays: an entity of "Orphan" is on it
      {DbPurgeHelper::kBlocks, 100, true, "USINDTGM"},
      {DbPurgeHelper::kBlocks | DbPurgeHelper::kLayers, 1, true, "UINDTGM"},  // one pass: "Inner" still used
      {DbPurgeHelper::kBlocks | DbPurgeHelper::kLayers, 2, true, "UNDTGM"},   // the second frees "Inner"
      {DbPurgeHelper::kTextStyles, 100, true, "USINODGM"},
      {DbPurgeHelper::kMaterials, 100, true, "USINODTG"},
      {466431, 100, true, "UNDG"},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a purge that does not write its result
    // fails the check.
    bool purged = !c.purged;
    // The drawing has to count as modified exactly when something was removed; the case with mask
    // 0 must leave this number as it was.
    const int changes = db->modificationState();
    ASSERT_EQ(DbPurgeHelper::purgeDatabase(db.get(), c.passes, c.mask, purged), Vorn::eOK) << c.mask;
    EXPECT_EQ(purged, c.purged) << c.mask;
    EXPECT_EQ(purged, db->modificationState() > changes) << c.mask;
    EXPECT_EQ(left(), c.left) << c.mask << " passes " << c.passes;
    // Saved and read again, the drawing holds what is left.
    ASSERT_EQ(db->saveAs(u"T:\\after.dwg"), Vorn::eOK);
    OvDbDatabase read(false, true);
    ASSERT_EQ(read.readDwgFile(u"T:\\after.dwg"), Vorn::eOK);
    // Only the layer "Spare" and the block "Orphan" are looked up in the drawing read back; the
    // letter picks the table. The text style that is also named "Spare" plays no part here.
    for (const auto& [id, letter] :
         std::initializer_list<std::pair<const WCHAR*, char>>{{u"Spare", 'S'}, {u"Orphan", 'O'}}) {
      OvDbLayerTable* layers = nullptr;
      OvDbBlockTable* blocks = nullptr;
      OvDbObjectId found;
      ASSERT_EQ(read.getSymbolTable(layers, OvDb::kForRead), Vorn::eOK);
      ASSERT_EQ(read.getSymbolTable(blocks, OvDb::kForRead), Vorn::eOK);
      const bool present = (letter == 'S' ? layers->getAt(id, found) : blocks->getAt(id, found)) == Vorn::eOK;
      layers->close();
      blocks->close();
      // The expected string decides for the file too: with "USINDTGM" the layer "Spare" must be
      // there and "Orphan" must not, with "UINDTGM" both must be missing.
      EXPECT_EQ(present, std::string(c.left).find(letter) != std::string::npos) << c.mask;
    }
    // A fresh drawing for the next case.
    build();
  }
}

// Being the current layer is enough to keep "Spare", though no entity is on it. "Inner" is held by
// the entity in "Orphan", which stays because only layers are asked for, so nothing is left to
// remove.
TEST_F(DrawingPurge, KeepsTheCurrentLayerAndRefusesBadArguments) {
  OvDbLayerTable* table = nullptr;
  ASSERT_EQ(db->getSymbolTable(table, OvDb::kForRead), Vorn::eOK);
  OvDbObjectId spare;
  ASSERT_EQ(table->getAt(u"Spare", spare), Vorn::eOK);
  table->close();
  ASSERT_EQ(db->setClayer(spare), Vorn::eOK);
  // Starts as true, so the check below passes only if the purge writes false.
  bool purged = true;
  ASSERT_EQ(DbPurgeHelper::purgeDatabase(db.get(), 100, DbPurgeHelper::kLayers, purged), Vorn::eOK);
  EXPECT_FALSE(purged);
  EXPECT_TRUE(has<OvDbLayerTable>(u"Spare"));
  EXPECT_TRUE(has<OvDbLayerTable>(u"0"));
  // A null database and a limit of 0 passes are each refused with their own status, and purged
  // must still be false after both.
  EXPECT_EQ(DbPurgeHelper::purgeDatabase(nullptr, 100, 466431, purged), Vorn::eNullObjectPointer);
  EXPECT_EQ(DbPurgeHelper::purgeDatabase(db.get(), 0, 466431, purged), Vorn::eInvalidInput);
  EXPECT_FALSE(purged);
}

}  // namespace

namespace {

// The purge runs here on a database read from a file, so the link from the insert to its block has
// to come from what was saved and not from what build() left in memory.
TEST_F(DrawingPurge, AnInsertReadFromAFileKeepsItsBlockAndSoDoesThePurge) {
  OvDbBlockReference* insert = nullptr;
  OvDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(ovdbOpenObject(space, db->currentSpaceId(), OvDb::kForWrite), Vorn::eOK);
  insert = new OvDbBlockReference(OvGePoint3d(1, 2, 3), inserted);
  ASSERT_EQ(insert->setScaleFactors(OvGeScale3d(2, 3, 4)), Vorn::eOK);
  ASSERT_EQ(insert->setRotation(0.5), Vorn::eOK);
  ASSERT_EQ(insert->setNormal(OvGeVector3d(0, 1, 0)), Vorn::eOK);
  OvDbObjectId insertId;
  ASSERT_EQ(space->appendOvDbEntity(insertId, insert), Vorn::eOK);
  insert->close();
  space->close();
  ASSERT_EQ(db->saveAs(u"T:\\inserts.dwg"), Vorn::eOK);

  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\inserts.dwg"), Vorn::eOK);
  OvDbObjectId readId;
  // An id belongs to one database, while the handle is saved with the object, so the handle is
  // what finds the same insert in the database read back.
  ASSERT_EQ(read.getOvDbObjectId(readId, false, insertId.handle()), Vorn::eOK);
  ASSERT_EQ(ovdbOpenObject(insert, readId, OvDb::kForRead), Vorn::eOK);
  // Compared by handle, since the two block ids come from different databases.
  EXPECT_EQ(insert->blockTableRecord().handle(), inserted.handle());
  EXPECT_EQ(insert->position(), OvGePoint3d(1, 2, 3));
  EXPECT_EQ(insert->scaleFactors().sy, 3);
  EXPECT_EQ(insert->rotation(), 0.5);
  EXPECT_EQ(insert->normal(), OvGeVector3d(0, 1, 0));
  insert->close();

  bool purged = false;
  ASSERT_EQ(DbPurgeHelper::purgeDatabase(&read, 100, DbPurgeHelper::kBlocks, purged), Vorn::eOK);
  EXPECT_TRUE(purged);  // "Orphan" goes
  OvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(read.getSymbolTable(blocks, OvDb::kForRead), Vorn::eOK);
  OvDbObjectId found;
  EXPECT_EQ(blocks->getAt(u"Inserted", found), Vorn::eOK);
  EXPECT_EQ(blocks->getAt(u"Orphan", found), Vorn::eKeyNotFound);
  blocks->close();
}

}  // namespace
