// Activation of classes served by a module file: comtestmod.dll, built on the
// class library and registered by path.
#include <gtest/gtest.h>

#include "com/atlbase.h"
#include "com/objbase.h"
#include "standin/com/test_support.h"
#include "standin/com/testdata/comtestmod.h"
#include "standin/com/testing.h"
#include "win/libloader.h"

namespace {

using standin::com::testing::Apartment;

// Creates objects of comtestmod.dll through the COM activation calls and checks the results, the
// identity of the objects and when the module may be unloaded. Set-up registers the class ids with
// the module's path and tear-down removes them. Objects, class objects and server locks all hold
// the module, so the order of the releases in the tests decides the expected answers. canUnloadNow
// finds the module only while it is loaded, so a test has to activate a class first.
class ComActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    modulePath = standin::com::testing::binModule("comtestmod.dll");
    // CLSID_TestMissing is registered like the others although the module does not serve it, which
    // separates a class unknown to the registry from one its module refuses.
    for (const CLSID* clsid : {&CLSID_TestCounter, &CLSID_TestSingleton, &CLSID_TestRefusing, &CLSID_TestMissing})
      standin::com::test::registerModuleClass(*clsid, u"", modulePath);
    // Registers the counter a second time, now with a name, for the lookup by ProgID.
    standin::com::test::registerModuleClass(CLSID_TestCounter, u"ComTest.Counter.1", modulePath);
  }
  void TearDown() override {
    for (const CLSID* clsid : {&CLSID_TestCounter, &CLSID_TestSingleton, &CLSID_TestRefusing, &CLSID_TestMissing})
      standin::com::test::unregisterClass(*clsid);
  }

  // The module's DllCanUnloadNow, once CoCreateInstance has loaded it.
  LPFNCANUNLOADNOW canUnloadNow() {
    // GetModuleHandleW adds no reference, so asking does not itself keep the module loaded.
    HMODULE module = GetModuleHandleW(u"comtestmod.dll");
    return module ? reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow")) : nullptr;
  }

  std::u16string modulePath;
  // Lives as long as the fixture, so the smart pointers local to a test body are released before
  // it goes.
  Apartment apartment;
};

TEST_F(ComActivation, CreatesAnObjectOfAModuleRegisteredByPath) {
  CComPtr<ITestCounter> counter;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&counter)), S_OK);
  LONG total = 0;
  EXPECT_EQ(counter->Add(5), S_OK);
  EXPECT_EQ(counter->GetTotal(&total), S_OK);
  // The counter starts at 100, and adding 5 gives 105.
  EXPECT_EQ(total, 105);  // FinalConstruct ran

  CLSID byName;
  ASSERT_EQ(CLSIDFromProgID(u"ComTest.Counter.1", &byName), S_OK);
  CComPtr<ITestCounter> second;
  ASSERT_EQ(second.CoCreateInstance(byName), S_OK);
  // An ordinary class object makes a new object for each request, unlike the singleton further
  // down.
  EXPECT_NE(static_cast<ITestCounter*>(second), static_cast<ITestCounter*>(counter));
}

