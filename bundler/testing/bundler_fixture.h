// Fixture of the transmittal tests: a fresh host folder mapped as drive T:
// (the current directory), the host's reference state reset (no search
// folders, fonts or faults), a Windows folder of the test's own with an
// empty FONTS folder, the ANSI code page 1252, no message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "standin/host/testing.h"
#include "standin/host/testing_references.h"
#include "standin/win/filetest_fixture.h"
#include "standin/win/testing_system.h"

class BundlerTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    standin::host::test::useDefaultHostApplicationServices();
    standin::host::test::resetReferenceState();
    standin::win::test::resetUserInterface();
    standin::win::test::setAnsiCodePage(1252);
    makeFolder("windows/FONTS");
    standin::win::test::setWindowsFolder(host("windows"));
  }
  void TearDown() override {
    standin::host::test::resetReferenceState();
    standin::win::test::setWindowsFolder("");
    standin::win::test::setAnsiCodePage(1252);
    standin::win::test::resetUserInterface();
    FileTest::TearDown();
  }

  static std::string u8(const std::u16string& text) { return standin::toUtf8(text); }
};
