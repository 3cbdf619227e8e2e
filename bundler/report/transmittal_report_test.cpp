#include <gtest/gtest.h>

#include <random>

#include "bundler/report/report.h"
#include "bundler/report/report_fixture.h"
#include "bundler/report/reportinputs.h"
#include "bundler/objects/comvalues.h"
#include "bundler/paths/packagelayout.h"
#include "standin/win/testing_system.h"
#include "win/system.h"
#include "win/winnls.h"

namespace report_test {
namespace {

using standin::host::test::setProduct;
using standin::host::test::setProductText;

class TransmittalReport : public ReportTest {
 protected:
  // The header test installs a manual clock; going back to the real one here keeps its fixed time
  // out of the tests that follow, even when an assertion ends that test early.
  void TearDown() override {
    standin::win::test::useRealClock();
    ReportTest::TearDown();
  }
  // Root drawings with an xref, files of every note's kind, an excluded,
  // a missing and a not-copied file.
  void fillPackage() {
    // The parent decides the section: plan.dwg and elev.dwg have none and become root drawings,
    // while the files added with root as their parent do not.
    root = addFile(u"C:\\work\\plan.dwg", 0);
    addFile(u"C:\\work\\elev.dwg", 0);
    // Kind 16 reaches the report as kind 1, so this file belongs to the referenced drawings.
    xref = addFile(u"C:\\work\\xrefs\\grid.dwg", 16, u".\\xrefs", root);
    addFile(u"C:\\work\\logo.png", 2, u"", root);
    addFile(u"C:\\fonts\\simplex.shx", 4, u"Fonts", root);
    addFile(u"C:\\fonts\\arial.ttf", 8, u"Fonts", root);
    addFile(u"C:\\plot\\mono.ctb", 12, u"PlotCfgs", root);
    addFile(u"C:\\tex\\brick.jpg", 22, u"Textures", root);
    // Added after the TrueType font on purpose: a second SHX file has to join the group that
    // simplex.shx opened, not start a new one.
    addFile(u"C:\\fonts\\romans.shx", 4, u"Fonts", root);
    // The last two arguments are found and included: this drawing and notes.txt are found but
    // excluded, gone.png is not found.
    addFile(u"C:\\work\\left.dwg", 1, u"", root, true, false);
    addFile(u"C:\\work\\notes.txt", 15, u"", root, true, false);
    addFile(u"C:\\work\\gone.png", 2, u"", root, false);
    op->notCopiedPaths = {u"C:\\out\\locked.dwg"};
  }
  // The lines of the section that starts with the heading, up to its blank
  // line.
  static std::string section(const std::string& report, const std::string& heading) {
    const size_t start = report.find(heading);
    if (start == std::string::npos) return "<none>";
    const size_t end = report.find("\r\n\r\n", start + heading.size());
    return report.substr(start + heading.size(), end == std::string::npos ? std::string::npos
                                                                          : end + 2 - start - heading.size());
  }
  ITransmittalFile* root = nullptr;
  ITransmittalFile* xref = nullptr;
};

TEST_F(TransmittalReport, TheFullReportNamesProductDateAndFirstRootDrawing) {
  // SYSTEMTIME has the weekday before the day, so this reads Friday, 5 March 2021, 15:07.
  SYSTEMTIME at{2021, 3, 5, 5, 15, 7, 0, 0};
  FILETIME file{};
  ASSERT_TRUE(SystemTimeToFileTime(&at, &file));
  // The clock takes the 64-bit FILETIME value, put together from its two halves. With the time
  // standing still, the date and time formatted below cannot differ from those in the report by a
  // minute that passed in between.
  standin::win::test::useManualClock((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  setProduct(OvDbHostApplicationServices::kProdHost, u"Planner");
  fillPackage();
  WCHAR date[64] = {}, time[32] = {};
  ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, date, 64), 0);
  ASSERT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 32), 0);
  const std::u16string when = std::u16string(date) + u", " + time;
  const std::string full = fullTransmittalReport();
  // rfind with position 0 matches at the start alone, so the title, the maker and the first root
  // drawing must open the report in this order.
  EXPECT_EQ(full.rfind(string8(72) + formatted(53, u"Planner", when.c_str()) + formatted(54, u"plan.dwg"), 0), 0u)
      << full;
  EXPECT_EQ(transmittalReport().find(string8(72)), std::string::npos) << "no header in the short report";
}

