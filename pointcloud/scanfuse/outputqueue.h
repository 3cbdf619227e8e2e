// Writes to the PCG file on a thread of its own, one block at a time and in
// the order given, so that ordering the next cell goes on while the last one
// is written. A failed write is kept and thrown (status 6) by the next call
// of the producer, which thus sees the failures in the order of the work.
#pragma once

#include <condition_variable>
#include <cstdint>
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
  // Waits for the block being written; a failure then is dropped, as the run
  // already ends with the failure that unwinds it.
  ~OutputQueue();

  // Hands over a block, which must stay untouched until the next wait().
  // Waits for the block before it first.
  void write(const void* data, uint64_t bytes);
  // Returns when nothing is being written; throws a failed write's status.
  void wait();

 private:
  void run();

  HANDLE output_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const void* data_ = nullptr;
  uint64_t bytes_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  bool failed_ = false;
  std::thread thread_;
};

// Writes `bytes` to the output at its position; status 6 on a short or failed write.
void writeAll(HANDLE output, const void* data, uint64_t bytes);

}  // namespace Orvane::PointCloudEngine
