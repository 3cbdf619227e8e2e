// Writing the cells of a binning run into the PCG file: the header with its
// tables, then each cell's points in level-of-detail order.
#pragma once

#include <cstdint>
#include <vector>

#include "pointcloud/scanfuse/binpool.h"
#include "pointcloud/scanfuse/cellpoint.h"
#include "pointcloud/scanfuse/engineprogress.h"
#include "pointcloud/scanfuse/grid.h"
#include "pointcloud/scanfuse/lodorder.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

struct PcgJob {
  HANDLE output;
  const GridLayout& layout;
  BinningPool& cells;  // the binned points, by array index
  uint64_t largestCell;
  uint64_t fileId;
  double unitFactor;
  uint32_t attributeMask;  // as the file stores it
  IPointCloudEngineProgress* progress;
  const LodTuning& tuning;
};

// Progress runs over the cells in file order. Status 1 when the reporter
// says cancelled, 5 for a failed work file read, 7 for a failed work file
// write, 6 for a failed output write.
void writePcgFile(const PcgJob& job);

}  // namespace Orvane::PointCloudEngine
