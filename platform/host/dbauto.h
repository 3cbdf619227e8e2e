// The automation bridge: the COM objects that stand for a drawing database
// and for its objects in the host's automation model, and the interfaces
// through which a caller gets back from them to the database and the id.
#pragma once

#include "com/oaidl.h"
#include "com/unknwn.h"
#include "host/dbid.h"

class OvDbDatabase;
class OvDbObject;

// What an automation object of a drawing object stands for.
struct IVornBaseObject : IUnknown {
  HF_COM_INTERFACE(IVornBaseObject, "5F3C54C0-49E1-11CF-93D5-0800099EB3B7")
  // Points the automation object at another object of the same database.
  virtual HRESULT STDMETHODCALLTYPE SetObjectId(const OvDbObjectId& id) = 0;
  // The object's id; E_POINTER for null.
  virtual HRESULT STDMETHODCALLTYPE GetObjectId(OvDbObjectId* id) = 0;
};

// What an automation database stands for.
struct IVornBaseDatabase : IUnknown {
  HF_COM_INTERFACE(IVornBaseDatabase, "CB1488C4-2BEC-11D2-B67B-0060B087E235")
  // The number of automation objects made for the database's objects.
  virtual HRESULT STDMETHODCALLTYPE GetObjectCount(long* count) = 0;
  // The drawing database; E_POINTER for null, E_FAIL (and null) once the
  // database was deleted.
  virtual HRESULT STDMETHODCALLTYPE GetDatabase(OvDbDatabase** database) = 0;
};

// The automation database and the automation object interfaces: dispatch
// interfaces (the objects answer IDispatch with them) whose members callers
// do not use; they know them by id only.
struct IOvAxDatabase : IDispatch {
  HF_COM_INTERFACE(IOvAxDatabase, "CB9F73AA-4982-4EFE-9995-8D03A25C215C")
};
struct IOvAxObject : IDispatch {
  HF_COM_INTERFACE(IOvAxObject, "63728D11-C9D2-425A-9F67-4274562D9FBE")
};

// The automation database of a drawing database (one per database while it
// is held), counted. E_INVALIDARG for a null database or out pointer.
HRESULT OvAxGetDatabase(OvDbDatabase* database, IDispatch* application, IUnknown** automationDatabase);
// The automation object of an object in a database, counted. E_INVALIDARG
// for a null out pointer or object, E_FAIL for an object in no database.
HRESULT OvAxGetIUnknownOfObject(IUnknown** automationObject, OvDbObject* object, IDispatch* application);
// The same for an object id; E_INVALIDARG for an invalid id.
HRESULT OvAxGetIUnknownOfObject(IUnknown** automationObject, const OvDbObjectId& id, IDispatch* application);
