// The COM server module: class objects by class id from the class table,
// DllCanUnloadNow following live objects, aggregation, the registration
// table the build writes, and the singleton class object.
#include "sheetkit/server/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/atlcom.h"
#include "com/taskmem.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/model/namevaluemap.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"
#include "win/errors.h"

namespace {

// The folder comes from the running program's own /proc/self/exe link, so the file is found
// whatever the working directory is.
std::string besideProgram(const std::string& name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// COM is entered before each test body and left after it. The smart pointers local to a body are
// gone by then, so their releases still run inside the apartment.
class ServerModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }

  // The factory is handed back counted. A failed request is recorded without ending the test and
  // gives a null pointer.
  static CComPtr<IClassFactory> factoryOf(const CLSID& clsid) {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }
};

TEST_F(ServerModule, UnknownClassesAreNotAvailableAndEveryTableClassIs) {
  const CLSID unknown = hf::guid("0BADC0DE-0000-4000-8000-000000000000");
  // The out pointers start at a junk value, so that finding null afterwards proves the failing
  // call cleared them.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(unknown, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(row.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK)
        << row.className;
  }
  // A known class still fails on a null out pointer, and an interface its class object lacks gives
  // E_NOINTERFACE, not the error for an unknown class.
  EXPECT_EQ(DllGetClassObject(CLSID_NameValueMap, IID_IClassFactory, nullptr), E_POINTER);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(CLSID_NameValueMap, iid_of<INameValueMap_Internal>(), &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ServerModule, EachClassHasOneClassObject) {
  CComPtr<IClassFactory> first = factoryOf(CLSID_NameValueMap);
  CComPtr<IClassFactory> second = factoryOf(CLSID_NameValueMap);
  // Two failed requests would both give null and compare equal, so the pointer is tested before
  // the comparison.
  ASSERT_TRUE(first);
  EXPECT_EQ(first.p, second.p);
}

TEST_F(ServerModule, CanUnloadOnlyWhileNoObjectLives) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  // Declared outside the block so that it outlives the factory: the S_FALSE after the block then
  // comes from the map alone.
  CComPtr<INameValueMap_Internal> map;
  {
    CComPtr<IClassFactory> factory = factoryOf(CLSID_NameValueMap);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // the factory held by another than the table
    ASSERT_EQ(factory->CreateInstance(nullptr, iid_of<INameValueMap_Internal>(), reinterpret_cast<void**>(&map)), S_OK);
  }
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // the map lives
  map.Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  {
    CComPtr<IClassFactory> factory = factoryOf(CLSID_NameValueMap);
    // The factory pointer is released at the end of the block, so only this lock keeps the module
    // loaded afterwards.
    factory->LockServer(TRUE);
  }
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  // The lock count belongs to the module, so a factory pointer requested anew can undo the lock
  // taken through the earlier one.
  factoryOf(CLSID_NameValueMap)->LockServer(FALSE);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// An outer object that hands every query but IUnknown to its inner object.
class Outer : public IUnknown {
 public:
  // IUnknown is answered by the outer object itself, because COM identity demands one IUnknown for
  // the whole aggregate.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // The object lives on the test's stack, so reaching zero must not delete it. The count starts at
  // 1 for that owner.
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  ULONG references = 1;
  IUnknown* inner = nullptr;
};

