// Lines in the installer log: one information record per line.
#pragma once

#include <string>

#include "msi/msiquery.h"

namespace cfgactions {

// Sends text as field 0 of a one-field record: 0, or 1603 when the record
// cannot be made or filled.
UINT WriteMsiLog(MSIHANDLE install, LPCWSTR text);
inline UINT WriteMsiLog(MSIHANDLE install, const std::u16string& text) { return WriteMsiLog(install, text.c_str()); }

}  // namespace cfgactions
