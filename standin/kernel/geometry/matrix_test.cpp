// The minimum-norm least-squares solver: exact and overdetermined systems,
// rank-deficient ones (the least-norm solution), matrices that do not fit.
#include <cmath>
#include <vector>

#include "kernel/matrix.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

YvkMatrix matrixOf(int rows, int columns, const std::vector<double>& values) {
  YvkMatrix m;
  m.Dimension(rows, columns, -1, -1);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) m(i, j) = values[static_cast<size_t>(i * columns + j)];
  return m;
}

class MatrixSolver : public KernelTest {};

TEST_F(MatrixSolver, GivesTheLeastNormLeastSquaresSolution) {
  struct Case {
    int rows, columns;
    std::vector<double> a, b, x;
    int rank;
  };
  const Case cases[] = {
      // Square and exact.
      {2, 2, {2, 0, 0, 4}, {2, 8}, {1, 2}, 2},
      // The line y = 1 + 2t through three points: overdetermined, consistent.
      {3, 2, {1, 0, 1, 1, 1, 2}, {1, 3, 5}, {1, 2}, 2},
      // Inconsistent: the mean.
      {3, 1, {1, 1, 1}, {1, 2, 6}, {3}, 1},
      // Two equal columns: the solution of least norm splits the value.
      {2, 2, {1, 1, 2, 2}, {2, 4}, {1, 1}, 1},
      // Fewer rows than columns.
      {1, 3, {1, 1, 1}, {3}, {1, 1, 1}, 1},
      // All zero.
      {2, 2, {0, 0, 0, 0}, {1, 1}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    YvkMatrix a = matrixOf(c.rows, c.columns, c.a), b = matrixOf(c.rows, 1, c.b), x;
    std::vector<int> pivots(static_cast<size_t>(c.columns), -1);
    int rank = -1;
    ASSERT_TRUE(MinNormLeastSquares(a, b, pivots.data(), 1e-9, rank, x));
    EXPECT_EQ(rank, c.rank);
    ASSERT_EQ(x.Rows(), c.columns);
    ASSERT_EQ(x.Columns(), 1);
    for (int j = 0; j < c.columns; ++j) {
      EXPECT_NEAR(x(j, 0), c.x[static_cast<size_t>(j)], 1e-12);
      EXPECT_EQ(pivots[static_cast<size_t>(j)], j);
    }
  }
}

TEST_F(MatrixSolver, RefusesMatricesThatDoNotFitAndTakesInjectedFaults) {
  YvkMatrix a = matrixOf(2, 2, {1, 0, 0, 1}), b3 = matrixOf(3, 1, {1, 2, 3}), b2 = matrixOf(2, 1, {1, 2}), x, empty;
  int rank = 0;
  EXPECT_FALSE(MinNormLeastSquares(a, b3, nullptr, 1e-9, rank, x));
  EXPECT_FALSE(MinNormLeastSquares(empty, b2, nullptr, 1e-9, rank, x));
  standin::kernel::test::fail_next_call("MinNormLeastSquares", 2);
  EXPECT_FALSE(kernel_frame(bb_none, [&] { MinNormLeastSquares(a, b2, nullptr, 1e-9, rank, x); }).ok());
  EXPECT_TRUE(MinNormLeastSquares(a, b2, nullptr, 1e-9, rank, x));
  EXPECT_NEAR(x(1, 0), 2, 1e-12);
  EXPECT_FALSE(kernel_frame(bb_none, [&] { a(2, 0) = 1; }).ok());
}

}  // namespace
