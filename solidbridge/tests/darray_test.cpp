// Darray: growth through the inline room and heap blocks, trailing nulls,
// capacity changes, appends, and deep copies.
#include "solidbridge/darray.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Distinct fake entries; the array never looks at what they point at.
void* item(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

void fill(Darray& a, int n) {
  for (int i = 0; i < n; ++i) ASSERT_EQ(a.append(item(i)), i);
}

std::vector<void*> entries(const Darray& a) {
  std::vector<void*> out;
  for (int i = 0; i < a.storedCount(); ++i) out.push_back(a[i]);
  return out;
}

TEST(Darray, NewArrayIsEmpty) {
  Darray a;
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.storedCount(), 0);
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a[0], nullptr);
  EXPECT_EQ(a[-1], nullptr);
  EXPECT_FALSE(a.usesInlineRoom());
}

TEST(Darray, FirstFourAppendsUseTheInlineRoomAndTheFifthMovesToEightHeapSlots) {
  Darray a;
  EXPECT_EQ(a.append(item(0)), 0);
  EXPECT_EQ(a.capacity(), 4);
  EXPECT_TRUE(a.usesInlineRoom());
  for (int i = 1; i < 4; ++i) EXPECT_EQ(a.append(item(i)), i);
  EXPECT_TRUE(a.usesInlineRoom());
  EXPECT_EQ(a.append(item(4)), 4);
  EXPECT_EQ(a.capacity(), 8);  // max(trunc(1.5 * 5), 4 + 4)
  EXPECT_FALSE(a.usesInlineRoom());
  EXPECT_EQ(entries(a), (std::vector<void*>{item(0), item(1), item(2), item(3), item(4)}));
  EXPECT_EQ(a[5], nullptr);
}

TEST(Darray, GrowthFollowsTheRuleAtEachStep) {
  Darray a;
  std::vector<int> capacities;
  for (int i = 0; i < 40; ++i) {
    int before = a.capacity();
    a.append(item(i));
    if (a.capacity() != before) capacities.push_back(a.capacity());
  }
  // 4, max(7, 8) = 8, max(13, 12) = 13, max(21, 17) = 21, max(33, 25) = 33, max(51, 37) = 51
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 13, 21, 33, 51}));
  EXPECT_EQ(a.length(), 40);
}

TEST(Darray, AtPastTheEndExtendsTheCountAndGrowsTheStorage) {
  Darray a;
  a.at(9) = item(9);
  EXPECT_EQ(a.storedCount(), 10);
  EXPECT_EQ(a.capacity(), 15);  // max(trunc(1.5 * 10), 0 + 4)
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], nullptr) << i;
  EXPECT_EQ(a[9], item(9));
  EXPECT_EQ(a[14], nullptr);
  // Inside the count the slot is returned as it is.
  a.at(3) = item(3);
  EXPECT_EQ(a.storedCount(), 10);
  EXPECT_EQ(a[3], item(3));
}

TEST(Darray, AtRefusesIndexesNoCountCanReach) {
  Darray a;
  EXPECT_THROW(a.at(-1), std::out_of_range);
  EXPECT_THROW(a.at(INT_MAX), std::bad_alloc);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.storedCount(), 0);
}

TEST(Darray, TrailingNullsDoNotCountAndTheNextAppendFillsTheFirstOfThem) {
  Darray a;
  fill(a, 6);
  a.at(5) = nullptr;
  a.at(4) = nullptr;
  a.at(2) = nullptr;  // an inner null counts
  EXPECT_EQ(a.count(), 4);
  EXPECT_EQ(a.storedCount(), 6);  // count() does not store
  EXPECT_EQ(a.length(), 4);
  EXPECT_EQ(a.storedCount(), 4);
  EXPECT_EQ(a.append(item(9)), 4);
  EXPECT_EQ(entries(a), (std::vector<void*>{item(0), item(1), nullptr, item(3), item(9)}));
  // All null: nothing counts.
  Darray b;
  b.at(2) = nullptr;
  EXPECT_EQ(b.length(), 0);
}

TEST(Darray, AppendUniqueSkipsNullAndPointersAlreadyHeld) {
  Darray a;
  EXPECT_EQ(a.appendUnique(nullptr), 0);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.appendUnique(item(1)), 1);
  EXPECT_EQ(a.appendUnique(item(2)), 1);
  EXPECT_EQ(a.appendUnique(item(1)), 0);
  EXPECT_EQ(a.length(), 2);
  // A pointer held only in a trailing slot that no longer counts is appended again.
  a.at(1) = nullptr;
  EXPECT_EQ(a.appendUnique(item(2)), 1);
  EXPECT_EQ(entries(a), (std::vector<void*>{item(1), item(2)}));
}

