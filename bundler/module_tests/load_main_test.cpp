// bundler.dll loaded and freed by the system's loader, as a host loads it:
// the loader runs its attach and detach, and every library it loads on the
// way is named by full path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "standin/common/text.h"
#include "standin/host/rx/testing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace {

bool held(const std::u16string& path) {
  for (const std::u16string& file : standin::win::test::heldModuleFiles())
    if (StrCmpIW(file.c_str(), path.c_str()) == 0) return true;
  return false;
}

TEST(ModuleLoad, TheLoaderRunsTheAttachAndDetachAndEveryLoadIsAFullPath) {
  standin::win::test::resetModules();
  standin::host::test::resetHostInfo();
  standin::host::test::setProductLCID(0x0809);  // en-GB: no folder of its own, so "en-us\"
  const std::u16string bin =
      standin::win::toWindowsPath(std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) + u"\\";
  HMODULE module = LoadLibraryW((bin + u"bundler.dll").c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  const auto loads = standin::win::test::moduleLoads();
  // The loads the attach made are recorded before the load that ran it ends.
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[0].name, bin + u"en-GB\\bundlerRes.dll");
  EXPECT_NE(loads[0].error, 0u);
  EXPECT_EQ(loads[1].name, bin + u"en-us\\bundlerRes.dll");
  EXPECT_EQ(loads[1].error, 0u);
  EXPECT_EQ(loads[0].flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
  EXPECT_EQ(loads[1].flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
  EXPECT_EQ(loads[2].name, bin + u"bundler.dll");
  EXPECT_EQ(loads[2].error, 0u);
  EXPECT_TRUE(held(bin + u"en-US\\bundlerRes.dll"));

  using HostEntry = int (*)(int, void*);
  auto entry = reinterpret_cast<HostEntry>(GetProcAddress(module, "ovrxEntryPoint"));
  ASSERT_NE(entry, nullptr);
  int appTag = 0;
  EXPECT_EQ(entry(1, &appTag), 0);
  EXPECT_EQ(entry(2, &appTag), 0);
  EXPECT_EQ(standin::host::test::validateSetupCalls(), std::vector<LCID>{1033});
  EXPECT_EQ(standin::host::test::cleanUpCalls(), 1);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(held(bin + u"en-US\\bundlerRes.dll"));
  EXPECT_FALSE(held(bin + u"bundler.dll"));
  standin::host::test::resetHostInfo();
  standin::host::test::reset();
}

}  // namespace
