// The host's internal services (system variables, the plot device, release
// and product texts) and the product the application services report.
#include "host/internalservices.h"

#include <gtest/gtest.h>

#include <string>

#include "host/appservices.h"
#include "host/ovdbresbuf.h"
#include "standin/host/testing.h"
#include "standin/host/testing_drawing.h"
#include "standin/host/testing_hostinfo.h"

namespace {

namespace test = standin::host::test;

// The host's settings are shared by the whole process, so they are reset on both sides of each
// test. The services are looked up anew on every call, which lets a test see them become absent.
class InternalServices : public ::testing::Test {
 protected:
  void SetUp() override { test::reset(); }
  void TearDown() override { test::reset(); }
  static OvDbInternalServices* services() { return ovdbHostApplicationServices()->vornInternalServices(); }
};

TEST_F(InternalServices, SaveFidelityIsAShortReadAndWrittenWithTheNormalAnswer) {
  ASSERT_NE(services(), nullptr);
  ovresbuf value{};
  ASSERT_EQ(services()->getVar(u"SAVEFIDELITY", &value), kOvRtNorm);
  EXPECT_EQ(value.restype, kOvRtShort);
  EXPECT_EQ(value.resval.rint, 1);
  value.resval.rint = 0;
  // The buffer still carries the short type that getVar put there, so only the number had to
  // change. The lower-case name here and the mixed-case one below must reach the same variable.
  ASSERT_EQ(services()->setVar(u"savefidelity", &value), kOvRtNorm);
  ovresbuf back{};
  ASSERT_EQ(services()->getVar(u"SaveFidelity", &back), kOvRtNorm);
  EXPECT_EQ(back.resval.rint, 0);

  // A value of another type, an unknown name, or nothing to write into.
  ovresbuf text{};
  // Only the type differs from what setVar accepts, so the refusal comes from the type check and
  // not from the name.
  text.restype = 5005;
  EXPECT_EQ(services()->setVar(u"SAVEFIDELITY", &text), kOvRtError);
  EXPECT_EQ(services()->getVar(u"NOSUCHVAR", &back), kOvRtError);
  // Here value has the right type, which leaves the unknown name as the only reason for the error.
  EXPECT_EQ(services()->setVar(u"NOSUCHVAR", &value), kOvRtError);
  EXPECT_EQ(services()->getVar(u"SAVEFIDELITY", nullptr), kOvRtError);
  EXPECT_EQ(services()->getVar(nullptr, &back), kOvRtError);
  test::reset();
  // The 0 written above must be gone after the reset, giving the default 1 again.
  ASSERT_EQ(services()->getVar(u"SAVEFIDELITY", &back), kOvRtNorm);
  EXPECT_EQ(back.resval.rint, 1);
}

TEST_F(InternalServices, ThePlotDeviceIsReportedOnlyWhenSetAndTheServicesCanBeAbsent) {
  EXPECT_EQ(services()->currentPlotDeviceName(), nullptr);
  test::setPlotDeviceName(u"Office.pc3");
  // Wrapping the pointer in a string compares the characters; comparing two raw pointers would
  // compare addresses.
  EXPECT_EQ(std::u16string(services()->currentPlotDeviceName()), u"Office.pc3");
  test::setPlotDeviceName(nullptr);
  EXPECT_EQ(services()->currentPlotDeviceName(), nullptr);
  // This stays at the end of the test, because services() is null from here on and the checks
  // above call through it.
  test::setInternalServices(false);
  EXPECT_EQ(services(), nullptr);
}

TEST_F(InternalServices, ProductCodeNameAndTextsComeFromTheHost) {
  OvDbHostApplicationServices* app = ovdbHostApplicationServices();
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdHost);
  EXPECT_EQ(std::u16string(app->product()), u"Tessaro Host");
  EXPECT_EQ(std::u16string(services()->releaseText(152)), u"2013");
  // No release text is stored for 7, so the answer is an empty text that can still be turned into
  // a string.
  EXPECT_EQ(std::u16string(services()->releaseText(7)), u"");
  test::setProduct(OvDbHostApplicationServices::kProdOem, u"Vendor CAD");
  // An entry for 152 exists from the start, so this shows that setting a text replaces the old
  // one.
  test::setReleaseText(152, u"2014");
  test::setProductText(u"Vendor CAD Pro");
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdOem);
  EXPECT_EQ(std::u16string(app->product()), u"Vendor CAD");
  EXPECT_EQ(std::u16string(services()->releaseText(152)), u"2014");
  EXPECT_EQ(std::u16string(services()->productText()), u"Vendor CAD Pro");
  test::reset();
  // The product code stands for the rest of the state here, as the reset replaces all of it at
  // once.
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdHost);
}

}  // namespace
