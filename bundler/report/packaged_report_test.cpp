// The reports of a package that createPackage really wrote.
#include "bundler/package/package_fixture.h"
#include "bundler/module/resourcelib.h"

namespace {

using operation_test::text8;

class PackagedReport : public package_test::PackageTest {
 protected:
  std::string report(bool full) {
    CComBSTR text;
    EXPECT_EQ(operation->GetReportEx(full ? 1 : 0, 0, &text), S_OK);
    return text8(text);
  }
  std::string transmittal() {
    CComBSTR text;
    EXPECT_EQ(operation->GetReport(&text), S_OK);
    return text8(text);
  }
  static std::string string8(unsigned id) { return standin::toUtf8(OvDwgDepends::loadBundlerString(id)); }
};

TEST_F(PackagedReport, TheReportsDescribeWhatThePackageStepDid) {
  saveDrawing(u"T:\\src\\plan.dwg");
  ASSERT_EQ(addDrawing(u"T:\\src\\plan.dwg").result, S_OK);
  addPlain("src/notes.txt", "n");
  // A file that is not there: recorded, never written.
  CComPtr<ITransmittalFile> gone;
  LONG status = -1;
  ASSERT_EQ(operation->AddFile(CComBSTR(u"T:\\src\\gone.txt"), nullptr, 1, &gone, &status), S_OK);
  setDestination(u"T:\\pkg\\");
  ASSERT_EQ(operation->createPackage(), S_OK);
  ASSERT_EQ(names(op().packagedDrawings), std::vector<std::string>{"plan.dwg"});

  EXPECT_EQ(report(false), "") << "no problems";
  const std::string full = report(true);
  EXPECT_NE(full.find(string8(7) + "1"), std::string::npos) << full;
  EXPECT_EQ(full.find("gone.txt"), std::string::npos) << full;
  EXPECT_NE(full.find(string8(104) + "\r\n\tT:\\src\\plan.dwg"), std::string::npos) << full;
  EXPECT_NE(full.find("TXT File" + string8(22) + "\r\n\tT:\\src\\notes.txt"), std::string::npos) << full;

  // Right after the package the format-0 statement waits for unknown
  // releases; the next report says the drawings kept their format.
  const std::string first = transmittal();
  // The root holds three files: the plural heading, drawings only.
  EXPECT_NE(first.find(string8(104) + "\tplan.dwg\r\n\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find(string8(60) + "\tgone.txt\r\n"), std::string::npos) << first;
  EXPECT_EQ(first.find(string8(84)), std::string::npos) << first;
  EXPECT_NE(transmittal().find(string8(61) + string8(84)), std::string::npos);
}

}  // namespace
