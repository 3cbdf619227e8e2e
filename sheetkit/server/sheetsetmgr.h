// COvSmSheetSetMgr: the one sheet-set manager of the process. Its class
// object makes a single instance and hands that object to every creator. It
// keeps the object ids of the loaded databases (not the databases: a database
// lives as long as its callers hold it), creates, opens, finds, enumerates
// and closes databases, tells its sinks of created (15) and opened (16) ones,
// and finds the loaded sheet set that holds a drawing or a layout.
#pragma once

#include <vector>

#include "com/atlcom.h"
#include "sheetkit/model/enumdatabase.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/server/interfaces.h"

class COvSmSheetSetMgr : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<COvSmSheetSetMgr, CLSID_OvSmSheetSetMgr>,
                         public IOvSmSheetSetMgr,
                         public IOvSmSheetSetMgr_Internal,
                         public IOvSmSheetSetMgr_Search {
 public:
  static constexpr bool aggregatable = false;
  using ClassFactory = CComClassFactorySingleton<COvSmSheetSetMgr>;
  using ComMap = ::ComMap<IOvSmSheetSetMgr, IOvSmSheetSetMgr_Internal, IOvSmSheetSetMgr_Search>;

  ~COvSmSheetSetMgr();

  // IOvSmSheetSetMgr.
  HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR fileName, BSTR templateFile, VARIANT_BOOL overwrite,
                                           IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR fileName, VARIANT_BOOL failIfLoaded, IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE FindLoadedDatabase(BSTR fileName, IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE CloseAll() override;
  HRESULT STDMETHODCALLTYPE CloseDatabase(IOvSmDatabase* database) override;
  HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents* sink, LONG* cookie) override;
  HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG cookie) override;
  HRESULT STDMETHODCALLTYPE GetParentSheetSet(BSTR drawingFile, BSTR sheetTitle, IOvSmSheetSet** sheetSet,
                                              IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE GetSheetFromLayout(IUnknown* layout, IOvSmSheet** sheet,
                                               IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE GetDatabaseEnumerator(IOvSmEnumDatabase** enumerator) override;

  // IOvSmSheetSetMgr_Internal.
  HRESULT STDMETHODCALLTYPE OpenDatabaseEx(BSTR fileName, VARIANT_BOOL failIfLoaded, VARIANT_BOOL separateDataFiles,
                                           INameValueMap_Internal* dataFiles, IOvSmDatabase** database) override;
  HRESULT STDMETHODCALLTYPE OpenDatabaseWithDataFiles(BSTR fileName, SAFEARRAY* dataFiles,
                                                      IOvSmDatabase** database) override;

  // IOvSmSheetSetMgr_Search.
  HRESULT STDMETHODCALLTYPE OpenAndKeep(BSTR fileName, IOvSmDatabase** database) override;

 private:
  // The first loaded database whose data file is the named file; dead
  // entries met on the way are removed.
  CComPtr<IOvSmDatabase> findLoaded(const WCHAR* fileName);
  void addLoaded(IOvSmDatabase* database);
  void notifySinks(LONG code, IOvSmDatabase* database);

  ovsm::LoadedDatabaseList loaded_;
  std::vector<CComPtr<IOvSmEvents>> sinks_;
  // The databases the drawing search opened, held until they are closed.
  std::vector<CComPtr<IOvSmDatabase>> keptForSearch_;
};
