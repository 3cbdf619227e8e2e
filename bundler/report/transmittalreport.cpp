// The transmittal report: a plain-text description of the package for its
// recipient (root drawings, sheet set, referenced and other files, what was
// left out or missing, name collisions, the release the drawings were saved
// in, conversions and notes).
#include <map>
#include <vector>

#include "bundler/operation/resourceoverride.h"
#include "bundler/objects/comvalues.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/package/package.h"
#include "bundler/paths/packagelayout.h"
#include "bundler/paths/filesearch.h"
#include "bundler/report/report.h"
#include "bundler/report/reportinputs.h"
#include "bundler/sheets/sheetsetinclusion.h"
#include "win/message.h"
#include "win/winnls.h"

namespace bundler {

namespace {

// String ids in bundlerRes. The conversion headings and most note texts are given as plain numbers
// where they are used, so a renumbering has to cover those places too.
enum : unsigned {
  kTitle = 72, kMadeBy = 53, kRootOfPackage = 54, kPreamble = 55, kFilesOfPackage = 56, kRootDrawing = 57,
  kRootDrawings = 104, kSheetSetFile = 123, kTemplates = 124, kSheets = 122, kReferenced = 58, kTypeSuffix = 71,
  kExcluded = 59, kMissing = 60, kCollisions = 116, kCollision = 117, kReleaseHeading = 61, kSavedIn = 173,
  kPartlySavedIn = 174, kRejected = 175, kFormatsKept = 84, kFormatsKeptVariant = 50, kUnknownRelease = 62,
  kUnknownReleaseVariant = 65, kRecipientNotes = 66, kXrefTitle = 67, kXrefRewritten = 68, kXrefKept = 69,
  kXrefFolders = 70, kFontFile = 81, kFontFileHint = 82,
};

constexpr LONG kDataFileKind = 18;

// Which notes the recipient needs. The marks are set while the referenced and other files are
// listed and are read by writeNotes afterwards.
struct Marks {
  bool referenced = false, images = false, dgn = false, dwf = false, pdf = false, textures = false, webFiles = false;
  bool shapeFonts = false, trueTypeFonts = false, plotterConfigs = false, plotStyles = false;
};

// Takes what follows the last dot and raises ASCII letters only, enough for the extensions
// compared here: "new.dwt" gives "DWT", a name without a dot gives an empty string.
std::u16string upperExtension(const std::u16string& name) {
  const size_t dot = name.rfind(u'.');
  std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
  for (char16_t& c : extension)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return extension;
}

// The user's long date, ", " and the time without seconds, now.
std::u16string localDateAndTime() {
  WCHAR date[128] = {};
  WCHAR time[64] = {};
  // A call that fails leaves its part empty; the ", " is written all the same.
  if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr, date, 128) == 0) date[0] = u'\0';
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, time, 64) == 0) time[0] = u'\0';
  return std::u16string(date) + u", " + time;
}

// The release a SaveFormat value saves in; the product's own texts fill
// "%1 %2" for variant 3.
std::u16string releaseName(LONG format, const HostProduct& product) {
  // Indexed by format - 1, and the order is not by age: 1 is the 2004 format, 2 is 2000, 3 is R14.
  // Both tables must keep the same order.
  static constexpr const char16_t* kNames[] = {u"Tessaro 2004/Qe 2004", u"Tessaro 2000/Qe2000",
                                               u"Tessaro R14/Qe98/Qe97", u"Tessaro 2007/Qe 2007",
                                               u"Tessaro 2010/Qe 2010", u"Tessaro 2013/Qe 2013"};
  // A null entry means that variant 3 uses the ordinary name, as for formats 2 and 3.
  static constexpr const char16_t* kVariantNames[] = {u"%1 %2/Tessaro 2004", nullptr, nullptr,
                                                      u"%1 %2/Tessaro 2007", u"%1 %2/Tessaro 2010",
                                                      u"%1 %2/Tessaro 2013"};
  if (format < 1 || format > 6) return {};
  const size_t index = static_cast<size_t>(format - 1);
  if (!product.variant3 || kVariantNames[index] == nullptr) return kNames[index];
  // With FORMAT_MESSAGE_ARGUMENT_ARRAY the inserts are read from an array of pointer-sized values
  // instead of a real va_list, hence the casts. The pointers refer to strings owned by product,
  // which outlives the call.
  const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(product.name.c_str()),
                                 reinterpret_cast<DWORD_PTR>(product.text.c_str())};
  WCHAR text[256] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, kVariantNames[index],
                                      0, 0, text, 256, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
  // FormatMessageW returns 0 when it fails, for instance when the text exceeds the buffer; the
  // ordinary name then stands in.
  return length != 0 ? std::u16string(text, length) : std::u16string(kNames[index]);
}

