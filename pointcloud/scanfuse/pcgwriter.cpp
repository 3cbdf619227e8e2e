#include "pointcloud/scanfuse/pcgwriter.h"

#include <algorithm>
#include <climits>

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

void seekTo(HANDLE file, int64_t position, PointCloudEngineStatus failure) {
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (!SetFilePointerEx(file, distance, nullptr, FILE_BEGIN)) fail(failure);
}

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

  // Up to three copy buffers while they fit within the limit together: the
  // next cell is read into one while the current one is ordered in another
  // and the last one written from the third. With two, one is written while
  // the next cell is ordered in the other.
  const uint64_t copyPoints = std::max<uint64_t>(1, std::min(job.largestCell, kCopyBufferLimit));
  const int buffers = 3 * copyPoints <= kCopyBufferLimit ? 3 : 2 * copyPoints <= kCopyBufferLimit ? 2 : 1;
  std::vector<CellPoint> copies[3];
  for (int b = 0; b < buffers; ++b) copies[b].resize(copyPoints);
  OutputQueue queue(job.output);
  int queued = -1;  // the buffer being written, if any
  // A free buffer other than `busy`; with one buffer, its write is waited for.
  auto freeBuffer = [&](int busy) {
    for (int b = 0; b < buffers; ++b) {
      if (b != busy && b != queued) return b;
    }
    queue.wait();
    queued = -1;
    return 0;
  };
  // The cells with points, in file order.
  struct Filled {
    uint64_t k, index;
    int64_t x, y, z;
  };
  std::vector<Filled> filled;
  for (int64_t x = 0, k = 0; x < layout.cells[0]; ++x) {
    for (int64_t y = 0; y < layout.cells[1]; ++y) {
      for (int64_t z = 0; z < layout.cells[2]; ++z, ++k) {
        const uint64_t index = layout.arrayIndex(x, y, z);
        if (job.cells.count(index) > 0) filled.push_back(Filled{uint64_t(k), index, x, y, z});
      }
    }
  }
  LodOrderer orderer(job.tuning);
  Random15& random = processRandom();
  BinningPool& pool = job.cells;
  const bool readAhead = buffers == 3;
  // Reading ahead: the cell `pending` of `filled` is being read into buffer `pendingBuffer`.
  size_t pending = SIZE_MAX;
  int pendingBuffer = -1;
  Worker reader;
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
      const int64_t at[3] = {cell.x, cell.y, cell.z};
      double lower[3];
      for (int axis = 0; axis < 3; ++axis) {
        lower[axis] = cellLowerCorner(at[axis], layout.cellSize, layout.min[axis], layout.centre[axis]);
      }
      if (count <= copyPoints) {
        int current;
        if (pending == f) {
          reader.wait();
          current = pendingBuffer;
          pending = SIZE_MAX;
        } else {
          current = freeBuffer(-1);
          pool.gather(cell.index, copies[current].data());
        }
        // The next cell with points is read while this one is ordered.
        if (readAhead && f + 1 < filled.size() && pool.count(filled[f + 1].index) <= copyPoints) {
          pending = f + 1;
          pendingBuffer = freeBuffer(current);
          CellPoint* to = copies[pendingBuffer].data();
          const uint64_t next = filled[f + 1].index;
          reader.post([&pool, next, to] { pool.gather(next, to); });
        }
        header.densities[k] = orderer.orderInMemory(lower, layout.cellSize, copies[current].data(), count, random);
        queue.write(copies[current].data(), count * sizeof(CellPoint));
        queued = current;
      } else {
        // Too large for memory: ordered in one run of the work file, then
        // copied out in pieces.
        const uint64_t first = pool.copyToRun(cell.index);
        LinearPointCellBuf buffer(pool.workFile(), first);
        header.densities[k] = orderer.order(lower, layout.cellSize, buffer, count, random);
        for (uint64_t done = 0; done < count;) {
          const uint64_t chunk = std::min<uint64_t>(count - done, copyPoints);
          const int current = freeBuffer(-1);
          pool.readRecords(first + done, copies[current].data(), chunk);
          queue.write(copies[current].data(), chunk * sizeof(CellPoint));
          queued = current;
          done += chunk;
        }
      }
      position += int64_t(count * sizeof(CellPoint));
      ++f;
    }
    queue.wait();
  } catch (...) {
    // A write that failed before this failure comes first; the read under
    // way ends before its buffer goes.
    try {
      reader.wait();
    } catch (...) {
    }
    queue.wait();
    throw;
  }
  seekTo(job.output, 0, PointCloudEngineStatus::OutputNotWritten);
  const std::vector<uint8_t> complete = encodePcgHeader(header);
  writeAll(job.output, complete.data(), complete.size());
}

}  // namespace Orvane::PointCloudEngine
