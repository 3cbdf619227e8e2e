/*
 * Answers find requests from folder listings that are read once and kept as long as the index, and
 * asks findFileData for what they cannot answer. A change on disk after the listing therefore
 * shows only for names the listing lacks.
 */
#include "sheetkit/database/findindex.h"

#include "win/wstring.h"

namespace ovsm {

bool FolderFindIndex::NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return _wcsicmp(a.c_str(), b.c_str()) < 0;
}

// The folder's entries in listing order, the first of equal names kept; null
// when the folder cannot be listed.
const FolderFindIndex::Entries* FolderFindIndex::listing(const std::u16string& folder) {
  auto found = folders_.find(folder);
  if (found != folders_.end()) return &found->second;
  // Stored before the folder is read, so one that cannot be listed keeps an empty listing and is
  // not tried again.
  Entries& entries = folders_[folder];
  const std::u16string pattern = folder + u"\\*";
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return &entries;
  do {
    entries.emplace(std::u16string(data.cFileName), data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return &entries;
}

bool FolderFindIndex::find(const WCHAR* path, WIN32_FIND_DATAW& data) {
  if (!path) return false;
  const std::u16string text(path);
  const size_t slash = text.find_last_of(u'\\');
  // D:\Sets\a.dss is split into the folder D:\Sets and the name a.dss; D:\a.dss is looked up
  // alone, as a colon stands before its last backslash.
  const bool plainName = slash != std::u16string::npos && slash > 0 && slash + 1 < text.size() &&
                         text.find_first_of(u"*?/", slash + 1) == std::u16string::npos &&
                         text.back() != u'.' && text.back() != u' ' && text[slash - 1] != u':' &&
                         !pathIsRoot(path);
  if (plainName) {
    const Entries* entries = listing(text.substr(0, slash));
    auto entry = entries->find(text.substr(slash + 1));
    if (entry != entries->end()) {
      data = entry->second;
      return true;
    }
  }
  return findFileData(path, data);
}

}  // namespace ovsm
