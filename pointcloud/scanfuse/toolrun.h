// The indexing tool: its entry point and its run over a parsed command line.
#pragma once

#include "pointcloud/common/pceerror.h"
#include "pointcloud/scanfuse/commandline.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

// Indexes the inputs of an accepted command line into its output; the result
// is the exit code.
PCE_Error runTool(const IndexerArgs& args);

}  // namespace Orvane::PointCloudEngine

// From the argument vector to the exit code: the usage text without
// arguments (exit 1), "parse fail" for a rejected command line (exit 1),
// else the run's exit code.
int wmain(int argc, WCHAR** argv);
