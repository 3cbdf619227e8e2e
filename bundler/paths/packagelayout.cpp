/*
 * Works out where a source file goes inside a package. A source path is first reduced to a
 * canonical text; from that, the settings and the file's kind, a subfolder is chosen, and this is
 * then joined to the package root with the source's file name. The subfolder can mirror the full
 * source tree, follow a root folder or parent file, or be a fixed name for the type; an empty one
 * means the package root. Separate helpers resolve a path the way Windows does and test whether it
 * lies below a folder.
 */
#include "bundler/paths/packagelayout.h"

#include <vector>

#include "bundler/objects/comvalues.h"
#include "bundler/objects/transmittalinfo.h"
#include "bundler/paths/filesearch.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "win/crtfile.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {
namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "\\?\" or "\\.\", either separator.
bool hasDevicePrefix(const std::u16string& path) {
  return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
         isSeparator(path[3]);
}

// The last component of the source's folder; empty for a drive root, and
// for "." or ".." or a name with a colon (which would leave the package or
// name a drive).
std::u16string ownFolderName(const std::u16string& source) {
  // For "C:\jobs\plans\a.dwg" the folder part is "\jobs\plans\" and the result is "plans"; for
  // "C:\a.dwg" nothing remains.
  std::u16string drive, dir, name, extension;
  if (!splitPathParts(source.c_str(), drive, dir, name, extension)) return {};
  while (!dir.empty() && isSeparator(dir.back())) dir.pop_back();
  size_t cut = dir.find_last_of(u"\\/");
  std::u16string last = cut == std::u16string::npos ? dir : dir.substr(cut + 1);
  if (last == u"." || last == u".." || last.find(u':') != std::u16string::npos) return {};
  return last;
}

// The current drive's letter (_getdrive: 1 is A); a share as current
// directory has none, and the drive of C: serves.
WCHAR currentDriveLetter() {
  int drive = _getdrive();
  return static_cast<WCHAR>(drive >= 1 && drive <= 26 ? u'A' + drive - 1 : u'C');
}

}  // namespace

// Turns "\\?\C:\a.dwg" into "C:\a.dwg" and "\\?\UNC\server\share\a.dwg" into
// "\\server\share\a.dwg". Other prefixed paths, such as "\\.\PIPE\x", come back unchanged, and
// targetSubFolder relies on that to recognise devices.
std::u16string withoutDevicePrefix(const std::u16string& path) {
  if (!hasDevicePrefix(path)) return path;
  const std::u16string inner = path.substr(4);
  if (inner.size() >= 4 && lstrcmpiW(inner.substr(0, 3).c_str(), u"UNC") == 0 && isSeparator(inner[3]))
    return u"\\\\" + inner.substr(4);
  const bool drive = inner.size() >= 2 && inner[1] == u':' &&
                     ((inner[0] >= u'A' && inner[0] <= u'Z') || (inner[0] >= u'a' && inner[0] <= u'z'));
  // A letter and colon followed by other text, as in "\\?\C:x", is not taken for a drive path and
  // keeps its prefix.
  if (drive && (inner.size() == 2 || isSeparator(inner[2]))) return inner;
  return path;
}

