// OvGeInterval: a real interval, bounded or unbounded at either end, with its
// own tolerance (default 1e-12) for the comparisons of its bounds.
// A bounded interval whose bounds come in the wrong order is stored sorted.
#pragma once

class OvGeInterval {
 public:
  static constexpr double kDefaultTolerance = 1e-12;

  explicit OvGeInterval(double tol = kDefaultTolerance);  // unbounded
  OvGeInterval(double lower, double upper, double tol = kDefaultTolerance);
  // Bounded on one side only: below by bound when boundedBelow, else above.
  OvGeInterval(bool boundedBelow, double bound, double tol = kDefaultTolerance);

  OvGeInterval& set(double lower, double upper);
  OvGeInterval& set(bool boundedBelow, double bound);
  OvGeInterval& set();  // unbounded
  OvGeInterval& setLower(double lower);
  OvGeInterval& setUpper(double upper);
  OvGeInterval& setTolerance(double tol);

  // A missing bound reads as 0.
  double lowerBound() const { return mBoundedBelow ? mLower : 0.0; }
  double upperBound() const { return mBoundedAbove ? mUpper : 0.0; }
  // The middle of a bounded interval, else the one bound, else 0.
  double element() const;
  void getBounds(double& lower, double& upper) const;
  // -1 when not bounded on both sides.
  double length() const;
  double tolerance() const { return mTol; }

  bool isBounded() const { return mBoundedBelow && mBoundedAbove; }
  bool isBoundedAbove() const { return mBoundedAbove; }
  bool isBoundedBelow() const { return mBoundedBelow; }
  bool isUnBounded() const { return !mBoundedBelow && !mBoundedAbove; }
  // Bounded with a length within the tolerance.
  bool isSingleton() const;

  // Within the bounds, the tolerance widening each bound.
  bool contains(double value) const;
  bool contains(const OvGeInterval& other) const;
  // No common value (bounds within the tolerance touch, so are not disjoint).
  bool isDisjoint(const OvGeInterval& other) const;
  // The common part; false (result untouched) when disjoint.
  bool intersectWith(const OvGeInterval& other, OvGeInterval& result) const;

  bool isEqualAtLower(const OvGeInterval& other) const;
  bool isEqualAtLower(double value) const;
  bool isEqualAtUpper(const OvGeInterval& other) const;
  bool isEqualAtUpper(double value) const;
  // Same boundedness, bounds within the tolerance.
  bool operator==(const OvGeInterval& other) const;
  bool operator!=(const OvGeInterval& other) const { return !(*this == other); }

 private:
  double mLower = 0.0;
  double mUpper = 0.0;
  double mTol = kDefaultTolerance;
  bool mBoundedBelow = false;
  bool mBoundedAbove = false;
};
