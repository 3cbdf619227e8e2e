#include "pointcloud/scanfuse/random15.h"

namespace Orvane::PointCloudEngine {

uint64_t Random15::belowWide(uint64_t bound) {
  uint64_t value = 0;
  uint64_t range = 1;
  while (range < bound) {
    value = (value << 15) | static_cast<uint64_t>(next());
    range <<= 15;
    if (range >= (uint64_t{1} << 60)) break;
  }
  return value % bound;
}

Random15& processRandom() {
  static Random15 generator;
  return generator;
}

}  // namespace Orvane::PointCloudEngine
