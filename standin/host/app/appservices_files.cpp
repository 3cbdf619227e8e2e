// The file part of the application services: the file search, the URL and
// remote-file tests, the font settings, the product key and the xref
// notification setting.
#include <algorithm>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "standin/common/text.h"
#include "standin/host/db/references/referencestate.h"
#include "standin/host/db/references/refpaths.h"
#include "win/wstring.h"

namespace refs = standin::host::refs;

namespace {

// Where findFile looks, in order.
std::vector<std::u16string> candidates(const std::u16string& name, OvDbDatabase* database) {
  std::vector<std::u16string> paths;
  const bool absolute = refs::isAbsolutePath(name);
  if (absolute) paths.push_back(name);
  // A missing absolute path is still searched for by its file name: Q:\elsewhere\only.txt can be
  // found as only.txt in a search folder.
  const std::u16string relative = absolute ? refs::fileNameOf(name) : name;
  if (relative.empty()) return paths;
  if (database != nullptr) {
    const WCHAR* file = nullptr;
    database->getFilename(file);
    // A database without a file name has no folder to offer, so the search folders come next.
    if (file != nullptr && file[0] != u'\0') paths.push_back(refs::joinPath(refs::folderOf(file), relative));
  }
  for (const std::u16string& folder : refs::state().searchFolders) paths.push_back(refs::joinPath(folder, relative));
  return paths;
}

}  // namespace

Vorn::ErrorStatus OvDbHostApplicationServices::findFile(WCHAR* fileOut, int bufferLength, const WCHAR* fileName,
                                                        OvDbDatabase* database, FindFileHint hint) {
  if (fileOut == nullptr || fileName == nullptr || bufferLength <= 0) return Vorn::eInvalidInput;
  // Emptied before the search, so the caller reads an empty string after eFileNotFound or
  // eBufferTooSmall.
  fileOut[0] = u'\0';
  // Recorded before the test for an empty name, so that call is listed too, while one refused as
  // eInvalidInput is not.
  refs::state().findFileCalls.push_back({fileName, static_cast<int>(hint), database != nullptr});
  if (fileName[0] == u'\0') return Vorn::eFileNotFound;
  for (const std::u16string& path : candidates(fileName, database)) {
    if (!refs::fileExists(path)) continue;
    const std::u16string full = refs::fullPathOf(path);
    // The terminator needs room as well: T:\one\both.txt has 15 characters and needs a
    // bufferLength of 16. A path that does not fit ends the search; later candidates are not
    // tried.
    if (full.size() + 1 > static_cast<size_t>(bufferLength)) return Vorn::eBufferTooSmall;
    std::copy(full.begin(), full.end(), fileOut);
    fileOut[full.size()] = u'\0';
    return Vorn::eOK;
  }
  return Vorn::eFileNotFound;
}

bool OvDbHostApplicationServices::isURL(const WCHAR* name) const {
  if (name == nullptr) return false;
  const std::u16string lower = standin::lower(name);
  for (const char16_t* prefix : {u"http://", u"https://", u"ftp://", u"www."}) {
    // Searching backwards from position 0 can match only at the start, so C:\http\a.dwg is no URL.
    if (lower.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The local name is matched without regard to case. The URL is optional, and the answer is true
// even when it is cut.
bool OvDbHostApplicationServices::isRemoteFile(const WCHAR* localName, WCHAR* url, size_t length) const {
  if (localName == nullptr) return false;
  for (const refs::RemoteCopy& copy : refs::state().remoteCopies) {
    if (!standin::equalNoCase(copy.localName, localName)) continue;
    if (url != nullptr && length > 0) {
      const size_t count = std::min(copy.url.size(), length - 1);
      std::copy(copy.url.begin(), copy.url.begin() + static_cast<std::ptrdiff_t>(count), url);
      url[count] = u'\0';
    }
    return true;
  }
  return false;
}

// This and the getters below return pointers into the shared reference state, which last until the
// setting is changed or reset.
const WCHAR* OvDbHostApplicationServices::getFontMapFileName() const { return refs::state().fontMapFile.c_str(); }
const WCHAR* OvDbHostApplicationServices::getAlternateFontName() const { return refs::state().alternateFont.c_str(); }
const WCHAR* OvDbHostApplicationServices::getUserRegistryProductRootKey() const {
  return refs::state().productRootKey.c_str();
}
// Gives the same stored key as the user's product root.
const WCHAR* OvDbHostApplicationServices::getMachineRegistryProductRootKey() const {
  return refs::state().productRootKey.c_str();
}
int OvDbHostApplicationServices::xrefNotification() const { return refs::state().xrefNotification; }
void OvDbHostApplicationServices::setXrefNotification(int mode) { refs::state().xrefNotification = mode; }
