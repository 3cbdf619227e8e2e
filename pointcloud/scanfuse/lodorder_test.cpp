/*
 * Runs small cells with known voxels and seeds through the level-of-detail ordering and checks
 * order, density and random draws. Points come from atVoxel() and scattered(), the helper
 * orderInMemory() puts them through the paged pass, and samePoints() tells whether a result still
 * holds the same points. The order depends on the generator's state, so runs that must agree start
 * from the same seed. The last test holds three forms against each other: the paged pass,
 * LodOrderer::orderInMemory() and the steps of MemoryCellOrder.
 */
#include "pointcloud/scanfuse/lodorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "pointcloud/scanfuse/lodgeometry.h"
#include "pointcloud/scanfuse/pagefile.h"
#include "pointcloud/scanfuse/tempfile.h"
#include "win/fileapi.h"

namespace {

using namespace Orvane::PointCloudEngine;

constexpr double kSize = 2.0;
const double kLower[3] = {-1, -3, 5};

// A point at the centre of voxel (i, j, k) of the test cell, tagged in its custom byte.
CellPoint atVoxel(int i, int j, int k, uint8_t tag = 0) {
  LodFrame frame(kLower, kSize);
  const int v[3] = {i, j, k};
  float c[3];
  // The added 0.5 aims at the middle of the voxel, so that rounding to float can't push the point
  // over a face into the next one.
  for (int axis = 0; axis < 3; ++axis) c[axis] = float(frame.lower[axis] + (v[axis] + 0.5) * frame.width / 256);
  // The colour packs the voxel's indices, one byte each, so points of different voxels differ in
  // colour too.
  CellPoint p{c[0], c[1], c[2], uint32_t(i * 65536 + j * 256 + k), 4095, tag, 0};
  EXPECT_EQ(frame.voxel(0, c[0]), i);
  EXPECT_EQ(frame.voxel(1, c[1]), j);
  EXPECT_EQ(frame.voxel(2, c[2]), k);
  return p;
}

// Voxels may repeat, and the tag wraps after 256 points.
std::vector<CellPoint> scattered(int count, uint32_t seed) {
  Random15 random(seed);
  std::vector<CellPoint> points;
  for (int n = 0; n < count; ++n) {
    points.push_back(atVoxel(int(random.below(256)), int(random.below(256)), int(random.below(256)), uint8_t(n)));
  }
  return points;
}

// Leaves out the two fields that have the same value in all points built here, 4095 and 0.
auto key(const CellPoint& p) { return std::make_tuple(p.x, p.y, p.z, p.colour, p.custom); }

// Compares as multisets: both copies are sorted, so order doesn't matter, but a lost, doubled or
// altered point does.
bool samePoints(std::vector<CellPoint> a, std::vector<CellPoint> b) {
  auto less = [](const CellPoint& l, const CellPoint& r) { return key(l) < key(r); };
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](auto& l, auto& r) { return key(l) == key(r); });
}

struct Ordered {
  std::vector<CellPoint> points;
  float density;
};

// Despite its name this calls order(), the paged pass, over a memory buffer, not
// LodOrderer::orderInMemory(). The buffer works on the storage of the by-value `points`, so the
// caller's vector keeps its arrival order and can be compared with the result.
Ordered orderInMemory(std::vector<CellPoint> points, uint32_t seed, LodTuning tuning = {}) {
  LinearPointMemoryBuf buffer(points.data(), points.size());
  Random15 random(seed);
  LodOrderer orderer(tuning);
  float density = orderer.order(kLower, kSize, buffer, points.size(), random);
  return {points, density};
}

int subCellOf(const CellPoint& p) { return LodFrame(kLower, kSize).subCellIndex(p.x, p.y, p.z); }

