// COvSmSubset: a node below the sheet set, with the publish override that a
// subset inherits from the subsets above it while its own is not set.
#pragma once

#include "sheetkit/model/subsetimpl.h"

class COvSmSubset : public IOvSmSubsetImpl<IOvSmSubset, CLSID_OvSmSubset>,
                    public IOvSmSubset2,
                    public CComCoClass<COvSmSubset, CLSID_OvSmSubset> {
 public:
  using ComMap = ::ComMap<IOvSmSubset, IOvSmPersistImpl_Internal, IOvSmSubset2, PersistEntry<IOvSmSubset>,
                          ComponentEntry<IOvSmSubset>, IOvSmClassIdFilter>;

  HRESULT STDMETHODCALLTYPE GetOverrideSheetPublish(VARIANT_BOOL* flag) override;
  HRESULT STDMETHODCALLTYPE SetOverrideSheetPublish(VARIANT_BOOL flag) override;
};
