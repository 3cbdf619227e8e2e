/*
 * Checks the growable array through its observable lengths, contents and exceptions. Two helpers
 * convert between arrays and plain lists, so most tests read as a list before and a list after an
 * operation. The logical length counts elements and the physical length counts storage, and
 * several tests watch the two separately. The later tests cover copying, moving, elements that
 * alias the array's own storage, and elements with real constructors and destructors.
 */
#include "host/ovarray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<int> contents(const OvArray<int>& array) { return std::vector<int>(array.begin(), array.end()); }

// Builds by repeated append, so the physical length may exceed the number of values given.
OvArray<int> arrayOf(std::initializer_list<int> values) {
  OvArray<int> array;
  for (int v : values) array.append(v);
  return array;
}

TEST(HostArray, AppendGrowsPhysicalLengthByTheGrowLength) {
  struct Case {
    int physical;
    int grow;
    int appends;
    int expectedPhysical;
  };
  // Storage grows in whole steps of the grow length from the initial size: {0, 3, 7} goes 0, 3, 6,
  // 9, and {4, 8, 5} goes 4, 12. {10, 8, 10} fits exactly and must not grow.
  const Case cases[] = {
      {0, 8, 1, 8}, {0, 8, 8, 8}, {0, 8, 9, 16}, {0, 3, 7, 9}, {4, 8, 5, 12}, {2, 1, 5, 5}, {10, 8, 10, 10},
  };
  for (const Case& c : cases) {
    OvArray<int> array(c.physical, c.grow);
    for (int i = 0; i < c.appends; ++i) EXPECT_EQ(array.append(i * 10), i);
    EXPECT_EQ(array.physicalLength(), c.expectedPhysical) << c.physical << "/" << c.grow << "/" << c.appends;
    EXPECT_EQ(array.logicalLength(), c.appends);
    EXPECT_EQ(array.last(), (c.appends - 1) * 10);
  }
}

TEST(HostArray, SetLogicalLengthPastStorageTakesAtLeastTheNeededLength) {
  OvArray<int> array(0, 4);
  array.setLogicalLength(3);
  EXPECT_EQ(array.physicalLength(), 4);
  // One step would give 4 + 4 = 8, which is too short, so the storage takes the requested 20
  // itself.
  array.setLogicalLength(20);  // more than physical + grow
  EXPECT_EQ(array.physicalLength(), 20);
  EXPECT_EQ(array.length(), 20);
  // A negative length acts as 0 and empties the array, but the storage stays.
  array.setLogicalLength(-5);
  EXPECT_TRUE(array.isEmpty());
  EXPECT_EQ(array.physicalLength(), 20);
}

TEST(HostArray, SetPhysicalLengthBelowLogicalTruncates) {
  OvArray<int> array = arrayOf({1, 2, 3, 4, 5});
  array.setPhysicalLength(3);
  EXPECT_EQ(array.physicalLength(), 3);
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
  // Length 0 releases the storage altogether, and the append afterwards shows that the array can
  // start again from nothing.
  array.setPhysicalLength(0);
  EXPECT_EQ(array.asArrayPtr(), nullptr);
  EXPECT_EQ(array.append(7), 0);
}