// Gives the absolute path with "." and ".." resolved, relative input being taken from the current
// directory. Empty means no usable path: the input was empty, or it or its result does not fit in
// MAX_PATH.
std::u16string fileLayerPath(const std::u16string& path) {
  const std::u16string plain = withoutDevicePrefix(path);
  if (plain.empty() || plain.size() >= MAX_PATH) return {};
  WCHAR full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(plain.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(full, length);
}

bool fileLayerPathInside(const std::u16string& folder, const std::u16string& path) {
  std::u16string base = fileLayerPath(folder);
  const std::u16string full = fileLayerPath(path);
  if (base.empty() || full.empty()) return false;
  // The closing backslash keeps "C:\pkg2\a.dwg" from counting as inside "C:\pkg".
  if (base.back() != u'\\') base.push_back(u'\\');
  // The path must be longer than the folder, so a folder is not inside itself.
  return full.size() > base.size() && lstrcmpiW(full.substr(0, base.size()).c_str(), base.c_str()) == 0;
}

// Works on the text alone and never looks at the disk or the current directory, so a source gives
// the same layout wherever the program runs. "C:/a/../b/./c.dwg" becomes "C:\b\c.dwg". A relative
// path has its slashes turned but keeps its "..".
std::u16string canonicalSource(const std::u16string& source) {
  std::u16string text = withoutDevicePrefix(source);
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  // The part that ".." never climbs above: "C:\", "\\server\share\" or "\".
  size_t rootLength = 0;
  if (text.size() >= 3 && text[1] == u':' && text[2] == u'\\') {
    rootLength = 3;
  } else if (text.size() >= 2 && text[1] == u':') {
    // Relative to a drive's own current folder, which the package cannot
    // know: laid out from the drive's root.
    text.insert(2, 1, u'\\');
    rootLength = 3;
  } else if (text.rfind(u"\\\\", 0) == 0) {
    size_t server = text.find(u'\\', 2);
    size_t share = server == std::u16string::npos ? server : text.find(u'\\', server + 1);
    // Without a backslash after the share there is nothing below the root to tidy.
    if (share == std::u16string::npos) return text;
    rootLength = share + 1;
  } else if (!text.empty() && text[0] == u'\\') {
    rootLength = 1;
  } else {
    return text;  // relative: kept, and laid out at the package root
  }
  std::vector<std::u16string> parts;
  size_t start = rootLength;
  while (start <= text.size()) {
    size_t end = text.find(u'\\', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string part = text.substr(start, end - start);
    if (part == u"..") {
      // At the root there is nothing left to remove, so "C:\..\a.dwg" becomes "C:\a.dwg".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::u16string result = text.substr(0, rootLength);
  for (size_t i = 0; i < parts.size(); ++i) result += (i ? u"\\" : u"") + parts[i];
  return result;
}

// An empty name means the package root, both for kinds without a folder and when type folders are
// off.
std::u16string typeFolderName(int kind, bool useTypeFolders) {
  if (!useTypeFolders) return {};
  switch (kind) {
    case 4: case 5: case 6: case 8: case 9: case 10: return u"Fonts";
    case 11: case 12: return u"PlotCfgs";
    case 19: return u"SheetSet";
    case 22: return u"Textures";
    case 23: return u"Photometric";
    case 24: return u"Data Link Files";
    default: return {};
  }
}

// These kinds are placed by where their source lies; targetSubFolder sends all others to
// typeFolderName. No kind listed here has a type folder.
bool isRelativeLayoutKind(int kind) {
  switch (kind) {
    case 0: case 1: case 16: case 17: case 2: case 20: case 21: case 27: return true;
    default: return false;
  }
}

std::u16string commonPathPrefix(const std::u16string& a, const std::u16string& b) {
  WCHAR prefix[MAX_PATH] = {};
  // PathCommonPrefixW works with buffers of MAX_PATH characters. The empty result for longer input
  // makes relativeFolderUnderRoot fall back to the source's own folder name.
  if (a.size() >= MAX_PATH || b.size() >= MAX_PATH) return {};
  PathCommonPrefixW(a.c_str(), b.c_str(), prefix);
  return std::u16string(prefix);
}

// With root "C:\jobs", the source "C:\jobs\a\x.dwg" gives ".\a" and "C:\jobs\x.dwg" gives ".". A
// source outside the root gets just the name of its last folder. The result is true in both cases,
// so a caller cannot tell them apart.
bool relativeFolderUnderRoot(const std::u16string& root, const std::u16string& source, std::u16string& folder) {
  folder.clear();
  std::u16string base = root;
  while (!base.empty() && base.back() == u'\\') base.pop_back();
  std::u16string common = commonPathPrefix(source, base);
  // The shared part has to be the entire root; sharing only some leading folders does not place
  // the source under it.
  if (!base.empty() && StrCmpIW(common.c_str(), base.c_str()) == 0) {
    WCHAR relative[MAX_PATH] = {};
    if (PathRelativePathToW(relative, base.c_str(), FILE_ATTRIBUTE_DIRECTORY, source.c_str(), FILE_ATTRIBUTE_NORMAL)) {
      std::u16string text(relative);
      size_t cut = text.find_last_of(u'\\');
      folder = cut == std::u16string::npos ? u"." : text.substr(0, cut);
      if (folder.empty()) folder = u".";
      return true;
    }
  }
  folder = ownFolderName(source);
  return true;
}

// "C:\jobs\a.dwg" gives "DRIVE_C\jobs\" and "\\server\share\x\a.dwg" gives "UNC_server\share\x\".
// A relative source returns 0 with an empty folder, while kNoTreeFolder means that no place could
// be worked out.
int treeFolderName(const std::u16string& source, std::u16string& folder) {
  folder.clear();
  std::u16string drive, dir, name, extension;
  if (!splitPathParts(source.c_str(), drive, dir, name, extension)) return kNoTreeFolder;
  if (source.size() >= 2 && isSeparator(source[0]) && isSeparator(source[1])) {
    std::u16string path = drive + dir;
    // The two leading separators become blanks and are trimmed away, so the first token is the
    // server name and not an empty string.
    if (path.size() >= 2) path[0] = path[1] = u' ';
    trimWhitespace(path);
    std::vector<std::u16string> tokens;
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find_first_of(u"\\/", start);
      if (end == std::u16string::npos) end = path.size();
      tokens.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    if (tokens.empty()) return kNoTreeFolder;
    std::u16string server = tokens[0];
    trimWhitespace(server);
    if (server.empty()) return kNoTreeFolder;
    std::u16string prefix = u"\\\\" + server;
    bool isFolder = false;  // a server without a share is no folder
    for (size_t i = 1; i < tokens.size(); ++i) {
      std::u16string token = tokens[i];
      trimWhitespace(token);
      if (token.empty()) continue;
      prefix += u"\\" + token;
      // Overwritten at each level, so the deepest folder decides: a share path whose folder is not
      // there on disk gets no tree folder.
      isFolder = bundler::isExistingFolder(prefix);
    }
    if (!isFolder) return kNoTreeFolder;
    folder = u"UNC_" + prefix.substr(2);
    if (folder.back() != u'\\') folder += u'\\';
    return 0;
  }
  if (!source.empty() && isSeparator(source[0])) {
    // A path without a drive is placed on the current one: with D: current, "\jobs\a.dwg" gives
    // "DRIVE_D\jobs\".
    std::u16string rooted = formatBounded(260, u"%c:\\", currentDriveLetter()) + source.substr(1);
    if (!splitPathParts(rooted.c_str(), drive, dir, name, extension) || drive.empty()) return kNoTreeFolder;
    folder = u"DRIVE_" + drive.substr(0, 1) + dir;
    return 0;
  }
  if (!drive.empty()) {
    folder = u"DRIVE_" + drive.substr(0, 1) + dir;
    return 0;
  }
  return 0;  // relative: the package root
}

// The settings are asked in a fixed order: full paths win over everything, then kinds placed by
// type, then the root folder, then the parent. False comes only from the full-path layout, when
// treeFolderName finds no folder.
bool targetSubFolder(ITransmittalInfo* settings, const std::u16string& rawSource, int kind, ITransmittalFile* parent,
                     std::u16string& folder) {
  folder.clear();
  const std::u16string source = canonicalSource(rawSource);
  // A device ("\\.\PIPE\x") is no file and has no folder: it is recorded
  // as a file not found.
  if (hasDevicePrefix(source)) return true;
  if (bundler::settingFlag(settings, &ITransmittalInfo::get_KeepFullPaths))
    return treeFolderName(source, folder) != kNoTreeFolder;
  const bool keepStructure = bundler::settingFlag(settings, &ITransmittalInfo::get_KeepFolderStructure) != 0;
  if (!isRelativeLayoutKind(kind)) {
    folder = typeFolderName(kind, keepStructure);
    return true;
  }
  const std::u16string root = bundler::settingText(settings, &ITransmittalInfo::get_RootFolder);
  // A root folder applies even when the folder structure is not to be kept; that setting matters
  // only without a root.
  if (!root.empty()) return relativeFolderUnderRoot(root, source, folder);
  if (!keepStructure) return true;
  if (kind != 0 && parent) {
    CComBSTR parentName;
    if (SUCCEEDED(parent->GetFileName(&parentName)) && parentName)
      return relativeFolderUnderRoot(canonicalSource(std::u16string(parentName, parentName.Length())), source, folder);
  }
  // Reached for kind 0 or without a usable parent name. None of the kinds that get here has a type
  // folder, so the file goes to the package root.
  folder = typeFolderName(kind, true);
  return true;
}

std::u16string packageTargetPath(const std::u16string& root, const std::u16string& folder,
                                 const std::u16string& source) {
  WCHAR path[MAX_PATH] = {};
  // A root shorter than MAX_PATH leaves at least one zero after the copy, which ends the string
  // for the calls below.
  if (root.size() >= MAX_PATH) return {};
  std::copy(root.begin(), root.end(), path);
  // PathAppendW also resolves dots, so "T:\pkg" with ".\a" becomes "T:\pkg\a". It fails when the
  // result is too long, and the caller then gets an empty path.
  if (!folder.empty() && !PathAppendW(path, folder.c_str())) return {};
  WCHAR combined[MAX_PATH] = {};
  if (!PathCombineW(combined, path, PathFindFileNameW(source.c_str()))) return {};
  return std::u16string(combined);
}

}  // namespace OvDwgDepends
