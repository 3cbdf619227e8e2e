// The indexer: reads every point of one or more scans, bins the points into
// a grid of cells that covers their box, orders each cell for level of
// detail and writes one PCG file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pointcloud/scanfuse/engineprogress.h"
#include "pointcloud/scanfuse/reader.h"
#include "pointcloud/scanfuse/status.h"

namespace Orvane::PointCloudEngine {

// Indexes one input with the built-in reader its last four characters name
// (".las" or ".xyb", ignoring case; otherwise status 8).
PointCloudEngineStatus indexWithBuiltInReader(const WCHAR* input, const WCHAR* output,
                                              IPointCloudEngineProgress* progress, uint32_t requested);

// Indexes `count` inputs with their readers into one output. A null reader
// gets a built-in one chosen the same way. The caller's readers are not
// deleted. `requested` is the attribute mask (1 colour, 2 intensity, 4
// normal, 8 custom); `progress` may be null.
PointCloudEngineStatus indexWithReaders(const WCHAR* const* inputs, const WCHAR* output, IReader* const* readers,
                                        size_t count, IPointCloudEngineProgress* progress, uint32_t requested);

}  // namespace Orvane::PointCloudEngine
