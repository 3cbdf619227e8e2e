/*
 * Decides whether a sheet's layout reference means a given drawing and layout. subsetHolds walks
 * the components depth first, and matchSheet rules out other stored names before matchResolved
 * does the resolving. A match ends the search, a pass-over moves to the next sheet, and an
 * end-of-subset result abandons only the subset in hand. SheetIndex::find uses matchResolved too,
 * so a change to its results affects both searches.
 */
#include "sheetkit/server/sheetmatch.h"

#include "com/atlbase.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/stringapi.h"

namespace ovsm {
namespace {

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

}  // namespace

OmString baseNameOf(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, nullptr, path, nullptr);
  return pathBaseName(buffer);
}

OvDbHandle storedHandle(IOvSmOvDbLayoutReference* layout) {
  CComBSTR text;
  if (FAILED(layout->GetOvDbHandle(&text)) || !text) return OvDbHandle();
  return OvDbHandle(text.m_str);
}

SheetMatch matchResolved(IOvSmOvDbLayoutReference* layout, const WCHAR* drawingFile, const WCHAR* layoutName,
                         const OvDbHandle* layoutHandle) {
  CComBSTR resolved;
  // The file is tested first, so an unreadable layout name ends the subset only at a sheet that
  // resolves to the drawing.
  if (FAILED(layout->ResolveFileName(&resolved)) || !pathsReferToSameFile(textOf(resolved), drawingFile))
    return SheetMatch::kPassOver;
  CComBSTR name;
  if (FAILED(layout->GetName(&name))) return SheetMatch::kEndSubset;
  if (!layoutName || lstrcmpiW(textOf(name), layoutName) == 0) return SheetMatch::kMatch;
  // The handle is a second chance when the names differ. A null handle is excluded because
  // storedHandle also gives null when nothing can be read, and two nulls must not count as a
  // match.
  if (layoutHandle && !layoutHandle->isNull() && *layoutHandle == storedHandle(layout)) return SheetMatch::kMatch;
  return SheetMatch::kPassOver;
}

OmString storedBaseName(IOvSmOvDbLayoutReference* layout) {
  CComBSTR stored;
  return SUCCEEDED(layout->GetFileName(&stored)) ? baseNameOf(textOf(stored)) : OmString();
}

namespace {

SheetMatch matchSheet(IOvSmSheet* sheet, const WCHAR* drawingFile, const OmString& drawingBase,
                      const WCHAR* layoutName, const OvDbHandle* layoutHandle) {
  CComPtr<IOvSmOvDbLayoutReference> layout;
  if (sheet->GetLayout(&layout) != S_OK || !layout) return SheetMatch::kEndSubset;
  // A stored name of another drawing is passed over without resolving it.
  OmString base = storedBaseName(layout);
  // An empty stored name rules nothing out, so such a sheet goes on to be resolved.
  if (!base.isEmpty() && base.collateNoCase(drawingBase) != 0) return SheetMatch::kPassOver;
  return matchResolved(layout, drawingFile, layoutName, layoutHandle);
}

}  // namespace

bool subsetHolds(IOvSmSubset* subset, const WCHAR* drawingFile, const OmString& drawingBase, const WCHAR* layoutName,
                 const OvDbHandle* layoutHandle, IOvSmSheet** out) {
  CComPtr<IOvSmEnumComponent> components;
  if (FAILED(subset->GetComponentEnumerator(&components)) || !components) return false;
  // The pointer is released in the loop's step, which every continue also passes through, so it is
  // empty when Next fills it again.
  for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release()) {
    if (CComQIPtr<IOvSmSubset> nested = component.p) {
      // An end of the nested subset comes back as false, so this level carries on with its next
      // component.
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

}  // namespace ovsm
