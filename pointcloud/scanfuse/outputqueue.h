// Writes to a file on a thread of its own, one block at a time and in the
// order given, so that the producer's next work goes on while the last block
// is written (the PCG file while cells are ordered, the work file while
// points are binned). A failed write is kept and thrown (status 6 by
// default) by the next call of the producer, which thus sees the failures in
// the order of the work.
#pragma once

#include <cstdint>

#include "pointcloud/scanfuse/status.h"
#include "pointcloud/scanfuse/worker.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

class OutputQueue {
 public:
  explicit OutputQueue(HANDLE output, PointCloudEngineStatus failure = PointCloudEngineStatus::OutputNotWritten);
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Hands over a block, which must stay untouched until the next wait().
  // Waits for the block before it first.
  void write(const void* data, uint64_t bytes);
  // Returns when nothing is being written; throws a failed write's status.
  void wait();

 private:
  HANDLE output_;
  PointCloudEngineStatus failure_;
  bool failed_ = false;
  // Goes first: the block being written is waited for, and a failure then is
  // dropped, as the run already ends with the failure that unwinds it.
  Worker worker_;
};

// Writes `bytes` to the output at its position; `failure` (6 by default) on a
// short or failed write.
void writeAll(HANDLE output, const void* data, uint64_t bytes,
              PointCloudEngineStatus failure = PointCloudEngineStatus::OutputNotWritten);

}  // namespace Orvane::PointCloudEngine
