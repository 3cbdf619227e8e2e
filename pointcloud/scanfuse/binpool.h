// Binning memory: one pool of a fixed number of points for the whole grid.
// Points wait in it in arrival order; a full pool is handed to a thread that
// groups it by cell (each cell's points keeping their order) and writes it
// to one work file as one block, while binning fills the pool's other half. A cell's spilled points are the blocks it
// got, listed in the order they were written. The points still waiting when
// binning ends stay in memory, grouped by cell: a run that fits the pool
// never makes the work file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "pointcloud/scanfuse/cellpoint.h"
#include "pointcloud/scanfuse/worker.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

// Points of each half of the pool: 393,216 (27 MB for both halves with
// their cells and the grouped copy).
constexpr size_t kBinningPoolPoints = 393216;
// The pool of the runs that start from now on; 0 restores the default. For tests.
void setBinningPoolPoints(size_t points);
size_t binningPoolPoints();

class BinningPool {
 public:
  explicit BinningPool(uint64_t cellCount);
  BinningPool(const BinningPool&) = delete;
  BinningPool& operator=(const BinningPool&) = delete;
  ~BinningPool();

  void add(const CellPoint& point, uint32_t cell) {
    if (waiting_ == poolPoints_) spill();
    arrivals_[0][waiting_] = point;
    arrivalCells_[0][waiting_++] = cell;
    ++counts_[cell];
  }
  // Throws the status of a failed spill write (7), if any.
  void checkWrites();
  // Binning is over: the waiting points are grouped in memory and the block
  // lists are put in cell order. Throws a failed spill write's status.
  void finish();

  uint64_t count(uint64_t cell) const { return counts_[cell]; }
  uint64_t largest() const;
  // Copies the cell's points in arrival order to `to` (count(cell) records).
  // Status 5 for a failed or short read of the work file.
  void gather(uint64_t cell, CellPoint* to) const;
  // Copies the cell's points in arrival order into one run at the end of the
  // work file; returns its first record. Status 7 when it cannot be made or
  // written, 5 when a block cannot be read.
  uint64_t copyToRun(uint64_t cell);
  // Reads `count` records from record `first` of the work file; status 5 on failure.
  void readRecords(uint64_t first, CellPoint* to, uint64_t count) const;
  HANDLE workFile() const { return file_; }

 private:
  // A block of the work file, in its cell's list: 12 bytes.
  struct Block {
    uint32_t firstLow;   // its first record in the work file, low 32 bits
    uint32_t highCount;  // bits 0-7: the record's high bits; 8-31: the block's points
    uint32_t next;       // the cell's next block, kNoBlock at its last
    uint64_t first() const { return uint64_t(highCount & 0xff) << 32 | firstLow; }
    uint32_t count() const { return highCount >> 8; }
  };
  static constexpr uint32_t kNoBlock = UINT32_MAX;
  static constexpr size_t kMaxBlockPoints = (size_t(1) << 24) - 1;
  void spill();
  // Groups `count` points of arrival half `half` by cell into grouped_, as a
  // block of the work file from record `first` on, or (resident) as the
  // points kept in memory.
  void group(int half, size_t count, uint64_t first, bool resident);
  void openFile();

  size_t poolPoints_;
  std::vector<uint64_t> counts_;
  std::vector<uint32_t> perCell_;  // points of each cell in the half being grouped
  std::vector<uint32_t> touched_;  // cells with points in it
  // The half being filled (0) and the one being grouped and written (1).
  std::unique_ptr<CellPoint[]> arrivals_[2];
  std::unique_ptr<uint32_t[]> arrivalCells_[2];
  std::unique_ptr<CellPoint[]> grouped_;  // the block being written, then the resident points
  size_t waiting_ = 0;
  std::deque<Block> blocks_;             // in writing order
  std::vector<uint32_t> firstBlock_;     // cell -> its first block, kNoBlock for none
  std::vector<uint32_t> lastBlock_;      // cell -> its last block
  std::vector<uint32_t> residentStart_;  // cell -> its first resident point in grouped_
  std::vector<uint32_t> residentCount_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  uint64_t records_ = 0;  // records in the work file
  std::unique_ptr<Worker> writer_;
};

}  // namespace Orvane::PointCloudEngine
