// The manager's look-ups that start from a drawing: the sheet set a drawing
// file's link names, and the sheet of a layout object.
#include <memory>

#include "host/dbauto.h"
#include "host/dbdatabase.h"
#include "host/dblayout.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/server/drawingsearch.h"
#include "sheetkit/server/module.h"
#include "sheetkit/server/sheetsetmgr.h"
#include "win/stringapi.h"

namespace {

using ovsm::check;

// Whether the subset, or a subset below it (searched first, at its place),
// holds a sheet with that title (ignoring case).
bool holdsTitle(IOvSmSubset* subset, const WCHAR* title) {
  CComPtr<IOvSmEnumComponent> components;
  if (FAILED(subset->GetComponentEnumerator(&components)) || !components) return false;
  for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release()) {
    if (CComQIPtr<IOvSmSubset> nested = component.p) {
      if (holdsTitle(nested, title)) return true;
      continue;
    }
    CComQIPtr<IOvSmSheet> sheet = component.p;
    CComBSTR sheetTitle;
    if (sheet && SUCCEEDED(sheet->GetTitle(&sheetTitle)) && lstrcmpiW(sheetTitle ? sheetTitle : u"", title) == 0)
      return true;
  }
  return false;
}

// The data file the drawing's link names; empty when the drawing cannot be
// read or has no link. The drawing is deleted right after the link is read.
OvString linkedSheetSetFile(const WCHAR* drawingFile) {
  OvDbDatabase* read = nullptr;
  OvString linked;
  if (ovsm::openSideDatabase(read, drawingFile) != Vorn::eOK) return linked;
  std::unique_ptr<OvDbDatabase> side(read);
  if (!ovsm::readSheetSetLink(side.get(), linked, nullptr)) linked = OvString();
  return linked;
}

}  // namespace

HRESULT COvSmSheetSetMgr::GetParentSheetSet(BSTR drawingFile, BSTR sheetTitle, IOvSmSheetSet** sheetSet,
                                            IOvSmDatabase** database) {
  if (sheetSet) *sheetSet = nullptr;
  if (database) *database = nullptr;
  if (!drawingFile || !database) return E_POINTER;
  return ovsm::guarded([&] {
    const WCHAR* title = sheetTitle ? sheetTitle : u"";
    const OvString linked = linkedSheetSetFile(drawingFile);
    if (linked.isEmpty()) return E_FAIL;
    // The linked file is read into a database of its own, not listed here.
    CComPtr<IOvSmDatabase> own;
    check(ovsm::createModuleObject(CLSID_OvSmDatabase, iid_of<IOvSmDatabase>(), reinterpret_cast<void**>(&own)));
    ovsm::checkPointer(own.p);
    check(own->SetFileName(CComBSTR(linked.kwszPtr())));
    check(own->LoadFromFile(nullptr));
    CComPtr<IOvSmSheetSet> ownSet;
    check(own->GetSheetSet(&ownSet));
    if (ownSet && holdsTitle(ownSet, title)) {
      if (!sheetSet) return E_POINTER;
      *sheetSet = ownSet.Detach();
      *database = own.Detach();
      return S_OK;
    }
    CComPtr<IOvSmEnumDatabase> loaded;
    check(GetDatabaseEnumerator(&loaded));
    for (CComPtr<IOvSmDatabase> candidate; loaded->Next(&candidate) == S_OK; candidate.Release()) {
      CComPtr<IOvSmSheetSet> candidateSet;
      if (FAILED(candidate->GetSheetSet(&candidateSet)) || !candidateSet || !holdsTitle(candidateSet, title)) continue;
      if (sheetSet) *sheetSet = candidateSet.Detach();
      *database = candidate.Detach();
      return S_OK;
    }
    return E_FAIL;
  });
}

HRESULT COvSmSheetSetMgr::GetSheetFromLayout(IUnknown* layoutObject, IOvSmSheet** sheet, IOvSmDatabase** database) {
  if (sheet) *sheet = nullptr;
  if (database) *database = nullptr;
  if (!layoutObject || !database) return E_POINTER;
  return ovsm::guarded([&] {
    CComQIPtr<IVornBaseObject> base(layoutObject);
    OvDbObjectId id;
    if (!base || FAILED(base->GetObjectId(&id)) || id.isNull()) return E_FAIL;
    OvString drawingFile, layoutName, linked;
    OvDbHandle handle;
    {
      ovsm::AutoCloser<OvDbLayout> layout;
      if (ovdbOpenObject(layout.ref(), id, OvDb::kForNotify) != Vorn::eOK || !layout) return E_INVALIDARG;
      OvDbDatabase* drawing = layout->database();
      if (!drawing || !ovsm::documentFileName(drawing, drawingFile)) return E_INVALIDARG;
      if (layout->getLayoutName(layoutName) != Vorn::eOK || layoutName.isEmpty()) return E_INVALIDARG;
      if (!ovsm::readSheetSetLink(drawing, linked, nullptr)) linked = OvString();
      if (layout->getOvDbHandle(handle) != Vorn::eOK) return E_INVALIDARG;
    }
    switch (ovsm::findDrawingInLoadedSheetSets(drawingFile.kwszPtr(), layoutName.kwszPtr(), &handle,
                                               linked.kwszPtr(), sheet, database)) {
      case ovsm::kHeld:
      case ovsm::kHeldFileNamed:
      case ovsm::kOpenedHeld:
        return S_OK;
      default:  // nothing was handed out
        return E_POINTER;
    }
  });
}
