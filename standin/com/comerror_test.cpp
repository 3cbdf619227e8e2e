/*
 * Checks that an issued error reaches the handler as a _com_error with its HRESULT unchanged.
 */
#include "com/comerror.h"

#include <gtest/gtest.h>

TEST(ComError, IssueThrowsTheResult) {
  try {
    _com_issue_error(E_INVALIDARG);
    FAIL() << "nothing thrown";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
}
