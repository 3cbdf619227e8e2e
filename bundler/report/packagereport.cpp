// The package report: a summary of createPackage, its problems and, when
// full, the packaged files with notes on what their recipient should know.
#include <vector>

#include "bundler/operation/resourceoverride.h"
#include "bundler/paths/filesearch.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/report/report.h"
#include "bundler/report/reportinputs.h"

namespace bundler {

namespace {

// String ids of the package report.
enum : unsigned {
  // The numbers are keys into the resource library and have to match its string ids. The titles
  // and explanations of the single problem lists are not here; writeProblems passes them as
  // literals.
  kSummaryTitle = 28, kValue1Label = 26, kValue2Label = 159, kValue3Label = 160, kDrawingsLabel = 7,
  kFallbackLabel = 8, kFilesLabel = 14, kProblemsLabel = 9, kProblemsHeading = 152, kPageSetupTitle = 24,
  kPageSetupExplanation = 25, kFilesHeading = 21, kRootDrawings = 104, kReferencedDrawings = 150,
  kTypeGroupSuffix = 22, kNotesHeading = 157, kXrefTitle = 67, kXrefRewritten = 68, kXrefKept = 69,
  kXrefOpen = 158, kImageTitle = 109, kImageRewritten = 110, kImageKept = 111, kDgnTitle = 127,
  kDgnRewritten = 128, kDgnKept = 129, kDwfTitle = 130, kDwfRewritten = 131, kDwfKept = 132, kPdfTitle = 168,
  kPdfRewritten = 169, kPdfKept = 170,
};

constexpr std::u16string_view kRedStart = u"<FONT COLOR=\"RED\">";
constexpr std::u16string_view kRedEnd = u"</FONT>";
constexpr std::u16string_view kTableStart = u"<table border=\"0\" style=\"font-size: 10pt\">";
constexpr std::u16string_view kTableEnd = u"</table>";

// Builds one report by appending section after section to the operation's reportText, so the order
// of the calls in build is the order of the text. The HTML flag and the settings are read once in
// the constructor, which keeps the markup and the chosen sentences consistent through one report.
// It holds the operation by reference and must not outlive it.
class PackageReport {
 public:
  PackageReport(CTransmittalOperation& operation, bool full)
      : mOperation(operation), mFull(full), mHtml(operation.htmlReport()),
        mSettings(reportSettings(operation.settingsInterface())) {}

  void build() {
    std::u16string& out = mOperation.reportText;
    // Cleared before the early return, so a report with nothing to say also removes the text of an
    // earlier one.
    out.clear();
    const size_t problems = problemCount();
    if (!mFull && problems == 0) return;
    writeSummary(problems);
    if (problems != 0) writeProblems();
    if (mFull) {
      // The lists come before the notes because writing them sets the reportMarks that writeNotes
      // reads.
      writeFileLists();
      writeNotes();
    }
  }

 private:
  size_t problemCount() const {
    const CTransmittalOperation& op = mOperation;
    size_t count = op.notOpenedDrawings.size() + op.refusedDrawings.size() + op.emrDrawings.size() +
                   op.failedFiles.size() + op.inUseFiles.size() + op.missingFiles.size() +
                   op.fallbackOpenedDrawings.size() + op.readOnlyInPlaceFiles.size();
    // The first entry is the line the other names are listed under, not a problem itself: three
    // entries count as two problems, a lone first entry as none. The check for an empty list keeps
    // the unsigned subtraction from wrapping around.
    if (!op.pageSetupProblems.empty()) count += op.pageSetupProblems.size() - 1;
    return count;
  }

  std::u16string bold(const std::u16string& text) const { return mHtml ? u"<B>" + text + u"</B>" : text; }
  // Takes text that is already markup, so outside names go through name() first; escaping
  // afterwards would turn the tags into visible text.
  std::u16string red(const std::u16string& text) const {
    return mHtml ? std::u16string(kRedStart) + text + std::u16string(kRedEnd) : text;
  }
  // Outside text (file names, paths, type names, page-setup names).
  std::u16string name(const std::u16string& text) const { return mHtml ? escapeHtml(text) : text; }
  void append(const std::u16string& text) { mOperation.reportText += text; }

