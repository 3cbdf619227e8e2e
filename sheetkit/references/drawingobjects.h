// The interfaces of drawing-object references and of the drawing-database
// wrapper they open, in slot order. Every method returns an HRESULT.
#pragma once

#include "sheetkit/references/interfaces.h"

class OvDbDatabase;
struct IOvSmOvDbDatabase;

// A file reference that also names one object of that drawing by handle.
struct IOvSmOvDbObjectReference : IOvSmFileReference {
  HF_COM_INTERFACE(IOvSmOvDbObjectReference, "514C00EF-46FE-4B3A-8820-C56A2CB77595")
  virtual HRESULT STDMETHODCALLTYPE SetOvDbHandle(BSTR handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOvDbHandle(BSTR* handle) = 0;
  // Opens the referenced drawing.
  virtual HRESULT STDMETHODCALLTYPE GetOvDbDatabase(IOvSmOvDbDatabase** drawing) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOvDbObject(IUnknown* object) = 0;
  // The handle of the referenced object in the open drawing (its automation
  // database), or in the drawing opened from the reference when null.
  virtual HRESULT STDMETHODCALLTYPE ResolveOvDbObject(IUnknown* drawing, BSTR* handle) = 0;
};

// A drawing-object reference that also knows the object's name in its owner.
struct IOvSmNamedOvDbObjectReference : IOvSmOvDbObjectReference {
  HF_COM_INTERFACE(IOvSmNamedOvDbObjectReference, "547BC528-0459-40CB-9113-5DFC5DB40186")
  virtual HRESULT STDMETHODCALLTYPE SetName(BSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOwnerOvDbHandle(BSTR handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOwnerOvDbHandle(BSTR* handle) = 0;
};

// The drawing-object references of the named views of a drawing: the named
// reference with nothing added.
struct IOvSmOvDbViewReference : IOvSmNamedOvDbObjectReference {
  HF_COM_INTERFACE(IOvSmOvDbViewReference, "B5CAE01D-C31B-4437-A865-9A6EFEF167D5")
};

// A drawing opened for a reference, held while the wrapper lives.
struct IOvSmOvDbDatabase : IUnknown {
  HF_COM_INTERFACE(IOvSmOvDbDatabase, "D8920305-FBD0-4FF1-89B3-CE094006696D")
  // The drawing's automation database object, counted.
  virtual HRESULT STDMETHODCALLTYPE GetAutomationDatabase(IUnknown** database) = 0;
  // The drawing itself, not counted.
  virtual HRESULT STDMETHODCALLTYPE GetOvDbDatabase(OvDbDatabase** drawing) = 0;
};