TEST_F(TransmittalReport, FilesAreNamedByPackagePathOrBySourcePath) {
  fillPackage();
  const std::string referenced = formatted(58, u"Tessaro Host");
  EXPECT_EQ(section(transmittalReport(), referenced), "\txrefs\\grid.dwg\r\n");
  EXPECT_EQ(section(fullTransmittalReport(), referenced), "\tC:\\work\\xrefs\\grid.dwg\r\n");
  // Root drawings always by package path.
  EXPECT_EQ(section(fullTransmittalReport(), string8(56) + string8(104)), "\tplan.dwg\r\n\telev.dwg\r\n");
}

TEST_F(TransmittalReport, ReportFileNames) {
  struct Case {
    std::u16string source, folder, packagePath;
  };
  // The cases show a leading ".\\" dropped, an empty folder leaving the bare name, a closing
  // backslash not doubled, and ".." resolved: "DRIVE_C\\a\\..\\b" becomes "DRIVE_C\\b".
  for (const Case& c : {Case{u"C:\\a\\g.dwg", u".\\xrefs", u"xrefs\\g.dwg"}, Case{u"C:\\a\\g.dwg", u"", u"g.dwg"},
                        Case{u"C:\\a\\s.shx", u"Fonts\\", u"Fonts\\s.shx"},
                        Case{u"C:\\a\\b.png", u"DRIVE_C\\a\\..\\b", u"DRIVE_C\\b\\b.png"}}) {
    ITransmittalFile* file = addFile(c.source, 2, c.folder);
    std::u16string name;
    ASSERT_TRUE(bundler::reportFileName(false, file, name));
    EXPECT_EQ(standin::toUtf8(name), standin::toUtf8(c.packagePath));
    ASSERT_TRUE(bundler::reportFileName(true, file, name));
    EXPECT_EQ(name, c.source);
  }
  // Starts with a value so that the check below proves a null file clears the output.
  std::u16string name = u"x";
  EXPECT_FALSE(bundler::reportFileName(true, nullptr, name));
  EXPECT_TRUE(name.empty());
}

TEST_F(TransmittalReport, OtherFilesGroupByTypeAndTheirKindsBringTheirNotes) {
  fillPackage();
  const std::string report = transmittalReport();
  // Groups in the order the type names first appear; later files of a type
  // join their group.
  const size_t png = report.find("PNG File" + string8(71) + "\tlogo.png\r\n\r\n");
  const size_t shx = report.find("SHX File" + string8(71) + "\tFonts\\simplex.shx\r\n\tFonts\\romans.shx\r\n\r\n");
  const size_t ttf = report.find("TTF File" + string8(71));
  ASSERT_NE(png, std::string::npos) << report;
  ASSERT_NE(shx, std::string::npos) << report;
  EXPECT_LT(png, shx);
  EXPECT_LT(shx, ttf);
  // Cut at the notes heading, so a title is looked for among the notes and not in the sections
  // above them.
  const std::string notes = report.substr(report.find(string8(66)));
  // The titles belong to xrefs, images, SHX, TTF, plot styles and textures, in that order; those
  // expected to be absent belong to DGN, DWF, PDF, PC3 and web files, which fillPackage does not
  // add.
  for (unsigned title : {67u, 109u, 73u, 75u, 79u, 133u}) EXPECT_NE(notes.find(string8(title)), std::string::npos) << title;
  for (unsigned absent : {127u, 130u, 168u, 77u, 140u}) EXPECT_EQ(notes.find(string8(absent)), std::string::npos) << absent;
  EXPECT_NE(notes.find(formatted(74, u"Tessaro Host", u"Tessaro Host")), std::string::npos);
  // Only the TrueType font (kind 8) gets the font-file hint.
  EXPECT_EQ(count(report, string8(82)), 1u);
  EXPECT_NE(report.find(formatted(81, u"Tessaro Host", u"C:\\fonts\\arial.ttf") + "\r\n" + string8(82)),
            std::string::npos);
}

