// Statuses of an indexing run and the exit codes they map to.
#pragma once

#include <cstdint>

#include "pointcloud/common/pceerror.h"

namespace Orvane::PointCloudEngine {

enum class PointCloudEngineStatus : int32_t {
  Success = 0,
  Cancelled = 1,
  OutOfMemory = 2,
  InputNotOpened = 3,
  OutputNotCreated = 4,
  NoPoints = 5,  // also a failed read from a point source or a spill file
  OutputNotWritten = 6,
  SpillFileFailed = 7,
  NoReader = 8,
  PointOutOfBounds = 9,
  MissingArguments = 10,
};

// Thrown inside the indexer; the run returns its status.
struct IndexFailure {
  PointCloudEngineStatus status;
};

[[noreturn]] inline void fail(PointCloudEngineStatus status) { throw IndexFailure{status}; }

// The exit code of the tool for an indexer status (any unknown value gives PCE_Unknown).
PCE_Error exitCodeFor(PointCloudEngineStatus status);

}  // namespace Orvane::PointCloudEngine