TEST(HostArray, InsertAndRemoveInTheMiddleShiftTheRest) {
  OvArray<int> array = arrayOf({1, 2, 3, 4});
  array.insertAt(2, 99);
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 99, 3, 4}));
  // Inserting at the length is allowed and appends. C++17 evaluates array.length() after the first
  // insert, giving 6; a value of 5 would put 100 before the 4.
  array.insertAt(0, 0).insertAt(array.length(), 100);
  EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 2, 99, 3, 4, 100}));
  array.removeAt(3);
  EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 2, 3, 4, 100}));
  array.removeAt(0).removeLast();
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(HostArray, FindAndRemoveByValue) {
  OvArray<int> array = arrayOf({5, 7, 5, 9});
  int index = -1;
  EXPECT_TRUE(array.find(5, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(array.find(5, index, 1));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(array.find(5, index, 3));
  EXPECT_EQ(index, 2);  // untouched when not found
  EXPECT_TRUE(array.contains(9));
  EXPECT_FALSE(array.contains(8));
  EXPECT_FALSE(array.contains(5, 99));
  // Removes the first match at or after index 1, which is the 5 at index 2, and keeps the one at
  // index 0.
  EXPECT_TRUE(array.remove(5, 1));
  EXPECT_EQ(contents(array), (std::vector<int>{5, 7, 9}));
  EXPECT_FALSE(array.remove(42));
  EXPECT_EQ(array.length(), 3);
}

TEST(HostArray, IndexOutsideTheArrayThrowsAndChangesNothing) {
  OvArray<int> array = arrayOf({1, 2});
  EXPECT_THROW(array.at(2), std::out_of_range);
  EXPECT_THROW(array[-1], std::out_of_range);
  // Index 2 would be valid for an insert into two elements; 3 is the first that is not.
  EXPECT_THROW(array.insertAt(3, 0), std::out_of_range);
  EXPECT_THROW(array.removeAt(2), std::out_of_range);
  EXPECT_THROW(array.swap(0, 5), std::out_of_range);
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2}));
  OvArray<int> empty;
  EXPECT_THROW(empty.first(), std::out_of_range);
  EXPECT_THROW(empty.last(), std::out_of_range);
  // Removing from an empty array does nothing, whereas first() and last() throw.
  empty.removeLast();
  EXPECT_TRUE(empty.isEmpty());
}

TEST(HostArray, SetAllReverseAndSwap) {
  OvArray<int> array = arrayOf({1, 2, 3});
  array.reverse();
  EXPECT_EQ(contents(array), (std::vector<int>{3, 2, 1}));
  array.swap(0, 2);
  EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
  array.setAll(4);
  EXPECT_EQ(contents(array), (std::vector<int>{4, 4, 4}));
  array.removeAll();
  EXPECT_TRUE(array.isEmpty());
  // removeAll drops the elements but keeps their storage for reuse.
  EXPECT_GE(array.physicalLength(), 3);
}

TEST(HostArray, CopiesAreIndependentAndMovesEmptyTheSource) {
  OvArray<int> original = arrayOf({1, 2, 3});
  original.setGrowLength(5);
  OvArray<int> copy(original);
  copy[0] = 10;
  EXPECT_EQ(original[0], 1);
  EXPECT_EQ(copy.growLength(), 5);
  OvArray<int> assigned;
  assigned = original;
  EXPECT_EQ(contents(assigned), contents(original));
  OvArray<int> moved(std::move(copy));
  EXPECT_EQ(contents(moved), (std::vector<int>{10, 2, 3}));
  EXPECT_TRUE(copy.isEmpty());  // NOLINT: a moved-from array is empty
  // Self-assignment must not release the storage it is about to copy from.
  moved = moved;
  EXPECT_EQ(moved.length(), 3);
}

TEST(HostArray, AppendingAnElementOfTheSameArrayWhileItGrows) {
  // With room for one element and a grow length of 1, the second append has to reallocate. Its
  // argument refers to the old storage, so the value must be copied before that storage is
  // released.
  OvArray<std::string> array(1, 1);
  array.append("first");
  array.append(array[0]);  // the storage moves while the value is copied
  EXPECT_EQ(array[1], "first");
  // The same hazard again: this insert also grows the array, and it shifts the element its
  // argument refers to.
  array.insertAt(0, array[1]);
  EXPECT_EQ(array.length(), 3);
  EXPECT_EQ(array[0], "first");
}

TEST(HostArray, ObjectElementsSurviveGrowthAndRemoval) {
  // std::string needs proper copying and destruction. Nine appends with a grow length of 2
  // reallocate several times, and the removal then shifts the tail.
  OvArray<std::string, OvArrayObjectCopyReallocator<std::string>> names(0, 2);
  for (int i = 0; i < 9; ++i) names.append(std::string(20, static_cast<char>('a' + i)));
  names.removeAt(4);
  ASSERT_EQ(names.length(), 8);
  EXPECT_EQ(names[3], std::string(20, 'd'));
  EXPECT_EQ(names[4], std::string(20, 'f'));
  EXPECT_EQ(names.last(), std::string(20, 'i'));
}

}  // namespace
