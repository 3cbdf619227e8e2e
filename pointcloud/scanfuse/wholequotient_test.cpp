// The product form of a quotient against the division itself, on values
// next to every whole number, at the edges of the number range and at random.
#include "pointcloud/scanfuse/wholequotient.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "pointcloud/scanfuse/grid.h"
#include "pointcloud/scanfuse/lodgeometry.h"

namespace {

using namespace Orvane::PointCloudEngine;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same floor, and whole exactly when the quotient is.
bool sameWholePlace(double fast, double exact) {
  if (std::isnan(exact)) return std::isnan(fast);
  if (std::isinf(exact)) return fast == exact;
  return std::floor(fast) == std::floor(exact) && (fast == std::floor(fast)) == (exact == std::floor(exact));
}

// Dividends on and next to k × divisor for whole k, the far ends, and random ones.
std::vector<double> dividendsFor(double divisor, std::mt19937_64& random) {
  std::vector<double> out = {0.0, -0.0, kInf, -kInf, kNaN, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 5e-324};
  for (double k = -4; k <= 300; ++k) {
    for (double base : {k * divisor, (k + 0.5) * divisor}) {
      double below = base, above = base;
      out.push_back(base);
      for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, -kInf);
        above = std::nextafter(above, kInf);
        out.push_back(below);
        out.push_back(above);
      }
    }
  }
  for (double big : {1048575.0, 1048576.0, 1e7, 3e9}) out.push_back(big * divisor);
  std::uniform_real_distribution<double> spread(-300, 300);
  for (int i = 0; i < 2000; ++i) out.push_back(spread(random) * divisor);
  return out;
}

TEST(WholeQuotient, ProductKeepsTheQuotientsPlaceAmongWholeNumbers) {
  std::mt19937_64 random(11);
  const double divisors[] = {0.1,     1.02 * 9.0909 / 256, 1.02 * 9.0909 / 16, 3.0,    100.0 / 11, 7.7,
                             -2.5,    1e-300,              1e300,              5e-324, 2e-308,     1.7e308,
                             0.0,     kInf,                kNaN,               1.0 / 3};
  for (double divisor : divisors) {
    const WholeQuotient divide(divisor);
    for (double dividend : dividendsFor(divisor, random)) {
      const double exact = dividend / divisor;
      ASSERT_TRUE(sameWholePlace(divide(dividend), exact))
          << dividend << " / " << divisor << ": " << divide(dividend) << " against " << exact;
    }
  }
}

// Cells and voxels through the product form against the formulas with the division.
TEST(WholeQuotient, CellsAndVoxelsAreThoseOfTheDivision) {
  std::mt19937_64 random(5);
  GridLayout layout{};
  for (int axis = 0; axis < 3; ++axis) {
    layout.min[axis] = -3.25 + axis;
    layout.cells[axis] = 11;
  }
  layout.cellSize = 100.0 / 11;
  const WholeQuotient byCellSize(layout.cellSize);
  const double lower[3] = {-50, -50 + layout.cellSize, -50 + 2 * layout.cellSize};
  const LodFrame frame(lower, layout.cellSize);
  auto literalStep = [&](int axis, float coordinate, int divisions) {
    double q = (double(coordinate) - frame.lower[axis]) / (frame.width / divisions);
    if (!(q > 0)) return 0;
    if (q >= divisions - 1) return divisions - 1;
    return static_cast<int>(q);
  };
  std::uniform_real_distribution<double> spread(-0.1, 1.1);
  for (int i = 0; i < 200000; ++i) {
    const int axis = i % 3;
    // Half the points on or next to a boundary.
    double at = layout.min[axis] + spread(random) * 100;
    if (i % 2) at = std::nextafter(layout.min[axis] + (i / 2 % 12) * layout.cellSize, (i / 4) % 2 ? kInf : -kInf);
    ASSERT_EQ(layout.cellAlong(axis, at, byCellSize), layout.cellAlong(axis, at)) << at;
    float local = float(lower[axis] + spread(random) * layout.cellSize);
    if (i % 2) local = std::nextafter(float(frame.lower[axis] + (i / 2 % 257) * frame.width / 256), (i / 4) % 2 ? 1e30f : -1e30f);
    ASSERT_EQ(frame.voxel(axis, local), literalStep(axis, local, kVoxelsPerAxis)) << local;
    ASSERT_EQ(frame.subCell(axis, local), literalStep(axis, local, kSubCellsPerAxis)) << local;
  }
}

}  // namespace
