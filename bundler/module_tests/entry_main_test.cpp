// The module's entries as the system and the host call them, on bundler.dll
// itself: the library attach and detach (its DllMain), the host's module
// messages (ovrxEntryPoint), and the engine start and stop through the
// module's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bundler/dwgdepends.h"
#include "bundler/module/modulestate.h"
#include "bundler/module/resourcelib.h"
#include "bundler/paths/checkcomponent.h"
#include "bundler/testing/testing_checkcomponent.h"
#include "bundler/transmittal.h"
#include "com/objbase.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/rx/testing.h"
#include "standin/host/app/testing_hostinfo.h"
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace {

using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);
using HostEntry = int (*)(int, void*);

// Drives bundler.dll through entry points looked up by name, so a test can send attach, detach and
// host messages in an order of its own. The module stays loaded throughout, and the state it keeps
// between calls is cleared around each test by reset().
class ModuleEntry : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    reset();
    // GetModuleHandleW finds a module that is already loaded and adds no reference, so nothing is
    // freed in TearDown.
    module_ = GetModuleHandleW(u"bundler.dll");
    ASSERT_NE(module_, nullptr);
    dllMain_ = reinterpret_cast<DllEntry>(GetProcAddress(module_, "DllMain"));
    hostEntry_ = reinterpret_cast<HostEntry>(GetProcAddress(module_, "ovrxEntryPoint"));
    ASSERT_NE(dllMain_, nullptr);
    ASSERT_NE(hostEntry_, nullptr);
    WCHAR path[1024] = {};
    const DWORD length = GetModuleFileNameW(module_, path, 1024);
    ASSERT_GT(length, 0u);
    folder_ = std::u16string(path, length);
    folder_.resize(folder_.find_last_of(u'\\') + 1);
  }
  void TearDown() override {
    reset();
    // The recording plug-in writes this variable into the process environment, where it would
    // otherwise stay for the tests that follow.
    unsetenv("HF_PLUGIN_LOG");
    FileTest::TearDown();
  }
  // Clears the module's own state as well as the records of the loader, the host and the host
  // info. It runs before and after each test, and between cases within a test, because the
  // recorded calls add up.
  static void reset() {
    bundler::testing::resetModuleState();
    standin::win::test::resetModules();
    standin::host::test::reset();
    standin::host::test::resetHostInfo();
  }
  static bool held(const std::u16string& path) {
    std::vector<std::u16string> files = standin::win::test::heldModuleFiles();
    // File names compare without case ("en-us" is the folder "en-US").
    return std::any_of(files.begin(), files.end(),
                       [&](const std::u16string& f) { return StrCmpIW(f.c_str(), path.c_str()) == 0; });
  }
  // The names the loader was asked for, with whether each load worked.
  static std::vector<std::pair<std::u16string, bool>> loads() {
    std::vector<std::pair<std::u16string, bool>> seen;
    for (const auto& load : standin::win::test::moduleLoads()) seen.emplace_back(load.name, load.error == 0);
    return seen;
  }

  HMODULE module_ = nullptr;
  DllEntry dllMain_ = nullptr;
  HostEntry hostEntry_ = nullptr;
  std::u16string folder_;  // of bundler.dll, with its separator
};

