#include "sheetkit/server/drawingsearch.h"

#include <cwctype>
#include <unordered_map>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/persistimpl.h"

#include "sheetkit/database/sheetlink.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/server/interfaces.h"
#include "sheetkit/server/outsidenotify.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace ovsm {
namespace {

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

OmString baseNameOf(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, nullptr, path, nullptr);
  return pathBaseName(buffer);
}

// The handle a layout reference stores, or the null handle.
OvDbHandle storedHandle(IOvSmOvDbLayoutReference* layout) {
  CComBSTR text;
  if (FAILED(layout->GetOvDbHandle(&text)) || !text) return OvDbHandle();
  return OvDbHandle(text.m_str);
}

enum class SheetMatch { kMatch, kPassOver, kEndSubset };

// The steps of the match after the stored name's test: the reference
// resolves to the drawing, and its layout is the one asked for.
SheetMatch matchResolved(IOvSmOvDbLayoutReference* layout, const WCHAR* drawingFile, const WCHAR* layoutName,
                         const OvDbHandle* layoutHandle) {
  CComBSTR resolved;
  if (FAILED(layout->ResolveFileName(&resolved)) || !pathsReferToSameFile(textOf(resolved), drawingFile))
    return SheetMatch::kPassOver;
  CComBSTR name;
  if (FAILED(layout->GetName(&name))) return SheetMatch::kEndSubset;
  if (!layoutName || lstrcmpiW(textOf(name), layoutName) == 0) return SheetMatch::kMatch;
  if (layoutHandle && !layoutHandle->isNull() && *layoutHandle == storedHandle(layout)) return SheetMatch::kMatch;
  return SheetMatch::kPassOver;
}

// The base name of the drawing a layout reference stores; empty when the
// name cannot be read.
OmString storedBaseName(IOvSmOvDbLayoutReference* layout) {
  CComBSTR stored;
  return SUCCEEDED(layout->GetFileName(&stored)) ? baseNameOf(textOf(stored)) : OmString();
}

SheetMatch matchSheet(IOvSmSheet* sheet, const WCHAR* drawingFile, const OmString& drawingBase,
                      const WCHAR* layoutName, const OvDbHandle* layoutHandle) {
  CComPtr<IOvSmOvDbLayoutReference> layout;
  if (sheet->GetLayout(&layout) != S_OK || !layout) return SheetMatch::kEndSubset;
  // A stored name of another drawing is passed over without resolving it.
  OmString base = storedBaseName(layout);
  if (!base.isEmpty() && base.collateNoCase(drawingBase) != 0) return SheetMatch::kPassOver;
  return matchResolved(layout, drawingFile, layoutName, layoutHandle);
}

bool subsetHolds(IOvSmSubset* subset, const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
                 const OvDbHandle* layoutHandle, IOvSmSheet** out) {
  CComPtr<IOvSmEnumComponent> components;
  if (FAILED(subset->GetComponentEnumerator(&components)) || !components) return false;
  for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release()) {
    if (CComQIPtr<IOvSmSubset> nested = component.p) {
      if (subsetHolds(nested, drawingFile, drawingBase, layoutName, layoutHandle, out)) return true;
      continue;
    }
    CComQIPtr<IOvSmSheet> sheet = component.p;
    if (!sheet) continue;
    switch (matchSheet(sheet, drawingFile, drawingBase, layoutName, layoutHandle)) {
      case SheetMatch::kMatch:
        if (out) *out = sheet.Detach();
        return true;
      case SheetMatch::kEndSubset:
        return false;
      case SheetMatch::kPassOver:
        break;
    }
  }
  return false;
}

