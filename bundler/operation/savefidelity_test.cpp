// "SAVEFIDELITY" through the host's internal services: read and write, the
// scope that switches it and puts it back, and a host without the services.
#include <gtest/gtest.h>

#include "bundler/operation/savefidelity.h"
#include "bundler/testing/bundler_fixture.h"
#include "standin/host/db/files/testing_drawing.h"

namespace {

namespace test = standin::host::test;
using bundler::getSaveFidelity;
using bundler::setSaveFidelity;

class SaveFidelity : public BundlerTest {
 protected:
  void SetUp() override {
    // Tests leave the variable changed, and the last one leaves the internal services off, so each
    // test relies on this reset.
    test::reset();
    BundlerTest::SetUp();
  }
  void TearDown() override {
    test::reset();
    BundlerTest::TearDown();
  }
  static int16_t current() {
    // -1 is not a value these tests write, so a failed read cannot pass for 0 or 1.
    int16_t value = -1;
    EXPECT_TRUE(getSaveFidelity(value));
    return value;
  }
};

TEST_F(SaveFidelity, WrittenValuesAreReadBack) {
  // Read before any write: 1 is what the host starts with.
  EXPECT_EQ(current(), 1);
  ASSERT_TRUE(setSaveFidelity(0));
  EXPECT_EQ(current(), 0);
}

TEST_F(SaveFidelity, TheScopeSwitchesOnlyADifferentValueAndPutsItBack) {
  for (int16_t before : {0, 1}) {
    for (int16_t wanted : {0, 1}) {
      SCOPED_TRACE(testing::Message() << before << " " << wanted);
      ASSERT_TRUE(setSaveFidelity(before));
      {
        bundler::SaveFidelityScope scope(wanted);
        // Only the pairs (0, 1) and (1, 0) make the scope write; for (0, 0) and (1, 1) it
        // remembers nothing.
        EXPECT_EQ(scope.changed(), before != wanted);
        EXPECT_EQ(current(), wanted);
      }
      EXPECT_EQ(current(), before);
    }
  }
}

TEST_F(SaveFidelity, TheRestorerWritesOnlyWhatItRemembered) {
  ASSERT_TRUE(setSaveFidelity(1));
  {
    bundler::SaveFidelityRestorer untouched;
    // The restorer was told nothing, so this 0 must outlast it.
    ASSERT_TRUE(setSaveFidelity(0));
  }
  EXPECT_EQ(current(), 0);
  {
    bundler::SaveFidelityRestorer restorer;
    restorer.remember(1);
    restorer.restore();
    EXPECT_EQ(current(), 1);
    // Set after restore(), so a second write-back by the destructor would show as 1.
    ASSERT_TRUE(setSaveFidelity(0));
  }
  // Written back once: restore() forgot the value.
  EXPECT_EQ(current(), 0);
}

TEST_F(SaveFidelity, AHostWithoutInternalServicesAnswersNothing) {
  test::setInternalServices(false);
  int16_t value = 7;
  EXPECT_FALSE(getSaveFidelity(value));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(setSaveFidelity(0));
  bundler::SaveFidelityScope scope(0);
  EXPECT_FALSE(scope.changed());
}

}  // namespace
