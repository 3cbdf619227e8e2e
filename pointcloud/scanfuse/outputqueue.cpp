#include "pointcloud/scanfuse/outputqueue.h"

#include <algorithm>

#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

void writeAll(HANDLE output, const void* data, uint64_t bytes, PointCloudEngineStatus failure) {
  constexpr uint64_t kChunkBytes = uint64_t(1) << 30;
  const auto* from = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    DWORD chunk = DWORD(std::min(bytes, kChunkBytes));
    DWORD written = 0;
    if (!WriteFile(output, from, chunk, &written, nullptr) || written != chunk) {
      fail(failure);
    }
    from += chunk;
    bytes -= chunk;
  }
}

OutputQueue::OutputQueue(HANDLE output, PointCloudEngineStatus failure) : output_(output), failure_(failure) {}

void OutputQueue::write(const void* data, uint64_t bytes) {
  wait();
  worker_.post([this, data, bytes] { writeAll(output_, data, bytes, failure_); });
}

void OutputQueue::wait() {
  try {
    worker_.wait();
  } catch (const IndexFailure&) {
    failed_ = true;  // after a failure the rest is not written: the run ends with it
  }
  if (failed_) fail(failure_);
}

}  // namespace Orvane::PointCloudEngine