// The sheets of a sheet set in the order the walk above meets them, with
// the base names their references store: a search looks only at the sheets
// whose stored name is empty or the drawing's, in walk order. The walk's
// end of a subset at a sheet without layout reference is query-independent
// (nothing after it is listed); the end at a name that cannot be read skips
// to the end of that sheet's innermost subset. Valid while no persisted
// object changed and the data file's name is the same.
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

  static std::u16string key(const OmString& base) {
    std::u16string folded(base.c_str());
    for (auto& c : folded) c = static_cast<char16_t>(std::towlower(c));
    return folded;
  }
  void add(IOvSmSubset* subset) {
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
        if (sheet->GetLayout(&layout) != S_OK || !layout) break;  // the walk never gets past it
        CComPtr<IOvSmObjectId> id;
        if (FAILED(sheet->GetObjectId(&id)) || !id) ovsm::fail(E_UNEXPECTED);
        entries.push_back({id, storedBaseName(layout), 0});
      }
    }
    for (size_t i = start; i < entries.size(); ++i)
      if (entries[i].subsetEnd == 0) entries[i].subsetEnd = entries.size();
  }
  void build(IOvSmSheetSet* sheetSet) {
    add(sheetSet);
    for (size_t i = 0; i < entries.size(); ++i)
      (entries[i].base.isEmpty() ? unnamed : byBase[key(entries[i].base)]).push_back(i);
  }

  bool find(const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
            const OvDbHandle* layoutHandle, IOvSmSheet** out) const {
    static const std::vector<size_t> none;
    auto named = byBase.find(key(drawingBase));
    const std::vector<size_t>& same = named == byBase.end() ? none : named->second;
    size_t skipUntil = 0;
    for (auto a = same.begin(), b = unnamed.begin(); a != same.end() || b != unnamed.end();) {
      const size_t i = (b == unnamed.end() || (a != same.end() && *a < *b)) ? *a++ : *b++;
      const Entry& entry = entries[i];
      if (i < skipUntil || (!entry.base.isEmpty() && entry.base.collateNoCase(drawingBase) != 0)) continue;
      CComPtr<IOvSmPersist> object;
      CComQIPtr<IOvSmSheet> sheet;
      CComPtr<IOvSmOvDbLayoutReference> layout;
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
};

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
  if (all.revision != treeRevision()) {
    all.byDatabase.clear();
    all.revision = treeRevision();
  }
  auto found = all.byDatabase.find(database);
  if (found != all.byDatabase.end() && found->second.dataFile == textOf(file)) return &found->second;
  SheetIndex index;
  index.dataFile = textOf(file);
  index.build(sheetSet);
  return &(all.byDatabase[database] = std::move(index));
}

// The index, or null when it cannot be built (the walk is used then).
const SheetIndex* guardedIndex(IOvSmDatabase* database, IOvSmSheetSet* sheetSet) {
  try {
    return indexOf(database, sheetSet);
  } catch (...) {
    indexes().byDatabase.erase(database);
    return nullptr;
  }
}

bool databaseHolds(IOvSmDatabase* database, const WCHAR* drawingFile, const WCHAR* layoutName,
                   const OvDbHandle* layoutHandle, IOvSmSheet** sheet) {
  CComPtr<IOvSmSheetSet> sheetSet;
  if (FAILED(database->GetSheetSet(&sheetSet)) || !sheetSet) return false;
  const WCHAR* file = drawingFile ? drawingFile : u"";
  if (!test::literalSearch()) {
    const SheetIndex* index = guardedIndex(database, sheetSet);
    if (index) return index->find(file, baseNameOf(file), layoutName, layoutHandle, sheet);
  }
  return ovsmSubsetContainsLayoutOrDwg(drawingFile, layoutName, layoutHandle, sheetSet, sheet);
}

bool namesFile(IOvSmDatabase* database, const WCHAR* file) {
  CComBSTR name;
  return SUCCEEDED(database->GetFileName(&name)) && pathsReferToSameFile(textOf(name), file);
}

// 6 when the folder that should hold the file exists, else 7.
int folderStatus(const WCHAR* file) {
  std::u16string_view path(file);
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string_view::npos) return kCannotOpenNoFolder;
  std::u16string folder(path.substr(0, slash));
  if (slash == 2) folder = std::u16string(path.substr(0, path[1] == u':' ? 2 : 3));
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kCannotOpenInFolder
                                                                                           : kCannotOpenNoFolder;
}

}  // namespace

namespace test {
bool& literalSearch() {
  static bool literal = false;
  return literal;
}
}  // namespace test

