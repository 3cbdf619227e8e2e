/*
 * Checks the status enumeration against fixed values, its size and its order, then the names and
 * texts looked up from it. Two members share the value 20000, and several tests make room for that
 * pair. The last test covers a number that no member has.
 */
#include "host/errorstatus.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "standin/common/text.h"
#include "standin/host/rx/testing.h"

namespace {

using standin::host::test::errorStatusName;

TEST(HostErrorStatus, KnownMembersHaveTheirValues) {
  struct Case {
    Vorn::ErrorStatus status;
    int value;
  };
  const Case cases[] = {
      {Vorn::eOK, 0},
      {Vorn::eNotImplementedYet, 1},
      {Vorn::eInvalidInput, 3},
      {Vorn::eFileAccessErr, 72},
      {Vorn::eGeneralModelingFailure, 150},
      {Vorn::eUserBreak, 180},
      {Vorn::eNullPtr, 506},
      {Vorn::eLoadFailed, 503},
      {Vorn::eAlreadyInactive, 20052},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.status), c.value) << errorStatusName(c.status);
}

TEST(HostErrorStatus, ListHas401MembersTwoOfThemSharing20000) {
  ASSERT_EQ(Vorn::kErrorStatusCount, 401u);
  EXPECT_EQ(Vorn::eInternetOK, 20000);
  EXPECT_EQ(Vorn::eInternetBase, 20000);
  // Counts how often each value occurs. With 401 members and one shared value, 400 distinct keys
  // remain, and only 20000 may have a count of 2.
  std::map<int, int> uses;
  for (Vorn::ErrorStatus status : Vorn::kAllErrorStatuses) ++uses[status];
  EXPECT_EQ(uses.size(), 400u);
  for (const auto& [value, count] : uses) EXPECT_EQ(count, value == 20000 ? 2 : 1) << value;
}

TEST(HostErrorStatus, MembersAreDeclaredFromHighestToLowestEndingWithOK) {
  EXPECT_EQ(Vorn::kAllErrorStatuses[0], Vorn::eAlreadyInactive);
  EXPECT_EQ(Vorn::kAllErrorStatuses[Vorn::kErrorStatusCount - 1], Vorn::eOK);
  for (size_t i = 1; i < Vorn::kErrorStatusCount; ++i) {
    // Equal neighbours are allowed because the two members with the value 20000 stand side by side
    // in descending order; a strict comparison would fail there.
    EXPECT_GE(Vorn::kAllErrorStatuses[i - 1], Vorn::kAllErrorStatuses[i]) << i;
  }
}

TEST(HostErrorStatus, EveryMemberHasADistinctNameAndAText) {
  std::set<std::string> names;
  for (Vorn::ErrorStatus status : Vorn::kAllErrorStatuses) {
    const char* name = errorStatusName(status);
    ASSERT_NE(name, nullptr) << status;
    // Both members with this value get the same name, so the second insertion would be refused and
    // is left out of the check.
    if (status != 20000) {
      EXPECT_TRUE(names.insert(name).second) << name;
    }
    const WCHAR* text = vornErrorStatusText(status);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(std::u16string(text).empty()) << name;
  }
}

TEST(HostErrorStatus, NamesAndTextsFollowTheEnumerators) {
  EXPECT_STREQ(errorStatusName(Vorn::eGeneralModelingFailure), "eGeneralModelingFailure");
  // The lookup knows only the number 20000 and returns the first entry that has it, so
  // eInternetBase comes back under the other member's name.
  EXPECT_STREQ(errorStatusName(Vorn::eInternetBase), "eInternetOK");
  EXPECT_EQ(std::u16string(vornErrorStatusText(Vorn::eUserBreak)), u"eUserBreak");
}

TEST(HostErrorStatus, ValueWithoutMemberIsCarriedAndGetsAGenericText) {
  // 4242 lies between eOK and the highest member, 20052, so the enumeration can hold it although
  // no member has that value.
  const auto unnamed = static_cast<Vorn::ErrorStatus>(4242);
  EXPECT_EQ(static_cast<int>(unnamed), 4242);
  EXPECT_EQ(errorStatusName(unnamed), nullptr);
  EXPECT_EQ(std::u16string(vornErrorStatusText(unnamed)), u"Unknown status");
}

}  // namespace
