// Injected open failures of a dictionary by its key and of objects by class.
#include "host/dbimage.h"
#include "host/dblayout.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

using OpenFaults = DrawingTest;

// An armed failure waits for the first open of the dictionary with that key and is used up by it.
TEST_F(OpenFaults, ADictionaryOpenFailsOnceByItsKey) {
  OvDbDatabase db;
  test::addImage(&db, u"Logo", u"C:\\logo.png");
  const OvDbObjectId images = OvDbRasterImageDef::imageDictionary(&db);
  ASSERT_FALSE(images.isNull());
  // Written in lower case to show that the key is matched without regard to case.
  test::failNextDictionaryOpen(u"ovdb_image_dict", Vorn::eNotInDatabase);
  OvDbDictionary* dictionary = nullptr;
  EXPECT_EQ(ovdbOpenObject(dictionary, images, OvDb::kForRead), Vorn::eNotInDatabase);
  EXPECT_EQ(dictionary, nullptr);
  ASSERT_EQ(ovdbOpenObject(dictionary, images, OvDb::kForRead), Vorn::eOK);  // once only
  dictionary->close();
  // Through the owner's getAt too; another key is not touched.
  test::failNextDictionaryOpen(u"OVDB_IMAGE_DICT", Vorn::eCannotScaleNonUniformly);
  OvDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, OvDb::kForRead), Vorn::eOK);
  OvDbObject* entry = nullptr;
  // The status has nothing to do with opening, so it can only be the armed one, passed on
  // unchanged by getAt.
  EXPECT_EQ(named->getAt(u"OVDB_IMAGE_DICT", entry, OvDb::kForRead), Vorn::eCannotScaleNonUniformly);
  named->close();
  test::failNextDictionaryOpen(u"OVDB_MATERIAL", Vorn::eInvalidInput);
  // Arming the same key with eOK withdraws the pending failure, so the open below must succeed.
  test::failNextDictionaryOpen(u"OVDB_MATERIAL", Vorn::eOK);  // disarmed
  OvDbObjectId materials;
  ASSERT_EQ(db.createMaterialDictionary(materials), Vorn::eOK);
  ASSERT_EQ(ovdbOpenObject(dictionary, materials, OvDb::kForRead), Vorn::eOK);
  dictionary->close();
}

TEST_F(OpenFaults, AnOpenFailsOnceByClass) {
  OvDbDatabase db;
  const OvDbObjectId layout = test::addLayout(&db, u"A");
  test::failNextOpenOfClass(OvDbPlotSettings::desc(), Vorn::eCommandWasInProgress);  // a layout is one
  OvDbLayout* opened = nullptr;
  EXPECT_EQ(ovdbOpenObject(opened, layout, OvDb::kForRead), Vorn::eCommandWasInProgress);
  // The failed open used up the fault and left no reader behind, so the same call now works.
  ASSERT_EQ(ovdbOpenObject(opened, layout, OvDb::kForRead), Vorn::eOK);
  opened->close();
}

}  // namespace
