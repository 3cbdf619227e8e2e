// Rewritten references stay rewritten: an xref's path name, an image's and an
// underlay's source file name set on a database come back from its saved file.
#include "host/dbimage.h"
#include "host/dbsymtb.h"
#include "host/dbunderlay.h"
#include "standin/host/db/files/drawing_fixture.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

using ReferenceWrites = DrawingTest;

// The object of the re-read database with the original's handle.
OvDbObjectId byHandle(OvDbDatabase& db, const OvDbObjectId& original) {
  // An object id belongs to one database, while the handle is saved with the object, so the handle
  // is what finds it again after reading. A handle that is not found is reported as a failure, but
  // the function still returns.
  OvDbObjectId id;
  EXPECT_EQ(db.getOvDbObjectId(id, false, original.handle()), Vorn::eOK);
  return id;
}

TEST_F(ReferenceWrites, NewPathsAreSavedAndReadBack) {
  OvDbDatabase db;
  const OvDbObjectId xref = test::addXref(&db, u"Site", u"C:\\old\\site.dwg");
  const OvDbObjectId image = test::addImage(&db, u"Logo", u"C:\\old\\logo.png");
  const OvDbObjectId underlay = test::addUnderlay(&db, OvDbPdfDefinition::desc(), u"Plan", u"C:\\old\\plan.pdf");
  OvDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(ovdbOpenObject(record, xref, OvDb::kForRead), Vorn::eOK);
  // The same call is refused while the record is open for read and accepted after upgradeOpen.
  EXPECT_EQ(record->setPathName(u".\\sub\\site.dwg"), Vorn::eNotOpenForWrite);
  ASSERT_EQ(record->upgradeOpen(), Vorn::eOK);
  ASSERT_EQ(record->setPathName(u".\\sub\\site.dwg"), Vorn::eOK);
  record->close();
  OvDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(ovdbOpenObject(definition, image, OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(definition->setSourceFileName(u"logo.png"), Vorn::eOK);
  definition->close();
  OvDbUnderlayDefinition* pdf = nullptr;
  ASSERT_EQ(ovdbOpenObject(pdf, underlay, OvDb::kForWrite), Vorn::eOK);
  ASSERT_EQ(pdf->setSourceFileName(u"plan.pdf"), Vorn::eOK);
  pdf->close();
  // The three objects are closed before the save, so no open object stands in its way.
  ASSERT_EQ(db.saveAs(u"T:\\host.dwg"), Vorn::eOK);

  OvDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(u"T:\\host.dwg", 0x40), Vorn::eOK);
  // The first database is still alive here, which byHandle needs because it asks the old id for
  // its handle. The pointers are reused, now for objects of the database that was read.
  ASSERT_EQ(ovdbOpenObject(record, byHandle(read, xref), OvDb::kForRead), Vorn::eOK);
  const WCHAR* path = nullptr;
  record->pathName(path);
  // The relative path comes back exactly as it was set and is not expanded against the folder of
  // the drawing.
  EXPECT_EQ(std::u16string(path), u".\\sub\\site.dwg");
  record->close();
  ASSERT_EQ(ovdbOpenObject(definition, byHandle(read, image), OvDb::kForRead), Vorn::eOK);
  EXPECT_EQ(std::u16string(definition->sourceFileName()), u"logo.png");
  definition->close();
  ASSERT_EQ(ovdbOpenObject(pdf, byHandle(read, underlay), OvDb::kForRead), Vorn::eOK);
  EXPECT_EQ(std::u16string(pdf->getSourceFileName()), u"plan.pdf");
  pdf->close();
}

}  // namespace
