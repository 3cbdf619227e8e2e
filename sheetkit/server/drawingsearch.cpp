#include "sheetkit/server/drawingsearch.h"

#include "com/atlbase.h"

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

SheetMatch matchSheet(IOvSmSheet* sheet, const WCHAR* drawingFile, const OmString& drawingBase,
                      const WCHAR* layoutName, const OvDbHandle* layoutHandle) {
  CComPtr<IOvSmOvDbLayoutReference> layout;
  if (sheet->GetLayout(&layout) != S_OK || !layout) return SheetMatch::kEndSubset;
  // A stored name of another drawing is passed over without resolving it.
  CComBSTR stored;
  if (SUCCEEDED(layout->GetFileName(&stored))) {
    OmString base = baseNameOf(textOf(stored));
    if (!base.isEmpty() && base.collateNoCase(drawingBase) != 0) return SheetMatch::kPassOver;
  }
  CComBSTR resolved;
  if (FAILED(layout->ResolveFileName(&resolved)) || !pathsReferToSameFile(textOf(resolved), drawingFile))
    return SheetMatch::kPassOver;
  CComBSTR name;
  if (FAILED(layout->GetName(&name))) return SheetMatch::kEndSubset;
  if (!layoutName || lstrcmpiW(textOf(name), layoutName) == 0) return SheetMatch::kMatch;
  if (layoutHandle && !layoutHandle->isNull() && *layoutHandle == storedHandle(layout)) return SheetMatch::kMatch;
  return SheetMatch::kPassOver;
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

bool databaseHolds(IOvSmDatabase* database, const WCHAR* drawingFile, const WCHAR* layoutName,
                   const OvDbHandle* layoutHandle, IOvSmSheet** sheet) {
  CComPtr<IOvSmSheetSet> sheetSet;
  if (FAILED(database->GetSheetSet(&sheetSet)) || !sheetSet) return false;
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
