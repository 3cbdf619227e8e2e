// The point-cloud result codes: the exit codes of the indexing tool and the
// results of the engine gateway and of the engine's native wrapper.
#pragma once

#include <cstdint>

enum PCE_Error : int32_t {
  PCE_Ok = 0,
  PCE_Unknown = 1,
  PCE_LargeData = 2,
  PCE_UnknownFileType = 3,
  PCE_FileNotFound = 4,
  PCE_FileNotCreated = 5,
  PCE_FileNotOpened = 6,
  PCE_FileNotClosed = 7,
  PCE_FileNotWritten = 8,
  PCE_FileWrongFormat = 9,
  PCE_FileDataSelectorInvalid = 10,
  PCE_CoordSysReprojectFail = 11,
  PCE_DiskSpaceTooSmall = 12,
  PCE_ThreadTerminated = 13,
  PCE_FileNotErased = 14,
  PCE_CoordSysAssignFail = 15,
  PCE_TIFFSizeLimitExceeded = 16,
};
