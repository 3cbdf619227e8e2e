// Small loop builders for the tests.
#pragma once

#include <initializer_list>

#include "host/gepoint2d.h"
#include "host/ovarray.h"

inline OvArray<OvGePoint2d> pts(std::initializer_list<OvGePoint2d> list) {
  OvArray<OvGePoint2d> a;
  for (const OvGePoint2d& p : list) a.append(p);
  return a;
}

inline OvArray<double> nums(std::initializer_list<double> list) {
  OvArray<double> a;
  for (double d : list) a.append(d);
  return a;
}

// A closed counter-clockwise square with its lower left corner at (x, y).
inline OvArray<OvGePoint2d> square(double x, double y, double side) {
  return pts({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

inline const OvArray<double> kNone;

inline OvArray<double> zeros(int n) {
  OvArray<double> a;
  for (int i = 0; i < n; ++i) a.append(0.0);
  return a;
}
