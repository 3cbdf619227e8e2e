// A cell of the indexing grid while points are binned: up to 256 points wait
// in memory, the rest go to the cell's spill file, which is made in the
// temporary folder when first needed and vanishes when the cell goes.
#pragma once

#include <cstdint>
#include <memory>

#include "pointcloud/scanfuse/cellpoint.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

class GridCell {
 public:
  GridCell() = default;
  GridCell(GridCell&& other) noexcept;
  GridCell& operator=(GridCell&&) = delete;
  GridCell(const GridCell&) = delete;
  ~GridCell();

  uint64_t count() const { return count_; }
  // INVALID_HANDLE_VALUE until made.
  HANDLE spillFile() const { return spill_; }

 protected:
  // Writes `points` to the spill file, making it first (prefix from the
  // cell's position); status 7 when it cannot be made or the write is short.
  void spill(const void* points, uint32_t bytes, int64_t x, int64_t y, int64_t z);

  uint64_t count_ = 0;
  uint32_t waiting_ = 0;

 private:
  HANDLE spill_ = INVALID_HANDLE_VALUE;
};

template <class Point>
class GridCellWriter : public GridCell {
 public:
  static constexpr uint32_t kBufferPoints = 256;

  void append(const Point& point, int64_t x, int64_t y, int64_t z) {
    if (!buffer_) buffer_.reset(new Point[kBufferPoints]);
    buffer_[waiting_++] = point;
    ++count_;
    if (waiting_ == kBufferPoints) flush(x, y, z);
  }
  // Asks the cache for the slot the next point goes to, so that a run of
  // appends to scattered cells does not wait for each slot in turn.
  void prefetchSlot() const {
    if (buffer_) __builtin_prefetch(buffer_.get() + waiting_, 1);
  }
  // Moves the waiting points to the spill file.
  void flush(int64_t x, int64_t y, int64_t z) {
    if (waiting_ == 0) return;
    spill(buffer_.get(), waiting_ * uint32_t(sizeof(Point)), x, y, z);
    waiting_ = 0;
  }

 private:
  std::unique_ptr<Point[]> buffer_;
};

}  // namespace Orvane::PointCloudEngine