TEST_F(TransmittalReport, ExcludedMissingAndNotCopiedFiles) {
  fillPackage();
  const std::string report = transmittalReport();
  EXPECT_EQ(section(report, string8(59)), "\tleft.dwg\r\n") << "kind 15 is never listed";
  // Paths that were not copied follow the missing files in the same section and appear as they
  // stand in the list, with their full path.
  EXPECT_EQ(section(report, string8(60)), "\tgone.png\r\n\tC:\\out\\locked.dwg\r\n");
  // With a callback the kind 1 files leave both lists. The excluded section then has no entry,
  // since notes.txt is of kind 15, and without referenced names the xref note goes too.
  attachDrawingCallback();
  const std::string withCallback = transmittalReport();
  EXPECT_EQ(withCallback.find(string8(59)), std::string::npos) << "excluded xrefs are the callback's";
  EXPECT_EQ(withCallback.find(formatted(58, u"Tessaro Host")), std::string::npos);
  EXPECT_EQ(withCallback.find(string8(67)), std::string::npos);
}

TEST_F(TransmittalReport, FilesOfTheSameTargetAreNamedWithBothSources) {
  addFile(u"C:\\one\\detail.dwg", 0);
  addFile(u"C:\\two\\DETAIL.dwg", 0);
  addFile(u"C:\\two\\other.dwg", 0);
  const std::string section116 = section(transmittalReport(), string8(116));
  // The later file comes first in the text, and the shared path is spelled as the later file
  // spells it.
  EXPECT_EQ(section116, "\t" + formatted(117, u"C:\\two\\DETAIL.dwg", u"C:\\one\\detail.dwg", u"DETAIL.dwg"))
      << section116;
}

// Root, package folder and file name, as the package layout joins them.
std::u16string target(const bundler::ReportFile& file, const std::u16string& root) {
  CComBSTR folder;
  file.file->GetTargetPath(&folder);
  return OvDwgDepends::packageTargetPath(root, bundler::textOf(folder), file.source);
}

TEST_F(TransmittalReport, CollisionIndexAgreesWithAWalkOverEveryPair) {
  // The fixed seed gives the same number sequence on each run, so a failure can be repeated.
  std::mt19937 random(28);
  const std::u16string names[] = {u"a.dwg", u"B.dwg", u"b.DWG", u"c.png"};
  const std::u16string folders[] = {u"", u"xrefs", u"XREFS", u"Fonts"};
  // Without regard to case there are three names and three folders, hence nine targets for 120
  // files, so collisions with several earlier files are frequent. About a third of the files are
  // missing or excluded and must not take part.
  for (int index = 0; index < 120; ++index) {
    const std::u16string source = u"C:\\src" + std::u16string(1, static_cast<char16_t>(u'0' + random() % 10)) + u"\\" +
                                  names[random() % 4];
    addFile(source, 1, folders[random() % 4], nullptr, random() % 5 != 0, random() % 5 != 0);
  }
  const std::vector<bundler::ReportFile> files = bundler::graphFiles(*op);
  // Sources repeat, as there are just 40 different ones; the count makes sure that each call added
  // its own record.
  ASSERT_EQ(files.size(), 120u);
  for (const std::u16string root : {u"", u"D:\\out"}) {
    std::vector<std::pair<size_t, size_t>> literal;
    for (size_t later = 0; later < files.size(); ++later) {
      if (!files[later].found || !files[later].included) continue;
      size_t earlierMatch = files.size();
      for (size_t earlier = 0; earlier < later; ++earlier) {
        if (!files[earlier].found || !files[earlier].included) continue;
        if (bundler::sameNameNoCase(target(files[earlier], root), target(files[later], root))) {
          // The walk goes on after a match, so the last earlier file wins, as nameCollisions
          // promises.
          earlierMatch = earlier;
        }
      }
      if (earlierMatch != files.size()) literal.emplace_back(later, earlierMatch);
    }
    // Keeps the comparison below from passing on two empty lists.
    EXPECT_FALSE(literal.empty());
    EXPECT_EQ(bundler::nameCollisions(files, root), literal);
  }
}