TEST(Darray, AppendAllCopiesTheOthersEffectiveEntries) {
  Darray a, b;
  fill(a, 3);
  for (int i = 0; i < 4; ++i) b.append(item(10 + i));
  b.at(6) = nullptr;  // trailing nulls of the other are not copied
  a.at(5) = nullptr;  // nor are this array's own
  EXPECT_EQ(a.capacity(), 9);
  EXPECT_TRUE(a.appendAll(b));
  EXPECT_EQ(entries(a), (std::vector<void*>{item(0), item(1), item(2), item(10), item(11), item(12), item(13)}));
  EXPECT_EQ(a.capacity(), 9);     // 7 entries fit
  EXPECT_EQ(b.storedCount(), 7);  // the other is not changed
  Darray c;
  fill(c, 3);
  EXPECT_TRUE(c.appendAll(b));
  EXPECT_EQ(c.capacity(), 10);  // max(trunc(1.5 * 7), 4 + 4)
  EXPECT_EQ(c.length(), 7);
  Darray empty;
  EXPECT_TRUE(a.appendAll(empty));
  EXPECT_EQ(a.length(), 7);
}

TEST(Darray, AppendAllOfItselfDoublesTheEntries) {
  Darray a;
  fill(a, 3);
  EXPECT_TRUE(a.appendAll(a));
  EXPECT_EQ(entries(a), (std::vector<void*>{item(0), item(1), item(2), item(0), item(1), item(2)}));
}

TEST(Darray, SetCapacityShrinksAndGrows) {
  struct Case {
    const char* name;
    int entries;
    int request;
    int capacity;
    int storedCount;
    int length;
    bool inlineRoom;
  };
  const Case cases[] = {
      {"full inline room to 2 clears slots 2 and 3", 4, 2, 4, 4, 2, true},
      {"inline room to 10 moves to the heap", 3, 10, 10, 3, 3, false},
      {"heap to 3 moves back to the inline room", 8, 3, 4, 4, 3, true},
      {"heap to 6 keeps a smaller heap block", 8, 6, 6, 6, 6, false},
      {"heap to 20 grows the block", 8, 20, 20, 8, 8, false},
      {"same capacity changes nothing", 8, 8, 8, 8, 8, false},
      {"empty array to 3 takes the inline room", 0, 3, 4, 0, 0, true},
      {"empty array to 9 takes a heap block", 0, 9, 9, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Darray a;
    fill(a, c.entries);
    EXPECT_TRUE(a.setCapacity(c.request));
    EXPECT_EQ(a.capacity(), c.capacity);
    EXPECT_EQ(a.storedCount(), c.storedCount);
    EXPECT_EQ(a.usesInlineRoom(), c.inlineRoom);
    EXPECT_EQ(a.length(), c.length);
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(a[i], item(i));
    for (int i = c.length; i < c.capacity; ++i) EXPECT_EQ(a.at(i), nullptr) << i;
  }
}

TEST(Darray, SetCapacityZeroEmptiesAndTheNextAppendStartsInTheInlineRoom) {
  for (int n : {3, 12}) {
    Darray a;
    fill(a, n);
    EXPECT_TRUE(a.setCapacity(0));
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(a.storedCount(), 0);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a.append(item(7)), 0);
    EXPECT_TRUE(a.usesInlineRoom());
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(entries(a), std::vector<void*>{item(7)});
  }
  Darray b;
  EXPECT_FALSE(b.setCapacity(-1));
}

TEST(Darray, CopiesAreDeepAndIndependent) {
  for (int n : {3, 9}) {
    SCOPED_TRACE(n);
    Darray original;
    fill(original, n);
    Darray copy(original);
    EXPECT_EQ(entries(copy), entries(original));
    EXPECT_EQ(copy.usesInlineRoom(), n <= 4);
    copy.at(0) = item(50);
    copy.append(item(51));
    EXPECT_EQ(original[0], item(0));
    EXPECT_EQ(original.length(), n);

    Darray assigned;
    fill(assigned, 6);
    assigned = original;
    EXPECT_EQ(entries(assigned), entries(original));
    original.at(1) = item(60);
    EXPECT_EQ(assigned[1], item(1));
    assigned = assigned;
    EXPECT_EQ(assigned.length(), n);
  }
}

TEST(Darray, SwapExchangesInlineAndHeapStorage) {
  Darray small, big;
  fill(small, 2);
  fill(big, 7);
  small.swap(big);
  EXPECT_EQ(small.length(), 7);
  EXPECT_FALSE(small.usesInlineRoom());
  EXPECT_EQ(big.length(), 2);
  EXPECT_TRUE(big.usesInlineRoom());
  EXPECT_EQ(big[1], item(1));
  EXPECT_EQ(small[6], item(6));
  big.append(item(8));  // the moved inline entries are this array's own
  EXPECT_EQ(big[2], item(8));
}

TEST(Darray, DestructionAndClearFreeTheHeapBlock) {
  Darray a;
  fill(a, 20);
  a.clear();
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.length(), 0);
  fill(a, 20);  // freed again by the destructor (LeakSanitizer checks both)
}

}  // namespace