TEST(LodOrder, OrderingInASpillFileGivesTheOrderOfMemory) {
  std::vector<CellPoint> points = scattered(6000, 3);
  Ordered memory = orderInMemory(points, 11);
  EXPECT_TRUE(samePoints(memory.points, points));

  HANDLE file = createWorkFile(u"lod");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, points.data(), DWORD(points.size() * sizeof(CellPoint)), &written, nullptr));
  LinearPointCellBuf buffer(file);
  Random15 random(11);
  LodOrderer orderer;
  float density = orderer.order(kLower, kSize, buffer, points.size(), random);
  std::vector<CellPoint> back(points.size());
  LARGE_INTEGER start{};
  // The pass and the write above have moved the file position, so reading back starts with an
  // explicit seek.
  ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, back.data(), written, &read, nullptr));
  ASSERT_EQ(read, written);
  CloseHandle(file);
  EXPECT_EQ(density, memory.density);
  // Compared place by place without sorting, as the sequence itself must match.
  EXPECT_TRUE(std::equal(back.begin(), back.end(), memory.points.begin(), memory.points.end(),
                         [](auto& l, auto& r) { return key(l) == key(r); }));
}

TEST(LodOrder, TheFirstRoundTakesOnePointFromEveryOccupiedSubCell) {
  std::vector<CellPoint> points = scattered(3000, 5);
  // A crowded corner, so that sub-cells differ widely in size.
  for (int n = 0; n < 2000; ++n) points.push_back(atVoxel(n % 16, (n / 16) % 16, n / 256, 1));
  Ordered ordered = orderInMemory(points, 2);
  std::set<int> occupied;
  for (const CellPoint& p : points) occupied.insert(subCellOf(p));
  std::set<int> leading;
  // With as many leading points as occupied sub-cells, the sets can only be equal if no sub-cell
  // comes twice: a repeat would leave another one out.
  for (size_t i = 0; i < occupied.size(); ++i) leading.insert(subCellOf(ordered.points[i]));
  EXPECT_EQ(leading, occupied);
  EXPECT_TRUE(samePoints(ordered.points, points));
}

TEST(LodOrder, OneSubCellOverSeveralPagesComesOutShuffled) {
  std::vector<CellPoint> points;
  // All indices stay below 16, so the 1300 points share one sub-cell, yet each has its own voxel:
  // n / 256 runs from 0 to 5.
  for (int n = 0; n < 1300; ++n) points.push_back(atVoxel(n % 16, (n / 16) % 16, (n / 256) % 16, uint8_t(n)));
  Ordered first = orderInMemory(points, 1);
  Ordered second = orderInMemory(points, 99);
  EXPECT_TRUE(samePoints(first.points, points));
  EXPECT_TRUE(samePoints(second.points, points));
  auto sameOrder = [](const std::vector<CellPoint>& a, const std::vector<CellPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](auto& l, auto& r) { return key(l) == key(r); });
  };
  // With a single sub-cell, taking turns between sub-cells can't change the order, so a difference
  // must come from the random draws within it.
  EXPECT_FALSE(sameOrder(first.points, points));
  EXPECT_FALSE(sameOrder(first.points, second.points));
}

// Sub-cell A has all 4096 voxels occupied (occupancy 1), B half of them
// (0.5): every round takes a point of A, while B gives one only on its
// visits 0 to 143 of each 256.
TEST(LodOrder, AHalfOccupiedSubCellSkipsVisits144To255) {
  // A gets 16 x 16 x 16 = 4096 points and B 8 x 16 x 16 = 2048, one per voxel, so neither runs out
  // within the prefixes checked below.
  std::vector<CellPoint> points;
  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) points.push_back(atVoxel(i, j, k, 'A'));
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 16; i < 32; ++i) points.push_back(atVoxel(i, j, k, 'B'));
  Ordered ordered = orderInMemory(points, 4);
  // Counts B's points among the first `prefix`. The prefixes used end where a round ends, so it
  // doesn't matter whether A or B comes first within a round.
  auto fromB = [&](size_t prefix) {
    return std::count_if(ordered.points.begin(), ordered.points.begin() + prefix,
                         [](const CellPoint& p) { return p.custom == 'B'; });
  };
  // 144 rounds of two points make 288. The 112 rounds up to 255 add one point each, giving 400,
  // and round 256 adds two more.
  EXPECT_EQ(fromB(288), 144);  // rounds 0 to 143 take one of each
  EXPECT_EQ(fromB(400), 144);  // rounds 144 to 255 take only A
  EXPECT_EQ(fromB(402), 145);  // round 256 takes one of each again
  EXPECT_TRUE(samePoints(ordered.points, points));
}

