// The host core module: a module of the host that the component never loads.
// It is looked up among the modules already loaded in the process and its
// functions are bound by name; without it each caller takes its fallback.
#pragma once

#include "win/libloader.h"

namespace ovsm {

// The function of the host core module, or null when the module is not
// loaded or does not export it.
FARPROC hostCoreFunction(const char* name);

// The host's plot state (ovplProcessPlotState); false without the function.
bool hostPlotState(int& state);

}  // namespace ovsm