int findDrawingInLoadedSheetSets(const WCHAR* drawingFile, const WCHAR* layoutName, const OvDbHandle* layoutHandle,
                                 const WCHAR* sheetSetFile, IOvSmSheet** sheet, IOvSmDatabase** database) {
  if (sheet) *sheet = nullptr;
  if (database) *database = nullptr;
  CComPtr<IOvSmSheetSetMgr> manager;
  if (FAILED(CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_ALL, iid_of<IOvSmSheetSetMgr>(),
                              reinterpret_cast<void**>(&manager))) ||
      !manager)
    return kNoManager;
  const bool named = sheetSetFile && *sheetSetFile;
  auto handOut = [&](IOvSmDatabase* found) {
    if (database) {
      *database = found;
      found->AddRef();
    }
  };
  bool namedIsLoaded = false;
  CComPtr<IOvSmEnumDatabase> loaded;
  if (SUCCEEDED(manager->GetDatabaseEnumerator(&loaded)) && loaded) {
    for (CComPtr<IOvSmDatabase> candidate; loaded->Next(&candidate) == S_OK; candidate.Release()) {
      if (databaseHolds(candidate, drawingFile, layoutName, layoutHandle, sheet)) {
        handOut(candidate);
        return named ? kHeldFileNamed : kHeld;
      }
      if (named && !namedIsLoaded && namesFile(candidate, sheetSetFile)) namedIsLoaded = true;
    }
  }
  if (!named) return kNotHeld;
  bool openedHere = false;
  if (!namedIsLoaded) {
    CComPtr<IOvSmDatabase> opened;
    CComQIPtr<IOvSmSheetSetMgr_Search> keeping(manager);
    HRESULT hr = keeping ? keeping->OpenAndKeep(CComBSTR(sheetSetFile), &opened)
                         : manager->OpenDatabase(CComBSTR(sheetSetFile), VARIANT_TRUE, &opened);
    if (SUCCEEDED(hr) && opened) {
      openedHere = namedIsLoaded = true;
      if (databaseHolds(opened, drawingFile, layoutName, layoutHandle, sheet)) {
        handOut(opened);
        return kOpenedHeld;
      }
    }
  }
  if (namedIsLoaded) return openedHere ? kOpenedNotHeld : kNamedLoadedNotHeld;
  return folderStatus(sheetSetFile);
}

int sheetSetInfoForDrawing(const WCHAR* drawingFile, const WCHAR* sheetSetFile, OvString& sheetSetFileName,
                           OvString* layoutName, OvDbHandle* layoutHandle, bool tellComponent) {
  if (layoutHandle) layoutHandle->setNull();
  CComPtr<IOvSmSheet> sheet;
  CComPtr<IOvSmDatabase> database;
  int status = findDrawingInLoadedSheetSets(drawingFile, nullptr, nullptr, sheetSetFile, &sheet, &database);
  if (status != kHeld && status != kHeldFileNamed && status != kOpenedHeld) {
    sheetSetFileName = OvString();
    if (layoutName) *layoutName = OvString();
    return status;
  }
  CComBSTR fileName;
  if (!database || FAILED(database->GetFileName(&fileName))) return kNotHeld;
  sheetSetFileName = OvString(textOf(fileName));
  CComPtr<IOvSmOvDbLayoutReference> layout;
  if (layoutName && sheet && SUCCEEDED(sheet->GetLayout(&layout)) && layout) {
    CComBSTR name;
    if (SUCCEEDED(layout->GetName(&name))) *layoutName = OvString(textOf(name));
    if (layoutHandle) *layoutHandle = storedHandle(layout);
  }
  if (tellComponent) tellOutsideComponent(database);
  return status;
}

}  // namespace ovsm

bool ovsmSubsetContainsLayoutOrDwg(const WCHAR* drawingFile, const WCHAR* layoutName, const OvDbHandle* layoutHandle,
                                   IOvSmSubset* subset, IOvSmSheet** sheet) {
  if (sheet) *sheet = nullptr;
  if (!subset) return false;
  const WCHAR* file = drawingFile ? drawingFile : u"";
  return ovsm::subsetHolds(subset, file, ovsm::baseNameOf(file), layoutName, layoutHandle, sheet);
}

bool ovsmUpdateHint(OvDbDatabase* drawing, IOvSmDatabase* database, const WCHAR* layoutName,
                    const OvDbHandle* layoutHandle) {
  CComBSTR fileName;
  if (!database || FAILED(database->GetFileName(&fileName))) return false;
  return ovsm::writeSheetSetLink(drawing, ovsm::textOf(fileName), layoutName, layoutHandle);
}

bool dwgIsUsedByALoadedSheetSet(const WCHAR* drawingFile) {
  return ovsm::findDrawingInLoadedSheetSets(drawingFile, nullptr, nullptr, nullptr, nullptr, nullptr) == ovsm::kHeld;
}
