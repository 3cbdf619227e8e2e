// The parameters of an action: the installer property "CustomActionData".
#pragma once

#include <string>

#include "msi/msi.h"

namespace cfgactions {

// Reads the property whole and logs it: 0, or 1603 when it cannot be read or
// logged.
UINT ReadCustomActionData(MSIHANDLE install, std::u16string& value);

// Reads it and splits it at the first ";", logging each part. A value
// without ";" or with an empty part logs "The property for <action> is NOT
// correct." and gives 1603.
UINT ReadTwoPartCustomActionData(MSIHANDLE install, const char16_t* action, std::u16string& first,
                                 std::u16string& second);

}  // namespace cfgactions
