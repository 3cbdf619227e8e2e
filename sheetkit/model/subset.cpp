/*
 * Reads and writes a subset's publish override through flagValue. A read goes on to the owner
 * while the flag is false, so a false stored below a true reads as true.
 */
#include "sheetkit/model/subset.h"

HRESULT STDMETHODCALLTYPE COvSmSubset::GetOverrideSheetPublish(VARIANT_BOOL* flag) {
  if (!flag) return E_POINTER;
  *flag = VARIANT_FALSE;
  HRESULT hr = flagValue(u"OverrideSheetPublish", OVSM_INDEX(), false, flag);
  if (FAILED(hr) || *flag != VARIANT_FALSE) return hr;
  // Not set here: the owning subsets decide, up to the sheet set.
  CComPtr<IOvSmPersist> owner;
  hr = GetOwner(&owner);
  if (SUCCEEDED(hr) && owner) {
    // An owner without IOvSmSubset2 ends the climb with false.
    if (CComQIPtr<IOvSmSubset2> above{owner}) return above->GetOverrideSheetPublish(flag);
  }
  *flag = VARIANT_FALSE;
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmSubset::SetOverrideSheetPublish(VARIANT_BOOL flag) {
  return flagValue(u"OverrideSheetPublish", OVSM_INDEX(), true, &flag);
}
