// Writes to the PCG file on a thread of its own, block after block in the
// order given, so that ordering the next cells goes on while the last ones
// are written. A failed write is kept and thrown (status 6) by the next call
// of the producer, which thus sees the failures in the order of the work;
// the blocks after it are not written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "pointcloud/scanfuse/status.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

class OutputQueue {
 public:
  explicit OutputQueue(HANDLE output);
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;
  // The block being written is waited for, the rest dropped; a failure then
  // is dropped too, as the run already ends with the failure that unwinds it.
  ~OutputQueue();

  // Hands over a block, which must stay untouched until written() counts it.
  void write(const void* data, uint64_t bytes);
  // Blocks handed over and done with (written, or dropped after a failure).
  uint64_t written();
  // Returns when every block is done with; throws a failed write's status.
  void wait();

 private:
  struct Block {
    const void* data;
    uint64_t bytes;
  };
  void run();

  HANDLE output_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;
  uint64_t written_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  bool failed_ = false;
  std::thread thread_;
};

// Writes `bytes` to the output at its position; `failure` (6 by default) on a
// short or failed write.
void writeAll(HANDLE output, const void* data, uint64_t bytes,
              PointCloudEngineStatus failure = PointCloudEngineStatus::OutputNotWritten);

}  // namespace Orvane::PointCloudEngine
