// Work files of the indexer: made in the temporary folder under a name from
// GetTempFileNameW, opened for reading and writing without sharing, and
// deleted when closed.
#pragma once

#include "win/types.h"

namespace Orvane::PointCloudEngine {

// INVALID_HANDLE_VALUE when the file cannot be made; no name is left behind then.
HANDLE createWorkFile(const WCHAR* prefix);

}  // namespace Orvane::PointCloudEngine
