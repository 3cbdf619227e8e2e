// Module state and resource handle of the application framework.
//
// Every module has a static module state whose resource handle starts as the
// module's own handle; the process has an application state whose resource
// handle starts as the main program's. The current state of a thread is the
// application state unless an AFX_MANAGE_STATE scope switched it. String
// resources are read through the current state's resource handle.
#pragma once

#include "win/libloader.h"
#include "win/types.h"

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
};

// The calling thread's current module state.
AFX_MODULE_STATE* AfxGetModuleState();
// The current state's resource handle, and its replacement.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);

namespace afx_detail {

// Makes `state` current for the thread; returns the state that was current.
AFX_MODULE_STATE* switchModuleState(AFX_MODULE_STATE* state);
// The module that holds `address` (null when none does).
HINSTANCE moduleOfAddress(const void* address);

}  // namespace afx_detail

// The calling module's own state: hidden, so each shared object has one.
[[gnu::visibility("hidden")]] inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state = [] {
    AFX_MODULE_STATE made;
    made.m_hCurrentInstanceHandle =
        afx_detail::moduleOfAddress(reinterpret_cast<const void*>(&AfxGetStaticModuleState));
    made.m_hCurrentResourceHandle = made.m_hCurrentInstanceHandle;
    return made;
  }();
  return &state;
}

// Makes a module state current for a scope and restores the previous one.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : mPrevious(afx_detail::switchModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { afx_detail::switchModuleState(mPrevious); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* mPrevious;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)
