// Progress of an indexing run reported to the host: the overall percentage
// rises in whole steps, each step a release of the host's named semaphore.
#pragma once

#include "pointcloud/scanfuse/engineprogress.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

class IndexProgress : public IPointCloudEngineProgress {
 public:
  // Opens the semaphore; an empty or unknown name leaves no handle, and
  // releases then do nothing.
  explicit IndexProgress(const WCHAR* semaphoreName);
  IndexProgress(const IndexProgress&) = delete;
  IndexProgress& operator=(const IndexProgress&) = delete;
  ~IndexProgress() override;

  void setProgress(double percent) override;
  void setState(int state) override { state_ = state; }
  uint8_t isCancelled() override { return cancelled_; }
  void setRange(double start, double end) override;

 private:
  HANDLE semaphore_ = nullptr;
  int state_ = 0;
  uint8_t cancelled_ = 0;
  double start_ = 0;
  double span_ = 0;
  double last_ = 0;
};

}  // namespace Orvane::PointCloudEngine
