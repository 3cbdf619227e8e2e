// Starts that fail: no runtime, or a configuration it cannot run. Nothing
// starts in this program, so every case sees a process without a runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "clr/clrhost.h"
#include "standin/clr/testing.h"

namespace {

namespace fs = std::filesystem;

// Points the runtime's root or its configuration at something unusable and checks that the start
// fails with the matching status and leaves nothing running. Both overrides belong to the whole
// process, so tear-down clears them before it deletes the folder they name. No start may succeed
// here, because the failures could not be seen afterwards.
class ClrStart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("clrstart_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    standin::clr::test::setRuntimeRoot("");
    standin::clr::test::setRuntimeConfig("");
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(ClrStart, WithoutARuntimeNothingStartsAndNothingLoads) {
  // The folder exists but is empty, so the search for the hosting library finds nothing.
  standin::clr::test::setRuntimeRoot(dir.string());
  EXPECT_EQ(Clr::clrStart(), Clr::eRuntimeNotFound);
  EXPECT_FALSE(Clr::clrIsStarted());
  void* fn = nullptr;
  // The check for a running runtime comes before the file check, so the status is not that of a
  // missing assembly.
  EXPECT_EQ(Clr::clrLoadAssembly(u"/tmp/any.dll"), Clr::eNotStarted);
  EXPECT_EQ(Clr::clrGetEntryPoint(u"A.B, C", u"Run", &fn), Clr::eNotStarted);
}

TEST_F(ClrStart, ConfigurationsTheRuntimeCannotRunGiveAStatus) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"missing.json", nullptr},
      {"garbage.json", "this is not json"},
      {"future.json",
       R"({"runtimeOptions":{"tfm":"net99.0","framework":{"name":"Microsoft.NETCore.App","version":"99.0.0"}}})"},
      {"unknown.json",
       R"({"runtimeOptions":{"tfm":"net10.0","framework":{"name":"No.Such.Framework","version":"10.0.0"}}})"},
  };
  for (const Case& c : cases) {
    fs::path config = dir / c.name;
    // A null text leaves the file unwritten, which is the missing case.
    if (c.text != nullptr) std::ofstream(config) << c.text;
    standin::clr::test::setRuntimeConfig(config.string());
    // A failed start leaves no state behind, so each pass makes a full new attempt.
    EXPECT_EQ(Clr::clrStart(), Clr::eRuntimeStartFailed) << c.name;
    EXPECT_FALSE(Clr::clrIsStarted()) << c.name;
  }
}

TEST_F(ClrStart, TheBuildsConfigurationIsBesideTheModules) {
  EXPECT_TRUE(fs::exists(standin::clr::test::defaultRuntimeConfig()));
}

}  // namespace