TEST_F(TransmittalReport, TheReleaseStatementFollowsFormatProductAndOutcome) {
  addFile(u"C:\\work\\plan.dwg", 0);
  struct Case {
    LONG format;
    bool variant3;
    size_t rejected;
    std::string expected;
  };
  // Format 6 with two rejected drawings takes the partly saved wording, with 1 packaged and 2
  // rejected. Format 2 has no text of its own for variant 3 and falls back to the ordinary release
  // name. Format 0 reaches its two statements because xref rewriting is still on here.
  const std::vector<Case> cases = {
      {3, false, 0, string8(61) + formatted(173, u"Tessaro R14/Qe98/Qe97")},
      {6, false, 2,
       string8(61) + formatted(174, 1, u"Tessaro 2013/Qe 2013") + formatted(175, 2, u"Tessaro 2013/Qe 2013")},
      {1, true, 0, string8(61) + formatted(173, u"Planner 2026/Tessaro 2004")},
      {2, true, 0, string8(61) + formatted(173, u"Tessaro 2000/Qe2000")},
      {0, false, 0, string8(61) + string8(84)},
      {0, true, 0, string8(61) + formatted(50, u"Planner", u"2026")},
  };
  setProductText(u"2026");
  for (const Case& c : cases) {
    setProduct(c.variant3 ? OvDbHostApplicationServices::kProdOem : OvDbHostApplicationServices::kProdHost, u"Planner");
    setFlag(&ITransmittalInfo::put_SaveFormat, c.format);
    // One packaged drawing supplies the count 1 in the partly saved case.
    op->packagedDrawings = {op->filesByName.begin()->second->file};
    op->saveRejectedPaths.assign(c.rejected, u"C:\\work\\plan.dwg");
    EXPECT_NE(transmittalReport().find(c.expected), std::string::npos) << c.format << " " << c.expected;
  }
  // Without xref rewriting format 0 says nothing.
  setFlag(&ITransmittalInfo::put_RewriteXrefPaths, 0);
  EXPECT_EQ(transmittalReport().find(string8(61)), std::string::npos);
}

TEST_F(TransmittalReport, DrawingsOfAnUnknownReleaseAreListedOnce) {
  ITransmittalFile* old = addFile(u"C:\\work\\old.dwg", 0, u"old");
  // Both are set by hand to stand for a finished packaging. The first report uses them up, which
  // is why the second one says something else.
  op->unknownVersionDrawings = {old};
  op->packagedMark = true;
  const std::string heading = string8(61) + string8(62);
  EXPECT_EQ(section(transmittalReport(), heading), "\told\\old.dwg\r\n");
  EXPECT_TRUE(op->unknownVersionDrawings.empty());
  EXPECT_FALSE(op->packagedMark);
  const std::string second = transmittalReport();
  EXPECT_EQ(second.find(string8(62)), std::string::npos);
  // Without the packaged mark the drawings keep their format.
  EXPECT_NE(second.find(string8(61) + string8(84)), std::string::npos);
}

TEST_F(TransmittalReport, ConversionListsNameOnlyFilesOfTheOperation) {
  fillPackage();
  // The first path differs from the added one in case and must still be found; the second belongs
  // to no file and must be passed over.
  op->securityDroppedPaths = {u"c:\\work\\XREFS\\grid.dwg", u"C:\\nowhere.dwg"};
  op->flaggedTransferFailedPaths = {u"C:\\work\\plan.dwg"};
  const std::string report = transmittalReport();
  EXPECT_EQ(section(report, string8(119)), "\txrefs\\grid.dwg\r\n");
  EXPECT_EQ(section(report, string8(120)), "\tplan.dwg\r\n");
  EXPECT_EQ(report.find(string8(118)), std::string::npos);
  EXPECT_EQ(report.find("nowhere"), std::string::npos);
}

TEST_F(TransmittalReport, ThePreambleFollowsItsHeading) {
  ASSERT_EQ(operation->SetReportPreamble(CComBSTR(u"Check the grid.")), S_OK);
  // Two of the three line breaks come from SetReportPreamble and the third from the report. The
  // short report has no title, so the preamble heading opens it.
  EXPECT_EQ(transmittalReport().rfind(string8(55) + "Check the grid.\r\n\r\n\r\n" + string8(56), 0), 0u);
  ASSERT_EQ(operation->SetReportPreamble(CComBSTR(u"")), S_OK);
  EXPECT_EQ(transmittalReport().find(string8(55)), std::string::npos);
}

}  // namespace
}  // namespace report_test
