/*
 * Checks the grid's sizing, refinement and cell lookup against numbers worked out by hand. Most
 * tests build a layout through sized(), which itself expects the sizing to succeed; the refusal
 * cases call sizeGrid directly.
 */
#include "pointcloud/scanfuse/grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Orvane::PointCloudEngine;

struct Box {
  double min[3], max[3];
};

GridLayout sized(const Box& box, uint64_t total) {
  GridLayout layout{};
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(sizeGrid(box.min, box.max, total, layout));
  return layout;
}

// The box of a single point has extent 1 on each axis; t is raised to 1000,
// so the grid has 11 cells along each axis (1 / 0.1 gives exactly 10).
TEST(ScanGrid, ASinglePointGetsABoxOfExtentOne) {
  Box box{{5, 6, 7}, {5, 6, 7}};
  widenDegenerateBox(box.min, box.max);
  EXPECT_EQ((std::vector<double>{box.max[0], box.max[1], box.max[2]}), (std::vector<double>{6, 7, 8}));
  GridLayout layout = sized(box, 1);
  EXPECT_EQ(layout.cellSize, 0.1);
  EXPECT_EQ((std::vector<int64_t>{layout.cells[0], layout.cells[1], layout.cells[2]}),
            (std::vector<int64_t>{11, 11, 11}));
  EXPECT_EQ(layout.centre[1], 6.5);
}

TEST(ScanGrid, ABoxFlatOnOneAxisIsNotWidened) {
  // Flat on y and z but 10 long on x. Widening needs all three axes to be flat, so y keeps its
  // maximum.
  Box box{{0, 0, 3}, {10, 0, 3}};
  widenDegenerateBox(box.min, box.max);
  EXPECT_EQ(box.max[1], 0);
}

TEST(ScanGrid, CellCountsFollowTheSizingRule) {
  struct Case {
    const char* what;
    Box box;
    uint64_t total;
    double cellSize;
    // 0 means no fixed count: the test then derives it from the extent and the cell size found.
    int64_t cells[3];
  } cases[] = {
      // t = 100 is raised to 1000; its cube root 10 divides the largest extent.
      {"cube of 10 million points", {{0, 0, 0}, {100, 100, 100}}, 10000000, 10, {11, 11, 11}},
      {"cube with a short axis", {{0, 0, 0}, {100, 100, 55}}, 10, 100 / std::cbrt(1000 / 0.55), {0, 0, 0}},
      // The height axis is not significant: t = cbrt(1000 / (1 * 0.5)), nz = 1.
      {"flat plane", {{0, 0, 0}, {100, 50, 0}}, 10, 100 / std::cbrt(2000.0), {0, 0, 1}},
      // Only one significant axis: t = 1000 without a cube root.
      {"line", {{0, 0, 0}, {1000, 5, 0}}, 10, 1, {1001, 6, 1}},
      // t = 300000000 / 100000 = 3000 before the cube root.
      {"large scan", {{0, 0, 0}, {10, 10, 10}}, 300000000, 10 / std::cbrt(3000.0), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    GridLayout layout = sized(c.box, c.total);
    // The tolerance is relative to the expected size, as cube roots and divisions may differ in
    // the last bits.
    EXPECT_NEAR(layout.cellSize, c.cellSize, 1e-12 * c.cellSize) << c.what;
    for (int axis = 0; axis < 3; ++axis) {
      double extent = c.box.max[axis] - c.box.min[axis];
      int64_t expected = c.cells[axis] ? c.cells[axis] : int64_t(extent / layout.cellSize) + 1;
      EXPECT_EQ(layout.cells[axis], expected) << c.what << " axis " << axis;
    }
  }
}

TEST(ScanGrid, ACrowdedCellMakesTheCellsSmaller) {
  GridLayout layout = sized(Box{{0, 0, 0}, {100, 100, 100}}, 1000);
  // 1000 points give t = 0.01, raised to 1000, so the cell size is 10 and each axis has 100 / 10 +
  // 1 = 11 cells.
  ASSERT_EQ(layout.cellCount(), 1331u);
  ASSERT_TRUE(refineGrid(2000000, layout));
  EXPECT_DOUBLE_EQ(layout.cellSize, 10 / (std::cbrt(2000000.0) / 80));
  EXPECT_EQ(layout.cells[0], int64_t(100 / layout.cellSize) + 1);
}

TEST(ScanGrid, PointsFallInTheCellOfTheirOffsetAndTheLastCellTakesTheMaximum) {
  GridLayout layout = sized(Box{{0, 0, 0}, {100, 100, 100}}, 1000);
  EXPECT_EQ(layout.cellAlong(0, 0), 0);
  EXPECT_EQ(layout.cellAlong(0, 9.999), 0);
  EXPECT_EQ(layout.cellAlong(0, 10), 1);
  // The maximum gives quotient 10, which is the index of the last of the 11 cells.
  EXPECT_EQ(layout.cellAlong(0, 100), 10);
  // Three different positions make swapped axes show: the array index is 386, the file index 146.
  EXPECT_EQ(layout.arrayIndex(1, 2, 3), (3u * 11 + 2) * 11 + 1);
  EXPECT_EQ(layout.fileIndex(1, 2, 3), (1u * 11 + 2) * 11 + 3);
}

TEST(ScanGrid, BoxesThatCannotCarryAGridAreRefused) {
  const double inf = INFINITY;
  // In order: no extent at all, an infinite maximum, finite bounds whose difference overflows to
  // infinity, and a maximum below its minimum.
  Box boxes[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {inf, 1, 1}},
      {{-1e308, 0, 0}, {1e308, 1, 1}},
      {{5, 0, 0}, {1, 1, 1}},
  };
  for (const Box& box : boxes) {
    GridLayout layout{};
    EXPECT_FALSE(sizeGrid(box.min, box.max, 1000, layout));
  }
  GridLayout layout = sized(Box{{0, 0, 0}, {1, 1, 1}}, 1000);
  // The cell size of 0.1 would shrink by about 20800, giving some 208000 cells on each axis. Each
  // count is within the limit, but their product is not.
  EXPECT_FALSE(refineGrid(uint64_t(1) << 62, layout));
  EXPECT_EQ(layout.cellCount(), 1331u);
}

}  // namespace
