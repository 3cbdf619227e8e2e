// Test interface of the saved application locale.
#pragma once

#include "win/types.h"

namespace standin::host::test {

// getSavedAppLcid() answers lcid from now on (0x0409 at start).
void setSavedAppLcid(LCID lcid);

}  // namespace standin::host::test