TEST_F(ComActivation, ReportsClassesThatCannotBeHad) {
  struct Case {
    const CLSID* clsid;
    DWORD context;
    HRESULT result;
  };
  const CLSID unregistered = hf::guid("0F3A2C10-0000-4000-8000-00000000AC01");
  // The first two rows name a registered class, but their contexts exclude in-process servers and
  // a module file can be nothing else. The last two get as far as the module and return its own
  // refusals.
  const Case cases[] = {
      {&CLSID_TestCounter, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {&CLSID_TestCounter, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, REGDB_E_CLASSNOTREG},
      {&unregistered, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
      {&CLSID_TestMissing, CLSCTX_ALL, CLASS_E_CLASSNOTAVAILABLE},
      {&CLSID_TestRefusing, CLSCTX_INPROC_SERVER, E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    // Starts non-null to show that each failure clears the output pointer.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, c.context, IID_IUnknown, reinterpret_cast<void**>(&object)),
              c.result);
    EXPECT_EQ(object, nullptr);
  }
  // Without a place for the result the two calls answer with different codes.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_INVALIDARG);

  // Now the class is known but its file does not exist, so the loader's Win32 error comes back as
  // an HRESULT.
  standin::com::test::registerModuleClass(unregistered, u"", u"C:\\no\\such\\server.dll");
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(unregistered, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  // Tear-down does not know this id, so it is removed here.
  standin::com::test::unregisterClass(unregistered);
}

TEST_F(ComActivation, CanUnloadNowFollowsLiveObjectsAndServerLocks) {
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
  LPFNCANUNLOADNOW canUnload = canUnloadNow();
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_FALSE);  // the class object is held by another than its module
  CComPtr<ITestCounter> counter;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&counter)), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  // Leaves two holders, the object and the lock; the lock outlives the class object it was taken
  // through.
  factory.Release();
  EXPECT_EQ(canUnload(), S_FALSE);  // the object and the server lock
  counter.Release();
  EXPECT_EQ(canUnload(), S_FALSE);  // the server lock
  // The first class object is gone, so a new one is fetched to undo the lock. That works because
  // the lock counts for the module and not for one class object.
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  // The last holder goes here, and only then does the module agree to be unloaded.
  factory.Release();
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ComActivation, FreeUnusedLibrariesUnloadsOnlyModulesThatAllowIt) {
  CComPtr<ITestCounter> counter;
  ASSERT_EQ(counter.CoCreateInstance(CLSID_TestCounter), S_OK);
  ASSERT_EQ(standin::com::test::loadedClassModules().size(), 1u);
  // The live counter makes the module refuse, so this call must leave it loaded.
  CoFreeUnusedLibraries();
  EXPECT_EQ(standin::com::test::loadedClassModules().size(), 1u);
  LONG total = 0;
  // Runs code inside the module, which would fail had it been unloaded.
  EXPECT_EQ(counter->GetTotal(&total), S_OK);
  counter.Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(standin::com::test::loadedClassModules().empty());
  // The module has left the process as well as the list of class modules.
  EXPECT_EQ(GetModuleHandleW(u"comtestmod.dll"), nullptr);
}

TEST_F(ComActivation, SingletonClassObjectHandsOutOneObject) {
  CComPtr<IUnknown> first, second;
  ASSERT_EQ(CoCreateInstance(CLSID_TestSingleton, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&first)), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_TestSingleton, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&second)), S_OK);
  // Both were requested as IUnknown, the interface COM uses for identity, so equal pointers mean
  // one object.
  EXPECT_EQ(static_cast<IUnknown*>(first), static_cast<IUnknown*>(second));
  CComQIPtr<ITestCounter> counter(first);
  ASSERT_TRUE(counter);
  counter->Add(1);
  LONG total = 0;
  // Adding 1 through the first pointer and reading 100 + 1 = 101 through the second shows that
  // they share state.
  CComQIPtr<ITestCounter>(second)->GetTotal(&total);
  EXPECT_EQ(total, 101);

  // The singleton cannot be aggregated.
  standin::com::testing::CountedObject outer;
  IUnknown* aggregated = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(
      CoCreateInstance(CLSID_TestSingleton, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
      CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);

  // While only its class object holds it, the singleton keeps no lock.
  LPFNCANUNLOADNOW canUnload = canUnloadNow();
  ASSERT_NE(canUnload, nullptr);
  // Three references from outside are still held: first, second and counter.
  EXPECT_EQ(canUnload(), S_FALSE);
  first.Release();
  second.Release();
  counter.Release();
  EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ComActivation, AggregatedObjectsDelegateToTheirOuterObject) {
  standin::com::testing::CountedObject outer;
  IUnknown* inner = nullptr;
  EXPECT_EQ(
      CoCreateInstance(CLSID_TestCounter, &outer, CLSCTX_ALL, iid_of<ITestCounter>(), reinterpret_cast<void**>(&inner)),
      CLASS_E_NOAGGREGATION);
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&inner)),
            S_OK);
  ITestCounter* counter = nullptr;
  // Asks the inner object's own IUnknown, which finds the interface itself instead of passing the
  // question to the outer object.
  ASSERT_EQ(inner->QueryInterface(&counter), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // the inner interface counts on the outer object
  counter->Add(1);
  // The inner interface's QueryInterface is the outer object's.
  IUnknown* identity = nullptr;
  EXPECT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  // The identity pointer counted on the outer object too, so two releases are needed to get from 3
  // back to 1.
  identity->Release();
  counter->Release();
  EXPECT_EQ(outer.refs, 1u);
  // The inner object's own count is separate from the outer one, and dropping it to 0 ends the
  // inner object.
  EXPECT_EQ(inner->Release(), 0u);
}

}  // namespace
