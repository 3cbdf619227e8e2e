// Dense matrices and the minimum-norm least-squares solver over OCCT's
// singular value decomposition.
#include "kernel/matrix.h"

#include <math_Matrix.hxx>
#include <math_Recipes.hxx>
#include <math_SVD.hxx>
#include <math_Vector.hxx>

#include <algorithm>

#include "standin/kernel/model/occt_util.h"

void YvkGenericMatrix::Dimension(int rows, int columns, int, int) {
  if (rows < 0 || columns < 0) raise_api_error(2);
  rows_ = rows;
  columns_ = columns;
  values_.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0);
}

double& YvkGenericMatrix::operator()(int row, int column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) raise_api_error(2);
  return values_[static_cast<size_t>(row) * columns_ + column];
}

double YvkGenericMatrix::operator()(int row, int column) const {
  return const_cast<YvkGenericMatrix&>(*this)(row, column);
}

bool MinNormLeastSquares(YvkMatrix& A, YvkMatrix& b, int* pivots, double tolerance, int& rank, YvkMatrix& x) {
  api_entry("MinNormLeastSquares");
  const int m = A.Rows(), n = A.Columns();
  if (m < 1 || n < 1 || b.Rows() != m || b.Columns() != 1) return false;
  return occt_guard([&] {
    // The decomposition wants at least as many rows as columns: zero rows fill up.
    const int rows = std::max(m, n);
    math_Matrix u(1, rows, 1, n, 0.0);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) u(i + 1, j + 1) = A(i, j);
    math_Matrix a = u;
    math_Vector w(1, n);
    math_Matrix v(1, n, 1, n);
    if (SVD_Decompose(u, w, v) != 0) return false;
    rank = 0;
    double largest = 0;
    for (int j = 1; j <= n; ++j) {
      if (w(j) > tolerance) ++rank;
      largest = std::max(largest, w(j));
    }
    x.Dimension(n, 1, -1, -1);
    if (pivots)
      for (int j = 0; j < n; ++j) pivots[j] = j;
    if (rank == 0) return true;  // x = 0 is the least-norm solution
    // math_SVD's threshold is relative to the largest singular value.
    math_SVD svd(a);
    if (!svd.IsDone()) return false;
    math_Vector rhs(1, rows, 0.0), sol(1, n);
    for (int i = 0; i < m; ++i) rhs(i + 1) = b(i, 0);
    svd.Solve(rhs, sol, tolerance / largest);
    for (int j = 0; j < n; ++j) x(j, 0) = sol(j + 1);
    return true;
  });
}
