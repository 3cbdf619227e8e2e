/*
 * Checks that the task memory functions and the IMalloc objects from CoGetMalloc and SHGetMalloc
 * work on the same blocks. Blocks are allocated one way and then queried or freed the other, with
 * GetSize and DidAlloc as witnesses.
 */
#include "com/taskmem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "standin/com/testing.h"

namespace {

TEST(ComTaskMemory, BlocksKeepTheirSizeThroughReallocation) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(8));
  ASSERT_NE(block, nullptr);
  // Seven letters and the terminator fill the 8 bytes, so the string comparison after growing
  // covers the whole old block.
  std::memcpy(block, "abcdefg", 8);
  IMalloc* malloc = nullptr;
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &malloc), S_OK);
  EXPECT_EQ(malloc->GetSize(block), 8u);
  EXPECT_EQ(malloc->DidAlloc(block), 1);
  auto* grown = static_cast<char*>(CoTaskMemRealloc(block, 64));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "abcdefg");
  EXPECT_EQ(malloc->GetSize(grown), 64u);
  EXPECT_EQ(CoTaskMemRealloc(grown, 0), nullptr);  // frees
  // DidAlloc looks the address up without reading the memory, so asking about a freed block is
  // allowed.
  EXPECT_EQ(malloc->DidAlloc(grown), 0);
  EXPECT_EQ(malloc->GetSize(nullptr), static_cast<SIZE_T>(-1));
  EXPECT_EQ(malloc->DidAlloc(nullptr), -1);
  CoTaskMemFree(nullptr);
}

TEST(ComTaskMemory, ShellAllocatorIsTheTaskAllocator) {
  IMalloc* shell = nullptr;
  ASSERT_EQ(SHGetMalloc(&shell), S_OK);
  void* block = shell->Alloc(16);
  ASSERT_NE(block, nullptr);
  IMalloc* task = nullptr;
  CoGetMalloc(MEMCTX_TASK, &task);
  EXPECT_EQ(task->DidAlloc(block), 1);
  CoTaskMemFree(block);
  EXPECT_EQ(shell->DidAlloc(block), 0);
  EXPECT_EQ(CoGetMalloc(2, &task), E_INVALIDARG);
  // task held the allocator before, so null shows that the refused call cleared it.
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);
}

TEST(ComTaskMemory, InjectedFailureReturnsNullAndLeavesTheOldBlock) {
  void* block = CoTaskMemAlloc(4);
  // One failure is for the plain allocation and one for the new block inside the reallocation,
  // which must fail before the old block is released.
  standin::com::test::failNextAllocations(2);
  EXPECT_EQ(CoTaskMemAlloc(4), nullptr);
  EXPECT_EQ(CoTaskMemRealloc(block, 400), nullptr);
  IMalloc* malloc = nullptr;
  CoGetMalloc(MEMCTX_TASK, &malloc);
  EXPECT_EQ(malloc->GetSize(block), 4u);
  void* next = CoTaskMemAlloc(4);
  EXPECT_NE(next, nullptr);
  CoTaskMemFree(next);
  CoTaskMemFree(block);
}

}  // namespace
