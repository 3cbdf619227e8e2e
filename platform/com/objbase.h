// The COM library: apartments, object creation by class id, the class
// registry (class ids and ProgIDs), GUID text, new GUIDs and running objects.
//
// Classes are found in a process-wide registry filled by the stand-ins that
// provide classes (the XML documents) and by tests, which register a module
// file by path. A module's classes are reached through its exported
// DllGetClassObject; CoFreeUnusedLibraries and the process's last
// CoUninitialize unload the modules that were loaded for it.
#pragma once

#include "com/unknwn.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

enum COINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// The exports of an in-process server module.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
typedef HRESULT (*LPFNCANUNLOADNOW)();

struct COSERVERINFO;
struct IBindCtx;
typedef IBindCtx* LPBINDCTX;

// An object that must be started before use; OleRun starts it.
struct IRunnableObject : IUnknown {
  HF_COM_INTERFACE(IRunnableObject, "00000126-0000-0000-C000-000000000046")
  virtual HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID lpClsid) = 0;
  virtual HRESULT STDMETHODCALLTYPE Run(LPBINDCTX pbc) = 0;
  virtual BOOL STDMETHODCALLTYPE IsRunning() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRunning(BOOL fLock, BOOL fLastUnlockCloses) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL fContained) = 0;
};

extern "C++" {

// Apartments, per thread. S_OK for the first call on a thread, S_FALSE for
// each later call with the same model, RPC_E_CHANGED_MODE for another model.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// Creation needs an initialised thread (or a multithreaded apartment in the
// process): CO_E_NOTINITIALIZED otherwise. A class that is not registered for
// any of the requested contexts gives REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv);
// Unloads every module loaded for a class whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Class ids and ProgIDs. CLSIDFromString takes "{...}" (38 characters) or a
// ProgID; NULL or "" give CLSID_NULL. Text returned in *lplpsz is allocated
// with CoTaskMemAlloc.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; the result is the
// number of characters written with the NUL (39), 0 when cchMax is smaller.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);

// A new random (version 4) GUID; tests can make the sequence repeatable.
HRESULT CoCreateGuid(GUID* pguid);

// Starts an object that answers IRunnableObject; any other object is already
// running (S_OK).
HRESULT OleRun(LPUNKNOWN pUnknown);

// Waiting while calls are delivered: with COWAIT_DISPATCH_CALLS the calls
// queued for this thread (the outside file watcher's) are made while it
// waits. S_OK with the index of the first signalled handle, RPC_S_CALLPENDING
// after the timeout, RPC_E_NO_SYNC without handles.
#define COWAIT_WAITALL 0x00000001
#define COWAIT_ALERTABLE 0x00000002
#define COWAIT_INPUTAVAILABLE 0x00000004
#define COWAIT_DISPATCH_CALLS 0x00000008
HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, LPHANDLE pHandles, LPDWORD lpdwindex);

}  // extern "C++"
