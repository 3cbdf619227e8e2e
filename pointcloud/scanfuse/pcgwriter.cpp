#include "pointcloud/scanfuse/pcgwriter.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "pointcloud/scanfuse/lodgeometry.h"
#include "pointcloud/scanfuse/outputqueue.h"
#include "pointcloud/scanfuse/pcglayout.h"
#include "pointcloud/scanfuse/pointbuf.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/status.h"
#include "pointcloud/scanfuse/worker.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {
namespace {

constexpr uint64_t kCopyBufferLimit = 2000000;
// Points and cells being read, ordered and written at one time: as many
// cells as memory for this many points of the largest cell allows (two while
// two fit within the copy buffer), at most kCellsInFlight.
constexpr uint64_t kPointsInFlight = 262144;
constexpr size_t kCellsInFlight = 32;

void seekTo(HANDLE file, int64_t position, PointCloudEngineStatus failure) {
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (!SetFilePointerEx(file, distance, nullptr, FILE_BEGIN)) fail(failure);
}

struct Filled {
  uint64_t k, index;
  int64_t x, y, z;
};

// A cell ordered in memory on the task threads: its points are read and
// prepared, then (once the draws of the cells before it are made) moved in
// order.
struct CellTask {
  const Filled* cell;
  uint64_t count;
  std::vector<CellPoint> points;
  MemoryCellOrder plan;
  Random15 start;  // the generator at the cell's first draw
  bool prepared = false, moved = false;
  std::exception_ptr failure;
};

// The cells in memory from the oldest not yet written: reading and
// preparing ahead, the draws in file order on the calling thread, the moves
// on the task threads.
class CellPipeline {
 public:
  CellPipeline(const PcgJob& job, const std::vector<Filled>& filled, uint64_t copyPoints, OutputQueue& output)
      : job_(job),
        output_(output),
        filled_(filled),
        copyPoints_(copyPoints),
        cells_(std::clamp<uint64_t>(kPointsInFlight / copyPoints, 2 * copyPoints <= kCopyBufferLimit ? 2 : 1,
                                    kCellsInFlight)),
        tasks_(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) {}

  // The ordered points of the next cell in memory; throws the failure of its reading.
  CellTask& ordered(Random15& random) {
    for (;;) {
      // A task that ends after this count is taken wakes the wait below,
      // even if it ended before the wait began.
      const uint64_t seen = events();
      advance(random);
      std::unique_lock lock(mutex_);
      CellTask& front = *window_.front();
      if (front.failure) std::rethrow_exception(front.failure);
      if (front.moved) return front;
      changed_.wait(lock, [&] { return events_ != seen; });
    }
  }
  // The front cell is handed to the output as its next block; the memory
  // of the cells whose blocks are written is reused.
  void handedOut() {
    std::lock_guard lock(mutex_);
    writing_.emplace_back(handed_++, std::move(window_.front()));
    window_.pop_front();
    reuseWritten(output_.written());
  }
  // A block not of a cell in flight was handed to the output.
  void handedOutElsewhere() {
    std::lock_guard lock(mutex_);
    ++handed_;
  }
  // Cell f was ordered in the work file; reading ahead goes on after it.
  void skip(size_t f) { next_ = std::max(next_, f + 1), sequenced_ = std::max(sequenced_, f + 1); }

 private:
  // Called with the lock held.
  void reuseWritten(uint64_t written) {
    while (!writing_.empty() && writing_.front().first < written) {
      spare_.push_back(std::move(writing_.front().second));
      writing_.pop_front();
    }
  }
  uint64_t events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void advance(Random15& random) {
    // Reading ahead up to a cell too large for memory.
    while (next_ < filled_.size()) {
      const uint64_t count = job_.cells.count(filled_[next_].index);
      if (count > copyPoints_) break;
      {
        std::lock_guard lock(mutex_);
        // Each cell has memory for the largest cell, taken once on this
        // thread and reused: the task threads keep no freed memory of their own.
        if (spare_.empty() && made_ == cells_) {
          if (!window_.empty()) break;
          // Every cell is being written: the writes are waited for.
          output_.wait();
          reuseWritten(output_.written());
        }
        if (spare_.empty()) {
          ++made_;
          auto task = std::make_unique<CellTask>();
          task->points.reserve(copyPoints_);
          task->plan.reserve(copyPoints_);
          window_.push_back(std::move(task));
        } else {
          window_.push_back(std::move(spare_.back()));
          spare_.pop_back();
        }
      }
      CellTask* task = window_.back().get();
      task->cell = &filled_[next_++];
      task->count = count;
      task->prepared = task->moved = false;
      task->failure = nullptr;
      task->points.resize(count);
      tasks_.post([this, task] { prepare(*task); });
    }
    // The draws of the prepared cells, in file order.
    for (CellTask* task; (task = nextToSequence()) != nullptr; ++sequenced_) {
      task->start = random;
      task->plan.skipDraws(random);
      tasks_.post([this, task] { move(*task); });
    }
  }
  CellTask* nextToSequence() {
    std::lock_guard lock(mutex_);
    if (window_.empty()) return nullptr;
    // The window holds consecutive cells of filled_.
    const size_t at = sequenced_ - size_t(window_.front()->cell - filled_.data());
    if (at >= window_.size()) return nullptr;
    CellTask* task = window_[at].get();
    return task->prepared && !task->failure ? task : nullptr;
  }
  void prepare(CellTask& task) {
    try {
      job_.cells.gather(task.cell->index, task.points.data());
      const GridLayout& layout = job_.layout;
      const int64_t at[3] = {task.cell->x, task.cell->y, task.cell->z};
      double lower[3];
      for (int axis = 0; axis < 3; ++axis) {
        lower[axis] = cellLowerCorner(at[axis], layout.cellSize, layout.min[axis], layout.centre[axis]);
      }
      task.plan.prepare(job_.tuning, lower, layout.cellSize, task.points.data(), task.count);
    } catch (...) {
      task.failure = std::current_exception();
    }
    finished([&] { task.prepared = true; });
  }
  void move(CellTask& task) {
    try {
      task.plan.move(task.start, task.points.data());
    } catch (...) {
      task.failure = std::current_exception();
    }
    finished([&] { task.moved = true; });
  }
  template <class Mark>
  void finished(Mark mark) {
    {
      std::lock_guard lock(mutex_);
      mark();
      ++events_;
    }
    changed_.notify_all();
  }