// Writes one report into the operation's reportText. The constructor reads settings, product,
// files and callback state once, so the sections agree with each other; build then runs the
// writers in report order. Besides the text, writing also changes the operation:
// writeVersionStatement uses up its packaging marks.
class TransmittalReport {
 public:
  TransmittalReport(CTransmittalOperation& operation, bool header, bool useSourcePaths)
      : mOperation(operation), mHeader(header), mSourcePaths(useSourcePaths),
        mSettings(reportSettings(operation.settingsInterface())), mProduct(hostProduct()),
        mFiles(graphFiles(operation)), mCallback(operation.drawingCallbackAttached()) {}

  // The order is more than layout: writeReferencedDrawings and writeOtherFiles set the marks that
  // writeNotes reads, so the notes must come after both. Clearing first makes a repeated call
  // replace the text instead of extending it.
  void build() {
    mOperation.reportText.clear();
    if (mHeader) writeHeader();
    if (!mOperation.reportPreamble().empty()) append(reportString(kPreamble) + mOperation.reportPreamble() + u"\r\n");
    const std::vector<ReportFile> rootFiles = rootChildren(mOperation);
    writeRootDrawings(rootFiles);
    writeSheetSet(rootFiles);
    writeReferencedDrawings();
    writeOtherFiles();
    writeExcludedAndMissing();
    writeCollisions();
    writeVersionStatement();
    writeConversions();
    writeNotes();
    writeFontFiles();
  }

 private:
  void append(const std::u16string& text) { mOperation.reportText += text; }
  // The result of reportFileName can be ignored because it clears the name when there is no file.
  std::u16string nameOf(ITransmittalFile* file, bool sourcePaths) const {
    std::u16string name;
    reportFileName(sourcePaths, file, name);
    return name;
  }
  std::u16string nameOf(const ReportFile& file) const { return nameOf(file.file, mSourcePaths); }
  // Lines "\t<name>\r\n" under a heading, then a blank line; nothing for none.
  void writeSection(const std::u16string& heading, const std::vector<std::u16string>& names) {
    if (names.empty()) return;
    std::u16string text = heading;
    for (const std::u16string& name : names) text += u"\t" + name + u"\r\n";
    append(text + u"\r\n");
  }

  void writeHeader() {
    append(reportString(kTitle));
    append(reportString(kMadeBy, mProduct.name, localDateAndTime()));
    std::u16string firstRoot;
    // Takes the first file of kind 0 in graph order; without one the line is written with an empty
    // name.
    for (const ReportFile& file : mFiles) {
      if (file.kind == 0) {
        firstRoot = fileNameOf(file.source);
        break;
      }
    }
    append(reportString(kRootOfPackage, firstRoot));
  }

  void writeRootDrawings(const std::vector<ReportFile>& rootFiles) {
    // Unlike writeSection, this heading is written even when no drawing follows. The names are
    // package paths in the full report too.
    std::u16string text = reportString(kFilesOfPackage) + reportString(rootFiles.size() >= 2 ? kRootDrawings : kRootDrawing);
    for (const ReportFile& file : rootFiles) {
      if (file.kind == 0 && file.included) text += u"\t" + nameOf(file.file, false) + u"\r\n";
    }
    append(text + u"\r\n");
  }

