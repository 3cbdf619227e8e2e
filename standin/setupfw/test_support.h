// Helpers of the setup framework stand-in tests.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "standin/setupfw/testing_gdi.h"
#include "standin/setupfw/testing_user.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/libloader.h"

namespace standin::setupfw::testing {

inline std::string binFolder() {
  char buf[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the returned length. On
  // failure n is -1 and the folder comes out empty.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::filesystem::path(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0)).parent_path().string();
}

inline std::u16string testdataPath(const char* name) {
  // Without the variable the test data is looked for under the current folder.
  const char* source = std::getenv("HF_SOURCE_DIR");
  return standin::win::toWindowsPath(std::string(source ? source : ".") + "/standin/setupfw/testdata/" + name);
}

// The test resource library, loaded for the fixture's life.
class ResourceModule {
 public:
  ResourceModule() : module_(LoadLibraryW(standin::win::toWindowsPath(binFolder() + "/setupfwtestres.dll").c_str())) {}
  ~ResourceModule() {
    // A failed load leaves the handle null: get() then returns null and there is nothing to free.
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// Clean windows and drawing state around each test.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetWindows();
    test::resetGdi();
  }
  void TearDown() override {
    // Windows are destroyed before the reset, which would forget them without sending their
    // procedures any message. The loop runs over a returned copy of the list, so destroying
    // windows does not disturb it.
    for (HWND w : test::topLevelWindows()) DestroyWindow(w);
    test::resetWindows();
    test::resetGdi();
  }
};

}  // namespace standin::setupfw::testing
