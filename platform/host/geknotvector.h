// OvGeKnotVector: the knots of a spline, kept in non-decreasing order by the
// callers, with its own tolerance: two knots closer than tolerance() are one
// knot of higher multiplicity. Indexes outside the vector are refused by the
// underlying OvArray (std::out_of_range).
#pragma once

#include "host/ovarray.h"

class OvGeInterval;

class OvGeKnotVector {
 public:
  // The tolerance knot vectors get unless they are given one.
  static const double globalKnotTolerance;

  explicit OvGeKnotVector(double tol = globalKnotTolerance);
  OvGeKnotVector(int size, int growSize, double tol = globalKnotTolerance);
  OvGeKnotVector(int size, const double source[], double tol = globalKnotTolerance);
  explicit OvGeKnotVector(const OvArray<double>& knots, double tol = globalKnotTolerance);

  double& operator[](int i) { return mData[i]; }
  double operator[](int i) const { return mData[i]; }
  bool isEqualTo(const OvGeKnotVector& other) const;

  // The first and last knot; 0 for an empty vector.
  double startParam() const;
  double endParam() const;
  // Number of knots equal, within the tolerance, to knot i (0 for a bad index)
  // or to the parameter.
  int multiplicityAt(int i) const;
  int multiplicityAt(double param) const;
  // Number of spans between distinct knots.
  int numIntervals() const;
  // The distinct knot values, in order; returns their number.
  int getDistinctKnots(OvArray<double>& knots, OvArray<int>* multiplicity = nullptr) const;
  // The span [knot(i), knot(i+1)) of a spline of that order that holds param,
  // clamped to the valid spans (order-1 .. length-order); returns i, or -1
  // when the vector is too short for the order.
  int getInterval(int order, double param, OvGeInterval& interval) const;

  // startParam() <= param <= endParam(), within the tolerance.
  bool contains(double param) const;
  // param equals one of the knots within the tolerance.
  bool isOn(double knot) const;

  OvGeKnotVector& reverse();  // k[i] = start + end - k[n-1-i]
  OvGeKnotVector& removeAt(int i);
  OvGeKnotVector& removeSubVector(int startIndex, int endIndex);
  OvGeKnotVector& insertAt(int i, double knot, int multiplicity = 1);
  // Inserts the knot where it keeps the order.
  OvGeKnotVector& insert(double knot);
  int append(double knot);
  // Maps the knots linearly onto [lower, upper]; unchanged when the vector
  // has no span or lower >= upper.
  OvGeKnotVector& setRange(double lower, double upper);

  int length() const { return mData.length(); }
  int logicalLength() const { return mData.logicalLength(); }
  int physicalLength() const { return mData.physicalLength(); }
  int growLength() const { return mData.growLength(); }
  bool isEmpty() const { return mData.isEmpty(); }
  OvGeKnotVector& setLogicalLength(int size);
  OvGeKnotVector& setPhysicalLength(int size);
  OvGeKnotVector& setGrowLength(int size);
  const double* getPtr() const { return mData.asArrayPtr(); }
  const double* asArrayPtr() const { return mData.asArrayPtr(); }
  double* asArrayPtr() { return mData.asArrayPtr(); }
  OvGeKnotVector& set(int size, const double source[], double tol = globalKnotTolerance);

  double tolerance() const { return mTolerance; }
  OvGeKnotVector& setTolerance(double tol);

 private:
  OvArray<double> mData;
  double mTolerance;
};
