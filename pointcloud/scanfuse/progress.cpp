#include "pointcloud/scanfuse/progress.h"

#include "win/fileapi.h"
#include "win/synchapi.h"

namespace Orvane::PointCloudEngine {

IndexProgress::IndexProgress(const WCHAR* semaphoreName) {
  if (semaphoreName && semaphoreName[0]) semaphore_ = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, semaphoreName);
}

IndexProgress::~IndexProgress() {
  if (semaphore_) CloseHandle(semaphore_);
}

void IndexProgress::setRange(double start, double end) {
  start_ = start;
  span_ = end - start;
}

// Releases the whole steps the overall percentage rose by; the fraction is
// not carried over.
void IndexProgress::setProgress(double percent) {
  double overall = percent / 100 * span_ + start_;
  if (overall - last_ > 1.0) {
    ReleaseSemaphore(semaphore_, static_cast<LONG>(overall - last_), nullptr);
    last_ = overall;
  }
}

}  // namespace Orvane::PointCloudEngine
