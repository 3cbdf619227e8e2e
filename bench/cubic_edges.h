// Spline edges the curve benchmarks run on.
#pragma once

#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"

// The clamped cubic edge over the control points with uniform interior knots
// (parameters 0 to count - 3).
inline EDGE* clampedCubicEdge(const std::vector<position>& pts) {
  const int n = static_cast<int>(pts.size());
  std::vector<double> knots(n + 4);
  for (int i = 0; i < n + 4; ++i) knots[i] = i < 4 ? 0 : i >= n ? n - 3 : i - 3;
  EDGE* e = nullptr;
  api_mk_ed_int_ctrlpts(3, 0, 0, 0, n, pts.data(), nullptr, 1e-12, n + 4, knots.data(), 1e-10, e);
  return e;
}
