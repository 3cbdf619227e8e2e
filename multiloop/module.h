// The module's process-wide state: its own handle, the per-language resource
// library (null when none was loaded) and the match-properties extension it
// attached to OvDbMPolygon.
#pragma once

#include "win/types.h"

class MPolygonMatchProp;

namespace multiloop {

struct ModuleGlobals {
  HMODULE module = nullptr;
  HINSTANCE resources = nullptr;
  MPolygonMatchProp* matchProperties = nullptr;
};

ModuleGlobals& moduleGlobals();

}  // namespace multiloop
