// The host's internal services (system variables, the plot device, release
// and product texts) and the product the application services report.
#include "host/internalservices.h"

#include <gtest/gtest.h>

#include <string>

#include "host/appservices.h"
#include "host/ovdbresbuf.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/files/testing_drawing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/host/db/references/testing_references.h"

namespace {

namespace test = standin::host::test;

// Each test runs between two resets because the values it changes belong to the host, not to the
// fixture. A product, variable or plot device set in one test would otherwise still be there in
// the next.
class InternalServices : public ::testing::Test {
 protected:
  void SetUp() override { test::reset(); }
  void TearDown() override { test::reset(); }
  // Asks the application services again on each call instead of keeping the pointer, so a test
  // sees the null answer as soon as it switches the internal services off.
  static OvDbInternalServices* services() { return ovdbHostApplicationServices()->vornInternalServices(); }
};

TEST_F(InternalServices, SaveFidelityIsAShortReadAndWrittenWithTheNormalAnswer) {
  ASSERT_NE(services(), nullptr);
  ovresbuf value{};
  ASSERT_EQ(services()->getVar(u"SAVEFIDELITY", &value), kOvRtNorm);
  EXPECT_EQ(value.restype, kOvRtShort);
  EXPECT_EQ(value.resval.rint, 1);
  value.resval.rint = 0;
  // The three spellings used here reach one variable: the 0 written through the lower-case name is
  // read back through the mixed-case one.
  ASSERT_EQ(services()->setVar(u"savefidelity", &value), kOvRtNorm);
  ovresbuf back{};
  ASSERT_EQ(services()->getVar(u"SaveFidelity", &back), kOvRtNorm);
  EXPECT_EQ(back.resval.rint, 0);

  // A value of another type, an unknown name, or nothing to write into.
  ovresbuf text{};
  text.restype = 5005;
  EXPECT_EQ(services()->setVar(u"SAVEFIDELITY", &text), kOvRtError);
  EXPECT_EQ(services()->getVar(u"NOSUCHVAR", &back), kOvRtError);
  // value still holds a valid short, so the unknown name alone can cause this error.
  EXPECT_EQ(services()->setVar(u"NOSUCHVAR", &value), kOvRtError);
  EXPECT_EQ(services()->getVar(u"SAVEFIDELITY", nullptr), kOvRtError);
  EXPECT_EQ(services()->getVar(nullptr, &back), kOvRtError);
  // The variable holds 0 at this point, so reading 1 afterwards proves that reset restores it.
  test::reset();
  ASSERT_EQ(services()->getVar(u"SAVEFIDELITY", &back), kOvRtNorm);
  EXPECT_EQ(back.resval.rint, 1);
}

TEST_F(InternalServices, ThePlotDeviceIsReportedOnlyWhenSetAndTheServicesCanBeAbsent) {
  EXPECT_EQ(services()->currentPlotDeviceName(), nullptr);
  test::setPlotDeviceName(u"Office.pc3");
  // Wrapped in a string so that the characters are compared, not the pointers.
  EXPECT_EQ(std::u16string(services()->currentPlotDeviceName()), u"Office.pc3");
  test::setPlotDeviceName(nullptr);
  EXPECT_EQ(services()->currentPlotDeviceName(), nullptr);
  // Has to be the last step: services() is null from here on, and a further call through it would
  // dereference null.
  test::setInternalServices(false);
  EXPECT_EQ(services(), nullptr);
}

TEST_F(InternalServices, ProductCodeNameAndTextsComeFromTheHost) {
  OvDbHostApplicationServices* app = ovdbHostApplicationServices();
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdHost);
  EXPECT_EQ(std::u16string(app->product()), u"Tessaro Host");
  EXPECT_EQ(std::u16string(services()->releaseText(152)), u"2013");
  // A number without a text gives an empty string rather than null; building a std::u16string from
  // null would be undefined.
  EXPECT_EQ(std::u16string(services()->releaseText(7)), u"");
  test::setProduct(OvDbHostApplicationServices::kProdOem, u"Vendor CAD");
  test::setReleaseText(152, u"2014");
  test::setProductText(u"Vendor CAD Pro");
  // app was fetched before the product changed, so this also shows that the same object answers
  // with the new values.
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdOem);
  EXPECT_EQ(std::u16string(app->product()), u"Vendor CAD");
  EXPECT_EQ(std::u16string(services()->releaseText(152)), u"2014");
  EXPECT_EQ(std::u16string(services()->productText()), u"Vendor CAD Pro");
  test::reset();
  EXPECT_EQ(app->prodcode(), OvDbHostApplicationServices::kProdHost);
}

