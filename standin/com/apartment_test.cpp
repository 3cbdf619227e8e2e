/*
 * Exercises the per-thread initialisation count, the readiness check in front of object creation,
 * and OleRun. Steps that need a fresh COM state run in a new std::thread, because the state
 * belongs to the thread, and each is joined before the test goes on. The creation test registers a
 * stack-allocated factory for the whole process, so it must unregister it before the factory goes
 * out of scope. Reference counts on the test objects show whether the calls balance.
 */
#include <gtest/gtest.h>

#include <thread>

#include "com/objbase.h"
#include "standin/com/test_support.h"
#include "standin/com/testing.h"

namespace {

using standin::com::testing::CountedObject;

constexpr CLSID kClass = hf::guid("0F3A2C10-0000-4000-8000-00000000AB01");

// A class object whose CreateInstance hands out itself.
class SelfFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The count never deletes the object, so a factory on the stack can be registered and handed
  // out.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // The created object is the factory itself, so a reference leaked by either role shows up in the
  // one count.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
    return QueryInterface(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
  // Starts at 1 for the test's own hold, which is never released.
  ULONG refs = 1;
};

TEST(ComApartment, InitialisationCountsPerThreadAndRefusesAnotherModel) {
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    int reserved = 0;
    EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
    // Two calls match the two that succeeded, S_OK and S_FALSE; the refused ones added nothing to
    // undo.
    CoUninitialize();
    CoUninitialize();
    // Fully uninitialised: another model may start now.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
    CoUninitialize();  // one too many does nothing
  }).join();
}

TEST(ComApartment, CreationNeedsAnInitialisedThreadOrAMultithreadedApartment) {
  SelfFactory factory;
  standin::com::test::registerClassObject(kClass, u"", &factory);
  std::thread([] {
    // A non-null start value proves that the failing call itself writes null.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
  }).join();
  std::thread([] {
    standin::com::testing::Apartment apartment;
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    if (object) object->Release();
  }).join();

  // A thread of the multithreaded apartment lets uninitialised threads create too.
  standin::com::testing::Apartment multithreaded(COINIT_MULTITHREADED);
  std::thread([] {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    if (object) object->Release();
  }).join();
  standin::com::test::unregisterClass(kClass);
  // Registration raises the count to 2, and each successful creation peaks at 4 and falls back to
  // 2 once its object is released. Unregistering then leaves 1.
  EXPECT_EQ(factory.refs, 1u);
}

TEST(ComApartment, OleRunStartsRunnableObjectsAndAcceptsOthers) {
  class Runnable : public IRunnableObject {
   public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_of<IRunnableObject>())) {
        *ppv = this;
        return S_OK;
      }
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // Fixed values are enough here: the object lives on the stack and the test looks only at runs
    // and result.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override {
      // Counted before the result is returned, so a failing Run is recorded as well.
      ++runs;
      return result;
    }
    BOOL STDMETHODCALLTYPE IsRunning() override { return runs > 0; }
    HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }
    int runs = 0;
    HRESULT result = S_OK;
  };
  Runnable runnable;
  EXPECT_EQ(OleRun(&runnable), S_OK);
  EXPECT_EQ(runnable.runs, 1);
  runnable.result = E_FAIL;
  EXPECT_EQ(OleRun(&runnable), E_FAIL);
  CountedObject plain;
  EXPECT_EQ(OleRun(&plain), S_OK);
  // Any reference OleRun takes on the way has to be given back, which leaves the initial 1.
  EXPECT_EQ(plain.refs, 1u);
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace
