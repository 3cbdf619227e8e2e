// How the indexer reports progress and asks whether to stop.
#pragma once

#include <cstdint>

namespace Orvane::PointCloudEngine {

class IPointCloudEngineProgress {
 public:
  // Percentage of the current phase.
  virtual void setProgress(double percent) = 0;
  virtual void setState(int state) = 0;
  virtual uint8_t isCancelled() = 0;
  // The phase's share of the whole run, in percent.
  virtual void setRange(double start, double end) = 0;
  virtual ~IPointCloudEngineProgress() = default;
};

}  // namespace Orvane::PointCloudEngine
