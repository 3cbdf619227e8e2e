/*
 * Blocks pass from the producer to a writer thread through a deque guarded by one mutex, with one
 * condition variable waking both sides. The worker takes a block, writes it with the lock
 * released, then counts it and notifies. A failed write sets a flag that write() and wait() turn
 * into a failure on the producer's thread.
 */
#include "pointcloud/scanfuse/outputqueue.h"

#include <algorithm>

#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

void writeAll(HANDLE output, const void* data, uint64_t bytes, PointCloudEngineStatus failure) {
  // WriteFile takes a 32-bit length, so larger blocks are split: 2.5 GiB goes out as 1, 1 and 0.5
  // GiB.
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

// The thread is the last member declared, so the mutex, the deque and the flags exist before run()
// uses them.
OutputQueue::OutputQueue(HANDLE output) : output_(output), thread_([this] { run(); }) {}

OutputQueue::~OutputQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OutputQueue::write(const void* data, uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    if (failed_) fail(PointCloudEngineStatus::OutputNotWritten);
    blocks_.push_back(Block{data, bytes});
  }
  changed_.notify_all();
}

uint64_t OutputQueue::written() {
  std::lock_guard lock(mutex_);
  return written_;
}

void OutputQueue::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return blocks_.empty() && !busy_; });
  if (failed_) fail(PointCloudEngineStatus::OutputNotWritten);
}

void OutputQueue::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !blocks_.empty() || stop_; });
    if (stop_) return;
    const Block block = blocks_.front();
    blocks_.pop_front();
    // After a failure the rest is not written: the run ends with it.
    if (!failed_) {
      // The block has already left the deque, so this flag is what keeps wait() from returning
      // while the write is under way.
      busy_ = true;
      lock.unlock();
      bool ok = true;
      // An exception that left the thread function would end the program, so the failure is
      // carried over as a flag.
      try {
        writeAll(output_, block.data, block.bytes);
      } catch (const IndexFailure&) {
        ok = false;
      }
      lock.lock();
      busy_ = false;
      if (!ok) failed_ = true;
    }
    ++written_;
    changed_.notify_all();
  }
}

}  // namespace Orvane::PointCloudEngine
