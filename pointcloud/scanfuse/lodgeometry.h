// Where the level-of-detail pass puts a point of a cell: the cell's box,
// widened by a hundredth of the cell size at both ends, is divided into
// 16 x 16 x 16 sub-cells and 256 x 256 x 256 voxels.
#pragma once

#include <cstdint>

#include "pointcloud/scanfuse/wholequotient.h"

namespace Orvane::PointCloudEngine {

constexpr int kSubCellsPerAxis = 16;
constexpr int kSubCells = kSubCellsPerAxis * kSubCellsPerAxis * kSubCellsPerAxis;
constexpr int kVoxelsPerAxis = 256;

// Lower corner of cell `index` along one axis, relative to the grid centre.
inline double cellLowerCorner(int64_t index, double cellSize, double gridMin, double gridCentre) {
  return index * cellSize + gridMin - gridCentre;
}

struct LodFrame {
  double lower[3];  // widened lower corner, relative to the grid centre
  double width;     // widened size

  LodFrame(const double cellLower[3], double cellSize)
      : width(1.02 * cellSize), bySubCell_(width / kSubCellsPerAxis), byVoxel_(width / kVoxelsPerAxis) {
    for (int axis = 0; axis < 3; ++axis) lower[axis] = cellLower[axis] - cellSize / 100;
  }
  int subCell(int axis, float coordinate) const { return step(bySubCell_, axis, coordinate, kSubCellsPerAxis); }
  int voxel(int axis, float coordinate) const { return step(byVoxel_, axis, coordinate, kVoxelsPerAxis); }
  int subCellIndex(float x, float y, float z) const {
    return (subCell(2, z) * kSubCellsPerAxis + subCell(1, y)) * kSubCellsPerAxis + subCell(0, x);
  }

 private:
  // trunc((coordinate - lower) / (width / divisions)), kept inside the box
  // so that a point on or just past its faces stays in the outermost division.
  int step(const WholeQuotient& bySize, int axis, float coordinate, int divisions) const {
    int last = divisions - 1;
    double q = bySize(double(coordinate) - lower[axis]);
    if (!(q > 0)) return 0;
    if (q >= last) return last;
    return static_cast<int>(q);
  }

  WholeQuotient bySubCell_;
  WholeQuotient byVoxel_;
};

}  // namespace Orvane::PointCloudEngine