  void writeSummary(size_t problems) {
    append(bold(formatHeading(reportString(kSummaryTitle), false, mHtml)));
    if (mHtml) append(std::u16string(kTableStart));
    auto row = [this](unsigned label, const std::u16string& value) {
      append(formatTableRow(reportString(label), value, mHtml));
    };
    auto count = [](size_t value) { return OvDwgDepends::formatText(u"%d", static_cast<int>(value)); };
    row(kValue1Label, mOperation.reportValue1());
    row(kValue2Label, mOperation.reportValue2());
    // The third value and, below, the files row are left out when empty; the drawings, fallback
    // and problems rows appear even with a count of 0.
    if (!mOperation.reportValue3().empty()) row(kValue3Label, mOperation.reportValue3());
    row(kDrawingsLabel, count(mOperation.packagedDrawings.size()));
    row(kFallbackLabel, count(mOperation.fallbackOpenedDrawings.size()));
    if (!mOperation.packagedFiles.empty()) row(kFilesLabel, count(mOperation.packagedFiles.size()));
    append(formatTableRow(red(reportString(kProblemsLabel)), red(count(problems)), mHtml));
    if (mHtml) append(std::u16string(kTableEnd));
  }

  // Writes an optional title, an optional explanation and then one source path per line, all in
  // one red block; an empty list writes nothing. An id of 0 leaves that text out, which lets a
  // list continue the one before it.
  void writeProblemList(const std::vector<ITransmittalFile*>& list, unsigned titleId, unsigned explanationId) {
    if (list.empty()) return;
    std::u16string text;
    if (titleId > 0) text += bold(reportString(titleId));
    if (explanationId > 0) text += reportString(explanationId);
    for (ITransmittalFile* file : list) text += u"\r\n" + name(reportFileOf(file).source);
    text += u"\r\n";
    append(red(text));
  }

  void writeProblems() {
    CTransmittalOperation& op = mOperation;
    std::u16string heading = formatHeading(reportString(kProblemsHeading), true, mHtml);
    append(red(bold(heading)));
    writeProblemList(op.readOnlyInPlaceFiles, 162, 163);
    writeProblemList(op.emrDrawings, 164, 165);
    writeProblemList(op.securedOldFormatDrawings, 27, 23);
    writeProblemList(op.fallbackOpenedDrawings, 156, 15);
    // The drawings that were not opened have two possible places, and the setting picks one: here
    // with strings 161 and 16 when useOpenDrawing1 is on, otherwise after the failed and in-use
    // files with 12 and 19.
    if (mSettings.useOpenDrawing1) writeProblemList(op.notOpenedDrawings, 161, 16);
    writeProblemList(op.refusedDrawings, 155, 17);
    writeProblemList(op.failedFiles, 11, 18);
    // In-use files continue the failed list when there is one.
    if (op.failedFiles.empty()) {
      writeProblemList(op.inUseFiles, 11, 18);
    } else {
      writeProblemList(op.inUseFiles, 0, 0);
    }
    if (!mSettings.useOpenDrawing1) writeProblemList(op.notOpenedDrawings, 12, 19);
    writeProblemList(op.missingFiles, 13, 20);
    const std::vector<std::u16string>& pageSetups = op.pageSetupProblems;
    // Same rule as in problemCount: the first entry alone is no problem. With the entries A, B and
    // C, A stands on its own line, and B and C follow, each indented by a tab.
    if (pageSetups.size() >= 2) {
      std::u16string text = bold(reportString(kPageSetupTitle)) + reportString(kPageSetupExplanation) + u"\r\n" +
                            name(pageSetups.front());
      for (size_t index = 1; index < pageSetups.size(); ++index) text += u"\r\n\t" + name(pageSetups[index]);
      text += u"\r\n";
      append(red(text));
    }
  }

