/*
 * Chooses the cell size of the grid from the box and point count, and shrinks it when a cell turns
 * out too full. sizeGrid fills the whole layout and must come first, as refineGrid starts from its
 * extents and cell size. Both pass the new size through countCells before storing it.
 */
#include "pointcloud/scanfuse/grid.h"

#include <algorithm>
#include <cmath>

namespace Orvane::PointCloudEngine {
namespace {

// Cells along one axis: trunc(extent / cellSize) + 1; false when that is not
// a finite count within the grid limit.
bool cellsFor(double extent, double cellSize, int64_t& cells) {
  double q = extent / cellSize;
  // Checked before the cast, which is undefined for values that do not fit. With q below the
  // limit, the count after adding 1 is at most the limit.
  if (!std::isfinite(q) || q < 0 || q >= double(kMaxGridCells)) return false;
  cells = static_cast<int64_t>(q) + 1;
  return true;
}

bool countCells(const GridLayout& layout, double cellSize, int64_t cells[3]) {
  // Written as a negation so that NaN is refused too.
  if (!(cellSize > 0) || !std::isfinite(cellSize)) return false;
  // Kept in double: three counts of up to 2^24 can multiply to 2^72, which would overflow 64 bits.
  double product = 1;
  for (int axis = 0; axis < 3; ++axis) {
    if (!cellsFor(layout.extent[axis], cellSize, cells[axis])) return false;
    product *= double(cells[axis]);
  }
  return product <= double(kMaxGridCells);
}

}  // namespace

void widenDegenerateBox(const double min[3], double max[3]) {
  if (max[0] == min[0] && max[1] == min[1] && max[2] == min[2]) {
    for (int axis = 0; axis < 3; ++axis) max[axis] += 1;
  }
}

bool sizeGrid(const double min[3], const double max[3], uint64_t total, GridLayout& layout) {
  double largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    layout.min[axis] = min[axis];
    layout.max[axis] = max[axis];
    layout.extent[axis] = max[axis] - min[axis];
    layout.centre[axis] = min[axis] + layout.extent[axis] / 2;
    if (!std::isfinite(layout.extent[axis]) || !std::isfinite(layout.centre[axis]) || layout.extent[axis] < 0) {
      return false;
    }
    largest = std::max(largest, layout.extent[axis]);
  }
  if (!(largest > 0)) return false;

  double t = std::clamp(double(total) / 100000, 1000.0, 1000000.0);
  int significant = 0;
  double share = 1;
  for (int axis = 0; axis < 3; ++axis) {
    bool isSignificant = true;
    for (int other = 0; other < 3; ++other) {
      // An axis shorter than a hundredth of another does not count. The longest one does, so
      // significant is at least 1 and share stays above 0.
      if (other != axis && layout.extent[axis] < layout.extent[other] / 100) isSignificant = false;
    }
    if (isSignificant) {
      ++significant;
      share *= layout.extent[axis] / largest;
    }
  }
  t /= share;
  // A single significant axis is cut into t cells directly. For 1000 by 5 by 0 and few points, t
  // is 1000 and the cell size 1.
  if (significant != 1) t = std::cbrt(t);
  double cellSize = largest / t;
  int64_t cells[3];
  if (!countCells(layout, cellSize, cells)) return false;
  layout.cellSize = cellSize;
  std::copy(cells, cells + 3, layout.cells);
  return true;
}

bool refineGrid(uint64_t largest, GridLayout& layout) {
  // The divisor is 1 at 512000 points, whose cube root is 80. For 2000000 points it is about 1.57,
  // so a cell size of 10 becomes about 6.35.
  double cellSize = layout.cellSize / (std::cbrt(double(largest)) / 80);
  int64_t cells[3];
  if (!countCells(layout, cellSize, cells)) return false;
  layout.cellSize = cellSize;
  std::copy(cells, cells + 3, layout.cells);
  return true;
}

}  // namespace Orvane::PointCloudEngine