// Each case lists the loads in order, relative to the module's folder, with whether each one
// works. Locale 0x0407 first asks for de-DE, which is not there, and then settles for en-us;
// locale 0 has no language folder and goes straight to the plain name.
TEST_F(ModuleEntry, TheAttachLoadsTheTextsFromTheModulesFolderByFullPathAndTheDetachFreesThem) {
  struct Case {
    LCID locale;
    std::vector<std::pair<std::u16string, bool>> asked;
  } cases[] = {
      {1033, {{u"en-US\\bundlerRes.dll", true}}},
      {0x0407, {{u"de-DE\\bundlerRes.dll", false}, {u"en-us\\bundlerRes.dll", true}}},
      {0, {{u"bundlerRes.dll", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Without this the loads of the previous case would still be in the record and the comparison
    // with the expected list would fail.
    reset();
    standin::host::test::setProductLCID(c.locale);
    EXPECT_TRUE(dllMain_(module_, DLL_PROCESS_ATTACH, nullptr));
    std::vector<std::pair<std::u16string, bool>> expected;
    for (const auto& [name, works] : c.asked) expected.emplace_back(folder_ + name, works);
    EXPECT_EQ(loads(), expected);
    for (const auto& load : standin::win::test::moduleLoads())
      EXPECT_EQ(load.flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE));
    // The search stops at the first library that loads, so the last expected entry is the one that
    // must be held.
    const std::u16string loaded = expected.back().first;
    EXPECT_TRUE(held(loaded));
    EXPECT_FALSE(OvDwgDepends::loadBundlerString(OvDwgDepends::kFontMapOpenFailedString).empty());

    EXPECT_TRUE(dllMain_(module_, DLL_PROCESS_DETACH, nullptr));
    EXPECT_FALSE(held(loaded));
    EXPECT_EQ(OvDwgDepends::bundlerResourceHandle(), nullptr);  // freed, and not loaded again on need
    // The handle was asked for after the detach, so an unchanged number of loads shows that the
    // question did not start a new search.
    EXPECT_EQ(standin::win::test::moduleLoads().size(), expected.size());
  }
}

TEST_F(ModuleEntry, WithoutHostServicesTheAttachLeavesTheTextsToTheEngineStart) {
  // The services are taken away for the attach alone and put back before the engine start, which
  // needs the product locale to choose the language folder.
  standin::host::test::setHostApplicationServices(nullptr);
  EXPECT_TRUE(dllMain_(module_, DLL_PROCESS_ATTACH, nullptr));
  standin::host::test::useDefaultHostApplicationServices();
  EXPECT_TRUE(standin::win::test::moduleLoads().empty());
  EXPECT_EQ(OvDwgDepends::bundlerResourceHandle(), nullptr);
  // The engine start makes up for the skipped load: the record was empty until here and then holds
  // exactly one entry, the en-US library.
  EXPECT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_EQ(loads(), (std::vector<std::pair<std::u16string, bool>>{{folder_ + u"en-US\\bundlerRes.dll", true}}));
  EXPECT_NE(OvDwgDepends::bundlerResourceHandle(), nullptr);
  EXPECT_TRUE(dllMain_(module_, DLL_PROCESS_DETACH, nullptr));
}

TEST_F(ModuleEntry, TheDetachEndsTheComModuleAndOtherReasonsDoNothing) {
  ASSERT_TRUE(dllMain_(module_, DLL_PROCESS_ATTACH, nullptr));
  // Thread notifications and the undefined reason 7 must return TRUE and leave the loaded texts in
  // place.
  for (DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}, DWORD{7}})
    EXPECT_TRUE(dllMain_(module_, reason, nullptr));
  EXPECT_NE(OvDwgDepends::bundlerResourceHandle(), nullptr);
  auto getClassObject =
      reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module_, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  IUnknown* before = nullptr;
  // This reference is kept until both pointers have been compared. Releasing it earlier could let
  // the allocator place the new class object at the same address, and the comparison would then
  // prove nothing.
  ASSERT_EQ(getClassObject(CLSID_TransmittalInfo, IID_IUnknown, reinterpret_cast<void**>(&before)), S_OK);
  EXPECT_TRUE(dllMain_(module_, DLL_PROCESS_DETACH, nullptr));
  // The class object made before the end was let go by the module: a new one is made.
  IUnknown* after = nullptr;
  ASSERT_EQ(getClassObject(CLSID_TransmittalInfo, IID_IUnknown, reinterpret_cast<void**>(&after)), S_OK);
  EXPECT_NE(after, before);
  after->Release();
  before->Release();
}

TEST_F(ModuleEntry, TheLoadMessageAnnouncesTheModuleToTheLinkerAndValidatesTheSetup) {
  int appTag = 0;
  // The setup check is made to fail on purpose: the load message still returns 0, and both linker
  // calls are still made.
  standin::host::test::failValidateSetup(Vorn::eInvalidInput);
  EXPECT_EQ(hostEntry_(1, &appTag), 0);
  // The application is unlocked first and then registered as MDI aware, both times with the
  // pointer that came with the message. The comparison covers the order as well as the arguments.
  const std::vector<standin::host::test::LinkerCall> expected = {{"unlockApplication", &appTag},
                                                                 {"registerAppMDIAware", &appTag}};
  EXPECT_EQ(standin::host::test::linkerCalls(), expected);
  EXPECT_EQ(standin::host::test::validateSetupCalls(), std::vector<LCID>{1033});
  EXPECT_EQ(standin::host::test::cleanUpCalls(), 0);
}

