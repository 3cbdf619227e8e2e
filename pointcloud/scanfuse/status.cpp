/*
 * Turns the status of an indexing run into the exit code of the tool, with several statuses
 * sharing one code.
 */
#include "pointcloud/scanfuse/status.h"

namespace Orvane::PointCloudEngine {

PCE_Error exitCodeFor(PointCloudEngineStatus status) {
  switch (status) {
    case PointCloudEngineStatus::Success:
      return PCE_Ok;
    case PointCloudEngineStatus::Cancelled:
      return PCE_ThreadTerminated;
    case PointCloudEngineStatus::InputNotOpened:
      return PCE_FileNotOpened;
    case PointCloudEngineStatus::OutputNotCreated:
      return PCE_FileNotCreated;
    case PointCloudEngineStatus::NoPoints:
    case PointCloudEngineStatus::NoReader:
      return PCE_FileWrongFormat;
    case PointCloudEngineStatus::OutputNotWritten:
      return PCE_FileNotWritten;
    // OutOfMemory, SpillFileFailed, PointOutOfBounds and MissingArguments also end here, so they
    // cannot be told apart by exit code.
    default:
      return PCE_Unknown;
  }
}

}  // namespace Orvane::PointCloudEngine
