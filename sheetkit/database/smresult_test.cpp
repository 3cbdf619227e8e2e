// The component's result codes keep the numbers its callers compare against.
#include "sheetkit/database/smresult.h"

#include <gtest/gtest.h>

namespace {

// The numbers are written out here instead of being derived from the header, so a change to any
// constant fails the test.
TEST(SheetSetResults, CodesHaveTheirFixedValuesInTheInterfaceFacility) {
  struct Case {
    HRESULT code;
    unsigned long value;
  };
  const Case cases[] = {
      {OvSmHResult::S_RELOADED, 0x00040201},
      {OvSmHResult::S_FOUND_BY_OTHER_PATH, 0x00040202},
      {OvSmHResult::E_TEMPLATE_UNREADABLE, 0x80040202},
      {OvSmHResult::E_NEW_SHEET_LOCATION, 0x80040203},
      {OvSmHResult::E_NEW_SHEET_NOT_SAVED, 0x80040204},
      {OvSmHResult::E_DRAWING_ENCRYPTED, 0x80040205},
      {OvSmHResult::E_DRAWING_NOT_OPENED, 0x80040206},
      {OvSmHResult::E_DRAWING_NOT_FOUND, 0x80040207},
      {OvSmHResult::E_LOCK_BUSY, 0x8004020B},
      {OvSmHResult::E_LOCK_FILE_EXISTS, 0x8004020C},
      {OvSmHResult::E_LOCK_READ_ONLY, 0x8004020D},
      {OvSmHResult::E_LOCK_NO_FOLDER, 0x8004020E},
      {OvSmHResult::E_LOCK_NO_FILE_NAME, 0x8004020F},
      {OvSmHResult::E_NOT_LOCKED, 0x80040210},
      {OvSmHResult::E_DRAWING_OBJECT_MISSING, 0x80040211},
  };
  for (const Case& c : cases) {
    // The cast goes through the 32-bit type first. Where unsigned long has 64 bits, a direct cast
    // would extend the sign and turn 0x80040202 into 0xFFFFFFFF80040202.
    EXPECT_EQ(static_cast<unsigned long>(static_cast<unsigned int>(c.code)), c.value);
    EXPECT_EQ(HRESULT_FACILITY(c.code), FACILITY_ITF);
    // The two success codes pass SUCCEEDED but are not S_OK.
    EXPECT_EQ(SUCCEEDED(c.code), c.value < 0x80000000UL) << std::hex << c.value;
    EXPECT_NE(c.code, S_OK);
  }
}

// Each refusal's distance from E_LOCK_BUSY is the bit number of its status: E_LOCK_READ_ONLY lies
// two above it, so its status is 1 << 2, or 4.
TEST(SheetSetResults, LockRefusalsMapOneToOneOntoLockStatuses) {
  const HRESULT refusals[] = {OvSmHResult::E_LOCK_BUSY, OvSmHResult::E_LOCK_FILE_EXISTS, OvSmHResult::E_LOCK_READ_ONLY,
                              OvSmHResult::E_LOCK_NO_FOLDER, OvSmHResult::E_LOCK_NO_FILE_NAME};
  const long statuses[] = {1, 2, 4, 8, 16};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(OvSmHResult::lockStatusOfRefusal(refusals[i]), statuses[i]);
    EXPECT_EQ(OvSmHResult::refusalOfLockStatus(statuses[i]), refusals[i]);
  }
  // E_NOT_LOCKED lies just past the last refusal and guards the upper bound. S_OK is also above
  // the range, since failure codes are negative as signed numbers.
  for (HRESULT other : {OvSmHResult::E_NOT_LOCKED, OvSmHResult::E_DRAWING_NOT_FOUND, E_FAIL, S_OK})
    EXPECT_EQ(OvSmHResult::lockStatusOfRefusal(other), 0);
  // 3 combines two statuses and 32 is one bit past the last, so neither stands for a single
  // refusal.
  for (long other : {0L, 3L, 32L, -1L}) EXPECT_EQ(OvSmHResult::refusalOfLockStatus(other), S_OK);
}

}  // namespace
