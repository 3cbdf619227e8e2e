// The outside file-watch component: it watches one path per call and tells
// a sink when the file appears (1), is deleted (2), is written or replaced by
// a rename onto its name (3), is renamed away (4), or its folder goes (5).
// The filter takes change-notification bits (FILE_NOTIFY_CHANGE_*). The sink
// is called back only on the thread that started the watch, while that
// thread pumps (CoWaitForMultipleHandles with COWAIT_DISPATCH_CALLS).
#pragma once

#include "com/oleauto.h"
#include "com/unknwn.h"

constexpr CLSID CLSID_OmComFileWatcher = hf::guid("9F7DEA72-71D9-4D0D-A92E-FAA5467250E1");

// What the watcher calls.
struct IOmComFileWatchReactor : IUnknown {
  HF_COM_INTERFACE(IOmComFileWatchReactor, "09929F8D-1303-4189-9DF7-9B2D8C3928B0")
  virtual HRESULT STDMETHODCALLTYPE OnFileChanged(int eventNumber) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnWatchError(int errorCode) = 0;
};

struct IOmComFileWatcher : IUnknown {
  HF_COM_INTERFACE(IOmComFileWatcher, "8445AC31-527F-44DA-B945-3D71286BD5C4")
  // Starts a watch of the path; the cookie names it (never 0).
  virtual HRESULT STDMETHODCALLTYPE StartWatching(IOmComFileWatchReactor* sink, BSTR path, ULONG filter,
                                                  ULONG* cookie) = 0;
  // Ends the watch of the cookie for that sink; flags 0xFFFFFFFF.
  virtual HRESULT STDMETHODCALLTYPE StopWatching(ULONG cookie, IOmComFileWatchReactor* sink, ULONG flags) = 0;
};
