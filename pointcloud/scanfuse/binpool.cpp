/*
 * Sorts points by grid cell in bounded memory, overflowing to a work file. While add fills half 0,
 * the writer thread works on half 1, grouped_, perCell_, touched_ and the block lists, so spill
 * waits for it before handing over the next half. finish must follow the last add: it ends that
 * thread and groups the leftover points in memory. After that, gather and copyToRun rebuild a cell
 * from its block list and then its resident points, which arrived last.
 */
#include "pointcloud/scanfuse/binpool.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "pointcloud/scanfuse/outputqueue.h"
#include "pointcloud/scanfuse/status.h"
#include "pointcloud/scanfuse/tempfile.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {
namespace {

std::atomic<size_t> gPoolPoints{kBinningPoolPoints};

// Records move through ReadFile and WriteFile in pieces of at most this many.
constexpr uint64_t kPieceRecords = (uint64_t(1) << 30) / sizeof(CellPoint);

// Byte offset 0x100000010 splits into Offset 0x10 and OffsetHigh 1.
OVERLAPPED at(uint64_t record) {
  OVERLAPPED position{};
  const uint64_t offset = record * sizeof(CellPoint);
  position.Offset = DWORD(offset & 0xffffffffu);
  position.OffsetHigh = DWORD(offset >> 32);
  return position;
}

}  // namespace

void setBinningPoolPoints(size_t points) { gPoolPoints = points == 0 ? kBinningPoolPoints : points; }
size_t binningPoolPoints() { return gPoolPoints; }

// The size is capped because a block keeps its count in 24 bits and one cell may fill a whole
// half. Half 1 stays null until the first spill.
BinningPool::BinningPool(uint64_t cellCount)
    : poolPoints_(std::min(binningPoolPoints(), kMaxBlockPoints)),
      counts_(cellCount, 0),
      perCell_(cellCount, 0),
      arrivals_{std::unique_ptr<CellPoint[]>(new CellPoint[poolPoints_]), nullptr},
      arrivalCells_{std::unique_ptr<uint32_t[]>(new uint32_t[poolPoints_]), nullptr},
      grouped_(new CellPoint[poolPoints_]),
      firstBlock_(cellCount, kNoBlock),
      lastBlock_(cellCount, kNoBlock) {}

