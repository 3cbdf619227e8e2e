// The box trees against a plain scan of the same boxes: random boxes on a
// coarse lattice (so that borders touch and boxes repeat), some with a
// coordinate that is not a number.
#include "multiloop/boxtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using mloop::Box;

// Random numbers and boxes from a fixed seed, so a failing round comes back with the same boxes on
// the next run of the same build.
class Boxes {
 public:
  explicit Boxes(unsigned seed) : rng_(seed) {}
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  Box any(bool allowNaN) {
    const double x = pick(0, 40), y = pick(0, 40);
    // Corners are whole numbers, so touching borders are exactly equal. Width is 0 to 6 and height
    // 0 to 1 or 0 to 12 at even odds; a zero makes the box a line or a point.
    Box b{x, y, x + pick(0, 6), y + pick(0, pick(0, 1) ? 1 : 12)};
    // About one box in 31 when allowed. The NaN sits in maxY, so the x range stays usable for
    // ordering.
    if (allowNaN && pick(0, 30) == 0) b.maxY = std::nan("");
    return b;
  }

 private:
  std::mt19937 rng_;
};

TEST(BoxTree, OverlapQueriesAndPairsFindWhatAScanFinds) {
  Boxes gen(4242);
  for (int round = 0; round < 40; ++round) {
    std::vector<Box> boxes;
    for (int n = gen.pick(0, 600); n > 0; --n) boxes.push_back(gen.any(false));
    const mloop::BoxTree tree(boxes);
    for (int q = 0; q < 20; ++q) {
      const Box query = gen.any(false);
      std::vector<uint32_t> found, expected;
      tree.overlapping(query, [&](uint32_t i) { found.push_back(i); });
      for (uint32_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].overlaps(query)) expected.push_back(i);
      // The tree may report in its own order, but a box reported twice stays twice after sorting
      // and fails the comparison.
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, expected);
    }
    std::vector<std::pair<uint32_t, uint32_t>> pairs, expected;
    // The sort below orders the pairs, not the two numbers within one, so the tree must give the
    // smaller index first: (5, 2) would not match (2, 5).
    tree.overlappingPairs([&](uint32_t i, uint32_t j) { pairs.emplace_back(i, j); });
    for (uint32_t i = 0; i < boxes.size(); ++i)
      for (uint32_t j = i + 1; j < boxes.size(); ++j)
        if (boxes[i].overlaps(boxes[j])) expected.emplace_back(i, j);
    std::sort(pairs.begin(), pairs.end());
    ASSERT_EQ(pairs, expected) << boxes.size() << " boxes";
  }
}

TEST(BoxTree, SweepPairsComeInSweepOrderAndStopWhenAsked) {
  Boxes gen(99);
  for (int round = 0; round < 30; ++round) {
    std::vector<Box> boxes;
    for (int n = gen.pick(0, 200); n > 0; --n) boxes.push_back(gen.any(true));
    std::vector<std::pair<size_t, size_t>> seen, expected;
    // Boxes whose index leaves this remainder by 7 are turned down as first of a pair, yet may
    // still come up as the second.
    const size_t skipped = size_t(gen.pick(0, 5));
    // The comma expression records the pair and yields false, which lets the sweep go on. The
    // result is not sorted before the comparison, so the order of the calls is checked too.
    mloop::sweepPairs(
        boxes.data(), boxes.size(), [&](size_t i) { return i % 7 != skipped; },
        [&](size_t i, size_t j) { return seen.emplace_back(i, j), false; });
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size() && i % 7 != skipped; ++j)
        if (boxes[i].overlaps(boxes[j])) expected.emplace_back(i, j);
    ASSERT_EQ(seen, expected);
    if (expected.size() < 2) continue;
    std::vector<std::pair<size_t, size_t>> untilStop;
    const auto stopAt = expected[expected.size() / 2];
    EXPECT_TRUE(mloop::sweepPairs(
        boxes.data(), boxes.size(), [&](size_t i) { return i % 7 != skipped; },
        [&](size_t i, size_t j) { return untilStop.emplace_back(i, j), std::make_pair(i, j) == stopAt; }));
    // The pair that asks for the stop is itself recorded: with 5 pairs the stop is at index 2 and
    // 3 pairs remain.
    expected.resize(expected.size() / 2 + 1);
    EXPECT_EQ(untilStop, expected);
  }
}

// Slots added, moved and removed at random, through the rebuilds the index
// makes as its list of new boxes grows, against the boxes kept beside it.
TEST(BoxIndex, KeepsEveryPresentBoxThroughAddMoveAndRemove) {
  Boxes gen(777);
  mloop::BoxIndex index;
  // Indexed by slot. Removed boxes stay here with present set to false, so slot numbers keep
  // matching positions.
  std::vector<Box> kept;
  std::vector<bool> present;
  for (int start = gen.pick(100, 300); start > 0; --start) {
    kept.push_back(gen.any(true));
    present.push_back(true);
  }
  index.assign(kept);
  for (int step = 0; step < 3000; ++step) {
    const int op = gen.pick(0, 9);
    if (op <= 4 || kept.empty()) {
      kept.push_back(gen.any(true));
      present.push_back(true);
      // A new box gets the next slot number even after removals; reusing a freed slot would fail
      // here.
      ASSERT_EQ(index.add(kept.back()), kept.size() - 1);
    } else if (op <= 7) {
      // The slot may be a removed one: moving it must not bring it back, as present stays false.
      const uint32_t s = uint32_t(gen.pick(0, int(kept.size()) - 1));
      kept[s] = gen.any(true);
      index.move(s, kept[s]);
    } else {
      // May pick a slot removed before; live() must then not drop a second time.
      const uint32_t s = uint32_t(gen.pick(0, int(kept.size()) - 1));
      present[s] = false;
      index.remove(s);
    }
    if (step % 50 != 0) continue;
    const Box query = gen.any(false);
    std::set<uint32_t> overlapping, containing, expectOverlapping, expectContaining;
    index.overlapping(query, [&](uint32_t s) { EXPECT_TRUE(overlapping.insert(s).second) << "slot twice"; });
    index.containing(query, [&](uint32_t s) { EXPECT_TRUE(containing.insert(s).second) << "slot twice"; });
    for (uint32_t s = 0; s < kept.size(); ++s) {
      if (!present[s]) continue;
      if (kept[s].overlaps(query)) expectOverlapping.insert(s);
      if (kept[s].contains(query)) expectContaining.insert(s);
    }
    ASSERT_EQ(overlapping, expectOverlapping) << "step " << step;
    ASSERT_EQ(containing, expectContaining) << "step " << step;
    ASSERT_EQ(index.live(), size_t(std::count(present.begin(), present.end(), true)));
  }
}

}  // namespace
