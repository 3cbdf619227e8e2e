// The host core module: a module of the host that this component never
// loads. Its functions are taken by name from it only when it is already
// loaded in the process; without it every caller takes its fallback.
#pragma once

#include "win/libloader.h"

namespace ovsm {

// The function of the loaded host core module, or null.
FARPROC hostCoreFunction(const char* name);

}  // namespace ovsm
