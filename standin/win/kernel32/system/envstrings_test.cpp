/*
 * Checks that the environment block follows each set, change and removal of a variable, by
 * splitting a fresh block into its entries after every step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/processenv.h"
#include "win/system.h"
#include "win/wstring.h"

namespace {

std::vector<std::u16string> entries() {
  std::vector<std::u16string> list;
  LPWCH block = GetEnvironmentStringsW();
  EXPECT_NE(block, nullptr);
  // Each entry ends with its own terminator, and an empty entry ends the block.
  for (const WCHAR* e = block; e != nullptr && *e != 0; e += wcslen(e) + 1) list.push_back(e);
  EXPECT_TRUE(FreeEnvironmentStringsW(block));
  return list;
}

bool has(const std::vector<std::u16string>& list, const std::u16string& entry) {
  for (const auto& e : list)
    if (e == entry) return true;
  return false;
}

TEST(EnvironmentStrings, BlockHoldsTheVariablesAsTheyAreNow) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"HF_ENV_BLOCK", u"D:\\Proj=x"));
  auto list = entries();
  EXPECT_TRUE(has(list, u"HF_ENV_BLOCK=D:\\Proj=x"));
  ASSERT_TRUE(SetEnvironmentVariableW(u"hf_env_block", u"\u00e9t\u00e9"));
  list = entries();
  // The name keeps its first spelling although the change used lower case.
  EXPECT_TRUE(has(list, u"HF_ENV_BLOCK=\u00e9t\u00e9"));
  ASSERT_TRUE(SetEnvironmentVariableW(u"HF_ENV_BLOCK", nullptr));
  // rfind from position 0 can match only at the start of the entry.
  for (const auto& e : entries()) EXPECT_NE(e.rfind(u"HF_ENV_BLOCK=", 0), 0u);
}

}  // namespace
