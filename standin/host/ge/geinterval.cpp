// OvGeInterval: bounds, containment and the comparisons within the
// interval's own tolerance.
#include "host/geinterval.h"

#include <algorithm>
#include <cmath>
#include <utility>

OvGeInterval::OvGeInterval(double tol) : mTol(tol) {}

OvGeInterval::OvGeInterval(double lower, double upper, double tol) : mTol(tol) { set(lower, upper); }

OvGeInterval::OvGeInterval(bool boundedBelow, double bound, double tol) : mTol(tol) { set(boundedBelow, bound); }

// The bounds may come in either order: set(5, 2) stores 2 and 5. The tolerance is left alone.
OvGeInterval& OvGeInterval::set(double lower, double upper) {
  mLower = std::min(lower, upper);
  mUpper = std::max(lower, upper);
  mBoundedBelow = mBoundedAbove = true;
  return *this;
}

// The flag tells which side the bound is on; false makes it the upper one. The value is stored on
// both sides, but the flags decide which of them counts.
OvGeInterval& OvGeInterval::set(bool boundedBelow, double bound) {
  mBoundedBelow = boundedBelow;
  mBoundedAbove = !boundedBelow;
  mLower = mUpper = bound;
  return *this;
}

OvGeInterval& OvGeInterval::set() {
  mBoundedBelow = mBoundedAbove = false;
  mLower = mUpper = 0.0;
  return *this;
}

OvGeInterval& OvGeInterval::setLower(double lower) {
  mLower = lower;
  mBoundedBelow = true;
  // A lower bound above the present upper one becomes the new upper bound: setLower(5) on [1, 2]
  // gives [2, 5]. With the upper side open there is nothing to compare against.
  if (mBoundedAbove && mUpper < mLower) std::swap(mLower, mUpper);
  return *this;
}

OvGeInterval& OvGeInterval::setUpper(double upper) {
  mUpper = upper;
  mBoundedAbove = true;
  if (mBoundedBelow && mUpper < mLower) std::swap(mLower, mUpper);
  return *this;
}

OvGeInterval& OvGeInterval::setTolerance(double tol) {
  mTol = tol;
  return *this;
}

// Gives some value inside the interval: the middle when bounded, the one bound when half open, and
// 0 when open on both sides.
double OvGeInterval::element() const {
  if (isBounded()) return 0.5 * (mLower + mUpper);
  if (mBoundedBelow) return mLower;
  return mBoundedAbove ? mUpper : 0.0;
}

void OvGeInterval::getBounds(double& lower, double& upper) const {
  lower = lowerBound();
  upper = upperBound();
}

// The -1 marks an interval that is open on some side, which keeps it apart from a single value of
// length 0.
double OvGeInterval::length() const { return isBounded() ? mUpper - mLower : -1.0; }

bool OvGeInterval::isSingleton() const { return isBounded() && mUpper - mLower <= mTol; }

bool OvGeInterval::contains(double value) const {
  return (!mBoundedBelow || value >= mLower - mTol) && (!mBoundedAbove || value <= mUpper + mTol);
}

// An open side of this interval accepts anything, while a bounded side rejects an interval that is
// open there or reaches further than the tolerance.
bool OvGeInterval::contains(const OvGeInterval& other) const {
  if (mBoundedBelow && (!other.mBoundedBelow || other.mLower < mLower - mTol)) return false;
  if (mBoundedAbove && (!other.mBoundedAbove || other.mUpper > mUpper + mTol)) return false;
  return true;
}

// The gap has to exceed the tolerance, so [0, 1] and [1, 2] are not disjoint. Only this interval's
// tolerance is used, so swapping the two can change the answer when their tolerances differ.
bool OvGeInterval::isDisjoint(const OvGeInterval& other) const {
  if (mBoundedAbove && other.mBoundedBelow && mUpper + mTol < other.mLower) return true;
  if (other.mBoundedAbove && mBoundedBelow && other.mUpper + mTol < mLower) return true;
  return false;
}

// Takes the larger lower and the smaller upper bound, and where one interval is open the other's
// bound: [0, 1] with an interval bounded only above by 0.25 gives [0, 0.25]. On false the result
// is left untouched.
bool OvGeInterval::intersectWith(const OvGeInterval& other, OvGeInterval& result) const {
  if (isDisjoint(other)) return false;
  OvGeInterval common(mTol);
  if (mBoundedBelow || other.mBoundedBelow) {
    common.mBoundedBelow = true;
    common.mLower =
        mBoundedBelow && other.mBoundedBelow ? std::max(mLower, other.mLower) : (mBoundedBelow ? mLower : other.mLower);
  }
  if (mBoundedAbove || other.mBoundedAbove) {
    common.mBoundedAbove = true;
    common.mUpper =
        mBoundedAbove && other.mBoundedAbove ? std::min(mUpper, other.mUpper) : (mBoundedAbove ? mUpper : other.mUpper);
  }
  // Bounds that touch within the tolerance give a single value.
  if (common.isBounded() && common.mUpper < common.mLower) common.mUpper = common.mLower;
  // Written last, so the result may be the same object as either input.
  result = common;
  return true;
}

// Two open sides count as equal, but an open side does not equal a bounded one.
bool OvGeInterval::isEqualAtLower(const OvGeInterval& other) const {
  if (mBoundedBelow != other.mBoundedBelow) return false;
  return !mBoundedBelow || std::fabs(mLower - other.mLower) <= mTol;
}

bool OvGeInterval::isEqualAtLower(double value) const { return mBoundedBelow && std::fabs(mLower - value) <= mTol; }

bool OvGeInterval::isEqualAtUpper(const OvGeInterval& other) const {
  if (mBoundedAbove != other.mBoundedAbove) return false;
  return !mBoundedAbove || std::fabs(mUpper - other.mUpper) <= mTol;
}

bool OvGeInterval::isEqualAtUpper(double value) const { return mBoundedAbove && std::fabs(mUpper - value) <= mTol; }

bool OvGeInterval::operator==(const OvGeInterval& other) const {
  return isEqualAtLower(other) && isEqualAtUpper(other);
}
