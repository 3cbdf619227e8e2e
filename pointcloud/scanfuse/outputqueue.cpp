#include "pointcloud/scanfuse/outputqueue.h"

#include <algorithm>

#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

void writeAll(HANDLE output, const void* data, uint64_t bytes) {
  constexpr uint64_t kChunkBytes = uint64_t(1) << 30;
  const auto* from = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    DWORD chunk = DWORD(std::min(bytes, kChunkBytes));
    DWORD written = 0;
    if (!WriteFile(output, from, chunk, &written, nullptr) || written != chunk) {
      fail(PointCloudEngineStatus::OutputNotWritten);
    }
    from += chunk;
    bytes -= chunk;
  }
}

OutputQueue::OutputQueue(HANDLE output) : output_(output), thread_([this] { run(); }) {}

OutputQueue::~OutputQueue() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OutputQueue::write(const void* data, uint64_t bytes) {
  wait();
  {
    std::lock_guard lock(mutex_);
    data_ = data;
    bytes_ = bytes;
    busy_ = true;
  }
  changed_.notify_all();
}

void OutputQueue::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (failed_) fail(PointCloudEngineStatus::OutputNotWritten);
}

void OutputQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;
    // After a failure the rest is not written: the run ends with it.
    if (!failed_) {
      lock.unlock();
      bool ok = true;
      try {
        writeAll(output_, data_, bytes_);
      } catch (const IndexFailure&) {
        ok = false;
      }
      lock.lock();
      if (!ok) failed_ = true;
    }
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace Orvane::PointCloudEngine
