// COvSmSheetView: one named view of a sheet's drawing, with its number and
// title, the reference to the named view and the reference to its view
// category. Its name is composed of number and title.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/interfaces.h"

class COvSmSheetView : public OvSmAccessors<IOvSmComponentImpl<IOvSmSheetView, CLSID_OvSmSheetView>>,
                       public IOvSmClassIdFilter,
                       public IOvSmSheetView_Internal,
                       public CComCoClass<COvSmSheetView, CLSID_OvSmSheetView> {
 public:
  using ComMap = ::ComMap<IOvSmSheetView, PersistEntry<IOvSmSheetView>, ComponentEntry<IOvSmSheetView>,
                          IOvSmClassIdFilter, IOvSmSheetView_Internal, IOvSmPersistImpl_Internal>;

  // IOvSmComponent: the name is "number title"; SetName changes nothing.
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override;

  // IOvSmSheetView.
  HRESULT STDMETHODCALLTYPE GetNamedView(IOvSmOvDbViewReference** view) override;
  HRESULT STDMETHODCALLTYPE SetNamedView(IOvSmOvDbViewReference* view) override;
  HRESULT STDMETHODCALLTYPE GetCategory(IOvSmViewCategory** category) override;
  HRESULT STDMETHODCALLTYPE SetCategory(IOvSmViewCategory* category) override;
  HRESULT STDMETHODCALLTYPE GetNumber(BSTR* number) override;
  HRESULT STDMETHODCALLTYPE SetNumber(BSTR number) override;
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;
  HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) override;

  // IOvSmSheetView_Internal: registered under the given handle.
  HRESULT STDMETHODCALLTYPE InitNewWithId(IOvSmPersist* owner, BSTR id) override;

  // IOvSmClassIdFilter: a "NamedView" stored as the general named reference
  // is read as a view reference.
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) override;

  HRESULT onLoaded() override;
};
