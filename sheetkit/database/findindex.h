// The find records of many files at once, as findFileData gives them one by
// one: each folder is listed once and its entries kept by name (without
// regard to case), so that checking the n data files of a sheet set reads
// each folder once instead of once per file. A path the listing cannot
// answer (a root, a wildcard, a name the listing does not hold) is looked up
// alone.
#pragma once

#include <map>
#include <string>

#include "sheetkit/strings/pathutil.h"
#include "win/fileapi.h"

namespace ovsm {

class FolderFindIndex {
 public:
  // What findFileData(path, data) gives.
  bool find(const WCHAR* path, WIN32_FIND_DATAW& data);

 private:
  struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  using Entries = std::map<std::u16string, WIN32_FIND_DATAW, NoCaseLess>;
  const Entries* listing(const std::u16string& folder);

  std::map<std::u16string, Entries, NoCaseLess> folders_;
};

}  // namespace ovsm