TEST(LodOrder, DensityCountsOccupiedVoxelsAndRefinesSparseCells) {
  // `step` 2 leaves a gap between voxels, so 8 x 8 x 8 points fall into 512 different blocks of 2
  // x 2 x 2; with `step` 1 they fill just 64 blocks. `copies` adds points without occupying more
  // voxels.
  auto grid = [](int step, int perAxis, int copies) {
    std::vector<CellPoint> points;
    for (int c = 0; c < copies; ++c)
      for (int k = 0; k < perAxis; ++k)
        for (int j = 0; j < perAxis; ++j)
          for (int i = 0; i < perAxis; ++i) points.push_back(atVoxel(i * step, j * step, k * step, uint8_t(c)));
    return points;
  };
  std::vector<CellPoint> oneVoxel(50, atVoxel(7, 7, 7));
  struct Case {
    const char* what;
    std::vector<CellPoint> points;
    float density;
  } cases[] = {
      {"points on one voxel", oneVoxel, 1.0f / 65536},
      // One voxel of each 2 x 2 x 2 block: the coarser map is 4 times as full, growth stops at 2.
      {"sparse voxels", grid(2, 8, 1), 2 * 512.0f / 65536},
      // Each voxel twice: more than 1.5 points per voxel, no refinement.
      {"sparse voxels, twice", grid(2, 8, 2), 512.0f / 65536},
      // Whole blocks: the coarser map is emptier, the density stays.
      {"dense blocks", grid(1, 8, 1), 512.0f / 65536},
  };
  // Exact comparison is fine here: the expected values are small integers over a power of two,
  // which float holds without rounding.
  for (const Case& c : cases) EXPECT_EQ(orderInMemory(c.points, 1).density, c.density) << c.what;
}

TEST(LodOrder, PagesKeepTheirPlaceInThePageFile) {
  PageFile pages;
  Page first, second;
  pages.newPage(first);
  // The voxel index wraps at 256 to stay inside the cell, and so does the tag: point 300 carries
  // 44.
  for (int i = 0; i < kPagePoints; ++i) first.memory.push_back(atVoxel(i % 256, 0, 0, uint8_t(i)));
  first.size = kPagePoints;
  pages.pageOut(first);
  EXPECT_FALSE(first.resident);
  EXPECT_TRUE(first.memory.empty());
  EXPECT_EQ(first.offset, 1);
  pages.newPage(second);
  second.memory.push_back(atVoxel(1, 2, 3, 7));
  second.size = 1;
  pages.pageOut(second);
  // The second page holds one point but starts past the full extent of the first, so a page can
  // later be rewritten in place without reaching its neighbour.
  EXPECT_EQ(second.offset, 1 + kPagePoints * 20);  // a whole page's place, however full
  pages.pageIn(first);
  ASSERT_TRUE(first.resident);
  ASSERT_EQ(first.memory.size(), size_t(kPagePoints));
  EXPECT_EQ(first.memory[300].custom, uint8_t(300));
  EXPECT_FALSE(first.dirty);
  first.memory[300].custom = 1;
  // Whoever changes a resident page sets the flag; it was clear after pageIn().
  first.dirty = true;
  pages.pageOut(first);
  EXPECT_EQ(first.offset, 1);
  pages.pageIn(first);
  pages.pageIn(second);
  EXPECT_EQ(first.memory[300].custom, 1);
  // The second page is read after the first was written again, which shows that the rewrite left
  // it alone.
  EXPECT_EQ(second.memory.at(0).custom, 7);
}

}  // namespace

