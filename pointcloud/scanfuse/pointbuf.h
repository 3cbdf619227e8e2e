// Linear point buffers: a run of CellPoint records with a current position,
// over a memory array or over a cell's spill file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pointcloud/scanfuse/cellpoint.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

class LinearPointBuf {
 public:
  virtual ~LinearPointBuf() = default;
  // Back to position 0; pending writes reach their store first.
  virtual void rewind() = 0;
  // Writes one record at the position and advances.
  virtual void put(const CellPoint& point) = 0;
  // Reads one record at the position and advances.
  virtual void get(CellPoint& point) = 0;
};

// Over an array of `size` records owned by the caller.
class LinearPointMemoryBuf : public LinearPointBuf {
 public:
  LinearPointMemoryBuf(CellPoint* points, size_t size) : points_(points), size_(size) {}
  void rewind() override { position_ = 0; }
  void put(const CellPoint& point) override;
  void get(CellPoint& point) override;

 private:
  CellPoint* points_;
  size_t size_;
  size_t position_ = 0;
};

// Over a work file that holds the records from record `first` on. Records
// move in blocks; a failed or short read fails with status 5, a failed write
// with 7. Writes are complete once rewind() has returned.
class LinearPointCellBuf : public LinearPointBuf {
 public:
  explicit LinearPointCellBuf(HANDLE file, uint64_t first = 0) : file_(file), first_(first) {}
  void rewind() override;
  void put(const CellPoint& point) override;
  void get(CellPoint& point) override;

 private:
  static constexpr size_t kBlock = 4096;
  void flush();
  void seekTo(uint64_t record);

  HANDLE file_;
  uint64_t first_;
  uint64_t position_ = 0;
  std::vector<CellPoint> block_;
  uint64_t blockStart_ = 0;  // record number of block_[0]
  size_t blockUsed_ = 0;     // records valid (reading) or waiting (writing)
  bool writing_ = false;
};

}  // namespace Orvane::PointCloudEngine
