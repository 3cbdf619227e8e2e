// The module loaded by path, as the host loads it, entered through its
// exported ovrxEntryPoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/dbentity.h"
#include "host/dbmatchprop.h"
#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/app/ml_testing_locale.h"
#include "standin/host/rx/testing.h"
#include "standin/win/kernel32/modules/testing_modules.h"
#include "win/libloader.h"

namespace {

using EntryPoint = int (*)(int, void*);

// The folder of the test program, where the build puts the module.
std::u16string programFolder() {
  // A null module handle asks for the running program's own path. The cut falls just after the
  // last separator of either kind, so a file name can be appended directly: C:\t\x.exe gives
  // C:\t\.
  WCHAR path[1024] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, 1024);
  std::u16string folder(path, length);
  return folder.substr(0, folder.find_last_of(u"\\/") + 1);
}

// Folds only A to Z, so the result does not depend on the locale.
std::u16string lower(std::u16string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  return text;
}

// Looked up afresh on each call, because an unload takes the class out of the dictionary and a
// kept pointer would be stale.
OvRxClass* polygonClass() { return OvRxClass::cast(ovrxClassDictionary()->at(u"OvDbMPolygon")); }
OvRxObject* service() { return ovrxServiceDictionary()->at(u"multiloop15"); }

// Loads the module and finds its entry point for each case, but sends no message: the cases do
// that themselves, 1 to load and 2 to unload.
class MultiloopModule : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::host::test::reset();
    mModule = LoadLibraryW((programFolder() + u"multiloop.dbx").c_str());
    ASSERT_NE(mModule, nullptr);
    mEntry = reinterpret_cast<EntryPoint>(GetProcAddress(mModule, "ovrxEntryPoint"));
    ASSERT_NE(mEntry, nullptr);
  }
  void TearDown() override {
    // Some cases have already unloaded, and the class's presence tells which. The unload must come
    // before FreeLibrary, or the host would keep a class whose code is no longer mapped.
    if (polygonClass() != nullptr) mEntry(2, mApp);
    // Puts back US English after the case that selects another language.
    standin::host::test::setSavedAppLcid(0x0409);
    FreeLibrary(mModule);
  }
  HMODULE mModule = nullptr;
  EntryPoint mEntry = nullptr;
  // Only the address matters: it is the opaque pointer handed to the entry point and expected
  // again in the recorded linker calls.
  int mAppTag = 0;
  void* mApp = &mAppTag;
};

TEST_F(MultiloopModule, LoadRegistersTheClassTheServiceAndTheExtension) {
  EXPECT_EQ(mEntry(1, mApp), 0);
  OvRxClass* registered = polygonClass();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(std::u16string(registered->dxfName()), u"MPOLYGON");
  EXPECT_EQ(registered->myParent(), OvDbEntity::desc());
  EXPECT_EQ(registered->proxyFlags(), 0xBFF);
  EXPECT_NE(service(), nullptr);
  OvRxObject* extension = registered->getX(OvDbMatchProperties::desc());
  ASSERT_NE(extension, nullptr);
  // A lookup can also find a parent's extension, so this shows that the polygon class has one of
  // its own.
  EXPECT_NE(extension, OvDbEntity::desc()->getX(OvDbMatchProperties::desc()));
  std::vector<standin::host::test::LinkerCall> expected = {{"unlockApplication", mApp}, {"registerAppMDIAware", mApp}};
  EXPECT_EQ(standin::host::test::linkerCalls(), expected);
}

TEST_F(MultiloopModule, UnloadRemovesClassServiceAndExtensionAndReloadRegistersAnew) {
  ASSERT_EQ(mEntry(1, mApp), 0);
  ASSERT_NE(polygonClass(), nullptr);
  EXPECT_EQ(mEntry(2, mApp), 0);
  EXPECT_EQ(polygonClass(), nullptr);
  EXPECT_EQ(service(), nullptr);
  // The library stays mapped between the messages, so the registration has to come from the entry
  // point and not from the library's static initialisation.
  ASSERT_EQ(mEntry(1, mApp), 0);
  ASSERT_NE(polygonClass(), nullptr);
  EXPECT_NE(service(), nullptr);
  EXPECT_NE(polygonClass()->getX(OvDbMatchProperties::desc()), OvDbEntity::desc()->getX(OvDbMatchProperties::desc()));
}

