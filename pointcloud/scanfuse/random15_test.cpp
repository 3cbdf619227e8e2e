#include "pointcloud/scanfuse/random15.h"

#include <gtest/gtest.h>

namespace {

using Orvane::PointCloudEngine::Random15;

// Values below a bound as the generator defines them: as many 15-bit values
// as the bound needs, the last ones lowest, and the remainder of the bound.
uint64_t literalBelow(Random15& random, uint64_t bound) {
  uint64_t value = 0, range = 1;
  while (range < bound) {
    value = (value << 15) | uint64_t(random.next());
    range <<= 15;
    if (range >= (uint64_t{1} << 60)) break;
  }
  return value % bound;
}

TEST(Random15, ValuesBelowABoundTakeTheDrawsTheBoundNeeds) {
  Random15 fast(99), literal(99);
  for (uint64_t bound : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{255}, uint64_t{32767}, uint64_t{32768},
                         uint64_t{32769}, uint64_t{1} << 30, (uint64_t{1} << 30) + 7, uint64_t{1} << 62}) {
    for (int n = 0; n < 50; ++n) EXPECT_EQ(fast.below(bound), literalBelow(literal, bound)) << bound;
  }
  for (uint64_t bound = 1; bound < 70000; bound += 37) EXPECT_EQ(fast.below(bound), literalBelow(literal, bound));
  EXPECT_EQ(fast.next(), literal.next());
}

TEST(Random15, DiscardingMovesOnAsThatManyDraws) {
  for (uint64_t count : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{7}, uint64_t{32768}, uint64_t{1000003}}) {
    Random15 skipped(1234), drawn(1234);
    skipped.discard(count);
    for (uint64_t i = 0; i < count; ++i) drawn.next();
    EXPECT_EQ(skipped.next(), drawn.next()) << count;
  }
}

}  // namespace
