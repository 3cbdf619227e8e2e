// Transmittal plug-ins: the "*.dll" files of "ParcelloPlugins" beside the
// host executable that export the entry are loaded once per process, told 1,
// then 2 by every uninitialisation, and never unloaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bundler/dwgdepends.h"
#include "bundler/module/modulefolder_fixture.h"
#include "bundler/module/plugins.h"
#include "bundler/module/resourcelib.h"
#include "win/libloader.h"
#include "win/shlwapi.h"

namespace {

using OvDwgDepends::moduleState;

class TransmitPlugins : public ModuleFolderTest {
 protected:
  void plugin(const std::string& name) { copyBuilt("recordingplugin.dll", "app/ParcelloPlugins/" + name); }
  static std::vector<std::u16string> recordedPaths() {
    std::vector<std::u16string> paths;
    for (const auto& record : moduleState().plugins) paths.push_back(record.path);
    return paths;
  }
  static bool held(const std::u16string& path) {
    std::vector<std::u16string> files = standin::win::test::heldModuleFiles();
    return std::any_of(files.begin(), files.end(),
                       [&](const std::u16string& f) { return StrCmpIW(f.c_str(), path.c_str()) == 0; });
  }
  static bool asked(const std::u16string& path) {
    for (const auto& load : standin::win::test::moduleLoads())
      if (load.name == path) return true;
    return false;
  }
};

TEST_F(TransmitPlugins, OnlyDllFilesWithTheEntryAreKeptAndToldOnceInFolderOrder) {
  plugin("b.dll");
  plugin("A.DLL");
  plugin("notes.dll.txt");  // the name only contains ".dll"
  makeFolder("app/ParcelloPlugins/folder.dll");
  copyBuilt("entrylessplugin.dll", "app/ParcelloPlugins/c.dll");

  EXPECT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_EQ(pluginLog(), "A.DLL:1;b.dll:1;");
  const std::u16string folder = u"T:\\app\\ParcelloPlugins\\";
  EXPECT_EQ(recordedPaths(), (std::vector<std::u16string>{folder + u"A.DLL", folder + u"b.dll"}));
  for (const auto& record : moduleState().plugins) {
    EXPECT_NE(record.module, nullptr);
    EXPECT_EQ(reinterpret_cast<FARPROC>(record.entry), GetProcAddress(record.module, "parcelloEntryPoint"));
  }
  // The library without the entry was loaded and freed at once; the others were never asked for.
  EXPECT_TRUE(asked(folder + u"c.dll"));
  EXPECT_FALSE(held(folder + u"c.dll"));
  EXPECT_TRUE(held(folder + u"b.dll"));
  EXPECT_FALSE(asked(folder + u"notes.dll.txt"));
  EXPECT_FALSE(asked(folder + u"folder.dll"));
  std::vector<std::u16string> candidates;
  for (const auto& load : standin::win::test::moduleLoads())
    if (load.name.rfind(folder, 0) == 0) candidates.push_back(load.name);
  EXPECT_EQ(candidates, (std::vector<std::u16string>{folder + u"A.DLL", folder + u"b.dll", folder + u"c.dll"}));
}

TEST_F(TransmitPlugins, EveryUninitialisationTellsEachPluginTwoAndKeepsThemLoaded) {
  plugin("one.dll");
  plugin("two.dll");
  ASSERT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_TRUE(OvDwgDepends::unInitializeParcelloEngine());
  EXPECT_TRUE(OvDwgDepends::unInitializeParcelloEngine());
  EXPECT_EQ(pluginLog(), "one.dll:1;two.dll:1;one.dll:2;two.dll:2;one.dll:2;two.dll:2;");
  EXPECT_TRUE(held(u"T:\\app\\ParcelloPlugins\\one.dll"));
  EXPECT_TRUE(held(u"T:\\app\\ParcelloPlugins\\two.dll"));
  // Loaded once per process: a later start loads nothing again, not even a new plug-in.
  plugin("three.dll");
  ASSERT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_EQ(recordedPaths().size(), 2u);
  EXPECT_EQ(pluginLog(), "one.dll:1;two.dll:1;one.dll:2;two.dll:2;one.dll:2;two.dll:2;");
}

TEST_F(TransmitPlugins, ALibraryThatDoesNotLoadIsSkippedAndTheOthersStillLoad) {
  plugin("first.dll");
  plugin("second.dll");
  put("app/ParcelloPlugins/broken.dll", "not a library");
  standin::win::test::failNextLoad(u"first.dll", ERROR_DLL_INIT_FAILED);
  EXPECT_TRUE(OvDwgDepends::loadTransmitPlugins());
  EXPECT_EQ(pluginLog(), "second.dll:1;");
  EXPECT_EQ(recordedPaths(), std::vector<std::u16string>{u"T:\\app\\ParcelloPlugins\\second.dll"});
}

TEST_F(TransmitPlugins, WithoutAPluginFolderNothingIsLoadedAndTheStartStillSucceeds) {
  EXPECT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_TRUE(moduleState().pluginsLoaded);
  EXPECT_TRUE(moduleState().plugins.empty());
  EXPECT_TRUE(OvDwgDepends::unInitializeParcelloEngine());
  EXPECT_EQ(pluginLog(), "");
}

// The start loads the texts when nothing did yet, and leaves a loaded library alone.
TEST_F(TransmitPlugins, TheStartLoadsTheResourceLibraryOnlyWhenNoneWasLoaded) {
  copyBuilt("bundlerRes.dll", "app/en-US/bundlerRes.dll");
  ASSERT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_TRUE(moduleState().resourcesLoaded);
  HINSTANCE loaded = moduleState().resources;
  ASSERT_NE(loaded, nullptr);
  OvDwgDepends::freeResourceLibrary();  // as a detach leaves it: freed, the flag still set
  ASSERT_TRUE(OvDwgDepends::initializeParcelloEngine());
  EXPECT_EQ(moduleState().resources, nullptr);
  EXPECT_EQ(standin::win::test::moduleLoads().size(), 1u);
}

}  // namespace
