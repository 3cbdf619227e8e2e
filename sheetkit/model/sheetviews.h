// COvSmSheetViews: a sheet's views, kept in step with the named views of
// the sheet's layout in its drawing by Sync. Its name is its own "Name".
#pragma once

#include "sheetkit/model/collectionimpl.h"

class OvDbDatabase;
class OvDbViewTableRecord;

class COvSmSheetViews
    : public IOvSmCollectionImpl<IOvSmSheetViews, CLSID_OvSmSheetViews, IOvSmEnumSheetView, IOvSmSheetView>,
      public CComCoClass<COvSmSheetViews, CLSID_OvSmSheetViews> {
 public:
  using ComMap = ::ComMap<IOvSmSheetViews, PersistEntry<IOvSmSheetViews>, ComponentEntry<IOvSmSheetViews>,
                          IOvSmPersistImpl_Internal>;

  // Adds a sheet view for every paper-space or viewport view of the layout
  // it has none for, follows the views' categories and names, and removes
  // the sheet views whose view is gone. S_OK when something changed.
  HRESULT STDMETHODCALLTYPE Sync(IOvSmOvDbLayoutReference* layout, IUnknown* drawing) override;

 private:
  struct Run;
  HRESULT syncSteps(IOvSmOvDbLayoutReference* layout, IUnknown* drawing);
  void addView(Run& run, OvDbViewTableRecord* record);
  void updateView(IOvSmSheetView* view, OvDbViewTableRecord* record);
  CComPtr<IOvSmSheetView> createView(Run& run, OvDbViewTableRecord* record);
  CComPtr<IOvSmViewCategory> categoryNamed(BSTR name);
  void removeStaleViews(Run& run);

  bool changed_ = false;
  bool fieldsToEvaluate_ = false;
};