  void writeSheetSet(const std::vector<ReportFile>& rootFiles) {
    // A data file in the graph is not enough: without a sheet-set copy made through the operation
    // the section is left out.
    if (!mOperation.sheetSets || mOperation.sheetSets->copySheetSet() == nullptr) return;
    const ReportFile* dataFile = nullptr;
    for (const ReportFile& file : rootFiles) {
      if (file.kind == kDataFileKind && file.included) {
        dataFile = &file;
        break;
      }
    }
    if (dataFile == nullptr) return;
    append(reportString(kSheetSetFile) + u"\t" + nameOf(dataFile->file, false) + u"\r\n");
    std::u16string templates, sheets;
    for (const ReportFile& child : childrenOf(dataFile->file)) {
      if (!child.included) continue;
      // A DWT extension in either case makes a template; other included children count as sheets.
      // So "new.DWT" goes under string 124 and "label.dwg" under 122.
      const std::u16string name = nameOf(child.file, false);
      (upperExtension(name) == u"DWT" ? templates : sheets) += u"\t" + name + u"\r\n";
    }
    // Each part opens with the blank line that separates it from the one before, and the last
    // append closes the section, so leaving out templates or sheets does not leave a double gap.
    if (!templates.empty()) append(u"\r\n" + reportString(kTemplates) + templates);
    if (!sheets.empty()) append(u"\r\n" + reportString(kSheets) + sheets);
    append(u"\r\n");
  }

  void writeReferencedDrawings() {
    std::vector<std::u16string> names;
    for (const ReportFile& file : mFiles) {
      // Found and included files of kind 1 are listed unless a drawing callback is attached. The
      // marks below ask only whether the file was found, so an excluded image still brings the
      // image note.
      if (file.kind == 1 && file.found && file.included && !mCallback) names.push_back(nameOf(file));
      if (!file.found) continue;
      mMarks.images |= file.kind == 2;
      mMarks.dgn |= file.kind == 20;
      mMarks.dwf |= file.kind == 21;
      mMarks.pdf |= file.kind == 27;
      mMarks.textures |= file.kind == 22;
      mMarks.webFiles |= file.kind == 23;
    }
    // Follows the list and not the graph: when the callback suppresses the names, the xref notes
    // go as well.
    mMarks.referenced = !names.empty();
    writeSection(reportString(kReferenced, mProduct.name), names);
  }

  void writeOtherFiles() {
    TypeGroups groups;
    for (const ReportFile& file : mFiles) {
      // Root drawings, referenced drawings and the sheet-set data file have sections of their own.
      if (file.kind == 0 || file.kind == 1 || file.kind == kDataFileKind || !file.found || !file.included) continue;
      const std::u16string name = nameOf(file);
      const std::u16string extension = upperExtension(name);
      // These marks go by extension, not by kind, so any SHX file listed here brings the shape
      // font note.
      mMarks.shapeFonts |= extension == u"SHX";
      mMarks.trueTypeFonts |= extension == u"TTF";
      mMarks.plotterConfigs |= extension == u"PC3";
      mMarks.plotStyles |= extension == u"CTB" || extension == u"STB";
      // The type comes from the source path, while the entry shown is the package or source name.
      // For simplex.shx, arial.ttf, romans.shx the SHX group holds two entries and precedes TTF.
      groups.add(file.source, name);
    }
    for (const auto& [type, names] : groups.groups()) writeSection(type + reportString(kTypeSuffix), names);
  }

  void writeExcludedAndMissing() {
    std::vector<std::u16string> excluded, missing;
    for (const ReportFile& file : mFiles) {
      // Files of kind 15 are not reported as excluded, nor are those of kind 1 while a callback is
      // attached.
      if (!file.included && file.kind != 15 && !(mCallback && file.kind == 1)) excluded.push_back(nameOf(file));
    }
    for (const ReportFile& file : mFiles) {
      // Inclusion plays no part here, so a file that is both missing and excluded can appear in
      // both sections.
      if (!file.found) missing.push_back(nameOf(file));
    }
    missing.insert(missing.end(), mOperation.notCopiedPaths.begin(), mOperation.notCopiedPaths.end());
    writeSection(reportString(kExcluded), excluded);
    writeSection(reportString(kMissing), missing);
  }

