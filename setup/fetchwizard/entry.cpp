// The module entry: the application module lives from attach to detach; the
// common control classes are registered once at attach.
#include "setup/fetchwizard/module.h"
#include "setupfw/user/commctrl.h"
#include "win/libloader.h"

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    _Module.Init(nullptr, instance);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
  } else if (reason == DLL_PROCESS_DETACH) {
    _Module.Term();
  }
  return TRUE;
}
