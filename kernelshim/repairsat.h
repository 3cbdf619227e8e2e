// Repair of a kernel model saved in the text form, in place: non-finite
// numbers in refinement and edge records, and "8 STEP Id#" names.
#pragma once

#include "host/errorstatus.h"
#include "win/types.h"

// eOK (nothing to repair, or repaired without an edge value replaced),
// eInvalidExtents (an edge value was replaced), or the failure: eNoFileName,
// eFileNotFound, eFileTooManyOpen, eFileAccessErr (also a name longer than
// 999 characters), eCantOpenFile, eOutOfDisk.
Vorn::ErrorStatus repair_sat_data(const char* file);
Vorn::ErrorStatus repair_sat_data(const WCHAR* file);
