// The application module state, the per-thread current state and the
// resource handle calls.
#include "mfc/afxstate.h"
#include "standin/mfc/testing.h"

namespace {

// Built once, on first use, with resources read from the main program until another handle is set.
AFX_MODULE_STATE& appState() {
  static AFX_MODULE_STATE state = [] {
    AFX_MODULE_STATE made;
    made.m_hCurrentInstanceHandle = GetModuleHandleW(nullptr);
    made.m_hCurrentResourceHandle = made.m_hCurrentInstanceHandle;
    return made;
  }();
  return state;
}

// Null stands for the application state, so a thread that has not switched uses the one shared by
// all such threads.
thread_local AFX_MODULE_STATE* tCurrent = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return tCurrent != nullptr ? tCurrent : &appState(); }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

// Changes just the state current on the calling thread; a handle set during a switch leaves the
// others as they were.
void AfxSetResourceHandle(HINSTANCE resource) { AfxGetModuleState()->m_hCurrentResourceHandle = resource; }

namespace afx_detail {

// The returned state is never null, so passing it back restores the earlier one.
AFX_MODULE_STATE* switchModuleState(AFX_MODULE_STATE* state) {
  AFX_MODULE_STATE* previous = AfxGetModuleState();
  tCurrent = state;
  return previous;
}

HINSTANCE moduleOfAddress(const void* address) {
  HMODULE module = nullptr;
  // The reference count is left alone, so the caller must not free the handle.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

}  // namespace afx_detail

namespace standin::mfc::test {

void resetModuleState() { appState().m_hCurrentResourceHandle = appState().m_hCurrentInstanceHandle; }

}  // namespace standin::mfc::test
