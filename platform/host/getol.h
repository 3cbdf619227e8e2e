// OvGeTol: the tolerances every geometric comparison takes, and
// OvGeContext::gTol, the process-wide default.
//
// Rules (applied by the named helpers of each value type):
// - two points are equal when their distance is at most equalPoint();
// - two vectors are equal when the length of their difference is at most
//   equalVector(); a vector is of zero length when its length is at most
//   equalVector();
// - directions are compared by the angle between them: parallel when the sine
//   of that angle is at most equalVector(), perpendicular when its cosine is,
//   codirectional when the unit vectors are equal vectors.
#pragma once

#include <cstdint>

class OvGeTol {
 public:
  static constexpr double kDefaultEqualPoint = 1e-10;
  static constexpr double kDefaultEqualVector = 1e-10;

  constexpr OvGeTol() = default;
  constexpr OvGeTol(double equalPoint, double equalVector) {
    mTolArr[0] = equalPoint;
    mTolArr[1] = equalVector;
  }

  double equalPoint() const { return mTolArr[0]; }
  double equalVector() const { return mTolArr[1]; }
  void setEqualPoint(double value) { mTolArr[0] = value; }
  void setEqualVector(double value) { mTolArr[1] = value; }

 private:
  // Layout of the host's class (48 bytes): the two tolerances, three reserved
  // values and a reserved flag.
  double mTolArr[5] = {kDefaultEqualPoint, kDefaultEqualVector, 0.0, 0.0, 0.0};
  [[maybe_unused]] int32_t mAbs = 0;
};

struct OvGeContext {
  // The default tolerance of every comparison that takes none; callers may
  // change it for the whole process.
  static OvGeTol gTol;
};
