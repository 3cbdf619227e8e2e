// VOID_LIST's index against the literal form: a vector of slots searched
// from the start, through random adds, removes, re-adds and clears.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/lists.h"

namespace {

TEST(KernelLists, IndexAnswersAsASearchOfTheSlotsWould) {
  // The fixed seed makes a failing step repeatable.
  std::mt19937 rng(17);
  // Only the addresses are used; the vector never grows, so they stay valid and distinct.
  std::vector<char> objects(3000);
  VOID_LIST list;
  std::vector<void*> slots;  // the reference: null for a removed slot
  auto literal_lookup = [&](const void* p) {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i] == p) return static_cast<int>(i);
    return -1;
  };
  for (int step = 0; step < 40000; ++step) {
    // The first half spreads over 3000 pointers to grow the table; the second uses 200, so that
    // the same ones are often removed and added again.
    void* p = &objects[rng() % (step < 20000 ? objects.size() : 200)];
    switch (rng() % 10) {
      case 0:
      case 1:
      case 2: {
        int want = literal_lookup(p);
        // A removed pointer is not found, so adding it again takes a new slot at the end, not its
        // old one.
        if (want < 0) {
          want = static_cast<int>(slots.size());
          slots.push_back(p);
        }
        ASSERT_EQ(list.add(p), want) << step;
        break;
      }
      case 3: {
        int want = literal_lookup(p);
        // The slot stays as null, so later indexes do not shift.
        if (want >= 0) slots[want] = nullptr;
        ASSERT_EQ(list.remove(p), want) << step;
        break;
      }
      case 4:
        // One step in 5000 on average, leaving long runs between clears.
        if (rng() % 500 == 0) {
          list.clear();
          slots.clear();
        }
        break;
      default:
        ASSERT_EQ(list.lookup(p), literal_lookup(p)) << step;
    }
    // count() includes the removed slots; iteration_count() below leaves them out.
    ASSERT_EQ(list.count(), static_cast<int>(slots.size()));
  }
  int live = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(list[static_cast<int>(i)], slots[i]);
    live += slots[i] != nullptr;
  }
  EXPECT_EQ(list.iteration_count(), live);
  VOID_LIST copy(list);
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) {
      EXPECT_EQ(copy.lookup(slots[i]), static_cast<int>(i));
    }
  EXPECT_EQ(list.add(nullptr), -1);
  EXPECT_EQ(list.lookup(nullptr), -1);
  EXPECT_EQ(list.remove(nullptr), -1);
}

}  // namespace
