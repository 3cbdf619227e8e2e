// The resource library is loaded as a data file by full path from the
// module's folder: the locale's language folder, then "en-us", then the
// plain name; never from anywhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundler/module/modulefolder_fixture.h"
#include "bundler/module/resourcelib.h"
#include "standin/host/app/testing_hostinfo.h"
#include "win/libloader.h"

namespace {

using OvDwgDepends::loadResourceLibrary;
using OvDwgDepends::moduleState;

class ResourceLibrary : public ModuleFolderTest {
 protected:
  // The names the loader was asked for, in order.
  static std::vector<std::u16string> namesAsked() {
    std::vector<std::u16string> names;
    for (const auto& load : standin::win::test::moduleLoads()) {
      EXPECT_EQ(load.flags, static_cast<DWORD>(LOAD_LIBRARY_AS_DATAFILE)) << u8(load.name);
      names.push_back(load.name);
    }
    return names;
  }
};

TEST_F(ResourceLibrary, TheLocaleFolderThenEnUsThenThePlainNameBesideTheModule) {
  const std::u16string de = u"T:\\app\\de-DE\\bundlerRes.dll", enUs = u"T:\\app\\en-us\\bundlerRes.dll",
                       plain = u"T:\\app\\bundlerRes.dll";
  struct Case {
    const char* name;
    LCID locale;
    std::vector<std::string> present;  // folders under T:\app holding the library ("" the folder itself)
    std::vector<std::u16string> asked;
    bool loaded;
  } cases[] = {
      {"own language", 0x0407, {"de-DE", "en-US", ""}, {de}, true},
      {"en-us when the language has none", 0x0407, {"en-US", ""}, {de, enUs}, true},
      {"plain when neither", 0x0407, {""}, {de, enUs, plain}, true},
      {"none at all", 0x0407, {}, {de, enUs, plain}, false},
      {"locale 0: the plain name only", 0, {"en-US", ""}, {plain}, true},
      {"unknown locale: plain first", 0x1234, {"en-US", ""}, {plain}, true},
      {"unknown locale without plain", 0x1234, {"en-US"}, {plain, enUs}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bundler::testing::resetModuleState();
    standin::win::test::resetModules();
    standin::win::test::setHostExecutablePath(u"T:\\app\\host.exe");
    std::filesystem::remove_all(host("app"));
    makeFolder("app");
    for (const std::string& folder : c.present)
      copyBuilt("bundlerRes.dll", "app/" + (folder.empty() ? "" : folder + "/") + "bundlerRes.dll");
    EXPECT_EQ(loadResourceLibrary(c.locale), c.loaded);
    EXPECT_EQ(namesAsked(), c.asked);
    EXPECT_EQ(moduleState().resources != nullptr, c.loaded);
    if (c.loaded) {
      EXPECT_FALSE(OvDwgDepends::loadBundlerString(OvDwgDepends::kFontMapOpenFailedString).empty());
    }
  }
}

TEST_F(ResourceLibrary, ALoadedLibraryIsKeptAndFreedOnRequest) {
  copyBuilt("bundlerRes.dll", "app/bundlerRes.dll");
  ASSERT_TRUE(loadResourceLibrary(0));
  HINSTANCE first = moduleState().resources;
  EXPECT_FALSE(loadResourceLibrary(0));
  EXPECT_EQ(moduleState().resources, first);
  EXPECT_EQ(standin::win::test::moduleLoads().size(), 1u);
  OvDwgDepends::freeResourceLibrary();
  EXPECT_EQ(moduleState().resources, nullptr);
  for (const std::u16string& file : standin::win::test::heldModuleFiles()) EXPECT_NE(file, u"T:\\app\\bundlerRes.dll");
  EXPECT_TRUE(loadResourceLibrary(0));
}

// A library of that name on the search path (the extra DLL folder, the
// caller's current folder) is never taken in place of one beside the module.
TEST_F(ResourceLibrary, NoLibraryIsTakenFromTheSearchPath) {
  copyBuilt("bundlerRes.dll", "elsewhere/bundlerRes.dll");
  copyBuilt("bundlerRes.dll", "bundlerRes.dll");  // the current folder T:\ of the test
  ASSERT_TRUE(SetDllDirectoryW(u"T:\\elsewhere"));
  EXPECT_FALSE(loadResourceLibrary(0x0409));
  SetDllDirectoryW(nullptr);
  ASSERT_EQ(standin::win::test::moduleLoads().size(), 2u);  // "en-US\" (also "en-us\"), then the plain name
  for (const auto& load : standin::win::test::moduleLoads()) {
    EXPECT_EQ(load.name.rfind(u"T:\\app\\", 0), 0u) << u8(load.name);
    EXPECT_NE(load.error, 0u) << u8(load.name);
  }
  EXPECT_EQ(moduleState().resources, nullptr);
}

// Linked into a program, without the module entry, the engine loads its
// texts for the product locale on first need.
TEST_F(ResourceLibrary, WithoutTheModuleEntryTextsAreLoadedOnFirstNeed) {
  copyBuilt("bundlerRes.dll", "app/fr-FR/bundlerRes.dll");
  standin::host::test::setProductLCID(0x040C);
  EXPECT_FALSE(OvDwgDepends::loadBundlerString(OvDwgDepends::kFontMapOpenFailedString).empty());
  EXPECT_TRUE(moduleState().resourcesLoaded);
  ASSERT_EQ(standin::win::test::moduleLoads().size(), 1u);
  EXPECT_EQ(standin::win::test::moduleLoads()[0].name, u"T:\\app\\fr-FR\\bundlerRes.dll");
}

}  // namespace
