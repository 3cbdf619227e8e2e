/*
 * Checks the package report, short or full, as plain text and as HTML. Tests put files straight
 * into the operation's lists, set flags or notes where needed, and search the result of
 * packageReport, whose arguments choose the full report and HTML. Expected wording is mostly
 * fetched by number through string8, so these checks follow the strings' text. Exact layout is
 * held by two golden files, and xmllint confirms that names from outside stay text in the HTML.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bundler/module/resourcelib.h"
#include "bundler/paths/filesearch.h"
#include "bundler/report/report_fixture.h"
#include "standin/win/testing_system.h"
#include "win/registry.h"

namespace report_test {

namespace {

// The golden, line-break and parser tests all share fillEveryList, so a change to its files or
// names also changes what package_full.txt and package_full.html must hold.
class PackageReport : public ReportTest {
 protected:
  // One package with every list of the package report filled, and a type
  // name registered for PNG files.
  void fillEveryList() {
    registerClass(u".png", u"pngfile", u"PNG image");
    ASSERT_EQ(operation->SetReportValue1(CComBSTR(u"Standard")), S_OK);
    ASSERT_EQ(operation->SetReportValue2(CComBSTR(u"site.zip")), S_OK);
    ASSERT_EQ(operation->SetReportValue3(CComBSTR(u"For review")), S_OK);
    ITransmittalFile* root = addFile(u"C:\\work\\plan.dwg", 0);
    ITransmittalFile* xref = addFile(u"C:\\work\\xrefs\\grid.dwg", 16, u"xrefs", root);
    ITransmittalFile* nested = addFile(u"C:\\work\\xrefs\\walls.dwg", 1, u"xrefs", xref);
    // The ampersand here, the angle brackets in the old drawing's name and in a page-setup name,
    // and the quotes in another are characters HTML treats as markup; the parser test looks for
    // them as plain text.
    ITransmittalFile* image = addFile(u"C:\\work\\R&D.png", 2, u"", root);
    ITransmittalFile* logo = addFile(u"C:\\work\\logo.png", 2, u"", root);
    ITransmittalFile* dgn = addFile(u"C:\\work\\site.dgn", 20, u"", root);
    ITransmittalFile* dwf = addFile(u"C:\\work\\survey.dwf", 21, u"", root);
    ITransmittalFile* pdf = addFile(u"C:\\work\\details.pdf", 27, u"", root);
    ITransmittalFile* font = addFile(u"C:\\fonts\\simplex.shx", 4, u"Fonts", root);
    ITransmittalFile* sheet = addFile(u"C:\\work\\sheets.dst", 18, u"", root);
    ITransmittalFile* locked = addFile(u"C:\\work\\locked.dwg", 1, u"", root);
    ITransmittalFile* busy = addFile(u"C:\\work\\busy.ctb", 12, u"", root);
    ITransmittalFile* gone = addFile(u"C:\\work\\gone.dwg", 1, u"", root, false);
    ITransmittalFile* broken = addFile(u"C:\\work\\broken.dwg", 1, u"", root);
    ITransmittalFile* refused = addFile(u"C:\\work\\refused.dwg", 1, u"", root);
    ITransmittalFile* student = addFile(u"C:\\work\\student.dwg", 1, u"", root);
    ITransmittalFile* secured = addFile(u"C:\\work\\secured.dwg", 1, u"", root);
    ITransmittalFile* readOnly = addFile(u"C:\\work\\readonly.dwg", 1, u"", root);
    ITransmittalFile* fallback = addFile(u"C:\\work\\<old>.dwg", 1, u"", root);
    // The data file is packaged but not a drawing of either list.
    op->packagedDrawings = {root, xref, sheet, nested, fallback};
    op->packagedFiles = {image, dgn, font, logo, dwf, pdf};
    op->failedFiles = {locked};
    op->inUseFiles = {busy};
    op->missingFiles = {gone};
    op->notOpenedDrawings = {broken};
    op->refusedDrawings = {refused};
    op->emrDrawings = {student};
    op->securedOldFormatDrawings = {secured};
    op->readOnlyInPlaceFiles = {readOnly};
    // Unlike the other problem files, this drawing is also in packagedDrawings, so the report has
    // to deal with one file in two lists.
    op->fallbackOpenedDrawings = {fallback};
    // The first entry is the template's path and the rest are page-setup names, so this list
    // counts as two problems.
    op->pageSetupProblems = {u"C:\\templates\\pages.dwt", u"A<B>", u"Plot \"wide\""};
  }

  // The type name takes two lookups through default values: ".png" leads to "pngfile", whose own
  // default value is "PNG image". A failed ASSERT_EQ returns from this helper only; the calling
  // test goes on.
  static void registerClass(const std::u16string& extension, const std::u16string& name, const std::u16string& text) {
    ASSERT_EQ(standin::win::test::setRegistryText(HKEY_CLASSES_ROOT, extension, nullptr, name), ERROR_SUCCESS);
    ASSERT_EQ(standin::win::test::setRegistryText(HKEY_CLASSES_ROOT, name, nullptr, text), ERROR_SUCCESS);
  }

  static std::string golden(const std::string& name) {
    // Binary mode keeps the stored line ends, as the report is compared byte for byte. A file that
    // cannot be opened is reported by name and yields an empty string.
    std::ifstream in(std::string(BUNDLER_SOURCE_DIR) + "/report/testdata/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PackageReport, WithoutProblemsTheShortReportIsTheNotesAlone) {
  ITransmittalFile* root = addFile(u"C:\\work\\plan.dwg", 0);
  op->packagedDrawings = {root};
  ASSERT_EQ(operation->AppendReportNote(CComBSTR(u"Sent by\tme"), -1, nullptr), S_OK);
  EXPECT_EQ(packageReport(false, false), "\r\nSent by\tme");
  // A tab becomes eight non-breaking spaces wherever it stands: after the seven characters of
  // "Sent by" here, and equally at a line start in the line-break test below.
  EXPECT_EQ(packageReport(false, true), "<BR />Sent by&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbspme");
  // The full report still lists what was packaged.
  const std::string full = packageReport(true, false);
  EXPECT_NE(full.find(string8(28)), std::string::npos);
  EXPECT_NE(full.find("\r\n\tC:\\work\\plan.dwg"), std::string::npos);
  EXPECT_EQ(full.find(string8(152) + "\r\n---"), std::string::npos) << "no problems heading";
}

TEST_F(PackageReport, InUseFilesContinueTheFailedListOrTakeItsHeading) {
  ITransmittalFile* locked = addFile(u"C:\\work\\locked.dwg", 1);
  ITransmittalFile* busy = addFile(u"C:\\work\\busy.dwg", 1);
  const std::string title = string8(11) + string8(18);
  struct Case {
    std::vector<ITransmittalFile*> failed;
    std::string expected;
  };
  // With a failed file present, the busy one follows after an empty line under the same heading;
  // alone, it comes directly below that heading.
  for (const Case& c : {Case{{locked}, title + "\r\nC:\\work\\locked.dwg\r\n\r\nC:\\work\\busy.dwg\r\n"},
                        Case{{}, title + "\r\nC:\\work\\busy.dwg\r\n"}}) {
    op->failedFiles = c.failed;
    op->inUseFiles = {busy};
    const std::string report = packageReport(false, false);
    // The count catches a repeated heading, which the search for the expected text would not
    // notice.
    EXPECT_EQ(count(report, string8(11)), 1u) << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

TEST_F(PackageReport, APageSetupListOfTheTemplateAloneIsNoProblem) {
  op->pageSetupProblems = {u"C:\\templates\\pages.dwt"};
  EXPECT_EQ(packageReport(false, false), "");
  const std::string full = packageReport(true, false);
  // The number shown is the list's size less the template entry: one entry gives 0, and adding
  // "Wide" gives 1.
  EXPECT_NE(full.find(string8(9) + "0"), std::string::npos) << full;
  EXPECT_EQ(full.find(string8(24)), std::string::npos);
  op->pageSetupProblems.push_back(u"Wide");
  const std::string listed = packageReport(false, false);
  EXPECT_NE(listed.find(string8(9) + "1"), std::string::npos) << listed;
  EXPECT_NE(listed.find(string8(24) + string8(25) + "\r\nC:\\templates\\pages.dwt\r\n\tWide\r\n"), std::string::npos);
}

// The mode changes both wording and place: with 0 the list has headings 12 and 19 and follows the
// refused drawings, with 1 it has 161 and 16 and precedes them.
TEST_F(PackageReport, NotOpenedDrawingsMoveWithTheFirstOpenMode) {
  ITransmittalFile* broken = addFile(u"C:\\work\\broken.dwg", 1);
  ITransmittalFile* refused = addFile(u"C:\\work\\refused.dwg", 1);
  op->notOpenedDrawings = {broken};
  op->refusedDrawings = {refused};
  for (LONG openMode : {0, 1}) {
    setFlag(&ITransmittalInfo::put_UseOpenDrawing1, openMode);
    const std::string report = packageReport(false, false);
    const std::string heading = string8(openMode != 0 ? 161 : 12);
    const size_t notOpened = report.find(heading + string8(openMode != 0 ? 16 : 19) + "\r\nC:\\work\\broken.dwg");
    const size_t refusedAt = report.find(string8(155));
    // Both must be found before positions are compared: npos is the largest size_t, so a missing
    // list would otherwise pass as one that comes later.
    ASSERT_NE(notOpened, std::string::npos) << report;
    ASSERT_NE(refusedAt, std::string::npos);
    EXPECT_EQ(notOpened < refusedAt, openMode != 0);
    EXPECT_EQ(report.find(string8(openMode != 0 ? 12 : 161)), std::string::npos);
  }
}

TEST_F(PackageReport, NotesExplainWhatTheListsShowedBySettings) {
  ITransmittalFile* root = addFile(u"C:\\work\\plan.dwg", 0);
  ITransmittalFile* xref = addFile(u"C:\\work\\grid.dwg", 1, u"", root);
  ITransmittalFile* image = addFile(u"C:\\work\\logo.png", 2, u"", root);
  op->packagedDrawings = {root, xref};
  op->packagedFiles = {image};
  struct Case {
    LONG rewriteXrefs, keepStructure, rewriteImages;
    unsigned xrefNote, imageNote;
  };
  // Note 68 needs xref rewriting on and the folder structure not kept; either setting otherwise
  // gives 69. The image note follows its own flag alone, so the third case still has 110.
  for (const Case& c : {Case{1, 0, 1, 68, 110}, Case{0, 0, 0, 69, 111}, Case{1, 1, 1, 69, 110}}) {
    setFlag(&ITransmittalInfo::put_RewriteXrefPaths, c.rewriteXrefs);
    setFlag(&ITransmittalInfo::put_KeepFolderStructure, c.keepStructure);
    setFlag(&ITransmittalInfo::put_RewriteImagePaths, c.rewriteImages);
    const std::string report = packageReport(true, false);
    // String 68 has a place for the host's name and must be formatted before the search; 69 is
    // used as it is.
    const std::string xrefNote = c.xrefNote == 68 ? formatted(68, u"Tessaro Host") : string8(69);
    EXPECT_NE(report.find(string8(67) + xrefNote + "\r\n" + string8(158)), std::string::npos) << report;
    EXPECT_NE(report.find(string8(109) + string8(c.imageNote)), std::string::npos) << report;
    EXPECT_EQ(report.find(string8(127)), std::string::npos) << "no DGN file was listed";
  }
}

TEST_F(PackageReport, ADrawingCallbackKeepsReferencedDrawingsOutOfTheLists) {
  ITransmittalFile* root = addFile(u"C:\\work\\plan.dwg", 0);
  ITransmittalFile* xref = addFile(u"C:\\work\\grid.dwg", 1, u"", root);
  op->packagedDrawings = {root, xref};
  attachDrawingCallback();
  const std::string report = packageReport(true, false);
  EXPECT_NE(report.find(string8(104) + "\r\n\tC:\\work\\plan.dwg"), std::string::npos) << report;
  // The bare file name is searched, so the xref may not appear under any heading or path, although
  // it is in packagedDrawings.
  EXPECT_EQ(report.find("grid.dwg"), std::string::npos) << report;
  EXPECT_EQ(report.find(string8(157)), std::string::npos) << "nothing to explain";
}

// Every list is filled so that a stray control character from any of them would show. The note's
// carriage return and line feed together make a single break.
TEST_F(PackageReport, HtmlHoldsNoLineBreakAndNoTab) {
  fillEveryList();
  ASSERT_EQ(operation->AppendReportNote(CComBSTR(u"line\r\n\tindented"), -1, nullptr), S_OK);
  const std::string html = packageReport(true, true);
  EXPECT_EQ(html.find('\n'), std::string::npos);
  EXPECT_EQ(html.find('\r'), std::string::npos);
  EXPECT_EQ(html.find('\t'), std::string::npos);
  EXPECT_NE(html.find("line<BR />&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbspindented"), std::string::npos);
}

// Comparing whole reports pins the order of the lists and the spacing between them, which the
// searches in the other tests leave open.
TEST_F(PackageReport, TextAndHtmlOfAPackageWithEveryList) {
  fillEveryList();

  EXPECT_EQ(packageReport(true, false), golden("package_full.txt"));
  EXPECT_EQ(packageReport(true, true), golden("package_full.html"));
}

// Runs xmllint on the file and returns what it prints.
std::string xmllint(const std::string& arguments) {
  std::string output;
  // The shell receives the arguments unchanged, so callers quote their XPath themselves. If
  // xmllint is not installed, the shell still starts and the output is simply empty.
  FILE* pipe = popen(("xmllint " + arguments + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

TEST_F(PackageReport, AnHtmlParserReadsOutsideNamesAsText) {
  fillEveryList();
  char path[] = "/tmp/report_html_XXXXXX";
  // mkstemp writes the unique name into the array, which therefore cannot be a constant string.
  // Only the name is needed, so the descriptor is closed at once.
  const int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before xmllint reads it.
  std::ofstream(path, std::ios::binary) << "<html><body>" << packageReport(true, true) << "</body></html>";
  const std::string text = xmllint("--html --xpath 'string(//body)' " + std::string(path));
  // The markup's own elements only; none made of a file or page-setup name.
  const std::string foreign = xmllint(
      "--html --xpath 'count(//body//*[not(self::b or self::u or self::font or self::br or self::table or self::tbody "
      "or self::tr or self::td)])' " + std::string(path));
  // Removed before the checks, since a failing ASSERT_FALSE would leave the test early and the
  // file behind.
  std::remove(path);
  ASSERT_FALSE(text.empty()) << "xmllint did not run";
  EXPECT_NE(text.find("C:\\work\\R&D.png"), std::string::npos) << text;
  // Unescaped, this name would produce a b element, which the element count permits, so the text
  // search is what covers it. The old drawing's name would instead raise the count.
  EXPECT_NE(text.find("A<B>"), std::string::npos) << text;
  EXPECT_NE(text.find("Plot \"wide\""), std::string::npos) << text;
  EXPECT_NE(text.find("C:\\work\\<old>.dwg"), std::string::npos) << text;
  EXPECT_EQ(foreign, "0");
}

TEST_F(PackageReport, MissingOutPointersAreRefused) {
  EXPECT_EQ(operation->GetReportEx(1, 1, nullptr), E_POINTER);
  EXPECT_EQ(operation->GetFullReport(nullptr), E_POINTER);
  EXPECT_EQ(operation->GetReport(nullptr), E_POINTER);
}

}  // namespace
}  // namespace report_test
