#include "sheetkit/database/hostcore.h"

#include "host/ovcore.h"

namespace ovsm {

FARPROC hostCoreFunction(const char* name) {
  HMODULE module = GetModuleHandleW(OVCORE_MODULE_NAME);
  return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace ovsm
