// The classes of the test COM server module comtestmod.dll.
#pragma once

#include "com/unknwn.h"

struct ITestCounter : IUnknown {
  HF_COM_INTERFACE(ITestCounter, "6B1C0E4A-51D2-4F0B-9A53-0C9E1D7A2B10")
  virtual HRESULT STDMETHODCALLTYPE Add(LONG amount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTotal(LONG* total) = 0;
};

// Each instance starts at 100 (set by FinalConstruct); can be aggregated.
constexpr CLSID CLSID_TestCounter = hf::guid("6B1C0E4A-51D2-4F0B-9A53-0C9E1D7A2B11");
// One instance per process, made by a singleton class object.
constexpr CLSID CLSID_TestSingleton = hf::guid("6B1C0E4A-51D2-4F0B-9A53-0C9E1D7A2B12");
// Its FinalConstruct fails with E_ACCESSDENIED.
constexpr CLSID CLSID_TestRefusing = hf::guid("6B1C0E4A-51D2-4F0B-9A53-0C9E1D7A2B13");
// Not served by the module.
constexpr CLSID CLSID_TestMissing = hf::guid("6B1C0E4A-51D2-4F0B-9A53-0C9E1D7A2B14");
