// Level-of-detail ordering of a cell's points: every leading part of the
// cell's run becomes a spatially even sample of the whole cell, and the pass
// measures how densely the points occupy the cell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pointcloud/scanfuse/pointbuf.h"
#include "pointcloud/scanfuse/random15.h"

namespace Orvane::PointCloudEngine {

class OccupancyGrid;

struct LodTuning {
  float occupancyChangeThreshold = 0.25f;
  int32_t resolutionDivisor = 2;
  int32_t refinementPasses = 1;
  float sparsenessLimit = 1.5f;
  float densityGrowthLimit = 2.0f;
};

// Orders cells one after another; keeps its voxel maps between cells.
class LodOrderer {
 public:
  explicit LodOrderer(const LodTuning& tuning = {});
  LodOrderer(const LodOrderer&) = delete;
  LodOrderer& operator=(const LodOrderer&) = delete;
  ~LodOrderer();

  // `cellLower` is the cell's lower corner relative to the grid centre. On
  // return `buffer` holds the same `count` points in the new order and is
  // rewound; the result is the cell's density.
  float order(const double cellLower[3], double cellSize, LinearPointBuf& buffer, uint64_t count, Random15& random);
  // The same order and density for a cell held in memory: the points are
  // grouped by sub-cell in one array and the occupied voxels are counted per
  // sub-cell, instead of going through pages and cell-wide voxel maps.
  float orderInMemory(const double cellLower[3], double cellSize, CellPoint* points, uint64_t count,
                      Random15& random);

 private:
  struct BitMap {
    std::vector<uint8_t> bits;
    std::vector<uint32_t> touched;  // bytes that are not zero
    uint64_t set = 0;
    bool mark(uint64_t bit);
    void clear();
  };

  // Shared by both forms: sub-cell thresholds from their occupancy, and the
  // density from the occupied voxels at both resolutions.
  float density(uint64_t count, uint64_t occupiedVoxels, uint64_t coarseVoxels, uint64_t coarse) const;

  LodTuning tuning_;
  BitMap cellMap_;    // 256^3 voxels of the cell
  BitMap coarseMap_;  // the same at the refinement resolution
  std::unique_ptr<OccupancyGrid> grid_;
  // Scratch of orderInMemory, kept between cells.
  struct Slot {
    uint64_t start = 0, count = 0, taken = 0;
    uint32_t occupied = 0;
    uint8_t visits = 0;
    int threshold = 0;
  };
  std::vector<CellPoint> grouped_;
  std::vector<uint16_t> subCell_, voxelBit_, groupedBit_;
  std::vector<uint16_t> coarseBits_;  // voxel bit -> coarse bit in a sub-cell
  int coarseBitsFor_ = 0;             // the divisor coarseBits_ holds
  std::vector<Slot> slots_;
};

}  // namespace Orvane::PointCloudEngine