  const PcgJob& job_;
  OutputQueue& output_;
  const std::vector<Filled>& filled_;
  const uint64_t copyPoints_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t events_ = 0;
  std::deque<std::unique_ptr<CellTask>> window_;
  std::deque<std::pair<uint64_t, std::unique_ptr<CellTask>>> writing_;  // by block number
  std::vector<std::unique_ptr<CellTask>> spare_;
  uint64_t handed_ = 0;   // blocks handed to the output
  const uint64_t cells_;  // cells in flight at most
  uint64_t made_ = 0;
  size_t next_ = 0;       // the next cell of filled_ to read
  size_t sequenced_ = 0;  // the next cell of filled_ to make the draws of
  TaskPool tasks_;        // last: its tasks end before the cells go
};

}  // namespace

void writePcgFile(const PcgJob& job) {
  const GridLayout& layout = job.layout;
  const uint64_t n = layout.cellCount();
  PcgHeader header;
  header.fileId = job.fileId;
  for (int axis = 0; axis < 3; ++axis) {
    header.min[axis] = layout.min[axis];
    header.max[axis] = layout.max[axis];
    header.centre[axis] = layout.centre[axis];
    header.cells[axis] = int32_t(layout.cells[axis]);
  }
  header.cellSize = layout.cellSize;
  header.counts.assign(n, 0);
  header.offsets.assign(n, 0);
  header.densities.assign(n, 0);
  header.unitFactor = job.unitFactor;
  header.attributeMask = job.attributeMask;

  seekTo(job.output, 0, PointCloudEngineStatus::OutputNotWritten);
  const std::vector<uint8_t> blank = encodePcgHeader(header);
  writeAll(job.output, blank.data(), blank.size());

  const uint64_t copyPoints = std::max<uint64_t>(1, std::min(job.largestCell, kCopyBufferLimit));
  // The cells with points, in file order.
  std::vector<Filled> filled;
  for (int64_t x = 0, k = 0; x < layout.cells[0]; ++x) {
    for (int64_t y = 0; y < layout.cells[1]; ++y) {
      for (int64_t z = 0; z < layout.cells[2]; ++z, ++k) {
        const uint64_t index = layout.arrayIndex(x, y, z);
        if (job.cells.count(index) > 0) filled.push_back(Filled{uint64_t(k), index, x, y, z});
      }
    }
  }
  Random15& random = processRandom();
  BinningPool& pool = job.cells;
  OutputQueue queue(job.output);
  std::vector<CellPoint> copy;  // pieces of a cell ordered in the work file
  LodOrderer orderer(job.tuning);
  CellPipeline pipeline(job, filled, copyPoints, queue);
  int64_t position = int64_t(blank.size());
  size_t f = 0;
  try {
    for (uint64_t k = 0; k < n; ++k) {
      if (job.progress) {
        if (job.progress->isCancelled()) fail(PointCloudEngineStatus::Cancelled);
        double percent = double(k) * 100 / double(n);
        if (percent > 0) job.progress->setProgress(percent);
      }
      header.offsets[k] = position;
      if (f == filled.size() || filled[f].k != k) continue;
      const Filled& cell = filled[f];
      const uint64_t count = pool.count(cell.index);
      if (count > uint64_t(INT32_MAX)) fail(PointCloudEngineStatus::OutputNotWritten);
      header.counts[k] = int32_t(count);
      if (count <= copyPoints) {
        CellTask& task = pipeline.ordered(random);
        header.densities[k] = task.plan.density();
        queue.write(task.points.data(), count * sizeof(CellPoint));
        pipeline.handedOut();
      } else {
        // Too large for memory: ordered in one run of the work file, then
        // copied out in pieces. Nothing is read ahead meanwhile.
        const int64_t at[3] = {cell.x, cell.y, cell.z};
        double lower[3];
        for (int axis = 0; axis < 3; ++axis) {
          lower[axis] = cellLowerCorner(at[axis], layout.cellSize, layout.min[axis], layout.centre[axis]);
        }
        const uint64_t first = pool.copyToRun(cell.index);
        LinearPointCellBuf buffer(pool.workFile(), first);
        header.densities[k] = orderer.order(lower, layout.cellSize, buffer, count, random);
        copy.resize(copyPoints);
        for (uint64_t done = 0; done < count;) {
          const uint64_t chunk = std::min<uint64_t>(count - done, copyPoints);
          queue.wait();
          pool.readRecords(first + done, copy.data(), chunk);
          queue.write(copy.data(), chunk * sizeof(CellPoint));
          pipeline.handedOutElsewhere();
          done += chunk;
        }
        pipeline.skip(f);
      }
      position += int64_t(count * sizeof(CellPoint));
      ++f;
    }
    queue.wait();
  } catch (...) {
    // A write that failed before this failure comes first.
    queue.wait();
    throw;
  }
  seekTo(job.output, 0, PointCloudEngineStatus::OutputNotWritten);
  const std::vector<uint8_t> complete = encodePcgHeader(header);
  writeAll(job.output, complete.data(), complete.size());
}

}  // namespace Orvane::PointCloudEngine
