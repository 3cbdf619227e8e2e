/*
 * Makes sheets for a sheet-set tree, either with a new drawing file built from a template or from
 * a layout that exists already. addNewSheet searches upward from the node for a template layout
 * and a folder, prepares and saves the drawing, and only then points the sheet's layout at it.
 * importSheet first completes the given reference, then gives it to a new sheet and takes the
 * title from it. In both cases the node becomes the sheet's owner, but inserting the sheet among
 * the node's components is left to the caller.
 */
#include "sheetkit/model/newsheet.h"

#include <memory>

#include "com/atlbase.h"
#include "host/dbobject.h"
#include "host/ovdb.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/database/sheetdrawing.h"
#include "sheetkit/database/sheetlink.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/strings/omstring.h"
#include "sheetkit/strings/pathutil.h"
#include "win/wstring.h"

namespace ovsm {
namespace {

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

bool hasText(BSTR text) { return text && *text; }

// The node's owner as a node of the tree (the sheet set answers too), or null.
CComPtr<IOvSmSubset> ownerNode(IOvSmSubset* node) {
  CComPtr<IOvSmPersist> owner;
  CComPtr<IOvSmSubset> subset;
  // A failed call or an owner that isn't a subset leaves null, which is how the upward searches
  // know they have reached the top.
  if (SUCCEEDED(node->GetOwner(&owner)) && owner)
    owner->QueryInterface(iid_of<IOvSmSubset>(), reinterpret_cast<void**>(&subset));
  return subset;
}

CComPtr<IOvSmSheet> newSheetOf(IOvSmSubset* node) {
  CComPtr<IOvSmPersist> made;
  check(createPersistObject(CLSID_OvSmSheet, &made));
  CComQIPtr<IOvSmSheet> sheet(made);
  checkPointer(sheet.p);
  check(sheet->InitNew(node));
  return CComPtr<IOvSmSheet>(sheet.p);
}

bool isReservedDeviceName(const WCHAR* name) {
  // The part before the first dot names the device ("NUL.txt" is NUL too),
  // trailing spaces left out.
  std::u16string stem(name);
  // "nul .txt" is cut to "nul ", trimmed to "nul" and raised to "NUL", so it counts as reserved.
  stem = stem.substr(0, stem.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.pop_back();
  for (auto& c : stem) c = towupper(c);
  for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
    if (stem == device) return true;
  // COM1-9 and LPT1-9, and with a superscript 1, 2 or 3.
  const bool numbered = stem.size() == 4 && ((stem[3] >= u'1' && stem[3] <= u'9') || stem[3] == u'\u00B9' ||
                                             stem[3] == u'\u00B2' || stem[3] == u'\u00B3');
  return numbered && (stem.starts_with(u"COM") || stem.starts_with(u"LPT"));
}

// Whether the path's folder part is the folder (ignoring case).
bool liesIn(const WCHAR* path, const WCHAR* folder) {
  WCHAR normalized[kPathBufferSize];
  makePath(normalized, nullptr, folder, nullptr);
  return pathFolder(path).compareNoCase(OmString(normalized)) == 0;
}

}  // namespace

bool isSingleFileName(const WCHAR* name) {
  if (!name || !*name) return false;
  // Separators and the colon would let the name reach another folder or drive, so "..\A" and "C:A"
  // are refused, as are wildcards and control characters.
  for (const WCHAR* c = name; *c; ++c)
    if (*c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(*c) != std::u16string_view::npos) return false;
  return !isReservedDeviceName(name);
}

HRESULT findTemplateLayout(IOvSmSubset* node, IOvSmOvDbLayoutReference** out) {
  if (!node || !out) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    CComPtr<IOvSmSubset> current(node);
    for (;;) {
      CComPtr<IOvSmOvDbLayoutReference> layout;
      // The search writes to the tree: a node with no default layout gets a fresh reference, owned
      // by it and stored in it, before the texts are read.
      if (FAILED(current->GetDefDwtLayout(&layout)) || !layout) {
        layout.Release();
        CComPtr<IUnknown> made;
        check(CoCreateInstance(CLSID_OvSmOvDbLayoutReference, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&made)));
        check(OleRun(made));
        check(made->QueryInterface(iid_of<IOvSmOvDbLayoutReference>(), reinterpret_cast<void**>(&layout)));
        check(layout->InitNew(current));
        check(current->SetDefDwtLayout(layout));
      }
      CComBSTR file, name;
      // Both texts must come from the same node; a file without a layout name sends the search on
      // to the owner.
      if (SUCCEEDED(layout->GetFileName(&file)) && SUCCEEDED(layout->GetName(&name)) && hasText(file) &&
          hasText(name)) {
        *out = layout.Detach();
        return S_OK;
      }
      CComPtr<IOvSmSubset> owner = ownerNode(current);
      // At the top the last reference is still handed out, though incomplete, and S_FALSE tells
      // the caller so.
      if (!owner) {
        *out = layout.Detach();
        return S_FALSE;
      }
      current = owner;
    }
  });
}

HRESULT findNewSheetLocation(IOvSmSubset* node, IOvSmFileReference** out) {
  if (!node || !out) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    CComPtr<IOvSmSubset> current(node);
    for (;;) {
      CComPtr<IOvSmFileReference> location;
      check(current->GetNewSheetLocation(&location));
      CComBSTR file;
      if (location && SUCCEEDED(location->GetFileName(&file)) && hasText(file)) {
        *out = location.Detach();
        return S_OK;
      }
      CComPtr<IOvSmSubset> owner = ownerNode(current);
      // Unlike the template search, this one creates nothing for a node without a location, so the
      // S_FALSE answer can come with a null pointer that callers must test for.
      if (!owner) {
        *out = location.Detach();
        return S_FALSE;
      }
      current = owner;
    }
  });
}

