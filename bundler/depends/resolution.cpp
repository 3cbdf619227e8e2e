/*
 * Turns the name of a dependency into the path of a file, by a rule chosen from its type.
 * resolveDependencyPath first turns away null names, URLs and remote files; ruleOf then picks the
 * host's search, the font lookup, the plot folders, acceptance as it stands, or failure. With a
 * context, a name that is not found goes into its error list, while the early rejections add
 * nothing.
 */
#include "bundler/depends/resolution.h"

#include "bundler/depends/discoverycontext.h"
#include "bundler/fonts/fontmap.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "host/appservices.h"

namespace OvDwgDepends {

namespace {

constexpr int kHostSearchLength = 1024;

enum class Rule { kHostSearch, kFont, kPlotterConfiguration, kPlotStyle, kAcceptUnchanged, kNever };

// A type without a case of its own falls to kNever, so a new file type is reported as not found
// until it is listed here.
Rule ruleOf(FileType type) {
  switch (type) {
    case kRootDrawing:
    case kXrefDrawing:
    case kRasterImage:
    case kFileType6:
    case kDgnUnderlay:
    case kDwfUnderlay:
    case kPdfUnderlay:
    case kMaterialTexture:
    case kWebFile:
    case kFileType13:
    case kDataLinkFile:
      return Rule::kHostSearch;
    case kFont:
      return Rule::kFont;
    case kPlotterConfiguration:
      return Rule::kPlotterConfiguration;
    case kPlotStyleTable:
      return Rule::kPlotStyle;
    case kDgnOtherFile:
    case kFileType15:
    case kFileType18:
      return Rule::kAcceptUnchanged;
    default:
      return Rule::kNever;
  }
}

// A name without extension is tried as ".shx", then ".ttf"; each try is
// replaced by its substitute from the font map first.
bool resolveFont(const WCHAR* name, const DiscoveryContext* context, std::u16string& out) {
  std::u16string drive, folder, base, extension;
  std::vector<std::u16string> tries;
  if (splitPathParts(name, drive, folder, base, extension) && extension.empty()) {
    tries = {std::u16string(name) + u".shx", std::u16string(name) + u".ttf"};
  } else {
    tries = {name};
  }
  // Cleared so that a font that is not found leaves an empty path behind.
  out.clear();
  for (std::u16string& tried : tries) {
    // The substitute overwrites the try itself, so the original name is no longer searched for.
    if (context != nullptr) substituteFont(context->fontMap, tried);
    std::u16string found;
    if (findFontFile(tried.c_str(), found) != kFontNotFound) {
      out = found;
      return true;
    }
  }
  return false;
}

// The configured folders (by file name and extension), else the drawing's
// own folder (by the full name).
bool resolvePlotFile(const WCHAR* name, const std::u16string& folders, const DiscoveryContext* context,
                     std::u16string& out) {
  std::u16string drive, folder, base, extension;
  std::u16string fileName = name;
  if (splitPathParts(name, drive, folder, base, extension)) fileName = base + extension;
  // With a\b.ctb the configured folders are searched for b.ctb, the drawing's folder for a\b.ctb.
  out = findFileInFolders(folders.c_str(), fileName.c_str());
  if (out.empty() && context != nullptr) {
    std::u16string drawing;
    makeFilePath(drawing, context->drawingName.c_str(), nullptr, nullptr);
    const std::u16string drawingFolder = folderOfPathString(drawing.c_str());
    out = findFileInFolders(drawingFolder.c_str(), name);
  }
  return !out.empty();
}

}  // namespace

bool resolveDependencyPath(const WCHAR* name, FileType type, DiscoveryContext* context, std::u16string& out,
                           OvDbDatabase* database) {
  if (name == nullptr) return false;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // URLs and local copies of remote files are neither resolved nor reported.
  if (services != nullptr && services->isURL(name)) return false;
  // Set after the URL test: for a URL the caller's text stays as it was, for a remote file it
  // becomes the name.
  out = name;
  WCHAR remoteUrl[kHostSearchLength] = {};
  if (services != nullptr && services->isRemoteFile(name, remoteUrl, kHostSearchLength)) return false;
  bool resolved = false;
  static const std::u16string kNoFolders;
  switch (ruleOf(type)) {
    case Rule::kHostSearch:
      resolved = findWithHost(name, database, OvDbHostApplicationServices::kDefault, kHostSearchLength, out);
      // A failed host search gives the name back, whereas a failed font or plot file lookup leaves
      // the path empty.
      if (!resolved) out = name;
      break;
    case Rule::kFont:
      resolved = resolveFont(name, context, out);
      break;
    case Rule::kPlotterConfiguration:
      resolved = resolvePlotFile(name, context != nullptr ? context->plotterConfigFolder : kNoFolders, context, out);
      break;
    case Rule::kPlotStyle:
      resolved = resolvePlotFile(name, context != nullptr ? context->plotStyleFolder : kNoFolders, context, out);
      break;
    case Rule::kAcceptUnchanged:
      // No search takes place, so success here does not mean that the file exists.
      return true;
    case Rule::kNever:
      break;
  }
  if (!resolved && context != nullptr) appendErrorInfo(context->errors, {name, DwgDepends::kFileNotFound});
  return resolved;
}

}  // namespace OvDwgDepends
