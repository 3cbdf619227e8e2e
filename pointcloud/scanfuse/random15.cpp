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

void Random15::discard(uint64_t count) {
  // The step x -> a x + c applied 2^i times is x -> a_i x + c_i, with
  // a_{i+1} = a_i^2 and c_{i+1} = (a_i + 1) c_i.
  uint32_t a = 214013u, c = 2531011u, totalA = 1, totalC = 0;
  for (; count > 0; count >>= 1) {
    if (count & 1) {
      totalA *= a;
      totalC = totalC * a + c;
    }
    c *= a + 1;
    a *= a;
  }
  state_ = state_ * totalA + totalC;
}

Random15& processRandom() {
  static Random15 generator;
  return generator;
}

}  // namespace Orvane::PointCloudEngine
