// OvSmCategoryEnumSheetView: the sheet views of a whole sheet set that
// belong to one view category, in depth-first order of the tree (within a
// sheet in the order of its sheet views). A view without a category of its
// own belongs to the sheet set's first category. The snapshot is taken when
// the enumerator is made and holds the views alive; later changes are not
// seen. Made with new; its one reference goes to the caller.
#pragma once

#include <atomic>
#include <vector>

#include "com/atlbase.h"
#include "sheetkit/model/interfaces.h"

class OvSmCategoryEnumSheetView : public IOvSmEnumSheetView {
 public:
  explicit OvSmCategoryEnumSheetView(IOvSmViewCategory* category);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // S_FALSE at the end; E_POINTER for a null out pointer (the cursor stays)
  // and for an entry that is no sheet view.
  HRESULT STDMETHODCALLTYPE Next(IOvSmSheetView** view) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 protected:
  virtual ~OvSmCategoryEnumSheetView() = default;

 private:
  void walkSubset(IOvSmSubset* subset);
  void visitSheet(IOvSmSheet* sheet);

  IOvSmViewCategory* category_;  // not counted
  std::atomic<LONG> references_{1};
  std::vector<CComPtr<IOvSmPersist>> snapshot_;
  size_t cursor_ = 0;
};
