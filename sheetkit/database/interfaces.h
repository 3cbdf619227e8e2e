// The interfaces of the sheet-set database and of object ids, in slot order.
// Every method returns an HRESULT.
#pragma once

#include "com/oleauto.h"
#include "sheetkit/persistence/interfaces.h"

struct IOvSmSheetSet;
struct IOvSmEvents;
struct IOvSmEnumPersist;
struct INameValueMap_Internal;

// The identity of a persisted object in its database.
struct IOvSmObjectId : IUnknown {
  HF_COM_INTERFACE(IOvSmObjectId, "7710CAE5-8C4B-40BC-A542-CEBFECCAEBF4")
  virtual HRESULT STDMETHODCALLTYPE GetHandle(BSTR* handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPersistObject(IOvSmPersist** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOwner(IOvSmPersist** owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsEqual(IOvSmObjectId* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValid(VARIANT_BOOL* valid) = 0;
};

// One sheet-set data file and the tree read from it.
struct IOvSmDatabase : IOvSmComponent {
  HF_COM_INTERFACE(IOvSmDatabase, "E7D26711-89D8-4ECF-AA65-AB658FB9FE66")
  virtual HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR* fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFileName(BSTR fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSecondFileName(BSTR* fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSheetSet(IOvSmSheetSet** sheetSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE Lock(IUnknown* holder) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock(IUnknown* holder, VARIANT_BOOL commit) = 0;
  // 1 while this object holds its lock or is loading or saving.
  virtual HRESULT STDMETHODCALLTYPE GetLockStatus(LONG* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLockOwner(BSTR* user, BSTR* machine) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateObjectId(BSTR handle, LONG* serial, IOvSmObjectId** id) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumPersist** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents* sink, LONG* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyEventSinks(LONG eventCode, IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindObject(BSTR handle, IOvSmPersist** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDrawingObjectHandles(IUnknown* drawingObject, SAFEARRAY** references) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSuppressLinkRefresh(VARIANT_BOOL* suppress) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSuppressLinkRefresh() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDbVersion(BSTR* version) = 0;
};

// Methods of the database for the rest of the server. The object answers
// both ids with one pointer; callers use IOvSmDatabase_Internal2.
struct IOvSmDatabase_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmDatabase_Internal, "821BC0CD-F2C7-4487-BB3D-7A2FE3FE9DEA")
  virtual HRESULT STDMETHODCALLTYPE Save() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFileRevision(LONG* revision) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDbFingerPrint(BSTR* fingerPrint) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDataFileMap(VARIANT_BOOL separate, INameValueMap_Internal* map) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertDataFiles(VARIANT_BOOL separate, BSTR fileName, INameValueMap_Internal* map,
                                                     VARIANT_BOOL keepMap) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUseSeparateDataFiles(VARIANT_BOOL* separate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataFile(BSTR handle, BSTR* path) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddOrSetDataFile(BSTR handle, BSTR path) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveDataFile(BSTR handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveToSingleDataFile(BSTR fileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChangedOnDisk(VARIANT_BOOL* changed) = 0;
};

struct IOvSmDatabase_Internal2 : IOvSmDatabase_Internal {
  HF_COM_INTERFACE(IOvSmDatabase_Internal2, "80B776AE-DB75-4A93-9E29-0F732B5FB249")
  // Get (put 0) or put a property of the database.
  virtual HRESULT STDMETHODCALLTYPE ExchangeSheetSet(BYTE put, IOvSmSheetSet** sheetSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExchangeFileRevision(BYTE put, LONG* revision) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExchangeDbFingerPrint(BYTE put, BSTR* fingerPrint) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExchangeDbVersion(BYTE put, BSTR* version) = 0;
};

// The database's enumerator of the sheets of its tree: the sheets its
// GetEnumerator gives, in the same order, without walking every object.
// And the sheets a refresh of the sheet set's sheet properties has to
// visit: of those, the ones whose outcome may have changed since their last
// refresh, in the same order; each sheet refreshed is reported, and the end
// of a walk that refreshed every sheet it was given.
struct IOvSmDatabase_Sheets : IUnknown {
  HF_COM_INTERFACE(IOvSmDatabase_Sheets, "3432B100-F203-4E1E-AFC2-881F85ECA44E")
  virtual HRESULT STDMETHODCALLTYPE GetSheetEnumerator(IOvSmEnumPersist** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSheetsToRefresh(IOvSmPersist* sheetSet, IOvSmEnumPersist** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE SheetRefreshed(IOvSmPersist* sheet) = 0;
  virtual HRESULT STDMETHODCALLTYPE RefreshDone() = 0;
};