TEST_F(ModuleEntry, WithoutADynamicLinkerTheLoadMessageOnlyValidatesTheSetup) {
  OvRxDictionary* registry = ovrxSysRegistry();
  struct NotALinker : OvRxObject {} notALinker;
  // atPut returns the object it replaces, which is kept so that the real linker can be put back.
  // The entry must be restored before this function ends, since notALinker lives on its stack.
  OvRxObject* linker = registry->atPut(OVRX_DYNAMIC_LINKER, &notALinker);
  int appTag = 0;
  EXPECT_EQ(hostEntry_(1, &appTag), 0);
  registry->atPut(OVRX_DYNAMIC_LINKER, linker);
  EXPECT_TRUE(standin::host::test::linkerCalls().empty());
  EXPECT_EQ(standin::host::test::validateSetupCalls(), std::vector<LCID>{1033});
}

TEST_F(ModuleEntry, TheUnloadMessageReleasesTheCheckComponentAndCleansUp) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    // The double lives in an inner block so that it is gone before CoUninitialize runs.
    bundler::test::CheckComponentDouble component;
    IDrawingCheckComponent* cached = nullptr;
    ASSERT_TRUE(OvDwgDepends::getCheckComponent(&cached));
    // The test gives up its own reference, so the one instance still alive is held by the module's
    // cache alone. That makes the later drop to 0 attributable to the unload message.
    cached->Release();
    EXPECT_EQ(component.instancesAlive(), 1);
    EXPECT_EQ(hostEntry_(3, nullptr), 0);  // other messages change nothing
    EXPECT_EQ(component.instancesAlive(), 1);
    EXPECT_EQ(hostEntry_(2, nullptr), 0);
    EXPECT_EQ(component.instancesAlive(), 0);
    EXPECT_EQ(standin::host::test::cleanUpCalls(), 1);
    // Without a cached component the unload still cleans up.
    EXPECT_EQ(hostEntry_(2, nullptr), 0);
    EXPECT_EQ(standin::host::test::cleanUpCalls(), 2);
  }
  EXPECT_TRUE(standin::host::test::linkerCalls().empty());
  EXPECT_TRUE(standin::host::test::validateSetupCalls().empty());
  CoUninitialize();
}

// The engine start of the exported API finds the plug-ins beside the host
// executable, not beside the module.
TEST_F(ModuleEntry, TheExportedEngineStartLoadsThePluginsBesideTheHostExecutable) {
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  makeFolder("host/ParcelloPlugins");
  // p.dll has the plug-in entry and q.dll has not, so one folder shows both outcomes.
  std::filesystem::copy_file(bin / "recordingplugin.dll", host("host/ParcelloPlugins/p.dll"));
  std::filesystem::copy_file(bin / "entrylessplugin.dll", host("host/ParcelloPlugins/q.dll"));
  standin::win::test::setHostExecutablePath(u"T:\\host\\host.exe");
  // The plug-in appends to the variable, so it has to start out unset for the exact comparison
  // below.
  unsetenv("HF_PLUGIN_LOG");
  EXPECT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_TRUE(OvDwgDepends::unInitializeParcelloEngine());
  const char* log = std::getenv("HF_PLUGIN_LOG");
  // Message 1 comes from the engine start and message 2 from the stop. A call to q.dll could not
  // show here, as that library writes no log; its fate is checked through the held files.
  EXPECT_EQ(std::string(log != nullptr ? log : ""), "p.dll:1;p.dll:2;");
  // The library with the entry is still held after the engine stop, whereas the one without it has
  // been freed.
  EXPECT_TRUE(held(u"T:\\host\\ParcelloPlugins\\p.dll"));
  EXPECT_FALSE(held(u"T:\\host\\ParcelloPlugins\\q.dll"));
}

}  // namespace
