/*
 * Finds and rewrites the source file that a data link names in its connection string. Two entry
 * points choose by adapter id between spreadsheet links, whose string holds a file and up to two
 * more parts separated by "!", and data-extraction links, whose whole string is a path. Reading
 * turns the stored path into a full one through the host's search or the drawing's folder.
 * Repathing forms a new path from the option given and stores it in the link, which must be open
 * for write by then.
 */
#include "bundler/datalinks/datalinksources.h"

#include "bundler/depends/discovery_open.h"
#include "bundler/paths/filesearch.h"
#include "bundler/paths/pathtext.h"
#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/ovut.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace OvDwgDepends {

const WCHAR kSpreadsheetAdapterId[] = u"ZoVoziv";
const WCHAR kDataExtractionAdapterId[] = u"Orvane.Tessaro.DataExtraction.DxDataLinkAdapter";

namespace {

constexpr int kSearchLength = 260;
// The host's search hints of the data-link searches.
constexpr auto kDataLinkSearchHint = static_cast<OvDbHostApplicationServices::FindFileHint>(13);
constexpr auto kDataLinkNameHint = static_cast<OvDbHostApplicationServices::FindFileHint>(10);

// Case is ignored, and a null id matches no adapter.
bool sameId(const WCHAR* id, const WCHAR* known) { return id != nullptr && lstrcmpiW(id, known) == 0; }

// The spreadsheet connection string's parts: the file path (trimmed) and
// the two further parts as they are (empty when absent).
struct SpreadsheetParts {
  std::u16string file, second, third;
};

// For "book.xlsx!Sheet1!A1" the parts are book.xlsx, Sheet1 and A1. Only the file part is trimmed,
// so the others can be written back unchanged.
SpreadsheetParts splitSpreadsheetString(const WCHAR* connection) {
  SpreadsheetParts parts;
  OvArray<OvString> segments;
  OvUt::ParseDelimitedString(OvString(connection), u"!", 3, segments);
  if (segments.length() > 0) parts.file = segments[0].kwszPtr();
  if (segments.length() > 1) parts.second = segments[1].kwszPtr();
  if (segments.length() > 2) parts.third = segments[2].kwszPtr();
  trimWhitespace(parts.file);
  return parts;
}

std::u16string combine(const std::u16string& folder, const std::u16string& name) {
  // PathCombineW writes up to MAX_PATH characters and fails beyond that; callers see the failure
  // as an empty string.
  WCHAR combined[MAX_PATH] = {};
  if (PathCombineW(combined, folder.c_str(), name.c_str()) == nullptr) return {};
  return combined;
}

// An empty path counts as not absolute, so callers go on to resolve it against the drawing.
bool isAbsolute(const std::u16string& path) { return !path.empty() && !PathIsRelativeW(path.c_str()); }

// The link opened for write for a scope; put back in its earlier open state
// when the scope ends.
class WriteAccess {
 public:
  // mUpgraded is true only if this object did the upgrade, so a link that was already open for
  // write stays so afterwards. A refused upgrade is not reported; the user of the object has to
  // check isWriteEnabled().
  explicit WriteAccess(OvDbDataLink* link) : mLink(link) {
    mUpgraded = !link->isWriteEnabled() && link->upgradeOpen() == Vorn::eOK;
  }
  ~WriteAccess() {
    if (mUpgraded) mLink->downgradeOpen();
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

 private:
  OvDbDataLink* mLink;
  bool mUpgraded = false;
};

}  // namespace

int getDataLinkSourceFiles(const WCHAR* adapterId, OvDbDataLink* link, SourceFileList& files) {
  if (sameId(adapterId, kSpreadsheetAdapterId)) return getSpreadsheetSourceFiles(link, 1, files);
  if (sameId(adapterId, kDataExtractionAdapterId)) {
    if (link == nullptr) return Vorn::eInvalidInput;
    // Appends to the list, whereas the spreadsheet branch clears it first.
    files.push_back(dataExtractionSource(link));
    return Vorn::eOK;
  }
  return Vorn::eDataLinkSourceNotFound;
}

int repathDataLinkSource(const WCHAR* adapterId, OvDbDataLink* link, const WCHAR* newPath, int option) {
  if (sameId(adapterId, kSpreadsheetAdapterId)) return repathSpreadsheetLink(link, newPath, option);
  if (sameId(adapterId, kDataExtractionAdapterId)) return repathDataExtractionLink(link, newPath, option);
  return Vorn::eDataLinkSourceNotFound;
}

int getSpreadsheetSourceFiles(OvDbDataLink* link, int flags, SourceFileList& files) {
  // Cleared before the checks, so the list is empty after a failure.
  files.clear();
  if (link == nullptr || (flags & kSourceFilesAsked) == 0) return Vorn::eInvalidInput;
  const WCHAR* connection = link->connectionString();
  if (connection == nullptr || *connection == 0) return Vorn::eDataLinkBadConnectionString;
  const SpreadsheetParts parts = splitSpreadsheetString(connection);
  if (parts.file.empty()) return Vorn::eDataLinkBadConnectionString;
  // The stored text is returned as it is, without a search or a check that the file exists.
  if ((flags & kSourceFileAsStored) != 0) {
    files.push_back(parts.file);
    return Vorn::eOK;
  }
  std::u16string resolved;
  const int status = resolveDataLinkFile(link->database(), parts.file.c_str(), resolved);
  if (status == Vorn::eOK) files.push_back(resolved);
  return status;
}

// Tries the host's search first, then a relative name against the drawing's folder, then the bare
// file name. When nothing is found, out ends up empty.
int resolveDataLinkFile(OvDbDatabase* database, const WCHAR* name, std::u16string& out) {
  if (name == nullptr || *name == 0) return Vorn::eDataLinkSourceNotFound;
  if (findWithHost(name, database, kDataLinkSearchHint, kSearchLength, out)) return Vorn::eOK;
  const WCHAR* drawing = nullptr;
  // With the drawing C:\jobs\plan.dwg, the name ..\data\book.xlsx becomes C:\data\book.xlsx, and
  // it is taken only if that file exists.
  if (PathIsRelativeW(name) && database != nullptr && database->getFilename(drawing) == Vorn::eOK &&
      drawing != nullptr && *drawing != 0) {
    WCHAR joined[MAX_PATH] = {};
    WCHAR canonical[MAX_PATH] = {};
    const std::u16string folder = folderOfPathString(drawing);
    if (PathCombineW(joined, folder.c_str(), name) != nullptr && PathCanonicalizeW(canonical, joined) &&
        pathExists(canonical)) {
      out = canonical;
      return Vorn::eOK;
    }
  }
  out = findDataLinkFileByName(name);
  return out.empty() ? Vorn::eDataLinkSourceNotFound : Vorn::eOK;
}

std::u16string findDataLinkFileByName(const WCHAR* name) {
  if (name == nullptr || *name == 0) return {};
  if (!PathIsRelativeW(name) && pathExists(name)) return name;
  std::u16string found;
  // The folder part is dropped here: a link to a moved file can still be found by its name
  // wherever the host searches.
  if (findWithHost(PathFindFileNameW(name), nullptr, kDataLinkNameHint, kSearchLength, found) && pathExists(found.c_str())) return found;
  return {};
}

int repathSpreadsheetLink(OvDbDataLink* link, const WCHAR* newPath, int option) {
  if (link == nullptr) return Vorn::eInvalidInput;
  WriteAccess access(link);
  if (!link->isWriteEnabled()) return Vorn::eWasNotOpenForWrite;
  SourceFileList current;
  // The status is not needed: on failure the list is empty, and so are the stored path and the
  // name taken from it.
  getSpreadsheetSourceFiles(link, 4, current);
  const std::u16string stored = current.empty() ? std::u16string() : current.front();
  const std::u16string name = fileNamePart(stored);
  const std::u16string path = newPath != nullptr ? newPath : u"";
  std::u16string formed;
  bool haveNewPath = false;
  switch (option) {
    case kRelativePath:
      if (path.empty()) {
        formed = name;
      } else if (PathIsRelativeW(path.c_str())) {
        // The new path is a folder here: "data" and a stored file book.xlsx give data\book.xlsx.
        // With an empty new path the bare name is used.
        formed = combine(path, name);
      } else {
        OvString relative;
        if (OvUt::AbsoluteToRelativePath(stored.c_str(), path.c_str(), relative) == Vorn::eOK)
          formed = relative.kwszPtr();
      }
      haveNewPath = !formed.empty();
      break;
    case kAbsolutePath:
    case kPathAsGiven:
      // For these two options the new path is the complete file path, not a folder.
      formed = path;
      haveNewPath = true;
      break;
    // Any other option, kNoPath included, forms no path and is refused below.
    default:
      break;
  }
  if (!haveNewPath) return Vorn::eInvalidInput;
  // "!" separates the parts of the string and has no escape: a path holding
  // one would read back with another file part.
  if (formed.find(u'!') != std::u16string::npos) return Vorn::eInvalidInput;
  // Read again from the link so that the parts after the file survive the change:
  // old.xlsx!Sheet1!A1 repathed to new.xlsx becomes new.xlsx!Sheet1!A1.
  const SpreadsheetParts parts = splitSpreadsheetString(link->connectionString());
  std::u16string connection = formed;
  if (!parts.second.empty()) {
    connection += u"!" + parts.second;
    if (!parts.third.empty()) connection += u"!" + parts.third;
  }
  return link->setConnectionString(connection.c_str());
}

std::u16string dataExtractionSource(OvDbDataLink* link) {
  if (link == nullptr) return {};
  const std::u16string connection = link->connectionString() != nullptr ? link->connectionString() : u"";
  if (isAbsolute(connection)) return connection;
  return resolveRelativeToDrawing(link, u"", connection.c_str());
}

std::u16string resolveRelativeToDrawing(OvDbDataLink* link, const WCHAR* base, const WCHAR* name) {
  const std::u16string basePath = base != nullptr ? base : u"";
  const std::u16string namePath = name != nullptr ? name : u"";
  // An absolute base needs no drawing, so this works without a link or database.
  if (isAbsolute(basePath)) return combine(basePath, namePath);
  OvDbDatabase* database = link != nullptr ? link->database() : nullptr;
  if (database == nullptr) return {};
  std::u16string folder = database->originalFileName() != nullptr ? database->originalFileName() : u"";
  // PathRemoveFileSpecW edits in place and expects a buffer of MAX_PATH characters; a name that
  // leaves no room for the terminator is refused.
  if (folder.size() >= MAX_PATH) return {};
  folder.resize(MAX_PATH, u'\0');
  PathRemoveFileSpecW(folder.data());
  // Cuts the padding off again; without this the zeros would remain part of the string.
  folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
  // For the drawing C:\jobs\plan.dwg, base "data" and name x.txt this gives C:\jobs\data\x.txt.
  return combine(combine(folder, basePath), namePath);
}

int repathDataExtractionLink(OvDbDataLink* link, const WCHAR* newFolder, int option) {
  if (link == nullptr) return Vorn::eInvalidInput;
  // Unlike the spreadsheet version, this does not open the link for write itself; the caller has
  // to.
  if (!link->isWriteEnabled()) return Vorn::eIsWriteProtected;
  const std::u16string name = fileNamePart(dataExtractionSource(link));
  const std::u16string folder = newFolder != nullptr ? newFolder : u"";
  std::u16string connection;
  switch (option) {
    case kNoPath:
      return Vorn::eInvalidInput;
    case kRelativePath: {
      if (isAbsolute(folder)) return Vorn::eInvalidInput;
      // The full path serves only the check, so the file must already be in the new folder. What
      // is stored stays relative to the drawing.
      const std::u16string resolved = resolveRelativeToDrawing(link, folder.c_str(), name.c_str());
      if (resolved.empty() || !pathExists(resolved.c_str())) return Vorn::eInvalidInput;
      connection = folder.empty() ? name : combine(folder, name);
      break;
    }
    case kAbsolutePath:
      // A relative folder is made absolute through the drawing. The file need not exist yet,
      // unlike in the relative case.
      connection = resolveRelativeToDrawing(link, folder.c_str(), name.c_str());
      if (connection.empty()) return Vorn::eInvalidInput;
      break;
    case kPathAsGiven:
      // The new folder argument replaces the whole connection string, so it has to contain the
      // file name too.
      connection = folder;
      break;
    default:
      // An unknown option leaves the link as it is and counts as success, while the spreadsheet
      // version refuses it.
      return Vorn::eOK;
  }
  return link->setConnectionString(connection.c_str());
}

}  // namespace OvDwgDepends
