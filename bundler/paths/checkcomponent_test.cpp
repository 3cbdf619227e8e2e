// The outside check component through the engine: created once and cached,
// flagged paths, the read-then-write transfer, and each failure.
#include "bundler/paths/checkcomponent.h"

#include <gtest/gtest.h>

#include "bundler/testing/testing_checkcomponent.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/objbase.h"

using namespace OvDwgDepends;

namespace {

// Runs each test with COM initialised and a double in place of the real component.
class CheckComponent : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override {
    // The cached pointer is dropped while COM is still up, and the next test then creates an
    // instance of its own.
    releaseCheckComponent();
    CoUninitialize();
  }
  bundler::test::CheckComponentDouble component;
};

TEST_F(CheckComponent, FlaggedPathsAreAnsweredByOneCachedInstance) {
  component.flag(u"T:\\a.dwg");
  // Flagged in lower case and asked in upper case, the path still matches.
  EXPECT_TRUE(isFlaggedByCheckComponent(u"T:\\A.dwg"));
  EXPECT_FALSE(isFlaggedByCheckComponent(u"T:\\b.dwg"));
  EXPECT_EQ(component.instancesCreated(), 1);
  releaseCheckComponent();
  // No instance is left alive, so the queries above gave back every reference they took.
  EXPECT_EQ(component.instancesAlive(), 0);
  component.failQuery(true);
  // The flag is still set, but a failing query answers false.
  EXPECT_FALSE(isFlaggedByCheckComponent(u"T:\\a.dwg"));
}

TEST_F(CheckComponent, CreationIsTriedAgainAfterAFailure) {
  component.failCreation(true);
  CComPtr<IDrawingCheckComponent> got;
  // The same failure is checked directly and then through a query, which turns it into a plain
  // false.
  EXPECT_FALSE(getCheckComponent(&got));
  EXPECT_EQ(got.p, nullptr);
  EXPECT_FALSE(isFlaggedByCheckComponent(u"T:\\a.dwg"));
  component.failCreation(false);
  // got is still null here, so the smart pointer can be filled without losing a reference.
  EXPECT_TRUE(getCheckComponent(&got));
  EXPECT_NE(got.p, nullptr);
  EXPECT_FALSE(getCheckComponent(nullptr));
}

// One transfer succeeds, then the read and the write are made to fail in turn.
TEST_F(CheckComponent, TransferReadsTheSourceAndWritesTheTarget) {
  component.setData(u"T:\\src.dwg", u"signed");
  EXPECT_TRUE(transferCheckData(u"T:\\src.dwg", u"T:\\pkg\\src.dwg"));
  std::u16string text;
  ASSERT_TRUE(component.dataOf(u"T:\\pkg\\src.dwg", text));
  EXPECT_EQ(text, u"signed");
  component.failRead(true);
  EXPECT_FALSE(transferCheckData(u"T:\\src.dwg", u"T:\\pkg\\other.dwg"));
  // Nothing reached the target, because the failed read ended the transfer.
  EXPECT_FALSE(component.dataOf(u"T:\\pkg\\other.dwg", text));
  component.failRead(false);
  component.failWrite(true);
  EXPECT_FALSE(transferCheckData(u"T:\\src.dwg", u"T:\\pkg\\other.dwg"));
}

}  // namespace
