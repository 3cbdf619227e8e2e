// Binning memory: one pool of a fixed number of points for the whole grid.
// Points wait in it in arrival order; a full pool is grouped by cell (each
// cell's points keeping their order) and written to one work file as one
// block, while binning goes on. A cell's spilled points are the blocks it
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
#include "pointcloud/scanfuse/outputqueue.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

// Points of the pool: 524,288 (23 MB with their cells and the grouped copy).
constexpr size_t kBinningPoolPoints = 524288;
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
    arrivals_[waiting_] = point;
    arrivalCells_[waiting_++] = cell;
    if (perCell_[cell]++ == 0) touched_.push_back(cell);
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
  // Groups the waiting points by cell into grouped_; returns each touched
  // cell's first place in it through perCell_ (counts zeroed after).
  void group(std::vector<uint32_t>* residentStart);
  void openFile();

  size_t poolPoints_;
  std::vector<uint64_t> counts_;
  std::vector<uint32_t> perCell_;  // points of each cell waiting, while binning
  std::vector<uint32_t> touched_;  // cells with waiting points
  std::unique_ptr<CellPoint[]> arrivals_;
  std::unique_ptr<uint32_t[]> arrivalCells_;
  std::unique_ptr<CellPoint[]> grouped_;  // the block being written, then the resident points
  size_t waiting_ = 0;
  std::deque<Block> blocks_;             // in writing order
  std::vector<uint32_t> firstBlock_;     // cell -> its first block, kNoBlock for none
  std::vector<uint32_t> lastBlock_;      // cell -> its last block
  std::vector<uint32_t> residentStart_;  // cell -> its first resident point in grouped_
  std::vector<uint32_t> residentCount_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  uint64_t records_ = 0;  // records in the work file
  std::unique_ptr<OutputQueue> writer_;
};

}  // namespace Orvane::PointCloudEngine