BinningPool::~BinningPool() {
  writer_.reset();  // waits for the block being written
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void BinningPool::openFile() {
  if (file_ != INVALID_HANDLE_VALUE) return;
  file_ = createWorkFile(u"SFB");
  if (file_ == INVALID_HANDLE_VALUE) fail(PointCloudEngineStatus::SpillFileFailed);
}

// A stable counting sort. perCell_ holds first each cell's count, then its write cursor, and is
// zero again on return. Arrivals for cells 5, 2, 5 give counts 2 and 1 and starts 0 and 2, so the
// points land at 0, 2, 1.
void BinningPool::group(int half, size_t count, uint64_t first, bool resident) {
  const uint32_t* cells = arrivalCells_[half].get();
  const CellPoint* points = arrivals_[half].get();
  for (size_t i = 0; i < count; ++i) {
    if (perCell_[cells[i]]++ == 0) touched_.push_back(cells[i]);
  }
  // Each cell's run in grouped_; the cells' order there does not matter.
  uint32_t next = 0;
  for (uint32_t cell : touched_) {
    const uint32_t n = perCell_[cell];
    if (resident) {
      residentStart_[cell] = next;
      residentCount_[cell] = n;
    } else {
      const uint64_t at = first + next;
      // Records and blocks past what a block can name are refused as too big for memory.
      if (blocks_.size() >= kNoBlock || at >> 40 != 0) fail(PointCloudEngineStatus::OutOfMemory);
      const uint32_t block = uint32_t(blocks_.size());
      // For at 0x100000005 and n 3, firstLow is 5 and highCount 0x301.
      blocks_.push_back(Block{uint32_t(at), uint32_t(at >> 32) | n << 8, kNoBlock});
      if (firstBlock_[cell] == kNoBlock) {
        firstBlock_[cell] = block;
      } else {
        // Linking at the tail keeps the list in arrival order, which gather relies on.
        blocks_[lastBlock_[cell]].next = block;
      }
      lastBlock_[cell] = block;
    }
    perCell_[cell] = next;
    next += n;
  }
  for (size_t i = 0; i < count; ++i) grouped_[perCell_[cells[i]]++] = points[i];
  // Clearing just the touched cells ties the cost to the points grouped, not to the size of the
  // grid.
  for (uint32_t cell : touched_) perCell_[cell] = 0;
  touched_.clear();
}

void BinningPool::spill() {
  openFile();
  if (!writer_) {
    writer_ = std::make_unique<Worker>();
    arrivals_[1].reset(new CellPoint[poolPoints_]);
    arrivalCells_[1].reset(new uint32_t[poolPoints_]);
  }
  writer_->wait();  // the other half and grouped_ are free again
  std::swap(arrivals_[0], arrivals_[1]);
  std::swap(arrivalCells_[0], arrivalCells_[1]);
  // Captured by value below, since waiting_ and records_ move on while the task may still be
  // running.
  const size_t count = waiting_;
  const uint64_t first = records_;
  writer_->post([this, count, first] {
    group(1, count, first, false);
    writeAll(file_, grouped_.get(), uint64_t(count) * sizeof(CellPoint), PointCloudEngineStatus::SpillFileFailed);
  });
  records_ += count;
  waiting_ = 0;
}

void BinningPool::checkWrites() {
  if (writer_) writer_->wait();
}

void BinningPool::finish() {
  // Waiting first surfaces a failed write and frees the grouping state that group needs below.
  checkWrites();
  writer_.reset();
  const uint64_t cells = counts_.size();
  residentStart_.assign(cells, 0);
  residentCount_.assign(cells, 0);
  group(0, waiting_, 0, true);
  waiting_ = 0;
  for (int half = 0; half < 2; ++half) {
    arrivals_[half].reset();
    arrivalCells_[half].reset();
  }
  perCell_ = std::vector<uint32_t>();
  touched_ = std::vector<uint32_t>();
  lastBlock_ = std::vector<uint32_t>();
}

uint64_t BinningPool::largest() const {
  uint64_t most = 0;
  for (uint64_t n : counts_) most = std::max(most, n);
  return most;
}

void BinningPool::readRecords(uint64_t first, CellPoint* to, uint64_t count) const {
  while (count > 0) {
    // ReadFile takes a 32-bit byte count, hence the pieces. A count of 0 skips the loop and needs
    // no file.
    const uint64_t piece = std::min(count, kPieceRecords);
    OVERLAPPED position = at(first);
    const DWORD bytes = DWORD(piece * sizeof(CellPoint));
    DWORD read = 0;
    if (file_ == INVALID_HANDLE_VALUE || !ReadFile(file_, to, bytes, &read, &position) || read != bytes) {
      fail(PointCloudEngineStatus::NoPoints);
    }
    first += piece;
    to += piece;
    count -= piece;
  }
}

// A cell with blocks of 4 and 3 points and 2 resident ones fills to[0..3], to[4..6] and to[7..8].
void BinningPool::gather(uint64_t cell, CellPoint* to) const {
  for (uint32_t b = firstBlock_[cell]; b != kNoBlock; b = blocks_[b].next) {
    readRecords(blocks_[b].first(), to, blocks_[b].count());
    to += blocks_[b].count();
  }
  std::memcpy(static_cast<void*>(to), grouped_.get() + residentStart_[cell],
              size_t(residentCount_[cell]) * sizeof(CellPoint));
}

uint64_t BinningPool::copyToRun(uint64_t cell) {
  openFile();
  // With records_ at 100, a cell of 9 points returns 100 and leaves records_ at 109.
  const uint64_t start = records_;
  auto append = [&](const CellPoint* points, uint64_t count) {
    while (count > 0) {
      const uint64_t piece = std::min(count, kPieceRecords);
      OVERLAPPED position = at(records_);
      const DWORD bytes = DWORD(piece * sizeof(CellPoint));
      DWORD written = 0;
      if (!WriteFile(file_, points, bytes, &written, &position) || written != bytes) {
        fail(PointCloudEngineStatus::SpillFileFailed);
      }
      records_ += piece;
      points += piece;
      count -= piece;
    }
  };
  // Blocks are copied one at a time, so the buffer needs room for at most poolPoints_ records.
  std::vector<CellPoint> block;
  for (uint32_t b = firstBlock_[cell]; b != kNoBlock; b = blocks_[b].next) {
    block.resize(blocks_[b].count());
    readRecords(blocks_[b].first(), block.data(), block.size());
    append(block.data(), block.size());
  }
  block = std::vector<CellPoint>();
  append(grouped_.get() + residentStart_[cell], residentCount_[cell]);
  return start;
}

}  // namespace Orvane::PointCloudEngine
