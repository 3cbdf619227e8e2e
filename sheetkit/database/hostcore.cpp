/*
 * Looks up functions by name in a host module already loaded in the process, without adding a
 * reference to that module.
 */
#include "sheetkit/database/hostcore.h"

#include "host/ovcore.h"

namespace ovsm {

FARPROC hostCoreFunction(const char* name) {
  HMODULE module = GetModuleHandleW(OVCORE_MODULE_NAME);
  return module ? GetProcAddress(module, name) : nullptr;
}

bool hostPlotState(int& state) {
  auto query = reinterpret_cast<OvplProcessPlotStateFn>(hostCoreFunction(OVCORE_PROCESS_PLOT_STATE));
  // Without the function, state keeps the caller's value.
  if (!query) return false;
  state = query();
  return true;
}

}  // namespace ovsm
