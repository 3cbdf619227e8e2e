// The module's resource library "bundlerRes.dll" (its string table), loaded
// as a data file from beside the module on first need.
#pragma once

#include <string>

#include "win/types.h"

namespace OvDwgDepends {

// The handle of bundlerRes, or null when it cannot be loaded.
HINSTANCE bundlerResourceHandle();
// String id of bundlerRes; empty when the library or the string is missing.
std::u16string loadBundlerString(unsigned id);

// Resource string ids.
constexpr unsigned kFontMapOpenFailedString = 2;

}  // namespace OvDwgDepends