TEST_F(InternalServices, TheClassSwitchIsOneShortForTheServicesAndTheHostsOwnLookUp) {
  // The look-up returns an untyped address, so the cast holds only as long as the variable is
  // stored as a 16-bit integer.
  auto* address = static_cast<int16_t*>(ovdbHostApplicationServices()->vornInternalGetvar(u"RQXALCTL"));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address, ovdbHostApplicationServices()->vornInternalGetvar(u"rqxalctl"));
  EXPECT_EQ(*address, 1);
  ovresbuf value{};
  // The type goes in with the value, as setVar refuses a value whose type doesn't match the
  // variable.
  value.restype = kOvRtShort;
  value.resval.rint = 0;
  ASSERT_EQ(services()->setVar(u"rqxalctl", &value), kOvRtNorm);
  // No second look-up is made: the 0 set through the services shows at the address, and the 7
  // written there comes back through getVar, so both use one storage.
  EXPECT_EQ(*address, 0);
  *address = 7;
  ovresbuf back{};
  ASSERT_EQ(services()->getVar(u"rqxalctl", &back), kOvRtNorm);
  EXPECT_EQ(back.restype, kOvRtShort);
  EXPECT_EQ(back.resval.rint, 7);
  test::reset();
  EXPECT_EQ(*address, 1);  // the same storage, back at its first value
  EXPECT_EQ(ovdbHostApplicationServices()->vornInternalGetvar(u"nosuchvariable"), nullptr);
}

TEST_F(InternalServices, TheHiddenFamilyClassesLeaveTheClassDictionaryAndComeBackByName) {
  auto* classes = OvRxDictionary::cast(ovrxSysRegistry()->at(OVRX_CLASS_DICTIONARY));
  ASSERT_NE(classes, nullptr);
  const std::vector<std::u16string> names = test::suppressibleClassNames();
  ASSERT_EQ(names.size(), 3u);
  for (const std::u16string& name : names) {
    // remove hands back the entry it took out, and the class object lives on, which is what lets
    // the loop register it again.
    OvRxClass* aClass = OvRxClass::cast(classes->remove(name.c_str()));
    ASSERT_NE(aClass, nullptr) << std::string(name.begin(), name.end());
    EXPECT_EQ(std::u16string(aClass->name()), name);
    EXPECT_FALSE(classes->has(name.c_str()));
    // atPut returns the entry it replaces; null confirms that the name was free after the removal.
    EXPECT_EQ(classes->atPut(aClass->name(), aClass), nullptr);
    EXPECT_EQ(classes->at(name.c_str()), aClass);
  }
  // The runtime's own classes: deleting one leaves it registered.
  OvRxClass* first = OvRxClass::cast(classes->at(names[0].c_str()));
  deleteOvRxClass(first);
  EXPECT_EQ(classes->at(names[0].c_str()), first);
}

TEST_F(InternalServices, TheHostReportsItsLocaleAndRecordsSetupAndCleanUp) {
  EXPECT_EQ(ovrxProductLCID(), 1033u);
  test::setProductLCID(1031);
  EXPECT_EQ(ovrxProductLCID(), 1031u);
  EXPECT_EQ(ovdbValidateSetup(1033), Vorn::eOK);
  test::failValidateSetup(Vorn::eNotApplicable);
  // The failing validation is recorded too, which is why 1031 appears in the list of calls below.
  EXPECT_EQ(ovdbValidateSetup(1031), Vorn::eNotApplicable);
  EXPECT_EQ(ovdbCleanUp(), Vorn::eOK);
  EXPECT_EQ(test::validateSetupCalls(), (std::vector<LCID>{1033, 1031}));
  EXPECT_EQ(test::cleanUpCalls(), 1);
  test::reset();
  EXPECT_EQ(ovrxProductLCID(), 1033u);
  EXPECT_TRUE(test::validateSetupCalls().empty());
  EXPECT_EQ(test::cleanUpCalls(), 0);
}

TEST_F(InternalServices, TheMachineRootKeyIsTheProductsPath) {
  OvDbHostApplicationServices* host = ovdbHostApplicationServices();
  EXPECT_EQ(std::u16string(host->getMachineRegistryProductRootKey()), u"Software\\Orvane\\Tessaro\\R24.0");
  // The path is set through the user key's setter and read as the machine key, so one value serves
  // both.
  test::setUserRegistryProductRootKey(u"Software\\Maker\\Other");
  EXPECT_EQ(std::u16string(host->getMachineRegistryProductRootKey()), u"Software\\Maker\\Other");
}

}  // namespace
