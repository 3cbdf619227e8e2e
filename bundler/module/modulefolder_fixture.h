// Fixture of the module's own tests: the engine's module state fresh, the
// loader's record empty, and the program answering as the host executable
// T:\app\host.exe, so that the folder of the module (linked into the tests)
// and of the host is T:\app\. Built libraries are copied in from beside the
// tests.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bundler/module/modulestate.h"
#include "bundler/testing/bundler_fixture.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/kernel32/modules/testing_modules.h"

class ModuleFolderTest : public BundlerTest {
 protected:
  void SetUp() override {
    BundlerTest::SetUp();
    bundler::testing::resetModuleState();
    standin::win::test::resetModules();
    standin::host::test::resetHostInfo();
    makeFolder("app");
    standin::win::test::setHostExecutablePath(u"T:\\app\\host.exe");
    unsetenv("HF_PLUGIN_LOG");
  }
  void TearDown() override {
    bundler::testing::resetModuleState();
    standin::win::test::resetModules();
    standin::host::test::resetHostInfo();
    unsetenv("HF_PLUGIN_LOG");
    BundlerTest::TearDown();
  }

  // The library `built` of the build's output folder, copied to `relative`.
  void copyBuilt(const std::string& built, const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::filesystem::copy_file(binFolder() + "/" + built, host(relative),
                               std::filesystem::copy_options::overwrite_existing);
  }
  static std::string binFolder() {
    char path[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::filesystem::path(std::string(path, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().string();
  }
  // What the recording plug-ins were told: "<file>:<message>;" in call order.
  static std::string pluginLog() {
    const char* log = std::getenv("HF_PLUGIN_LOG");
    return log != nullptr ? log : "";
  }
};
