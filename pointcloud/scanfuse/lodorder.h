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

// A voxel map that knows its set bytes, so that clearing it costs what was set.
struct VoxelBitMap {
  std::vector<uint8_t> bits;
  std::vector<uint32_t> touched;  // bytes that are not zero
  uint64_t set = 0;
  bool mark(uint64_t bit);
  void clear();
};

// The ordering of one cell held in memory, in steps that may run on other
// threads: prepare() does all that draws nothing (sub-cells, voxel counts,
// thresholds, density); skipDraws() makes the draws of the moves without
// moving points, so that the generator's state at the next cell is known;
// move() then makes the same draws from a generator at the state
// skipDraws() started from and puts the points in order.
class MemoryCellOrder {
 public:
  // Memory for a cell of `count` points, so that prepare() of such a cell allocates little.
  void reserve(uint64_t count);
  void prepare(const LodTuning& tuning, const double cellLower[3], double cellSize, const CellPoint* points,
               uint64_t count);
  float density() const { return density_; }
  void skipDraws(Random15& random) const;
  // Writes the prepared points to `out` in level-of-detail order.
  void move(Random15& random, CellPoint* out);

 private:
  struct Slot {
    uint64_t start = 0, count = 0, taken = 0;
    uint32_t occupied = 0;
    uint8_t visits = 0;
    int threshold = 0;
  };
  std::vector<CellPoint> grouped_;                         // by sub-cell, each in arrival order
  std::vector<Slot> slots_;                                // the occupied sub-cells in index order
  std::vector<int> occupied_;                              // 0 .. slots - 1
  std::vector<uint16_t> subCell_, voxelBit_, groupedBit_;  // each point's sub-cell and voxel bits
  std::vector<uint32_t> slotOf_;                           // sub-cell -> slot
  uint64_t count_ = 0;
  float density_ = 0;
  VoxelBitMap cellMap_, coarseMap_;  // only for widths whose voxels straddle sub-cells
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
  float orderInMemory(const double cellLower[3], double cellSize, CellPoint* points, uint64_t count, Random15& random);

  // Sub-cell thresholds from their occupancy, and the density from the
  // occupied voxels at both resolutions.
  static float density(const LodTuning& tuning, uint64_t count, uint64_t occupiedVoxels, uint64_t coarseVoxels,
                       uint64_t coarse);

 private:
  LodTuning tuning_;
  VoxelBitMap cellMap_;    // 256^3 voxels of the cell
  VoxelBitMap coarseMap_;  // the same at the refinement resolution
  std::unique_ptr<OccupancyGrid> grid_;
  MemoryCellOrder inMemory_;
};

}  // namespace Orvane::PointCloudEngine
