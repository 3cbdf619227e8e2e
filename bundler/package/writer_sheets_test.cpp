// The package writer on the sheet-set data file: copied only while the
// operation's copy of the sheet set can name its file.
#include "bundler/package/writer_fixture.h"
#include "bundler/sheets/sheetset_fixture.h"
#include "bundler/testing/testing_sheetsetdatabase.h"

namespace {

using WriterSheets = sheets_test::SheetSetTestOf<writer_test::WriterTest>;

TEST_F(WriterSheets, TheDataFileIsCopiedOnlyWhenTheCopyDatabaseNamesItsFile) {
  bundler::test::FailingSheetSetDatabases databases;
  ASSERT_TRUE(databases.installed());
  CComPtr<IOvSmSheetSet> plan = smallPlan(u"T:\\dwg\\b.dwg");
  ASSERT_TRUE(plan);
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);
  CComPtr<ITransmittalFile> dataFile = fileNamed("T:\\sets\\Plan.dst");
  ASSERT_TRUE(dataFile);
  LONG kind = -1;
  dataFile->GetReportedKind(&kind);
  ASSERT_EQ(kind, 18);

  databases.failGetFileName(E_FAIL);
  EXPECT_EQ(write(dataFile, "pkg/Plan.dst"), bundler::kStatusBadDestination);
  EXPECT_FALSE(exists("pkg/Plan.dst"));
  databases.failGetFileName(S_OK);
  EXPECT_EQ(write(dataFile, "pkg/Plan.dst"), bundler::kStatusDone);
  EXPECT_EQ(content("pkg/Plan.dst"), content("sets/Plan.dst"));
}

}  // namespace
