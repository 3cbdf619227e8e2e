/*
 * Checks knot vectors against small hand-counted lists. The tolerance decides which knots count as
 * one, and with that the multiplicities and the number of intervals. The editing test is a chain
 * in which each step works on the knots left by the one before, so a change to an early step
 * shifts the indexes and values expected later.
 */
#include "host/geknotvector.h"

#include <gtest/gtest.h>

#include "host/geinterval.h"

namespace {

// Knots are appended as given, without sorting, so the lists must be written in ascending order.
OvGeKnotVector knotsOf(std::initializer_list<double> values, double tol = OvGeKnotVector::globalKnotTolerance) {
  OvGeKnotVector knots(tol);
  for (double v : values) knots.append(v);
  return knots;
}

TEST(HostGeKnotVector, MultiplicitiesCountKnotsWithinTheTolerance) {
  const OvGeKnotVector knots = knotsOf({0, 0, 0, 1, 1 + 1e-12, 2, 3, 3, 3}, 1e-9);
  struct Case {
    int index;
    int multiplicity;
  };
  // The knots 1 and 1 + 1e-12 count together, so indexes 3 and 4 both give 2. Indexes -1 and 9 lie
  // outside the nine knots and give 0.
  const Case cases[] = {{0, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 1}, {8, 3}, {-1, 0}, {9, 0}};
  for (const Case& c : cases) EXPECT_EQ(knots.multiplicityAt(c.index), c.multiplicity) << c.index;
  EXPECT_EQ(knots.multiplicityAt(1.0), 2);
  EXPECT_EQ(knots.multiplicityAt(1.5), 0);
  EXPECT_EQ(knots.numIntervals(), 3);
  // A tolerance below the gap makes the near knots distinct.
  OvGeKnotVector tight = knots;
  // The gap of 1e-12 now exceeds the tolerance, giving five distinct knots and so four intervals.
  tight.setTolerance(1e-14);
  EXPECT_EQ(tight.multiplicityAt(3), 1);
  EXPECT_EQ(tight.numIntervals(), 4);
}

TEST(HostGeKnotVector, DistinctKnotsAndSpans) {
  const OvGeKnotVector knots = knotsOf({0, 0, 0, 0.5, 1, 1, 1});
  OvArray<double> distinct;
  OvArray<int> counts;
  ASSERT_EQ(knots.getDistinctKnots(distinct, &counts), 3);
  EXPECT_EQ(distinct[1], 0.5);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 1);
  OvGeInterval span;
  // For order 3 the usable spans start at index 2, [0, 0.5], and at index 3, [0.5, 1].
  EXPECT_EQ(knots.getInterval(3, 0.25, span), 2);
  EXPECT_EQ(span.upperBound(), 0.5);
  EXPECT_EQ(knots.getInterval(3, 0.75, span), 3);
  EXPECT_EQ(knots.getInterval(3, 1.0, span), 3);   // the end belongs to the last span
  EXPECT_EQ(knots.getInterval(5, 0.5, span), -1);  // too few knots for the order
}

TEST(HostGeKnotVector, RangeQueriesAndEdits) {
  OvGeKnotVector knots = knotsOf({1, 1, 2, 4, 4});
  EXPECT_EQ(knots.startParam(), 1.0);
  EXPECT_EQ(knots.endParam(), 4.0);
  EXPECT_TRUE(knots.contains(4.0 + 1e-10));
  EXPECT_FALSE(knots.contains(4.01));
  EXPECT_TRUE(knots.isOn(2.0));
  EXPECT_FALSE(knots.isOn(3.0));

  knots.reverse();  // 1 1 3 4 4
  EXPECT_EQ(knots[2], 3.0);
  knots.insert(3.5);
  EXPECT_EQ(knots[3], 3.5);
  // The two added knots join the two 1s already there, giving 1 1 1 1 3 3.5 4 4. Both removals
  // have bad indexes and change nothing.
  knots.insertAt(0, 1.0, 2).removeAt(99).removeAt(-1);
  EXPECT_EQ(knots.length(), 8);
  EXPECT_EQ(knots.multiplicityAt(0), 4);
  knots.setRange(0.0, 10.0);
  EXPECT_EQ(knots.startParam(), 0.0);
  EXPECT_EQ(knots.endParam(), 10.0);
  EXPECT_NEAR(knots[4], 20.0 / 3, 1e-12);  // 3 of [1, 4]
  // Emptied, the vector must still answer queries, with 0 for its start and for its number of
  // intervals.
  knots.setLogicalLength(0);
  EXPECT_TRUE(knots.isEmpty());
  EXPECT_EQ(knots.startParam(), 0.0);
  EXPECT_EQ(knots.numIntervals(), 0);
}

TEST(HostGeKnotVector, BuildsFromArraysWithAToleranceOfItsOwn) {
  const double values[] = {0.0, 0.0, 1.0, 1.0};
  OvGeKnotVector knots(4, values, 1e-6);
  EXPECT_EQ(knots.length(), 4);
  EXPECT_EQ(knots.tolerance(), 1e-6);
  EXPECT_EQ(knots.asArrayPtr()[2], 1.0);
  EXPECT_EQ(OvGeKnotVector().tolerance(), OvGeKnotVector::globalKnotTolerance);
  knots.setTolerance(-1.0);  // refused
  EXPECT_EQ(knots.tolerance(), 1e-6);
  EXPECT_TRUE(knots.isEqualTo(OvGeKnotVector(4, values)));
}

}  // namespace
