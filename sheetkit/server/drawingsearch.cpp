/*
 * Answers which loaded sheet set holds a drawing or a layout, and carries the exported calls built
 * on that answer. The search walks the manager's loaded databases first. It opens the named
 * sheet-set file only when none of them holds the drawing and the file is not loaded yet. Each
 * database is asked through its sheet index, or by walking its subsets when there is no index or
 * the test switch asks for the walk. The status tells a caller both whether a holder was found and
 * what became of the named file.
 */
#include "sheetkit/server/drawingsearch.h"

#include "com/atlbase.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/server/interfaces.h"
#include "sheetkit/server/outsidenotify.h"
#include "sheetkit/server/sheetindex.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/fileapi.h"
#include "win/stringapi.h"

namespace ovsm {
namespace {

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

// Asks the index first and walks the subset tree only without one, so both ways must give the same
// sheet for the same arguments. A database whose sheet set cannot be had counts as holding
// nothing.
bool databaseHolds(IOvSmDatabase* database, const WCHAR* drawingFile, const WCHAR* layoutName,
                   const OvDbHandle* layoutHandle, IOvSmSheet** sheet) {
  CComPtr<IOvSmSheetSet> sheetSet;
  if (FAILED(database->GetSheetSet(&sheetSet)) || !sheetSet) return false;
  const WCHAR* file = drawingFile ? drawingFile : u"";
  if (!test::literalSearch()) {
    const SheetIndex* index = sheetIndexOf(database, sheetSet);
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
  // A backslash at index 2 means the folder is a root: "D:\Missing.dst" gives "D:", and a path
  // without the colon keeps its first three characters.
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
  // Both out pointers are cleared before anything can fail, so on every status without a match the
  // caller reads null.
  if (sheet) *sheet = nullptr;
  if (database) *database = nullptr;
  CComPtr<IOvSmSheetSetMgr> manager;
  if (FAILED(CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_ALL, iid_of<IOvSmSheetSetMgr>(),
                              reinterpret_cast<void**>(&manager))) ||
      !manager)
    return kNoManager;
  const bool named = sheetSetFile && *sheetSetFile;
  // The local smart pointer drops its own count when it goes out of scope, so the caller's pointer
  // needs one of its own.
  auto handOut = [&](IOvSmDatabase* found) {
    if (database) {
      *database = found;
      found->AddRef();
    }
  };
  bool namedIsLoaded = false;
  CComPtr<IOvSmEnumDatabase> loaded;
  if (SUCCEEDED(manager->GetDatabaseEnumerator(&loaded)) && loaded) {
    // The release in the loop step empties the pointer before Next writes to it again; without it
    // the previous database's count would be lost.
    for (CComPtr<IOvSmDatabase> candidate; loaded->Next(&candidate) == S_OK; candidate.Release()) {
      if (databaseHolds(candidate, drawingFile, layoutName, layoutHandle, sheet)) {
        handOut(candidate);
        // The holder need not be the named file: any loaded set that holds the drawing ends the
        // search, and the named file is then never opened.
        return named ? kHeldFileNamed : kHeld;
      }
      if (named && !namedIsLoaded && namesFile(candidate, sheetSetFile)) namedIsLoaded = true;
    }
  }
  if (!named) return kNotHeld;
  bool openedHere = false;
  if (!namedIsLoaded) {
    CComPtr<IOvSmDatabase> opened;
    // The search interface is preferred because it keeps the opened database alive after this
    // function lets go of it. Plain opening is the fallback, also told to fail if the file is
    // loaded.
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
  // Cleared up front, so the handle stays null when no set holds the drawing or the sheet has no
  // layout reference.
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
  // Reached only for a holder, after the outputs are filled in.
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

// With no file named the search can only give -1, 0 or 1, so one comparison is enough; a manager
// that cannot be created also answers false.
bool dwgIsUsedByALoadedSheetSet(const WCHAR* drawingFile) {
  return ovsm::findDrawingInLoadedSheetSets(drawingFile, nullptr, nullptr, nullptr, nullptr, nullptr) == ovsm::kHeld;
}
