// Save versions from the host's numbers, and the restore options.
#include <functional>

#include "solidbridge/modlintf_save.h"
#include "solidbridge/tests/save_test_support.h"

namespace {

using SaveVersions = SaveTest;
using standin::kernel::test::stored_save_version;

// Reads the kernel's stored version back as one pair, so a single comparison covers the major and
// the minor number.
std::pair<int, int> stored() {
  int major = 0, minor = 0;
  stored_save_version(major, minor);
  return {major, minor};
}

TEST_F(SaveVersions, HostNumbersSetTheKernelsSaveVersion) {
  const std::pair<int, int> before{18, 0};
  // An accepted number splits into tens and units: 219 is stored as 21 and 9, 203 as 20 and 3.
  // Zero is accepted and stored as 0 and -1, while 14, 220 and -3 are refused and leave 18.0 in
  // place.
  const struct {
    int n;
    int result;
    std::pair<int, int> version;
  } cases[] = {
      {219, 1, {21, 9}}, {150, 1, {15, 0}}, {0, 1, {0, -1}},   {14, 0, before},
      {220, 0, before},  {-3, 0, before},   {203, 1, {20, 3}},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that a refused number is compared with 18.0 and not with what the
    // case before it stored.
    ASSERT_TRUE(api_save_version(before.first, before.second).ok());
    EXPECT_EQ(modelerSetSaveVersion(c.n), c.result) << c.n;
    EXPECT_EQ(stored(), c.version) << c.n;
  }
}

TEST_F(SaveVersions, CheckingAVersionLeavesTheSaveVersionAsItWas) {
  const struct {
    int n;
    int result;
  } cases[] = {{219, 1}, {200, 1}, {15, 1}, {220, 0}, {999, 0}, {14, 0}, {0, 1}};
  ASSERT_TRUE(api_save_version(18, 0).ok());
  for (const auto& c : cases) {
    EXPECT_EQ(modelerCheckSaveVersion(c.n), c.result) << c.n;
    EXPECT_EQ(stored(), std::make_pair(18, 0)) << c.n;
  }
}

TEST_F(SaveVersions, ZeroAndVersionsBelowFifteenAreAnsweredWithoutTheKernel) {
  // Recording starts before the two checks, so the empty list shows that neither reached the
  // kernel.
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerCheckSaveVersion(14), 0);
  EXPECT_EQ(modelerCheckSaveVersion(0), 1);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  EXPECT_EQ(modelerStarts, 1) << "the host's modeler is made to run first";
}

TEST_F(SaveVersions, TheVersionFifteenSwitchSetsVersionAndApproximationOption) {
  option_header* approx = find_option("save_unknown_subtype_as_approx");
  ASSERT_NE(approx, nullptr);
  // The option outlives this test, so its value is kept here and put back at the end.
  const int was = approx->count();
  EXPECT_EQ(modelerSaveAcis15(1), 0);
  EXPECT_EQ(stored(), std::make_pair(1, 5));
  EXPECT_EQ(approx->count(), 1);
  EXPECT_EQ(modelerSaveAcis15(0), 0);
  EXPECT_EQ(stored(), std::make_pair(1, 6));
  EXPECT_EQ(approx->count(), 0);
  approx->set(was);
}

TEST_F(SaveVersions, RestoreOptionsAreSetOnlyWhileTheKernelRuns) {
  const struct {
    const char* option;
    std::function<bool(bool)> set;
  } cases[] = {
      {"ignore_foreign_entities_on_restore", modelerSetIgnoreForeignEntitiesOnRestore},
      {"lose_unknown_entities_on_restore", modelerSetLoseUnknownEntitiesOnRestore},
  };
  const bool running = QVR_MODELER::is_started();
  for (const auto& c : cases) {
    option_header* option = find_option(c.option);
    ASSERT_NE(option, nullptr);
    const int was = option->count();
    QVR_MODELER::stop();
    // Asking for the opposite of the present value makes a write visible, whichever value the
    // option started with.
    EXPECT_FALSE(c.set(!was)) << c.option;
    EXPECT_EQ(option->count(), was) << c.option << " unchanged while stopped";
    QVR_MODELER::start();
    EXPECT_TRUE(c.set(!was)) << c.option;
    EXPECT_EQ(option->count(), was ? 0 : 1) << c.option;
    EXPECT_TRUE(c.set(was));
    EXPECT_EQ(option->count(), was) << c.option;
  }
  // The loop leaves the modeler started, so it is stopped again if it was not running before.
  if (!running) QVR_MODELER::stop();
}

}  // namespace
