// COvSmSheet: one layout of one drawing in the tree, with its number,
// title, revision data, do-not-plot flag, category, layout reference and
// sheet views. Its name is composed of number and title. In separate-file
// mode a sheet reads itself from its own data file.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/interfaces.h"

class COvSmSheet : public OvSmAccessors<IOvSmComponentImpl<IOvSmSheet, CLSID_OvSmSheet>>,
                   public IOvSmSheet2,
                   public IOvSmClassIdFilter,
                   public CComCoClass<COvSmSheet, CLSID_OvSmSheet> {
 public:
  using ComMap = ::ComMap<IOvSmSheet, IOvSmPersistImpl_Internal, IOvSmSheet2, PersistEntry<IOvSmSheet>,
                          ComponentEntry<IOvSmSheet>, IOvSmClassIdFilter>;

  // IOvSmComponent: the name is "number title"; SetName changes nothing.
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override;

  // IOvSmSheet.
  HRESULT STDMETHODCALLTYPE GetNumber(BSTR* number) override;
  HRESULT STDMETHODCALLTYPE SetNumber(BSTR number) override;
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;
  HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) override;
  HRESULT STDMETHODCALLTYPE GetLayout(IOvSmOvDbLayoutReference** layout) override;
  HRESULT STDMETHODCALLTYPE SetLayout(IOvSmOvDbLayoutReference* layout) override;
  HRESULT STDMETHODCALLTYPE GetDoNotPlot(VARIANT_BOOL* doNotPlot) override;
  HRESULT STDMETHODCALLTYPE SetDoNotPlot(VARIANT_BOOL doNotPlot) override;
  HRESULT STDMETHODCALLTYPE GetSheetViews(IOvSmSheetViews** views) override;

  // IOvSmSheet2.
  HRESULT STDMETHODCALLTYPE GetRevisionNumber(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetRevisionNumber(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetRevisionDate(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetRevisionDate(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetIssuePurpose(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetIssuePurpose(BSTR value) override;
  HRESULT STDMETHODCALLTYPE GetCategory(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetCategory(BSTR value) override;

  // IOvSmClassIdFilter: a "Layout" stored as the general named reference is
  // read as a layout reference.
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) override;

  // IOvSmPersist.
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override;

  HRESULT onLoaded() override;
};
