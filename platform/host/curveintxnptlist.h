// The host's list of the points where curves meet, with the kinds of the
// curve segments on either side of each point.
#pragma once

#include <cstddef>
#include <vector>

#include "host/gepoint3d.h"

// How a curve segment beside an intersection point lies against the other
// curve: 0 undecided, 1 no segment there (the point is at an open curve's
// end), 2 running along it, 4 on the side a given side vector points to, 8 on
// the other side; 5 and 9 are 4 and 8 for a tangent touch.
enum CurveSegIntType : int {
  kCurveSegUndecided = 0,
  kCurveSegNone = 1,
  kCurveSegCoincident = 2,
  kCurveSegOnSide = 4,
  kCurveSegOnSideTouching = 5,
  kCurveSegOnOtherSide = 8,
  kCurveSegOnOtherSideTouching = 9
};

class CurveIntxnPtList {
 public:
  struct Entry {
    OvGePoint3d point;
    double param1 = 0, param2 = 0;
    // The kinds before and after the point on each curve, when given.
    bool hasTypes1 = false, hasTypes2 = false;
    CurveSegIntType types1[2] = {kCurveSegUndecided, kCurveSegUndecided};
    CurveSegIntType types2[2] = {kCurveSegUndecided, kCurveSegUndecided};
    int flag = 0;
  };

  // Appends a point; a non-null types pointer points at the pair (before,
  // after) for that curve.
  void addPoint(double x, double y, double z, double param1, double param2, CurveSegIntType* types1,
                CurveSegIntType* types2, int flag);
  int length() const { return static_cast<int>(entries_.size()); }
  const Entry& at(int i) const { return entries_.at(static_cast<std::size_t>(i)); }

 private:
  std::vector<Entry> entries_;
};
