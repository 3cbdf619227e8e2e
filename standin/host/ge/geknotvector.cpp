// OvGeKnotVector: knots with a tolerance; multiplicities, spans and edits.
// Bad indexes leave the vector unchanged.
#include "host/geknotvector.h"

#include <cmath>

#include "host/geinterval.h"

const double OvGeKnotVector::globalKnotTolerance = 1e-9;

OvGeKnotVector::OvGeKnotVector(double tol) : mTolerance(tol) {}

OvGeKnotVector::OvGeKnotVector(int size, int growSize, double tol) : mData(size, growSize), mTolerance(tol) {}

OvGeKnotVector::OvGeKnotVector(int size, const double source[], double tol) : mTolerance(tol) {
  set(size, source, tol);
}

OvGeKnotVector::OvGeKnotVector(const OvArray<double>& knots, double tol) : mData(knots), mTolerance(tol) {}

// Knots are compared position by position within this vector's own tolerance, and vectors of
// different lengths are unequal.
bool OvGeKnotVector::isEqualTo(const OvGeKnotVector& other) const {
  if (length() != other.length()) return false;
  for (int i = 0; i < length(); ++i)
    if (std::fabs(mData[i] - other.mData[i]) > mTolerance) return false;
  return true;
}

// An empty vector gives 0 for both ends, which lets reverse and setRange read them without a check
// of their own.
double OvGeKnotVector::startParam() const { return isEmpty() ? 0.0 : mData.first(); }

double OvGeKnotVector::endParam() const { return isEmpty() ? 0.0 : mData.last(); }

// Counts by value, so any index within a group of equal knots gives the size of the whole group.
// An index out of range gives 0.
int OvGeKnotVector::multiplicityAt(int i) const {
  if (i < 0 || i >= length()) return 0;
  return multiplicityAt(mData[i]);
}

int OvGeKnotVector::multiplicityAt(double param) const {
  int count = 0;
  for (double knot : mData)
    if (std::fabs(knot - param) <= mTolerance) ++count;
  return count;
}

// The knots 0 0 0 0.5 1 1 1 have 3 distinct values and so 2 intervals.
int OvGeKnotVector::numIntervals() const {
  OvArray<double> distinct;
  const int count = getDistinctKnots(distinct);
  return count > 0 ? count - 1 : 0;
}

// Compares each knot only with the last distinct one, so the knots must be in ascending order. The
// first knot of a group stands for it, and the optional counts run parallel to the distinct knots.
int OvGeKnotVector::getDistinctKnots(OvArray<double>& knots, OvArray<int>* multiplicity) const {
  knots.setLogicalLength(0);
  if (multiplicity) multiplicity->setLogicalLength(0);
  for (double knot : mData) {
    // A knot within the tolerance of the last distinct one adds to its count.
    if (!knots.isEmpty() && std::fabs(knot - knots.last()) <= mTolerance) {
      if (multiplicity) ++multiplicity->last();
      continue;
    }
    knots.append(knot);
    if (multiplicity) multiplicity->append(1);
  }
  return knots.length();
}

// The order is the degree plus one. Usable spans start at indexes order - 1 to length - order - 1,
// which is 2 to 3 for seven knots and order 3. Too few knots give -1 and leave the interval
// untouched.
int OvGeKnotVector::getInterval(int order, double param, OvGeInterval& interval) const {
  const int first = order - 1;
  const int last = length() - order - 1;
  if (order < 1 || last < first) return -1;
  // The last span of nonzero length that starts at or before the parameter wins. A parameter at
  // the end thus falls in the last such span, and one below the range keeps the first.
  int span = first;
  for (int i = first; i <= last; ++i)
    if (mData[i] <= param && mData[i] < mData[i + 1]) span = i;
  interval.set(mData[span], mData[span + 1]);
  return span;
}

bool OvGeKnotVector::contains(double param) const {
  return !isEmpty() && param >= startParam() - mTolerance && param <= endParam() + mTolerance;
}

bool OvGeKnotVector::isOn(double knot) const { return multiplicityAt(knot) > 0; }

// Mirrors the knots within their own range: 1 1 2 4 4 has the sum 5 and becomes 1 1 3 4 4.
// Reversing the storage as well keeps them ascending.
OvGeKnotVector& OvGeKnotVector::reverse() {
  const double sum = startParam() + endParam();
  mData.reverse();
  for (double& knot : mData) knot = sum - knot;
  return *this;
}

OvGeKnotVector& OvGeKnotVector::removeAt(int i) {
  if (i >= 0 && i < length()) mData.removeAt(i);
  return *this;
}

OvGeKnotVector& OvGeKnotVector::removeSubVector(int startIndex, int endIndex) {
  if (startIndex < 0 || endIndex >= length() || startIndex > endIndex) return *this;
  // Both indexes are included. Going from the back keeps the indexes still to be removed valid.
  for (int i = endIndex; i >= startIndex; --i) mData.removeAt(i);
  return *this;
}

OvGeKnotVector& OvGeKnotVector::insertAt(int i, double knot, int multiplicity) {
  // An index equal to the length is allowed and appends.
  if (i < 0 || i > length()) return *this;
  for (int k = 0; k < multiplicity; ++k) mData.insertAt(i, knot);
  return *this;
}

// The new knot goes after those equal to it, so an ascending vector stays ascending.
OvGeKnotVector& OvGeKnotVector::insert(double knot) {
  int i = 0;
  while (i < length() && mData[i] <= knot) ++i;
  mData.insertAt(i, knot);
  return *this;
}

int OvGeKnotVector::append(double knot) { return mData.append(knot); }

OvGeKnotVector& OvGeKnotVector::setRange(double lower, double upper) {
  const double start = startParam();
  const double span = endParam() - start;
  // An empty vector also has span 0 and stops here, so the division and the access to the last
  // knot below have something to work on.
  if (span <= 0.0 || lower >= upper) return *this;
  const double factor = (upper - lower) / span;
  for (double& knot : mData) knot = lower + (knot - start) * factor;
  mData.last() = upper;  // exactly, whatever the rounding
  return *this;
}

OvGeKnotVector& OvGeKnotVector::setLogicalLength(int size) {
  mData.setLogicalLength(size);
  return *this;
}

OvGeKnotVector& OvGeKnotVector::setPhysicalLength(int size) {
  mData.setPhysicalLength(size);
  return *this;
}

OvGeKnotVector& OvGeKnotVector::setGrowLength(int size) {
  mData.setGrowLength(size);
  return *this;
}

// Replaces the contents. A null source leaves the vector empty but still sets the tolerance.
OvGeKnotVector& OvGeKnotVector::set(int size, const double source[], double tol) {
  mTolerance = tol;
  mData.setLogicalLength(0);
  if (source == nullptr) return *this;
  for (int i = 0; i < size; ++i) mData.append(source[i]);
  return *this;
}

OvGeKnotVector& OvGeKnotVector::setTolerance(double tol) {
  // A negative tolerance is ignored and the earlier one stays.
  if (tol >= 0.0) mTolerance = tol;
  return *this;
}
