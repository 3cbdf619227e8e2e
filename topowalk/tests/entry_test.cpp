// The module loaded by path, as the host loads it, entered through its
// exported ovrxEntryPoint.
#include <gtest/gtest.h>

#include <string>

#include "host/rxclass.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/rx/testing.h"
#include "standin/host/db/testing_db.h"
#include "win/libloader.h"

namespace {

using EntryPoint = int (*)(int, void*);

// Gives the folder of the running program with its trailing separator, so a file name can be
// appended directly. For C:\a\t.exe the last separator is at index 4 and the first 5 characters
// are kept. A path without a separator gives an empty string, because npos + 1 wraps to 0.
std::u16string programFolder() {
  WCHAR path[1024] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, 1024);
  std::u16string folder(path, length);
  return folder.substr(0, folder.find_last_of(u"\\/") + 1);
}

// Looks a class up by name in the host's class dictionary. The tests read null as not registered.
OvRxClass* registered(const WCHAR* name) { return OvRxClass::cast(ovrxClassDictionary()->at(name)); }

const WCHAR* const kClasses[] = {u"OvBrEntity",
                                 u"OvBrBrep",
                                 u"OvBrComplex",
                                 u"OvBrShell",
                                 u"OvBrFace",
                                 u"OvBrLoop",
                                 u"OvBrEdge",
                                 u"OvBrVertex",
                                 u"OvBrTraverser",
                                 u"OvBrBrepComplexTraverser",
                                 u"OvBrBrepShellTraverser",
                                 u"OvBrBrepFaceTraverser",
                                 u"OvBrBrepEdgeTraverser",
                                 u"OvBrBrepVertexTraverser",
                                 u"OvBrComplexShellTraverser",
                                 u"OvBrShellFaceTraverser",
                                 u"OvBrFaceLoopTraverser",
                                 u"OvBrLoopEdgeTraverser",
                                 u"OvBrLoopVertexTraverser",
                                 u"OvBrVertexLoopTraverser",
                                 u"OvBrVertexEdgeTraverser",
                                 u"OvBrEdgeLoopTraverser",
                                 u"OvBrHit",
                                 u"OvBrMeshEntity",
                                 u"OvBrMesh",
                                 u"OvBrMesh2d",
                                 u"OvBrElement",
                                 u"OvBrElement2d",
                                 u"OvBrNode",
                                 u"OvBrMesh2dElement2dTraverser",
                                 u"OvBrElement2dNodeTraverser",
                                 u"OvBrMeshControl",
                                 u"OvBrMesh2dControl"};

// Loads the module afresh for each test and finds its entry point, but sends no message, so each
// test decides when message 1 loads the classes.
class TopowalkModule : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::host::test::reset();
    // The hooks write start and end into one string, so a single comparison checks both how often
    // and in which order the modeler was started and ended. They capture this and must be removed
    // before the fixture goes away.
    standin::host::test::setModelerHooks([this] { modeler_ += "start "; }, [this] { modeler_ += "end "; });
    // A full path loads the copy beside the test program and not one found through the search
    // path.
    module_ = LoadLibraryW((programFolder() + u"topowalk.dll").c_str());
    ASSERT_NE(module_, nullptr);
    entry_ = reinterpret_cast<EntryPoint>(GetProcAddress(module_, "ovrxEntryPoint"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // Sends the unload message only if the classes are still registered, so a test that has
    // already unloaded does not do so twice. It must come before FreeLibrary, since the registered
    // classes rely on code in the module. The null checks matter because TearDown also runs after
    // a failed SetUp.
    if (entry_ != nullptr && registered(u"OvBrEntity") != nullptr) entry_(2, app_);
    standin::host::test::setModelerHooks({}, {});
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  EntryPoint entry_ = nullptr;
  // Only its address is used, as a distinct non-null application pointer that can be recognised in
  // the recorded linker calls.
  int appTag_ = 0;
  void* app_ = &appTag_;
  std::string modeler_;
};

TEST_F(TopowalkModule, LoadStartsTheModelerRegistersTheClassesAndCallsTheLinker) {
  EXPECT_EQ(entry_(1, app_), 0);
  EXPECT_EQ(modeler_, "start ");
  for (const WCHAR* name : kClasses) ASSERT_NE(registered(name), nullptr);
  EXPECT_EQ(registered(u"OvBrEntity")->myParent(), OvRxObject::desc());
  EXPECT_EQ(registered(u"OvBrFace")->myParent(), registered(u"OvBrEntity"));
  EXPECT_EQ(registered(u"OvBrEdgeLoopTraverser")->myParent(), registered(u"OvBrTraverser"));
  EXPECT_EQ(registered(u"OvBrEntity")->create(), nullptr);  // abstract
  OvRxObject* made = registered(u"OvBrVertex")->create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), registered(u"OvBrVertex"));
  delete made;
  // The whole list is compared, so an extra call, another order or a different application pointer
  // fails.
  std::vector<standin::host::test::LinkerCall> expected = {{"unlockApplication", app_}, {"registerAppMDIAware", app_}};
  EXPECT_EQ(standin::host::test::linkerCalls(), expected);
}

