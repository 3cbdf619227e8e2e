/*
 * Exercises the heap functions through a fixture that gives each test a fresh, unlimited heap.
 * Block counts and recorded sizes serve as evidence that a call changed the bookkeeping, or that a
 * refused call did not. The failure switch is global to all heaps, so the fixture resets it before
 * and after each test.
 */
#include "host/ovheap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "standin/host/rx/testing.h"

namespace {

using standin::host::test::heapBlockCount;

class HostHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::host::test::reset();
    heap = ovHeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
  }
  void TearDown() override {
    // A test that destroys the heap itself sets the member to null, and this check then skips it.
    if (heap != nullptr) ovHeapDestroy(heap);
    standin::host::test::reset();
  }
  HANDLE heap = nullptr;
};

TEST_F(HostHeap, BlocksKnowTheirRequestedSize) {
  void* a = ovHeapAlloc(heap, 0, 24);
  // A zero-byte request still yields a block of its own, with recorded size 0.
  void* b = ovHeapAlloc(heap, 0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(ovHeapSize(heap, 0, a), 24u);
  EXPECT_EQ(ovHeapSize(heap, 0, b), 0u);
  EXPECT_EQ(heapBlockCount(heap), 2);
  EXPECT_EQ(ovHeapFree(heap, 0, a), TRUE);
  // The freed address serves only as a lookup key and is not dereferenced.
  EXPECT_EQ(ovHeapSize(heap, 0, a), static_cast<SIZE_T>(-1));
  EXPECT_EQ(heapBlockCount(heap), 1);
}

TEST_F(HostHeap, ZeroFlagClearsNewBytes) {
  auto* block = static_cast<unsigned char*>(ovHeapAlloc(heap, OV_HEAP_ZERO_MEMORY, 64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0) << i;
  // Filling the old bytes with a non-zero pattern shows that growth clears only the added part,
  // from byte 64 on.
  std::memset(block, 0xAB, 64);
  block = static_cast<unsigned char*>(ovHeapReAlloc(heap, OV_HEAP_ZERO_MEMORY, block, 256));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[63], 0xAB);
  for (int i = 64; i < 256; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(ovHeapSize(heap, 0, block), 256u);
}

TEST_F(HostHeap, ReAllocKeepsContentsAndTracksTheNewSize) {
  auto* block = static_cast<char*>(ovHeapAlloc(heap, 0, 8));
  // The eighth byte copied is the terminator, which the string comparison after growing relies on.
  std::memcpy(block, "abcdefg", 8);
  block = static_cast<char*>(ovHeapReAlloc(heap, 0, block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abcdefg");
  block = static_cast<char*>(ovHeapReAlloc(heap, 0, block, 4));
  ASSERT_NE(block, nullptr);
  // Shrinking to 4 bytes cuts off the terminator, so the bytes are compared by count.
  EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
  EXPECT_EQ(ovHeapSize(heap, 0, block), 4u);
  EXPECT_EQ(heapBlockCount(heap), 1);
}

TEST_F(HostHeap, ForeignBlocksAndHandlesAreRefused) {
  HANDLE other = ovHeapCreate(0, 0, 0);
  void* block = ovHeapAlloc(other, 0, 16);
  // The address of a local variable stands for both a block and a handle that no heap knows.
  int local = 0;
  EXPECT_EQ(ovHeapFree(heap, 0, block), FALSE);
  EXPECT_EQ(ovHeapSize(heap, 0, block), static_cast<SIZE_T>(-1));
  EXPECT_EQ(ovHeapReAlloc(heap, 0, block, 32), nullptr);
  EXPECT_EQ(ovHeapFree(heap, 0, &local), FALSE);
  EXPECT_EQ(ovHeapFree(heap, 0, nullptr), TRUE);
  EXPECT_EQ(ovHeapSize(other, 0, block), 16u);  // untouched by the refusals
  EXPECT_EQ(ovHeapAlloc(&local, 0, 8), nullptr);
  EXPECT_EQ(ovHeapDestroy(&local), FALSE);
  EXPECT_EQ(heapBlockCount(&local), -1);
  EXPECT_EQ(ovHeapDestroy(other), TRUE);
}

TEST_F(HostHeap, DestroyedHeapFreesItsBlocksAndIsGone) {
  for (int i = 0; i < 10; ++i) ASSERT_NE(ovHeapAlloc(heap, 0, 100 + i), nullptr);
  EXPECT_EQ(heapBlockCount(heap), 10);
  EXPECT_EQ(ovHeapDestroy(heap), TRUE);  // the leak checker sees no block left behind
  EXPECT_EQ(heapBlockCount(heap), -1);
  EXPECT_EQ(ovHeapDestroy(heap), FALSE);
  heap = nullptr;
}

TEST_F(HostHeap, TestSwitchFailsTheNextAllocations) {
  void* block = ovHeapAlloc(heap, 0, 16);
  // The allocation and the growing reallocation each consume one failure, so the third request
  // succeeds.
  standin::host::test::failNextHeapAllocations(2);
  EXPECT_EQ(ovHeapAlloc(heap, 0, 16), nullptr);
  EXPECT_EQ(ovHeapReAlloc(heap, 0, block, 64), nullptr);
  EXPECT_EQ(ovHeapSize(heap, 0, block), 16u);  // a failed growth leaves the block
  EXPECT_NE(ovHeapAlloc(heap, 0, 16), nullptr);
  // The original block and the last allocation; the two failures left no entry.
  EXPECT_EQ(heapBlockCount(heap), 2);
}

TEST_F(HostHeap, MaximumSizeLimitsTheBytesInUse) {
  HANDLE limited = ovHeapCreate(0, 0, 100);
  void* a = ovHeapAlloc(limited, 0, 60);
  ASSERT_NE(a, nullptr);
  // 60 + 41 is 101, one byte over the limit.
  EXPECT_EQ(ovHeapAlloc(limited, 0, 41), nullptr);
  EXPECT_EQ(ovHeapReAlloc(limited, 0, a, 101), nullptr);
  // The old 60 bytes are released in the count, so exactly 100 fits. The returned block is freed
  // with the heap below.
  EXPECT_NE(ovHeapReAlloc(limited, 0, a, 100), nullptr);
  EXPECT_EQ(ovHeapCreate(0, 200, 100), nullptr);
  ovHeapDestroy(limited);
}

}  // namespace
