// The interfaces of persisted sheet-set objects and of the filer that reads
// and writes them, in slot order. Every method returns an HRESULT.
#pragma once

#include "com/oleauto.h"
#include "com/unknwn.h"

struct IOvSmDatabase;
struct IOvSmObjectId;
struct IOvSmCustomPropertyBag;
struct IOvSmFiler;

// An object that lives in a sheet-set data file.
struct IOvSmPersist : IUnknown {
  HF_COM_INTERFACE(IOvSmPersist, "469685E5-9218-45F5-B513-A9C877091DFB")
  virtual HRESULT STDMETHODCALLTYPE GetClassID(GUID* classId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIsDirty(VARIANT_BOOL* dirty) = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitNew(IOvSmPersist* owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOwner(IOvSmPersist** owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOwner(IOvSmPersist* owner) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectId(IOvSmObjectId** id) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
  // A SAFEARRAY of VT_UNKNOWN: the persist objects held in properties.
  virtual HRESULT STDMETHODCALLTYPE GetChildObjects(SAFEARRAY** children) = 0;
};

// A persisted object with a name, a description and custom properties.
struct IOvSmComponent : IOvSmPersist {
  HF_COM_INTERFACE(IOvSmComponent, "7F913E91-AF0C-44F3-ABA1-C4A4ECB53B05")
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetName(BSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(BSTR* description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDesc(BSTR description) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCustomPropertyBag(IOvSmCustomPropertyBag** bag) = 0;
};

// Two operations of every persist object, for callers inside the server.
struct IOvSmPersistImpl_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmPersistImpl_Internal, "DDA62E2C-A86F-44A9-8B69-39916BEA7ED4")
  // The value of the filer's current element's attribute `name`; null and
  // S_OK when it has none.
  virtual HRESULT STDMETHODCALLTYPE GetFilerAttribute(IOvSmFiler* filer, BSTR name, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDirty(VARIANT_BOOL dirty) = 0;
};

// The reader and writer of a data file: one element per object, driven by
// the objects' Load and Save.
struct IOvSmFiler : IUnknown {
  HF_COM_INTERFACE(IOvSmFiler, "2C1A12BE-EBA8-4E9F-B7A1-BCC520F66CF4")
  virtual HRESULT STDMETHODCALLTYPE Init(IUnknown* stream, IUnknown* database, VARIANT_BOOL writing) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush(VARIANT_BOOL save) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** database) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteObject(IOvSmPersist* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndWriteObject(VARIANT_BOOL keep) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginReadObject(IOvSmPersist* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndReadObject(VARIANT_BOOL setOwner) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentObject(IOvSmPersist** object) = 0;
  // Two SAFEARRAYs of BSTR of equal length: the current element's attributes.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentAttributes(SAFEARRAY** names, SAFEARRAY** values) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFileRevision(LONG* revision) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadChildObject(IOvSmPersist** object) = 0;
  // S_FALSE when the current element has no more properties.
  virtual HRESULT STDMETHODCALLTYPE ReadProperty(BSTR* name, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadRawData(BYTE** data, ULONG* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteChildObject(IOvSmPersist* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteProperty(BSTR name, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteRawData(BYTE* data, LONG size) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadGuid(GUID* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadInt(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadDouble(double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadString(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadExtra(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteGuid(const GUID* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteInt(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteDouble(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteString(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteExtra(VARIANT* value) = 0;
};

struct IOvSmFiler_Internal : IUnknown {
  HF_COM_INTERFACE(IOvSmFiler_Internal, "7CA5F314-7D57-4801-8284-81570A45B08D")
  // The owner of the object being filed.
  virtual HRESULT STDMETHODCALLTYPE GetParentObject(IOvSmPersist** object) = 0;
};

// The custom property bag of a component; the interface is declared with its
// class, and reached here by its id.
constexpr IID IID_IOvSmCustomPropertyBag = hf::guid("10CEF5B2-F731-49E8-B6FA-A4A1077F6AD2");

// Asked by the filer, while it reads the children of an object (and then of
// the database), whether another class is to be created for a child than the
// one stored: a success code with the new class id replaces it.
struct IOvSmClassIdFilter : IUnknown {
  HF_COM_INTERFACE(IOvSmClassIdFilter, "AB8B6230-C840-405D-9179-E2D7CB74E16B")
  virtual HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) = 0;
};

// Sheets and subsets, reached here by their ids: in separate-file mode the
// root element of such an object's own file carries the database version.
constexpr IID IID_IOvSmSheet = hf::guid("F6C51F66-D092-4107-A30F-00B4C43AA4D9");
constexpr IID IID_IOvSmSubset = hf::guid("0CCE723C-0DC7-4AE8-9C4D-C6090C5C28B6");
