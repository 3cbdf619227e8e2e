// The interfaces of the sheet-set manager, in slot order. Every method
// returns an HRESULT.
#pragma once

#include "sheetkit/model/interfaces.h"

struct INameValueMap_Internal;

// The one entry point to sheet sets: creates, opens, finds, enumerates and
// closes sheet-set databases and tells its sinks about new and opened ones.
struct IOvSmSheetSetMgr : IUnknown {
  HF_COM_INTERFACE(IOvSmSheetSetMgr, "79043A78-6617-49DB-B019-779A3552642D")
  virtual HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR fileName, BSTR templateFile, VARIANT_BOOL overwrite,
                                                   IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR fileName, VARIANT_BOOL failIfLoaded,
                                                 IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindLoadedDatabase(BSTR fileName, IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseAll() = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDatabase(IOvSmDatabase* database) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents* sink, LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParentSheetSet(BSTR drawingFile, BSTR sheetTitle, IOvSmSheetSet** sheetSet,
                                                      IOvSmDatabase** database) = 0;
  // The sheet out pointer may be null.
  virtual HRESULT STDMETHODCALLTYPE GetSheetFromLayout(IUnknown* layout, IOvSmSheet** sheet,
                                                       IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDatabaseEnumerator(IOvSmEnumDatabase** enumerator) = 0;
};

struct IOvSmSheetSetMgr_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmSheetSetMgr_Internal, "0C7FCE77-91E2-4180-988A-5593E67251D8")
  // The data-file map (object handle to data-file path) may be null.
  virtual HRESULT STDMETHODCALLTYPE OpenDatabaseEx(BSTR fileName, VARIANT_BOOL failIfLoaded,
                                                   VARIANT_BOOL separateDataFiles, INameValueMap_Internal* dataFiles,
                                                   IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDatabaseWithDataFiles(BSTR fileName, SAFEARRAY* dataFiles,
                                                              IOvSmDatabase** database) = 0;
};

// For the drawing search: opens a data file through the manager (failing
// when it is loaded already) and keeps the database alive until it is closed,
// so that a file the search opened stays loaded.
struct IOvSmSheetSetMgr_Search : IUnknown {
  HF_COM_INTERFACE(IOvSmSheetSetMgr_Search, "6A0F3C51-2B7D-4E8A-9C1E-5D3B7A9F0E42")
  virtual HRESULT STDMETHODCALLTYPE OpenAndKeep(BSTR fileName, IOvSmDatabase** database) = 0;
};

namespace ovsm {
// Manager event codes sent to its sinks with the database.
constexpr LONG kDatabaseCreated = 15;
constexpr LONG kDatabaseOpened = 16;
}  // namespace ovsm
