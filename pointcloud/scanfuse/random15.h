// The C runtime's pseudo-random generator as the indexer uses it: 15-bit
// values (0 to 32767) from a seedable linear congruential generator, one
// process-wide state as rand() has.
#pragma once

#include <cstdint>

namespace Orvane::PointCloudEngine {

class Random15 {
 public:
  static constexpr int kMax = 32767;
  explicit Random15(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t seed) { state_ = seed; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }
  // Moves on as `count` calls of next() would, in steps of powers of two.
  void discard(uint64_t count);
  // A value in 0 .. bound - 1 for any bound > 0, built from as many 15-bit
  // values as the bound needs.
  uint64_t below(uint64_t bound) {
    // One 15-bit value serves a bound up to 2^15; a bound of 1 needs none.
    if (bound > 1 && bound <= (uint64_t{1} << 15)) return uint32_t(next()) % uint32_t(bound);
    return belowWide(bound);
  }

 private:
  uint64_t belowWide(uint64_t bound);

  uint32_t state_;
};

// The generator that srand() seeds and rand() draws from.
Random15& processRandom();

}  // namespace Orvane::PointCloudEngine
