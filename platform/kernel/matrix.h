// The kernel's matrix library: dense matrices of doubles and the minimum-norm
// least-squares solver.
#pragma once

#include <vector>

class YvkGenericMatrix {
 public:
  YvkGenericMatrix() = default;
  virtual ~YvkGenericMatrix() = default;
  // Sizes the matrix to rows x columns, all zero. rowStride and columnStride
  // are kept for the kernel's signature (-1: the natural layout).
  void Dimension(int rows, int columns, int rowStride = -1, int columnStride = -1);
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Zero-based element access; outside the matrix raises the invalid
  // argument error.
  double& operator()(int row, int column);
  double operator()(int row, int column) const;

 private:
  int rows_ = 0, columns_ = 0;
  std::vector<double> values_;
};

class YvkMatrix : public YvkGenericMatrix {};

// The x of least norm among those that minimise |A x - b| (b one column, as
// many rows as A), by the singular value decomposition: singular values at
// most tolerance count as zero, rank is the number above it, and pivots
// (when given, one per column of A) gets the column order, which this
// solver keeps (0, 1, ...). x is sized columns x 1. False for matrices that
// do not fit together or an empty A.
bool MinNormLeastSquares(YvkMatrix& A, YvkMatrix& b, int* pivots, double tolerance, int& rank, YvkMatrix& x);