  void writeCollisions() {
    const auto collisions = nameCollisions(mFiles, mSettings.destinationFolder);
    if (collisions.empty()) return;
    std::u16string text = reportString(kCollisions);
    for (const auto& [laterIndex, earlierIndex] : collisions) {
      const ReportFile* later = &mFiles[laterIndex];
      const ReportFile* earlier = &mFiles[earlierIndex];
      CComBSTR folder;
      // Builds the shared place as the later file spells it, adding a backslash only when the
      // folder is not empty and lacks one: "Fonts" and "s.shx" give "Fonts\\s.shx", an empty
      // folder gives "s.shx".
      later->file->GetTargetPath(&folder);
      std::u16string common = textOf(folder);
      if (!common.empty() && common.back() != u'\\') common.push_back(u'\\');
      common += fileNameOf(later->source);
      text += u"\t" + reportString(kCollision, later->source, earlier->source, common);
    }
    append(text + u"\r\n");
  }

  void writeVersionStatement() {
    CTransmittalOperation& op = mOperation;
    // A chosen save format decides the statement alone; the return below leaves the packaging mark
    // and the list of unknown releases as they are.
    if (mSettings.saveFormat != 0) {
      const std::u16string release = releaseName(mSettings.saveFormat, mProduct);
      std::u16string text = reportString(kReleaseHeading);
      if (op.saveRejectedPaths.empty()) {
        text += reportString(kSavedIn, release);
      } else {
        // formatText is used directly because reportString takes strings only. The counts are cast
        // to int to match the int that the printf-style text reads from its arguments.
        text += OvDwgDepends::formatText(reportString(kPartlySavedIn).c_str(),
                                         static_cast<int>(op.packagedDrawings.size()), release.c_str());
        text += OvDwgDepends::formatText(reportString(kRejected).c_str(),
                                         static_cast<int>(op.saveRejectedPaths.size()), release.c_str());
      }
      append(text);
      return;
    }
    // With neither a save format nor xref rewriting there is nothing to say about releases.
    if (!mSettings.rewriteXrefPaths) return;
    // Without the packaged mark the drawings are said to keep their formats. With it, only
    // drawings of unknown release are worth a statement, and an empty list writes nothing.
    if (!op.packagedMark) {
      append(reportString(kReleaseHeading) + (mProduct.variant3
                                                  ? reportString(kFormatsKeptVariant, mProduct.name, mProduct.text)
                                                  : reportString(kFormatsKept)));
    } else if (!op.unknownVersionDrawings.empty()) {
      std::u16string text = reportString(kReleaseHeading) +
                            (mProduct.variant3 ? reportString(kUnknownReleaseVariant, mProduct.name, mProduct.text)
                                               : reportString(kUnknownRelease));
      for (ITransmittalFile* file : op.unknownVersionDrawings) text += u"\t" + nameOf(file, mSourcePaths) + u"\r\n";
      // The list and the mark below are used up, so a second report without new packaging names
      // these drawings no more and takes the branch for kept formats.
      op.unknownVersionDrawings.clear();
      append(text);
    }
    op.packagedMark = false;
  }

  void writeConversions() {
    // The headings appear in this order, with 121 before 120.
    const std::pair<unsigned, const std::vector<std::u16string>*> lists[] = {
        {118, &mOperation.crossReferencePaths},
        {119, &mOperation.securityDroppedPaths},
        {121, &mOperation.flaggedOldFormatPaths},
        {120, &mOperation.flaggedTransferFailedPaths}};
    for (const auto& [heading, paths] : lists) {
      if (paths->empty()) continue;
      std::u16string text = reportString(heading);
      for (const std::u16string& path : *paths) {
        // The lists hold source paths, and filesByName leads from them to the file whose package
        // path is shown. A path unknown to the operation, or one without a file object, is
        // skipped.
        const auto holder = mOperation.filesByName.find(path);
        if (holder == mOperation.filesByName.end() || !holder->second || !holder->second->file) continue;
        text += u"\t" + nameOf(holder->second->file, false) + u"\r\n";
      }
      append(text + u"\r\n");
    }
  }