// The in-memory form against the paged one: the same order, the same density
// and the same draws, over cells of every kind the grid produces.
TEST(LodOrder, OrderingInMemoryGivesTheOrderOfThePagedPass) {
  LodFrame frame(kLower, kSize);
  // Points just beside the faces between sub-cells.
  auto onBorders = [&](int count, uint32_t seed) {
    Random15 random(seed);
    std::vector<CellPoint> points;
    for (int n = 0; n < count; ++n) {
      float c[3];
      for (int axis = 0; axis < 3; ++axis) {
        // Draws 0 to 16 pick one of the 17 planes that bound the 16 sub-cells along an axis, the
        // two outermost included. The next line then steps to the adjacent float on either side,
        // where any difference in rounding between the two forms would put a point into another
        // sub-cell.
        const double at = frame.lower[axis] + double(random.below(17)) * frame.width / 16;
        c[axis] = std::nextafter(float(at), random.below(2) ? 1e9f : -1e9f);
      }
      points.push_back(CellPoint{c[0], c[1], c[2], uint32_t(n), 4095, uint8_t(n), 0});
    }
    return points;
  };
  auto clustered = [&](int count, uint32_t seed) {
    std::vector<CellPoint> points = scattered(count, seed);
    // Every third point moves to one of five neighbouring voxels, x index 3 to 7, all in one
    // sub-cell. Of 4000 points that is 1334, so this sub-cell far outgrows the others and many
    // points share a voxel.
    for (size_t n = 0; n < points.size(); n += 3) points[n] = atVoxel(3 + int(n % 5), 7, 200, uint8_t(n));
    return points;
  };
  struct Case {
    const char* what;
    std::vector<CellPoint> points;
    int divisor;
  };
  // The divisors cover coarse voxels smaller than a sub-cell (1, 2, 4), exactly as wide (16) and
  // twice as wide (32), where one coarse voxel spans several sub-cells and can't be counted per
  // sub-cell.
  const Case cases[] = {
      {"one point", scattered(1, 1), 2},
      {"scattered", scattered(3000, 2), 2},
      {"sparse, refined", scattered(40, 3), 2},
      {"one sub-cell over pages", clustered(4000, 4), 2},
      {"on sub-cell borders", onBorders(2500, 5), 2},
      {"divisor 4", scattered(2000, 6), 4},
      {"divisor 32", scattered(2000, 7), 32},
      {"divisor 1", clustered(1500, 8), 1},
      {"divisor 16", scattered(900, 9), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LodTuning tuning;
    tuning.resolutionDivisor = c.divisor;
    const Ordered paged = orderInMemory(c.points, 77, tuning);
    std::vector<CellPoint> points = c.points;
    Random15 random(77);
    LodOrderer orderer(tuning);
    // A second cell through the same orderer: its scratch starts clean.
    std::vector<CellPoint> first = scattered(500, 10);
    orderer.orderInMemory(kLower, kSize, first.data(), first.size(), random);
    // The first cell has used up draws, so the generator goes back to the seed of the paged run.
    random.seed(77);
    const float density = orderer.orderInMemory(kLower, kSize, points.data(), points.size(), random);
    EXPECT_EQ(density, paged.density);
    ASSERT_EQ(points.size(), paged.points.size());
    // Compares whole points byte by byte, including the fields that key() leaves out.
    EXPECT_EQ(0, std::memcmp(points.data(), paged.points.data(), points.size() * sizeof(CellPoint)));
    // The helper's generator is gone once it returns, so the paged pass runs again here to get the
    // draw that follows it. An equal next draw indicates that both forms drew equally often.
    const int after = [&] {
      Random15 r(77);
      std::vector<CellPoint> again = c.points;
      LinearPointMemoryBuf buffer(again.data(), again.size());
      LodOrderer(tuning).order(kLower, kSize, buffer, again.size(), r);
      return r.next();
    }();
    EXPECT_EQ(random.next(), after);
    // In steps: the draws skipped without moving points leave the generator
    // where the moves leave it, and the moves give the same order.
    MemoryCellOrder steps;
    steps.prepare(tuning, kLower, kSize, c.points.data(), c.points.size());
    EXPECT_EQ(steps.density(), paged.density);
    // Two generators in the same state: one only skips, the other moves, and both must end where
    // the paged pass ends. This is what lets the next cell start before this one's points have
    // been moved.
    Random15 skipped(77), moving(77);
    steps.skipDraws(skipped);
    std::vector<CellPoint> moved(c.points.size());
    steps.move(moving, moved.data());
    EXPECT_EQ(0, std::memcmp(moved.data(), paged.points.data(), moved.size() * sizeof(CellPoint)));
    EXPECT_EQ(skipped.next(), after);
    EXPECT_EQ(moving.next(), after);
  }
}