HRESULT completeLayoutReference(IOvSmOvDbLayoutReference* layout) {
  if (!layout) return E_POINTER;
  return guarded([&] {
    CComBSTR resolved, name, handle;
    check(layout->ResolveFileName(&resolved));
    check(layout->GetName(&name));
    check(layout->GetOvDbHandle(&handle));
    if (hasText(name) && hasText(handle)) return S_OK;
    // With one of the two the layout can be looked up in the drawing; with neither there is
    // nothing to search by.
    if (!hasText(name) && !hasText(handle)) return E_INVALIDARG;
    CComPtr<IOvSmOvDbDatabase> drawing;
    check(layout->GetOvDbDatabase(&drawing));
    checkPointer(drawing.p);
    CComPtr<IUnknown> automation;
    check(drawing->GetAutomationDatabase(&automation));
    checkPointer(automation.p);
    CComBSTR found;
    check(layout->ResolveOvDbObject(automation, &found));
    OvDbObjectId id = objectIdFromHandleInAutomationDatabase(automation, textOf(found));
    if (id.isNull()) return E_INVALIDARG;
    AutoCloser<OvDbObject> object;
    if (ovdbOpenOvDbObject(object.ref(), id, OvDb::kForRead) != Vorn::eOK) return E_INVALIDARG;
    if (!object) return E_UNEXPECTED;
    CComPtr<IUnknown> objectAutomation;
    check(objectAutomationObject(object.get(), &objectAutomation));
    return layout->SetOvDbObject(objectAutomation);
  });
}

HRESULT addNewSheet(IOvSmSubset* node, BSTR name, BSTR description, IOvSmSheet** out) {
  if (!out || !name) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    const OmString sheetName(name);
    // The name becomes the drawing's file name in the folder: one file-name
    // component only, so that nothing is written elsewhere.
    if (sheetName.isEmpty() || !isSingleFileName(sheetName.c_str())) return E_INVALIDARG;
    CComPtr<IOvSmSheet> sheet = newSheetOf(node);
    check(sheet->SetDesc(description));

    CComPtr<IOvSmOvDbLayoutReference> templ;
    check(findTemplateLayout(node, &templ));
    checkPointer(templ.p);
    CComPtr<IOvSmFileReference> location;
    check(findNewSheetLocation(node, &location));
    checkPointer(location.p);
    CComBSTR folder;
    if (FAILED(location->ResolveFileName(&folder))) return OvSmHResult::E_NEW_SHEET_LOCATION;

    OvDbSupport::DbCookie* prepared = nullptr;
    OvDbHandle layoutHandle;
    check(prepareSheetDrawing(sheetName.c_str(), templ, &prepared, layoutHandle));
    // Takes the prepared drawing over at once, so that the early returns below free it.
    std::unique_ptr<OvDbSupport::DbCookie> holder(prepared);
    const HandleText handleText = ovsm::handleText(layoutHandle);
    // The ending is added to the whole name, so dots in it survive: "A.1" becomes "A.1.dwg".
    const std::u16string fileName = std::u16string(sheetName.c_str()) + u".dwg";
    WCHAR path[kPathBufferSize];
    makePath(path, textOf(folder), fileName.c_str(), nullptr);
    // Last test before the drawing is saved: makePath must have given a path, and one directly in
    // the folder.
    if (!*path || !liesIn(path, textOf(folder))) return E_INVALIDARG;

    CComPtr<IOvSmDatabase> database;
    check(node->GetDatabase(&database));
    checkPointer(database.p);
    CComBSTR dataFile;
    check(database->GetFileName(&dataFile));
    // The link goes into the prepared drawing, so it has to come before the save or the file would
    // lack it.
    if (!writeSheetSetLink(holder->side, textOf(dataFile), sheetName.c_str(), &layoutHandle)) return E_FAIL;
    if (!stampDatesAndSave(holder.get(), path)) return OvSmHResult::E_NEW_SHEET_NOT_SAVED;
    holder.reset();

    CComPtr<IOvSmOvDbLayoutReference> layout;
    if (FAILED(sheet->GetLayout(&layout)) || !layout) return E_FAIL;
    check(layout->SetFileName(CComBSTR(path)));
    check(layout->SetName(CComBSTR(sheetName.c_str())));
    check(layout->SetOvDbHandle(CComBSTR(handleText.data())));
    // The output is filled by this last step alone, with a reference of the caller's own, so no
    // failure above hands out a half-made sheet.
    return sheet->QueryInterface(iid_of<IOvSmSheet>(), reinterpret_cast<void**>(out));
  });
}

HRESULT importSheet(IOvSmSubset* node, IOvSmOvDbLayoutReference* layout, IOvSmSheet** out) {
  if (out) *out = nullptr;
  if (!layout || !out) return E_POINTER;
  return guarded([&] {
    // Must come first, as the title below is read from the layout's name, which may be missing
    // until now.
    check(completeLayoutReference(layout));
    CComPtr<IOvSmSheet> sheet = newSheetOf(node);
    check(sheet->SetLayout(layout));
    CComBSTR title;
    check(layout->GetName(&title));
    check(sheet->SetTitle(title));
    CComPtr<IOvSmSheetViews> views;
    // The views aren't used here; asking for them makes the import fail for a sheet that can't
    // supply them.
    check(sheet->GetSheetViews(&views));
    checkPointer(views.p);
    return sheet->QueryInterface(iid_of<IOvSmSheet>(), reinterpret_cast<void**>(out));
  });
}

}  // namespace ovsm