  void writeFileLists() {
    CTransmittalOperation& op = mOperation;
    if (op.packagedDrawings.empty() && op.packagedFiles.empty()) return;
    append(bold(formatHeading(reportString(kFilesHeading), true, mHtml)));
    std::vector<std::u16string> roots, referenced;
    for (ITransmittalFile* file : op.packagedDrawings) {
      const ReportFile entry = reportFileOf(file);
      if (entry.kind == 0) roots.push_back(entry.source);
      if (entry.kind == 1) referenced.push_back(entry.source);
    }
    auto list = [this](unsigned titleId, const std::vector<std::u16string>& paths) {
      std::u16string text = bold(reportString(titleId));
      for (const std::u16string& path : paths) text += u"\r\n\t" + name(path);
      append(text + u"\r\n");
    };
    if (!roots.empty()) list(kRootDrawings, roots);
    // With a drawing callback attached the referenced drawings are neither listed nor marked here,
    // so this list gives writeNotes no cause for the xref note.
    if (!referenced.empty() && !op.drawingCallbackAttached()) {
      list(kReferencedDrawings, referenced);
      op.reportMarks.referencedDrawings = true;
    }
    writeOtherFiles();
  }

  // Packaged files other than drawings, grouped by the shell's type name in
  // the order the names first appear.
  void writeOtherFiles() {
    CTransmittalOperation& op = mOperation;
    if (op.packagedFiles.empty()) return;
    TypeGroups groups;
    for (ITransmittalFile* file : op.packagedFiles) {
      const ReportFile entry = reportFileOf(file);
      // The kinds only set marks for the notes; the grouping below goes by the type name alone.
      if (entry.kind == 2) op.reportMarks.images = true;
      if (entry.kind == 20) op.reportMarks.dgn = true;
      if (entry.kind == 21) op.reportMarks.dwf = true;
      if (entry.kind == 27) op.reportMarks.pdf = true;
      groups.add(entry.source, entry.source);
    }
    for (const auto& [type, paths] : groups.groups()) {
      // The block before ends with a line break, so the leading one here leaves a blank line
      // between groups. After the bare section heading it just starts the next line.
      std::u16string text = bold(u"\r\n" + name(type) + reportString(kTypeGroupSuffix));
      for (const std::u16string& path : paths) text += u"\r\n\t" + name(path);
      append(text + u"\r\n");
    }
  }

  void writeNotes() {
    const CTransmittalOperation::ReportMarks& marks = mOperation.reportMarks;
    if (!marks.referencedDrawings && !marks.images && !marks.dgn && !marks.dwf && !marks.pdf) return;
    const std::u16string product = hostProduct().name;
    append(bold(formatHeading(reportString(kNotesHeading), true, mHtml)) + u"\r\n");
    auto note = [&](unsigned title, unsigned explanation) {
      append(bold(reportString(title)) + reportString(explanation, product));
    };
    if (marks.referencedDrawings) {
      // The paths are reported as rewritten only when rewriting is on and the folder structure is
      // not kept; with both settings on, the text is still kXrefKept. The other notes look at
      // their own rewrite setting alone.
      const bool kept = !mSettings.rewriteXrefPaths || mSettings.keepFolderStructure;
      note(kXrefTitle, kept ? kXrefKept : kXrefRewritten);
      append(u"\r\n" + reportString(kXrefOpen));
    }
    if (marks.images) note(kImageTitle, mSettings.rewriteImagePaths ? kImageRewritten : kImageKept);
    if (marks.dgn) note(kDgnTitle, mSettings.rewriteDgnPaths ? kDgnRewritten : kDgnKept);
    if (marks.dwf) note(kDwfTitle, mSettings.rewriteDwfPaths ? kDwfRewritten : kDwfKept);
    if (marks.pdf) note(kPdfTitle, mSettings.rewritePdfPaths ? kPdfRewritten : kPdfKept);
  }

  CTransmittalOperation& mOperation;
  const bool mFull;
  const bool mHtml;
  const ReportSettings mSettings;
};

}  // namespace

void buildPackageReport(CTransmittalOperation& operation, bool full) {
  // Declared first so that it is in place while build loads its strings, and is released only
  // after the report is finished.
  CTemporaryResourceOverride resources;
  PackageReport(operation, full).build();
}

}  // namespace bundler
