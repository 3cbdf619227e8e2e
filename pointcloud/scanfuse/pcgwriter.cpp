#include "pointcloud/scanfuse/pcgwriter.h"

#include <algorithm>
#include <climits>

#include "pointcloud/scanfuse/lodgeometry.h"
#include "pointcloud/scanfuse/outputqueue.h"
#include "pointcloud/scanfuse/pcglayout.h"
#include "pointcloud/scanfuse/pointbuf.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/status.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {
namespace {

constexpr uint64_t kCopyBufferLimit = 2000000;
constexpr uint64_t kChunkBytes = uint64_t(1) << 30;

void seekTo(HANDLE file, int64_t position, PointCloudEngineStatus failure) {
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (!SetFilePointerEx(file, distance, nullptr, FILE_BEGIN)) fail(failure);
}

void readSpill(HANDLE spill, CellPoint* points, uint64_t count) {
  auto* to = reinterpret_cast<uint8_t*>(points);
  uint64_t bytes = count * sizeof(CellPoint);
  while (bytes > 0) {
    DWORD chunk = DWORD(std::min(bytes, kChunkBytes));
    DWORD read = 0;
    if (!ReadFile(spill, to, chunk, &read, nullptr) || read != chunk) fail(PointCloudEngineStatus::NoPoints);
    to += chunk;
    bytes -= chunk;
  }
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

  // Two copy buffers when both fit within the limit: one is written while
  // the next cell is ordered in the other.
  const uint64_t copyPoints = std::max<uint64_t>(1, std::min(job.largestCell, kCopyBufferLimit));
  std::vector<CellPoint> copies[2];
  copies[0].resize(copyPoints);
  if (2 * copyPoints <= kCopyBufferLimit) copies[1].resize(copyPoints);
  int current = 0;
  OutputQueue queue(job.output);
  // The next free buffer; a buffer still being written is waited for.
  auto nextBuffer = [&]() -> std::vector<CellPoint>& {
    if (copies[1].empty()) {
      queue.wait();
      return copies[0];
    }
    current ^= 1;
    return copies[current];
  };
  LodOrderer orderer(job.tuning);
  Random15& random = processRandom();
  int64_t position = int64_t(blank.size());
  uint64_t k = 0;
  try {
    for (int64_t x = 0; x < layout.cells[0]; ++x) {
      for (int64_t y = 0; y < layout.cells[1]; ++y) {
        for (int64_t z = 0; z < layout.cells[2]; ++z, ++k) {
          if (job.progress) {
            if (job.progress->isCancelled()) fail(PointCloudEngineStatus::Cancelled);
            double percent = double(k) * 100 / double(n);
            if (percent > 0) job.progress->setProgress(percent);
          }
          header.offsets[k] = position;
          const auto& cell = job.cells[layout.arrayIndex(x, y, z)];
          HANDLE spill = cell.spillFile();
          if (spill == INVALID_HANDLE_VALUE) continue;
          const uint64_t count = cell.count();
          if (count > uint64_t(INT32_MAX)) fail(PointCloudEngineStatus::OutputNotWritten);
          header.counts[k] = int32_t(count);
          const int64_t at[3] = {x, y, z};
          double lower[3];
          for (int axis = 0; axis < 3; ++axis) {
            lower[axis] = cellLowerCorner(at[axis], layout.cellSize, layout.min[axis], layout.centre[axis]);
          }
          seekTo(spill, 0, PointCloudEngineStatus::NoPoints);
          if (count > copyPoints) {
            // Too large for memory: ordered in place inside the spill file.
            LinearPointCellBuf buffer(spill);
            header.densities[k] = orderer.order(lower, layout.cellSize, buffer, count, random);
            seekTo(spill, 0, PointCloudEngineStatus::NoPoints);
          }
          for (uint64_t done = 0; done < count;) {
            uint64_t chunk = std::min<uint64_t>(count - done, copyPoints);
            std::vector<CellPoint>& copy = nextBuffer();
            readSpill(spill, copy.data(), chunk);
            if (chunk == count)
              header.densities[k] = orderer.orderInMemory(lower, layout.cellSize, copy.data(), chunk, random);
            queue.write(copy.data(), chunk * sizeof(CellPoint));
            done += chunk;
          }
          position += int64_t(count * sizeof(CellPoint));
        }
      }
    }
    queue.wait();
  } catch (const IndexFailure&) {
    // A write that failed before this failure comes first.
    queue.wait();
    throw;
  }
  seekTo(job.output, 0, PointCloudEngineStatus::OutputNotWritten);
  const std::vector<uint8_t> filled = encodePcgHeader(header);
  writeAll(job.output, filled.data(), filled.size());
}

}  // namespace Orvane::PointCloudEngine
