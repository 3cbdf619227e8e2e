// Division by a fixed divisor where only the quotient's place among whole
// numbers matters (which cell, which voxel). The product with the reciprocal
// lies within a few units in the last place of the rounded quotient: when it
// is clearly between two whole numbers it stands for the quotient, as both
// have the same floor and compare alike with every whole number; near a
// whole number, for large quotients and for divisors whose reciprocal loses
// precision, the division itself is done.
#pragma once

#include <cmath>
#include <cstdint>

namespace Orvane::PointCloudEngine {

class WholeQuotient {
 public:
  explicit WholeQuotient(double divisor)
      : divisor_(divisor), inverse_(1 / divisor), fast_(std::isnormal(divisor) && std::isnormal(1 / divisor)) {}

  // dividend / divisor, or a value with the same floor that compares with
  // every whole number as that quotient does.
  double operator()(double dividend) const {
    if (fast_) {
      const double q = dividend * inverse_;
      if (std::fabs(q) < kFastBelow) {  // not for a NaN
        // Distance to the whole number toward zero, by a truncating conversion.
        const double fraction = std::fabs(q - double(static_cast<int64_t>(q)));
        if (fraction > kMargin && fraction < 1 - kMargin) return q;
      }
    }
    return dividend / divisor_;
  }

  // Below 2^20 the product is within 4e-10 of the rounded quotient.
  static constexpr double kFastBelow = 1048576.0;
  static constexpr double kMargin = 1e-9;

 private:
  double divisor_;
  double inverse_;
  bool fast_;
};

}  // namespace Orvane::PointCloudEngine