  void writeNotes() {
    append(reportString(kRecipientNotes));
    // The product name is passed twice because note texts may mention it in two places, as string
    // 74 does.
    auto note = [this](bool mark, unsigned title, unsigned text) {
      if (mark) append(reportString(title) + reportString(text, mProduct.name, mProduct.name));
    };
    if (mMarks.referenced) {
      // Xref paths count as rewritten only when rewriting is on and the folder structure is not
      // kept; either other setting selects the text for kept paths.
      const bool kept = !mSettings.rewriteXrefPaths || mSettings.keepFolderStructure;
      note(true, kXrefTitle, kept ? kXrefKept : kXrefRewritten);
      append(reportString(kXrefFolders));
    }
    note(mMarks.images, 109, mSettings.rewriteImagePaths ? 110 : 111);
    note(mMarks.dgn, 127, mSettings.rewriteDgnPaths ? 128 : 129);
    note(mMarks.dwf, 130, mSettings.rewriteDwfPaths ? 131 : 132);
    note(mMarks.pdf, 168, mSettings.rewritePdfPaths ? 169 : 170);
    note(mMarks.shapeFonts, 73, 74);
    note(mMarks.trueTypeFonts, 75, 76);
    note(mMarks.plotterConfigs, 77, 78);
    note(mMarks.plotStyles, 79, 80);
    note(mMarks.textures, 133, 134);
    note(mMarks.webFiles, 140, 141);
  }

  void writeFontFiles() {
    // Adds an install line and a hint for each found file of kinds 8, 9 and 10, naming it by
    // source path in both reports. SHX fonts of kind 4 get none.
    for (const ReportFile& file : mFiles) {
      if (!file.found || (file.kind != 8 && file.kind != 9 && file.kind != 10)) continue;
      append(reportString(kFontFile, mProduct.name, file.source) + u"\r\n" + reportString(kFontFileHint));
    }
  }

  CTransmittalOperation& mOperation;
  const bool mHeader;
  // Applies to referenced, other, excluded, missing and unknown-release files. Root drawings, the
  // sheet set and the conversion lists pass false and show package paths.
  const bool mSourcePaths;
  const ReportSettings mSettings;
  const HostProduct mProduct;
  // The index pairs from nameCollisions point into this list, so it must stay unchanged while the
  // report is built.
  const std::vector<ReportFile> mFiles;
  const bool mCallback;
  Marks mMarks;
};

// Where a file lands for the collision test: below a destination root
// where the package step writes it; without one, its place inside the
// package (folder and file name), so same-named files of different folders
// meet there as they would in a package.
std::u16string collisionTarget(const ReportFile& file, const std::u16string& root) {
  if (!root.empty()) return packageTargetPath(file.file, root);
  CComBSTR folder;
  file.file->GetTargetPath(&folder);
  return OvDwgDepends::packageTargetPath(u"", textOf(folder), file.source);
}

}  // namespace

// One pass with a map replaces comparing every pair. If files 0, 2 and 5 share a target, the
// result is {2, 0} and {5, 2}: each later file is paired with the nearest one before it.
std::vector<std::pair<size_t, size_t>> nameCollisions(const std::vector<ReportFile>& files,
                                                      const std::u16string& root) {
  std::vector<std::pair<size_t, size_t>> collisions;
  // Target path -> the last file seen with it.
  std::map<std::u16string, size_t, NoCaseLess> lastWithTarget;
  for (size_t index = 0; index < files.size(); ++index) {
    const ReportFile& file = files[index];
    // Skipped files still count in the numbering, as the indices refer to the full list.
    if (!file.found || !file.included) continue;
    const std::u16string target = collisionTarget(file, root);
    if (target.empty()) continue;
    // emplace leaves an existing entry alone and returns it, so at->second is still the earlier
    // file when the pair is recorded. Only then is it moved on to this index.
    auto [at, added] = lastWithTarget.emplace(target, index);
    if (!added) {
      collisions.emplace_back(index, at->second);
      at->second = index;
    }
  }
  return collisions;
}

void buildTransmittalReport(CTransmittalOperation& operation, bool header, bool useSourcePaths) {
  // Declared before the report object, so it is in force while the constructor reads its inputs
  // and until build has loaded the last string.
  CTemporaryResourceOverride resources;
  TransmittalReport(operation, header, useSourcePaths).build();
}

}  // namespace bundler
