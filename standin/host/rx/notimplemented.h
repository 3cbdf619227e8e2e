// Inside the host stand-in: a status member whose host work is out of reach
// records itself and answers eNotImplementedYet.
#pragma once

#include "host/errorstatus.h"

namespace standin::host {
Vorn::ErrorStatus notImplementedStatus(const char* member);
}  // namespace standin::host
