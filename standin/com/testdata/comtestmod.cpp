// A COM server module for the activation tests, built on the class library:
// a plain aggregatable class, a singleton and a class that fails to construct.
#include "standin/com/testdata/comtestmod.h"

#include "com/atlcom.h"

namespace {

class CounterBase : public CComObjectRootEx<CComSingleThreadModel>, public ITestCounter {
 public:
  using ComMap = ::ComMap<ITestCounter>;
  HRESULT FinalConstruct() {
    total_ = 100;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(LONG amount) override {
    total_ += amount;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTotal(LONG* total) override {
    if (!total) return E_POINTER;
    *total = total_;
    return S_OK;
  }

 private:
  LONG total_ = 0;
};

class CTestCounter : public CounterBase, public CComCoClass<CTestCounter, CLSID_TestCounter> {};

class CTestSingleton : public CounterBase, public CComCoClass<CTestSingleton, CLSID_TestSingleton> {
 public:
  using ClassFactory = CComClassFactorySingleton<CTestSingleton>;
};

class CTestRefusing : public CounterBase, public CComCoClass<CTestRefusing, CLSID_TestRefusing> {
 public:
  HRESULT FinalConstruct() { return E_ACCESSDENIED; }
};

CComObjectMap objectMap{objectEntry<CTestCounter>(), objectEntry<CTestSingleton>(), objectEntry<CTestRefusing>()};

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return objectMap.GetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return AtlModule().DllCanUnloadNow(); }
