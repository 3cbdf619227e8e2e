/*
 * Keeps the module's state in one function-local static, shared by the handle lookup and the test
 * reset.
 */
#include "bundler/module/modulestate.h"

#include "win/libloader.h"

namespace OvDwgDepends {

ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

HINSTANCE ownModuleHandle() {
  ModuleState& state = moduleState();
  if (state.module != nullptr) return state.module;
  HMODULE own = nullptr;
  // Finds the module by this function's own address. The reference count is left unchanged, so
  // callers must not free the handle.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ownModuleHandle), &own);
  return own;
}

}  // namespace OvDwgDepends

namespace bundler::testing {

void resetModuleState() {
  OvDwgDepends::ModuleState& state = OvDwgDepends::moduleState();
  // Freed first, because the assignment below drops the handle.
  if (state.resources != nullptr) FreeLibrary(state.resources);
  state = OvDwgDepends::ModuleState{};
}

}  // namespace bundler::testing
