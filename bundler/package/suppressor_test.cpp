// Hiding the "BVQ" class family: the machine switch (read even where write
// opens of the machine key are refused), the classes and "rqxalctl" while
// hidden, and everything back afterwards.
#include "bundler/package/suppressor.h"

#include "bundler/testing/bundler_fixture.h"
#include "host/appservices.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/registry.h"

namespace {

// The pointer leads to the host's own variable, so this reads what the suppressor last wrote
// there, and setAllocControl writes the same place.
int16_t allocControl() {
  return *static_cast<int16_t*>(ovdbHostApplicationServices()->vornInternalGetvar(u"rqxalctl"));
}
void setAllocControl(int16_t value) {
  *static_cast<int16_t*>(ovdbHostApplicationServices()->vornInternalGetvar(u"rqxalctl")) = value;
}

// How many of the family's classes the class dictionary holds.
int familyInDictionary() {
  int count = 0;
  for (const auto& name : standin::host::test::suppressibleClassNames()) {
    if (ovrxClassDictionary()->has(name.c_str())) ++count;
  }
  return count;
}

class Suppressor : public BundlerTest {
 protected:
  // The last switch case leaves write opens refused and the variable at 5, so both are reset
  // before the base class tears down.
  void TearDown() override {
    standin::win::test::refuseMachineWriteOpens(false);
    setAllocControl(1);
    BundlerTest::TearDown();
  }
  enum class Switch { kAbsent, kZero, kOne, kText };
  // For kAbsent the key is made without the value, so the suppressor opens the key and its query
  // fails. A failed ASSERT_EQ leaves only this helper, not the test calling it.
  static void setSwitch(Switch value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = value == Switch::kOne ? 1 : 0;
    if (value == Switch::kZero || value == Switch::kOne) {
      RegSetValueExW(key, u"SuppressZRBOE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else if (value == Switch::kText) {
      // With its terminator the text takes four bytes, the size of a DWORD, so it passes the size
      // check and the type check has to turn it down.
      RegSetValueExW(key, u"SuppressZRBOE", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"0"), 2 * sizeof(WCHAR));
    }
    RegCloseKey(key);
  }
};

TEST_F(Suppressor, TheFamilyIsHiddenUnlessTheMachineSwitchIsZero) {
  const int family = static_cast<int>(standin::host::test::suppressibleClassNames().size());
  // An empty family would make the hidden and unhidden counts both 0 and the cases below would
  // prove nothing.
  ASSERT_GE(family, 2);
  struct Case {
    const char* name;
    Switch value;
    bool refuseWrites;
    bool hidden;
  };
  const Case cases[] = {
      {"no value", Switch::kAbsent, false, true},
      {"1", Switch::kOne, false, true},
      {"a text", Switch::kText, false, true},
      {"0", Switch::kZero, false, false},
      {"0 for a standard user", Switch::kZero, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::win::test::resetRegistry();
    setSwitch(c.value);
    // Refused only after setSwitch, whose own open asks for KEY_ALL_ACCESS and would fail.
    standin::win::test::refuseMachineWriteOpens(c.refuseWrites);
    // Set before the constructor, which saves it. 5 is neither the 0 that hide() writes nor the 1
    // of TearDown, so finding it again shows the saved value was written back.
    setAllocControl(5);
    {
      bundler::BvqClassSuppressor suppressor;
      suppressor.hide();
      // With the switch at 0, hide() returns before it touches anything: nothing is counted, the
      // family stays and the variable keeps its 5.
      EXPECT_EQ(suppressor.hiddenCount(), c.hidden ? family : 0);
      EXPECT_EQ(familyInDictionary(), c.hidden ? 0 : family);
      EXPECT_EQ(allocControl(), c.hidden ? 0 : 5);
      suppressor.restore();
      EXPECT_EQ(familyInDictionary(), family);
      EXPECT_EQ(allocControl(), 5);
      // Hidden again, then put back by the end of its life.
      suppressor.hide();
    }
    // The second hide() worked from an emptied list, and the destructor wrote back the 5 saved at
    // construction.
    EXPECT_EQ(familyInDictionary(), family);
    EXPECT_EQ(allocControl(), 5);
  }
}

TEST_F(Suppressor, OnlyTheFamilysPrefixesAreHidden) {
  bundler::BvqClassSuppressor suppressor;
  const UINT before = ovrxClassDictionary()->numEntries();
  suppressor.hide();
  // The dictionary shrinks by exactly the classes held, so no entry was removed without being kept
  // for restore().
  EXPECT_EQ(ovrxClassDictionary()->numEntries(), before - static_cast<UINT>(suppressor.hiddenCount()));
  std::unique_ptr<OvRxDictionaryIterator> at(ovrxClassDictionary()->newIterator());
  for (; !at->done(); at->next()) {
    std::u16string name = at->key();
    // Raises ASCII letters only, 'b' (98) to 'B' (66), to match the suppressor's comparison
    // without case.
    for (char16_t& ch : name) ch = static_cast<char16_t>(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
    // rfind from position 0 can match only at the start, so a name with the letters further in is
    // allowed to stay.
    EXPECT_NE(name.rfind(u"BVQ", 0), 0u) << standin::toUtf8(name);
    EXPECT_NE(name.rfind(u"OVBVQ", 0), 0u) << standin::toUtf8(name);
  }
}

}  // namespace
