// COvSmOvDbDatabase: a drawing read into a host drawing database of its own,
// shown in no editor document, held while the wrapper lives. It reads one
// drawing at most once and deletes the drawing database when it is released.
#pragma once

#include "com/atlcom.h"
#include "sheetkit/references/drawingobjects.h"
#include "sheetkit/server/classids.h"

// Reading a drawing into a wrapper the module made itself.
struct IOvSmOvDbDatabaseReader : IUnknown {
  HF_COM_INTERFACE(IOvSmOvDbDatabaseReader, "6F0B7E52-1C1D-4B8E-9A55-0D2E7B3C4A91")
  // E_POINTER for a null or empty path, E_FAIL when a drawing is held;
  // 0x80040205 when the host could not decrypt it, 0x80040206 for any other
  // read failure.
  virtual HRESULT STDMETHODCALLTYPE openDrawing(const WCHAR* path) = 0;
};

class COvSmOvDbDatabase : public CComObjectRootEx<CComSingleThreadModel>,
                          public IOvSmOvDbDatabase,
                          public IOvSmOvDbDatabaseReader,
                          public CComCoClass<COvSmOvDbDatabase, CLSID_OvSmOvDbDatabase> {
 public:
  using ComMap = ::ComMap<IOvSmOvDbDatabase, IOvSmOvDbDatabaseReader>;

  COvSmOvDbDatabase() = default;
  virtual ~COvSmOvDbDatabase();

  HRESULT STDMETHODCALLTYPE GetAutomationDatabase(IUnknown** database) override;
  HRESULT STDMETHODCALLTYPE GetOvDbDatabase(OvDbDatabase** drawing) override;
  HRESULT STDMETHODCALLTYPE openDrawing(const WCHAR* path) override;

 private:
  OvDbDatabase* drawing_ = nullptr;
};
