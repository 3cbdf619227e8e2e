// Sheet-set inclusion: the operation's slots that add sheets, a sheet
// selection set or a sheet set, and the clean-up of the temporary copy of a
// sheet-set data file when the operation goes.
#include "bundler/operation/transmittaloperation.h"

namespace bundler {

// Sheet-set inclusion is not built yet: it holds nothing.
class SheetSetInclusion {};

void SheetSetInclusionDeleter::operator()(SheetSetInclusion* inclusion) const { delete inclusion; }

HRESULT CTransmittalOperation::AddSheets(SAFEARRAY*, LONG, IOvSmSheetSet** sheetSet) {
  if (sheetSet != nullptr) *sheetSet = nullptr;
  return E_NOTIMPL;
}

HRESULT CTransmittalOperation::AddSheetSelectionSet(IUnknown*, LONG, IOvSmSheetSet** sheetSet) {
  if (sheetSet != nullptr) *sheetSet = nullptr;
  return E_NOTIMPL;
}

HRESULT CTransmittalOperation::AddSheetSet(IUnknown*, LONG, IOvSmSheetSet** copySheetSet) {
  if (copySheetSet != nullptr) *copySheetSet = nullptr;
  return E_NOTIMPL;
}

void CTransmittalOperation::releaseSheetSetCopy() { sheetSets.reset(); }

}  // namespace bundler
