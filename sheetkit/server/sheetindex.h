// The index the drawing search walks in place of every sheet of a sheet
// set.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/server/sheetmatch.h"

namespace ovsm {

// The sheets of a sheet set in the order the walk of subsetHolds meets
// them, with the base names their references store: a search looks only at
// the sheets whose stored name is empty or the drawing's, in walk order. The
// walk's end of a subset at a sheet without layout reference is
// query-independent (nothing after it is listed); the end at a name that
// cannot be read skips to the end of that sheet's innermost subset. Valid
// while no persisted object changed and the data file's name is the same.
struct SheetIndex {
  struct Entry {
    CComPtr<IOvSmObjectId> sheet;
    OmString base;
    size_t subsetEnd;
  };
  std::u16string dataFile;
  std::vector<Entry> entries;
  std::unordered_map<std::u16string, std::vector<size_t>> byBase;  // lower-case base name: entries
  std::vector<size_t> unnamed;

  void build(IOvSmSheetSet* sheetSet);
  // The first sheet the walk would match, handed out counted.
  bool find(const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
            const OvDbHandle* layoutHandle, IOvSmSheet** sheet) const;

 private:
  static std::u16string key(const OmString& base);
  void add(IOvSmSubset* subset);
};

// The database's index, built when none is valid; null when it cannot be
// built (the caller walks the tree then).
const SheetIndex* sheetIndexOf(IOvSmDatabase* database, IOvSmSheetSet* sheetSet);

}  // namespace ovsm
