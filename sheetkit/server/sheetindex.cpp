/*
 * Flattens a sheet set into a list of sheets with their stored base names, so that a search
 * resolves only the candidates. The build walks the tree once and then files each entry's position
 * under its folded name or among the unnamed; the search merges those two lists back into walk
 * order. Finished indexes are cached per database until the tree revision or the data file's name
 * changes. A pointer from sheetIndexOf leads into that cache and must not be kept across a later
 * call.
 */
#include "sheetkit/server/sheetindex.h"

#include "com/atlbase.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/persistimpl.h"
#include "win/wstring.h"

namespace ovsm {
namespace {

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

}  // namespace

std::u16string SheetIndex::key(const OmString& base) {
  // The fold collateNoCase compares by, so that a key finds every name the
  // walk takes for the same.
  std::u16string folded(base.c_str());
  for (auto& c : folded) c = towlower(c);
  return folded;
}

void SheetIndex::add(IOvSmSubset* subset) {
  const size_t start = entries.size();
  CComPtr<IOvSmEnumComponent> components;
  if (SUCCEEDED(subset->GetComponentEnumerator(&components)) && components) {
    for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release()) {
      if (CComQIPtr<IOvSmSubset> nested = component.p) {
        add(nested);
        continue;
      }
      CComQIPtr<IOvSmSheet> sheet = component.p;
      if (!sheet) continue;
      CComPtr<IOvSmOvDbLayoutReference> layout;
      // Only this subset's listing ends here; the caller's loop goes on with the components after
      // it.
      if (sheet->GetLayout(&layout) != S_OK || !layout) break;  // the walk never gets past it
      CComPtr<IOvSmObjectId> id;
      if (FAILED(sheet->GetObjectId(&id)) || !id) ovsm::fail(E_UNEXPECTED);
      entries.push_back({id, storedBaseName(layout), 0});
    }
  }
  // Zero marks an end not yet set. Nested subsets have set theirs already, so the innermost one
  // wins: with sheet 0 outside, 1 and 2 nested and 3 outside, entries 1 and 2 end at 3, and 0 and
  // 3 end at 4.
  for (size_t i = start; i < entries.size(); ++i)
    if (entries[i].subsetEnd == 0) entries[i].subsetEnd = entries.size();
}

void SheetIndex::build(IOvSmSheetSet* sheetSet) {
  add(sheetSet);
  // Positions are appended in rising order, which keeps both kinds of list sorted for the merge in
  // find.
  for (size_t i = 0; i < entries.size(); ++i)
    (entries[i].base.isEmpty() ? unnamed : byBase[key(entries[i].base)]).push_back(i);
}

bool SheetIndex::find(const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
          const OvDbHandle* layoutHandle, IOvSmSheet** out) const {
  static const std::vector<size_t> none;
  auto named = byBase.find(key(drawingBase));
  const std::vector<size_t>& same = named == byBase.end() ? none : named->second;
  size_t skipUntil = 0;
  for (auto a = same.begin(), b = unnamed.begin(); a != same.end() || b != unnamed.end();) {
    // Takes the smaller of the two next positions: {1, 4} and {2} are visited as 1, 2, 4. The
    // order matters because the first match wins and skipUntil only makes sense going forward.
    const size_t i = (b == unnamed.end() || (a != same.end() && *a < *b)) ? *a++ : *b++;
    const Entry& entry = entries[i];
    if (i < skipUntil || (!entry.base.isEmpty() && entry.base.collateNoCase(drawingBase) != 0)) continue;
    CComPtr<IOvSmPersist> object;
    CComQIPtr<IOvSmSheet> sheet;
    CComPtr<IOvSmOvDbLayoutReference> layout;
    // The index keeps ids, so the sheet and its layout are fetched anew, and an entry that no
    // longer yields them is passed over.
    if (entry.sheet->GetPersistObject(&object) != S_OK || !(sheet = object) || sheet->GetLayout(&layout) != S_OK ||
        !layout)
      continue;
    switch (matchResolved(layout, drawingFile, layoutName, layoutHandle)) {
      case SheetMatch::kMatch:
        if (out) *out = sheet.Detach();
        return true;
      case SheetMatch::kEndSubset:
        skipUntil = entry.subsetEnd;
        break;
      case SheetMatch::kPassOver:
        break;
    }
  }
  return false;
}


namespace {
// The indexes of the sheet sets searched since the last change.
struct SheetIndexes {
  unsigned long long revision = ~0ull;
  std::unordered_map<IOvSmDatabase*, SheetIndex> byDatabase;
};
SheetIndexes& indexes() {
  // Kept for the process (never destroyed, so that no id is released after
  // the module ended).
  static SheetIndexes* held = new SheetIndexes();
  return *held;
}

const SheetIndex* indexOf(IOvSmDatabase* database, IOvSmSheetSet* sheetSet) {
  CComBSTR file;
  if (FAILED(database->GetFileName(&file))) return nullptr;
  SheetIndexes& all = indexes();
  // The revision covers all databases, so a change empties the whole map, not just this database's
  // entry.
  if (all.revision != treeRevision()) {
    all.byDatabase.clear();
    all.revision = treeRevision();
  }
  auto found = all.byDatabase.find(database);
  if (found != all.byDatabase.end() && found->second.dataFile == textOf(file)) return &found->second;
  // Built aside and stored only when complete, so that a failure midway leaves no partial list in
  // the cache.
  SheetIndex index;
  index.dataFile = textOf(file);
  index.build(sheetSet);
  return &(all.byDatabase[database] = std::move(index));
}

}  // namespace

const SheetIndex* sheetIndexOf(IOvSmDatabase* database, IOvSmSheetSet* sheetSet) {
  try {
    return indexOf(database, sheetSet);
  } catch (...) {
    indexes().byDatabase.erase(database);
    return nullptr;
  }
}

}  // namespace ovsm