TEST_F(MultiloopModule, LoadingTwiceIsHarmless) {
  // Windows hands back the same handle for a library already loaded and counts one more reference,
  // which the FreeLibrary at the end gives back.
  HMODULE again = LoadLibraryW((programFolder() + u"multiloop.dbx").c_str());
  EXPECT_EQ(again, mModule);
  ASSERT_EQ(mEntry(1, mApp), 0);
  OvRxClass* first = polygonClass();
  OvRxObject* firstService = service();
  OvRxObject* firstExtension = first->getX(OvDbMatchProperties::desc());
  ASSERT_EQ(mEntry(1, mApp), 0);
  EXPECT_EQ(polygonClass(), first);
  EXPECT_EQ(service(), firstService);
  EXPECT_EQ(first->getX(OvDbMatchProperties::desc()), firstExtension);
  EXPECT_TRUE(standin::host::test::fatalMessages().empty());
  // Load messages are not counted: one unload undoes both.
  EXPECT_EQ(mEntry(2, mApp), 0);
  EXPECT_EQ(polygonClass(), nullptr);
  EXPECT_EQ(service(), nullptr);
  FreeLibrary(again);
}

TEST_F(MultiloopModule, OtherMessagesDoNothing) {
  for (int message : {0, 3, 4, 99, -1}) {
    EXPECT_EQ(mEntry(message, mApp), 0) << message;
    EXPECT_EQ(polygonClass(), nullptr) << message;
  }
  EXPECT_EQ(mEntry(2, mApp), 0);  // unload without load
}

// The record of loads is kept since the process started, so this holds
// whichever case loaded the module first (each load of the module loads the
// library once).
TEST_F(MultiloopModule, ResourceLibraryIsLoadedAsADataFileFromTheModuleFolder) {
  ASSERT_EQ(mEntry(1, mApp), 0);
  // Windows paths ignore case and accept both separators, so names are brought to one form before
  // they are compared.
  auto normal = [](std::u16string text) {
    text = lower(std::move(text));
    std::replace(text.begin(), text.end(), u'\\', u'/');
    return text;
  };
  const std::u16string expected = normal(programFolder() + u"multiloopENURes.dll");
  int found = 0;
  for (const standin::win::test::ModuleLoad& load : standin::win::test::moduleLoads()) {
    const std::u16string name = normal(load.name);
    // Passes over other libraries and the module itself, whose name does not end in res.dll.
    if (name.find(u"multiloop") == std::u16string::npos || name.find(u"res.dll") == std::u16string::npos) continue;
    ++found;
    EXPECT_EQ(name, expected);  // a full path in the module's folder, never a bare name
    EXPECT_EQ(normal(load.path), expected);
    EXPECT_TRUE(load.flags & LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(load.error, 0u);
  }
  // Without this the case would pass if no resource library had been loaded at all.
  EXPECT_GE(found, 1);
}

TEST_F(MultiloopModule, MissingLanguageLibraryLeavesLoadWorking) {
  // 0x0407 is German, for which the module looks for its DEU library.
  standin::host::test::setSavedAppLcid(0x0407);
  // The record also holds loads of earlier cases, so only entries from here on count.
  const size_t before = standin::win::test::moduleLoads().size();
  ASSERT_EQ(mEntry(1, mApp), 0);
  ASSERT_NE(polygonClass(), nullptr);
  EXPECT_NE(service(), nullptr);
  bool tried = false;
  std::vector<standin::win::test::ModuleLoad> loads = standin::win::test::moduleLoads();
  for (size_t i = before; i < loads.size(); ++i) {
    if (lower(loads[i].name) == lower(programFolder() + u"multiloopDEURes.dll")) {
      tried = true;
      // The attempt must fail, while the load message above still returned 0 and registered
      // everything.
      EXPECT_NE(loads[i].error, 0u);
    }
  }
  EXPECT_TRUE(tried);
}

}  // namespace
