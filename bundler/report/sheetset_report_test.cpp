// The sheet-set section of the transmittal report over a real sheet-set
// copy made through the operation.
#include "bundler/report/report_fixture.h"
#include "bundler/sheets/sheetset_fixture.h"

namespace report_test {
namespace {

class SheetSetReport : public sheets_test::SheetSetTestOf<ReportTest> {};

TEST_F(SheetSetReport, TheDataFileWithItsTemplatesAndSheets) {
  // Without a sheet-set copy a data-file record gets no section.
  addFile(u"T:\\sets\\Other.dst", 18, u"SheetSet");
  EXPECT_EQ(transmittalReport().find(string8(123)), std::string::npos);
  graph->Reset();

  CComPtr<IOvSmSheetSet> plan = smallPlan(u"T:\\dwg\\b.dwg");
  ASSERT_TRUE(plan);
  CComPtr<IOvSmSheetSet> copy;
  ASSERT_EQ(operation->AddSheetSet(plan, 1, &copy), S_OK);
  CComPtr<ITransmittalFile> dataFile = fileNamed("T:\\sets\\Plan.dst");
  ASSERT_TRUE(dataFile);
  addFile(u"T:\\dwg\\new.DWT", 0, u"", dataFile);
  addFile(u"T:\\dwg\\left.dwt", 0, u"", dataFile, true, false);
  const std::string report = transmittalReport();
  EXPECT_NE(report.find(string8(123) + "\tPlan.dst\r\n\r\n" + string8(124) + "\tnew.DWT\r\n\r\n" + string8(122) +
                        "\tlabel.dwg\r\n\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(count(report, "left.dwt"), 1u) << "only among the excluded files";
}

}  // namespace
}  // namespace report_test