TEST_F(ServerModule, ClassesCanBeAggregatedThroughIUnknownOnly) {
  CComPtr<IClassFactory> factory = factoryOf(CLSID_NameValueMap);
  Outer outer;
  void* refused = reinterpret_cast<void*>(1);
  // An outer object may ask only for IUnknown at creation: it needs the inner object's own
  // IUnknown, which does not delegate, to control its lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, iid_of<INameValueMap_Internal>(), &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  INameValueMap_Internal* map = nullptr;
  ASSERT_EQ(outer.QueryInterface(iid_of<INameValueMap_Internal>(), reinterpret_cast<void**>(&map)), S_OK);
  EXPECT_EQ(map->SetValue(CComBSTR(u"gA"), CComBSTR(u"a")), S_OK);
  // Read after the query and SetValue, so that the single Release below is all that lies between
  // the two counts.
  ULONG held = outer.references;
  map->Release();  // the inner interface counts on the outer object
  EXPECT_EQ(outer.references, held - 1);
  // This pointer is the inner object's own IUnknown, so its release ends the inner object and does
  // not count on the outer one.
  outer.inner->Release();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ServerModule, TheBuildRegistersEveryClassUnderItsProgId) {
  ASSERT_EQ(standin::com::test::registerClassTable(besideProgram("sheetkit.comreg")), static_cast<DWORD>(ERROR_SUCCESS))
      << standin::com::test::classTableMessage();
  for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) {
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(row.clsid, &progId), S_OK) << row.className;
    // The first character of the class name is dropped: a row named CFoo is expected as
    // "Sheetkit.Foo.1".
    std::u16string expected = u"Sheetkit." + standin::fromUtf8(row.className + 1) + u".1";
    EXPECT_EQ(std::u16string(progId), expected);
    CLSID back{};
    EXPECT_EQ(CLSIDFromProgID(progId, &back), S_OK);
    EXPECT_TRUE(IsEqualCLSID(back, row.clsid));
    // ProgIDFromCLSID allocates the string for the caller, who frees it here after its last use in
    // the lookup back to the class id.
    CoTaskMemFree(progId);
  }
  // The classes are created through COM from the registered module.
  CComPtr<INameValueMap_Internal> map;
  EXPECT_EQ(map.CoCreateInstance(CLSID_NameValueMap, nullptr, CLSCTX_ALL), S_OK);
  CComPtr<IOvSmSheetView> view;
  EXPECT_EQ(view.CoCreateInstance(CLSID_OvSmSheetView, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  // The registrations outlast the test's objects, so they are taken back row by row to keep them
  // from later tests.
  for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) standin::com::test::unregisterClass(row.clsid);
}

// A class whose first construction fails, for the singleton class object.
struct ISingletonProbe : IUnknown {
  HF_COM_INTERFACE(ISingletonProbe, "5E7D0002-0000-4000-8000-0000000000B1")
};
// The factory constructs the probe itself and takes no arguments for it, so the test steers and
// counts constructions through these globals and resets them before each factory.
int constructions = 0;
HRESULT firstConstruction = S_OK;

class CSingletonProbe : public CComObjectRootEx<CComSingleThreadModel>, public ISingletonProbe {
 public:
  using ComMap = ::ComMap<ISingletonProbe>;
  // Only construction number 1 can fail. A second attempt would succeed and raise the count to 2,
  // which is how the test would notice a retry.
  HRESULT FinalConstruct() { return ++constructions == 1 ? firstConstruction : S_OK; }
};

HRESULT singletonFactory(CComPtr<IClassFactory>& factory) {
  // The new object starts without references; the one the query adds, held by the caller's
  // pointer, keeps it alive.
  auto* object = new CComObjectCached<CComClassFactorySingleton<CSingletonProbe>>();
  return object->QueryInterface(IID_PPV_ARGS(&factory));
}

TEST_F(ServerModule, ASingletonFactoryHandsOutOneObjectAndKeepsAFailedFirstCreation) {
  constructions = 0;
  firstConstruction = S_OK;
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(singletonFactory(factory), S_OK);
  CComPtr<IUnknown> a, b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  // Both pointers are IUnknown, the interface COM compares for identity, so equal values mean one
  // object.
  EXPECT_EQ(a.p, b.p);
  Outer outer;
  void* aggregated = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<INameValueMap_Internal>(), &other), E_NOINTERFACE);

  constructions = 0;
  firstConstruction = E_ACCESSDENIED;
  // A fresh factory is needed because the one above already holds its successfully made object.
  CComPtr<IClassFactory> failing;
  ASSERT_EQ(singletonFactory(failing), S_OK);
  CComPtr<IUnknown> none;
  EXPECT_EQ(failing->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&none)), E_ACCESSDENIED);
  EXPECT_EQ(failing->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&none)), E_ACCESSDENIED);
  EXPECT_EQ(constructions, 1);  // no second attempt
}

}  // namespace
