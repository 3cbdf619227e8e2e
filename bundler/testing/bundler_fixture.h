// Fixture of the transmittal tests: a fresh host folder mapped as drive T:
// (the current directory), the host's reference state reset (no search
// folders, fonts or faults), a Windows folder of the test's own with an
// empty FONTS folder, the ANSI code page 1252, no message boxes, a fresh
// registry with the product key "Software\Test\Product", and a temporary
// folder of the test's own (TMP), so that no other test process running at
// the same time takes or removes the temporary names this one is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "standin/host/rx/testing.h"
#include "standin/host/db/references/testing_references.h"
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/testing_system.h"
#include "win/registry.h"

class BundlerTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    const char* tmp = std::getenv("TMP");
    mHadTmp = tmp != nullptr;
    if (mHadTmp) mTmp = tmp;
    makeFolder("tmp");
    setenv("TMP", host("tmp").c_str(), 1);
    standin::host::test::useDefaultHostApplicationServices();
    standin::host::test::resetReferenceState();
    standin::win::test::resetUserInterface();
    standin::win::test::setAnsiCodePage(1252);
    makeFolder("windows/FONTS");
    standin::win::test::setWindowsFolder(host("windows"));
    standin::win::test::resetRegistry();
    standin::host::test::setUserRegistryProductRootKey(kProductKey);
  }
  void TearDown() override {
    standin::host::test::resetReferenceState();
    standin::win::test::setWindowsFolder("");
    standin::win::test::setAnsiCodePage(1252);
    standin::win::test::resetUserInterface();
    standin::win::test::resetRegistry();
    if (mHadTmp)
      setenv("TMP", mTmp.c_str(), 1);
    else
      unsetenv("TMP");
    FileTest::TearDown();
  }

  // A text value below HKEY_CURRENT_USER (the key made when missing).
  static void setUserValue(const std::u16string& key, const WCHAR* name, const std::u16string& value) {
    ASSERT_EQ(standin::win::test::setRegistryText(HKEY_CURRENT_USER, key, name, value), ERROR_SUCCESS);
  }

  // The current profile "Mine" with its texture ("DAVEZOV") and photometric
  // web-file ("IESWEB") search folders, ";"-separated.
  static void useProfileFolders(const std::u16string& textures, const std::u16string& webFiles) {
    const std::u16string profiles = std::u16string(kProductKey) + u"\\Profiles";
    setUserValue(profiles, nullptr, u"Mine");
    setUserValue(profiles + u"\\Mine\\General", u"DAVEZOV", textures);
    setUserValue(profiles + u"\\Mine\\General", u"IESWEB", webFiles);
  }

  static constexpr const char16_t* kProductKey = u"Software\\Test\\Product";

  static std::string u8(const std::u16string& text) { return standin::toUtf8(text); }

 private:
  bool mHadTmp = false;
  std::string mTmp;
};