// What cast answers: an object of a class derived from the cast's class.
TEST_F(TopowalkModule, MeshObjectsAndControlsSitUnderTheirOwnRoots) {
  ASSERT_EQ(entry_(1, app_), 0);
  // Each row creates an object by class name and asks whether its class derives from castTo. The
  // false rows show that the roots for entities, mesh objects, controls and traversers are
  // separate.
  struct Case {
    const WCHAR* made;
    const WCHAR* castTo;
    bool derived;
  } cases[] = {
      {u"OvBrMesh2d", u"OvBrMeshEntity", true},
      {u"OvBrElement2d", u"OvBrMeshEntity", true},
      {u"OvBrNode", u"OvBrMeshEntity", true},
      {u"OvBrMesh2d", u"OvBrEntity", false},
      {u"OvBrNode", u"OvBrEntity", false},
      {u"OvBrMesh2dControl", u"OvBrMeshControl", true},
      {u"OvBrMesh2dControl", u"OvBrMeshEntity", false},
      {u"OvBrMesh2dControl", u"OvBrEntity", false},
      {u"OvBrMesh2dElement2dTraverser", u"OvBrTraverser", true},
      {u"OvBrElement2dNodeTraverser", u"OvBrTraverser", true},
      {u"OvBrMesh2dElement2dTraverser", u"OvBrEntity", false},
      {u"OvBrMesh2dElement2dTraverser", u"OvBrMeshEntity", false},
  };
  for (const Case& c : cases) {
    OvRxObject* made = registered(c.made)->create();
    ASSERT_NE(made, nullptr);
    // Confirms that create made the named class itself, so the derivation check on the next line
    // is about the right object.
    EXPECT_EQ(made->isA(), registered(c.made));
    EXPECT_EQ(made->isA()->isDerivedFrom(registered(c.castTo)), c.derived);
    delete made;
  }
  for (const WCHAR* abstract : {u"OvBrMeshEntity", u"OvBrMesh", u"OvBrElement", u"OvBrMeshControl"})
    EXPECT_EQ(registered(abstract)->create(), nullptr);
}

TEST_F(TopowalkModule, UnloadRemovesEveryClassAndEndsTheModeler) {
  ASSERT_EQ(entry_(1, app_), 0);
  EXPECT_EQ(entry_(2, app_), 0);
  EXPECT_EQ(modeler_, "start end ");
  // Every name is checked, because an entry left in the dictionary would outlive the module's
  // code. TearDown then finds OvBrEntity gone and sends no second unload.
  for (const WCHAR* name : kClasses) EXPECT_EQ(registered(name), nullptr);
}

TEST_F(TopowalkModule, OtherMessagesKeepTheClassesAndAnswerZero) {
  ASSERT_EQ(entry_(1, app_), 0);
  OvRxClass* face = registered(u"OvBrFace");
  // Covers values on both sides of the load and unload messages as well as one far outside, 99.
  // None may fail, register again or touch the modeler.
  for (int message : {3, 4, 0, 5, 99}) EXPECT_EQ(entry_(message, app_), 0);
  // Comparing addresses also catches a class that was removed and registered anew under the same
  // name.
  EXPECT_EQ(registered(u"OvBrFace"), face);
  EXPECT_EQ(modeler_, "start ");
}

TEST_F(TopowalkModule, ExportsTheSolidServicesUnderTheirCxxNames) {
  // The mangled name encodes the parameter types, so changing the signature changes the exported
  // name and this lookup gives null. The names follow the Itanium scheme, which the module must
  // therefore be built with.
  EXPECT_NE(GetProcAddress(module_, "_Z27spi_OvDb3dSolid_getSeparateP11OvDb3dSolidR7OvArrayIPv25OvArrayMemCopyReallocatorIS2_EE"),
            nullptr);
  EXPECT_NE(GetProcAddress(module_, "_Z22spi_OvDb3dSolid_filletP11OvDb3dSolidiP12OvDbSubentIdd"), nullptr);
  // A member function is exported as well; the K after _ZN marks it as const, so dropping the
  // const would also change the name.
  EXPECT_NE(GetProcAddress(module_, "_ZNK10OvBrEntity18getLineContainmentERK15OvGeLinearEnt3dRKmRmRP7OvBrHit"), nullptr);
}

}  // namespace
