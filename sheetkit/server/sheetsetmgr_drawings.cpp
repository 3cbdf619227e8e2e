// The manager's look-ups that start from a drawing: the sheet set a drawing
// file's link names, and the sheet of a layout object.
#include "sheetkit/server/sheetsetmgr.h"

HRESULT COvSmSheetSetMgr::GetParentSheetSet(BSTR, BSTR, IOvSmSheetSet** sheetSet, IOvSmDatabase** database) {
  if (sheetSet) *sheetSet = nullptr;
  if (database) *database = nullptr;
  return E_NOTIMPL;
}

HRESULT COvSmSheetSetMgr::GetSheetFromLayout(IUnknown*, IOvSmSheet** sheet, IOvSmDatabase** database) {
  if (sheet) *sheet = nullptr;
  if (database) *database = nullptr;
  return E_NOTIMPL;
}
