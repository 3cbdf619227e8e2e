/*
 * Moves point records in order between callers and either an array or a work file. The file buffer
 * uses one block for both directions: writing_ tells whether it holds records waiting to be
 * written or records read ahead. Each transfer seeks first, so none relies on where the last one
 * left the file pointer.
 */
#include "pointcloud/scanfuse/pointbuf.h"

#include "pointcloud/scanfuse/status.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

void LinearPointMemoryBuf::put(const CellPoint& point) {
  if (position_ >= size_) fail(PointCloudEngineStatus::SpillFileFailed);
  points_[position_++] = point;
}

void LinearPointMemoryBuf::get(CellPoint& point) {
  if (position_ >= size_) fail(PointCloudEngineStatus::NoPoints);
  point = points_[position_++];
}

void LinearPointCellBuf::seekTo(uint64_t record) {
  LARGE_INTEGER distance;
  // Counted in records before scaling to bytes: with first_ 100, record 5 lies at 105 *
  // sizeof(CellPoint).
  distance.QuadPart = static_cast<LONGLONG>((first_ + record) * sizeof(CellPoint));
  if (!SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN)) {
    fail(writing_ ? PointCloudEngineStatus::SpillFileFailed : PointCloudEngineStatus::NoPoints);
  }
}

void LinearPointCellBuf::flush() {
  if (!writing_ || blockUsed_ == 0) return;
  seekTo(blockStart_);
  DWORD bytes = static_cast<DWORD>(blockUsed_ * sizeof(CellPoint));
  DWORD written = 0;
  if (!WriteFile(file_, block_.data(), bytes, &written, nullptr) || written != bytes) {
    fail(PointCloudEngineStatus::SpillFileFailed);
  }
  blockUsed_ = 0;
}

void LinearPointCellBuf::rewind() {
  // Must run while writing_ is still set, since flush() does nothing otherwise.
  flush();
  writing_ = false;
  blockUsed_ = 0;
  position_ = 0;
}

void LinearPointCellBuf::put(const CellPoint& point) {
  if (!writing_) {
    writing_ = true;
    // Drops records read ahead, which would otherwise be written back along with the new ones.
    blockUsed_ = 0;
  }
  if (block_.size() < kBlock) block_.resize(kBlock);
  if (blockUsed_ == 0) blockStart_ = position_;
  block_[blockUsed_++] = point;
  ++position_;
  if (blockUsed_ == kBlock) flush();
}

void LinearPointCellBuf::get(CellPoint& point) {
  if (writing_) {
    flush();
    writing_ = false;
  }
  // A block starting at 4096 with 4096 records serves positions 4096 to 8191; position 8192 loads
  // the next.
  if (position_ < blockStart_ || position_ >= blockStart_ + blockUsed_) {
    if (block_.size() < kBlock) block_.resize(kBlock);
    seekTo(position_);
    DWORD read = 0;
    if (!ReadFile(file_, block_.data(), DWORD(kBlock * sizeof(CellPoint)), &read, nullptr) ||
        read < sizeof(CellPoint)) {
      fail(PointCloudEngineStatus::NoPoints);
    }
    blockStart_ = position_;
    // Near the end of the file fewer records arrive; the division leaves out a partial one.
    blockUsed_ = read / sizeof(CellPoint);
  }
  point = block_[position_ - blockStart_];
  ++position_;
}

}  // namespace Orvane::PointCloudEngine
