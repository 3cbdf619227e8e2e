// The module's resource library "bundlerRes.dll" (its string table), loaded
// as a data file by full path from the module's own folder: the folder of
// the product locale's language and country, else "en-us", else the module's
// folder itself. Never looked for along the library search path.
#pragma once

#include <string>

#include "win/types.h"

namespace OvDwgDepends {

// Loads the library for the locale (0: only the plain name beside the
// module); true when this call loaded one, false when one was loaded
// already or none could be.
bool loadResourceLibrary(LCID locale);
// Loads the library for the product locale unless a load by this call or
// an earlier one succeeded (the flag stays set after a free).
void loadProductResourcesOnce();
// Frees a loaded library and clears its handle; the resource-loaded flag
// stays as it is.
void freeResourceLibrary();

// The handle of bundlerRes, or null while it is not loaded. When the module
// entry never ran (the engine linked into a program), it is loaded on first
// need for the product locale.
HINSTANCE bundlerResourceHandle();
// String id of bundlerRes; empty when the library or the string is missing.
std::u16string loadBundlerString(unsigned id);

// Resource string ids.
constexpr unsigned kFontMapOpenFailedString = 2;

}  // namespace OvDwgDepends
