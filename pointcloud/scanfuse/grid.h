// The regular grid of cells that covers the points of a run: its sizing
// from the bounding box and point count, and the cell of a point.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pointcloud/scanfuse/wholequotient.h"

namespace Orvane::PointCloudEngine {

struct GridLayout {
  double min[3];
  double max[3];
  double centre[3];
  double extent[3];
  double cellSize;
  int64_t cells[3];  // nx, ny, nz

  uint64_t cellCount() const { return uint64_t(cells[0]) * uint64_t(cells[1]) * uint64_t(cells[2]); }
  // Cell along one axis of a coordinate inside the bounds:
  // trunc((coordinate - min) / cellSize), kept inside the grid. Inline, as
  // binning asks it three times a point.
  int64_t cellAlong(int axis, double coordinate) const { return cellAt(axis, (coordinate - min[axis]) / cellSize); }
  // The same through a divider by cellSize.
  int64_t cellAlong(int axis, double coordinate, const WholeQuotient& byCellSize) const {
    return cellAt(axis, byCellSize(coordinate - min[axis]));
  }
  // The cell of quotient q = (coordinate - min) / cellSize.
  int64_t cellAt(int axis, double q) const {
    int64_t last = cells[axis] - 1;
    if (!(q > 0)) return 0;
    if (q >= double(last)) return last;
    return std::min(last, static_cast<int64_t>(q));
  }
  // Index in the cell array: (z * ny + y) * nx + x.
  uint64_t arrayIndex(int64_t x, int64_t y, int64_t z) const {
    return (uint64_t(z) * uint64_t(cells[1]) + uint64_t(y)) * uint64_t(cells[0]) + uint64_t(x);
  }
  // Index in the file's cell order: (x * ny + y) * nz + z.
  uint64_t fileIndex(int64_t x, int64_t y, int64_t z) const {
    return (uint64_t(x) * uint64_t(cells[1]) + uint64_t(y)) * uint64_t(cells[2]) + uint64_t(z);
  }
};

// The largest grid the indexer builds; a larger one is refused as too big for memory.
constexpr uint64_t kMaxGridCells = uint64_t{1} << 24;

// When max equals min on all three axes, 1 is added to each max.
void widenDegenerateBox(const double min[3], double max[3]);

// Sizes the grid for `total` points in the box. False when the box cannot
// carry a grid (not finite, no extent) or the grid would exceed kMaxGridCells.
bool sizeGrid(const double min[3], const double max[3], uint64_t total, GridLayout& layout);

// Makes the cells smaller after a binning whose largest cell held `largest`
// points: cellSize / (cbrt(largest) / 80), cell counts recomputed. False when
// the grid would exceed kMaxGridCells (the layout is then unchanged).
bool refineGrid(uint64_t largest, GridLayout& layout);

}  // namespace Orvane::PointCloudEngine
